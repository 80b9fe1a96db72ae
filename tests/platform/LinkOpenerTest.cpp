// The store page opener: https links only, handed to the opener program as its one argument.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/ScratchFolder.h"
#include "platform/XdgLinkOpener.h"

namespace vx {
namespace {

// Refused rows cover a wrong scheme, a missing host, and a space or line break inside the link. An
// opener program could take text such as --help for an option instead of a link.
TEST(LinkOpenerTest, OnlyHttpsLinksWithAHostAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.tqb.Other", true},
        {"http://play.google.com/store/apps/details?id=x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://", false},
        {"https:///path", false},
        {"https://a.example/x y", false},
        {"https://a.example/x\ny", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(LinkOpener::IsOpenable(c.url), c.openable);
    }
}

TEST(LinkOpenerTest, TheOpenerProgramGetsTheLinkAsItsOnlyArgument) {
    test_support::ScratchFolder folder;
    const auto args = folder.Path() / "args.txt";
    // Set before Open runs, so that the started program inherits the variable and knows where to
    // write its argument.
    setenv("VX_FAKE_RESOLVER_ARGS", args.c_str(), 1);
    XdgLinkOpener opener(VX_PROGRAM_vx_fake_resolver);
    EXPECT_FALSE(opener.Open("http://example.com/$(touch x)"));
    // A shell would split this text at the semicolon and the ampersand and expand the $(d); the
    // exact match below shows that the link arrives whole.
    const std::string link = "https://play.google.com/store/apps/details?id=a;b&c=$(d)";
    EXPECT_TRUE(opener.Open(link));
    std::string written;
    // The file may appear only after Open has returned, so it is polled for up to 2000 waits of 5
    // ms, about 10 seconds. A missing file just leaves the text empty for the next round.
    for (int i = 0; i < 2000 && written.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(args);
        std::getline(in, written);
    }
    unsetenv("VX_FAKE_RESOLVER_ARGS");
    EXPECT_EQ(written, link);
    EXPECT_FALSE(XdgLinkOpener("/no/such/opener").Open(link));
}

}  // namespace
}  // namespace vx

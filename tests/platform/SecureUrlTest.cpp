/*
 * Checks which URLs count as secure: https with a host, or plain http when the host is this
 * machine.
 */
#include "platform/SecureUrl.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(SecureUrlTest, HttpsEverywhereAndPlainHttpOnlyToThisMachine) {
    struct Case {
        const char* url;
        bool accepted;
    };
    // The refused http rows merely contain a loopback name. In the "@" row the text before it is
    // user information and the host is evil.example, so comparing the start of the URL is not
    // enough.
    const Case cases[] = {
        {"https://config.example.com/v1", true},
        {"HTTPS://config.example.com", true},
        {"http://127.0.0.1:8080/config", true},
        {"http://127.3.2.1/x", true},
        {"http://localhost:99/events", true},
        {"http://[::1]:8080/", true},
        {"http://config.example.com/v1", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://127.0.0.1@evil.example/", false},
        {"http://1270.0.0.1/", false},
        {"http://localhost.example/", false},
        {"ftp://127.0.0.1/", false},
        {"https://", false},
        {"config.example.com", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSecureOrLoopbackUrl(c.url), c.accepted) << c.url;
}

}  // namespace
}  // namespace vx

#pragma once
// The desktop's link opener: `xdg-open LINK` (the program is a setting) started as a child
// process with an argument vector, never through a shell, for https links only. It does not wait
// for the program; finished children are reaped at the next Open() and at destruction.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/LinkOpener.h"

namespace vx {

class XdgLinkOpener final : public LinkOpener {
public:
    explicit XdgLinkOpener(std::string executable = "xdg-open") : m_executable(std::move(executable)) {}
    ~XdgLinkOpener() override;

    bool Open(const std::string& url) override;

private:
    void Reap();
    std::string m_executable;
    std::vector<pid_t> m_children;
};

}  // namespace vx

#pragma once
// The system's opening of a link: the promotion window's open button hands the promoted game's
// store page to the system (the store application or the browser).
//
// Open() returns at once and never waits for the page; it answers whether the link was handed
// over. Only https links are opened; anything else is refused with a log line. The desktop runs
// `xdg-open` with the link as its one argument (XdgLinkOpener); headless runs register none.
// Main thread only.

#include <string>

namespace vx {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;

    /// Hands `url` to the system; false (with the reason logged) when it was refused or could not
    /// be handed over.
    virtual bool Open(const std::string& url) = 0;

    /// Links the game lets the system open: https:// followed by a host, no blanks or control
    /// characters.
    static bool IsOpenable(const std::string& url);
};

}  // namespace vx

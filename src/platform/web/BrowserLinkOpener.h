#pragma once
// Links in the browser build: an https link opens in a new tab of the browser (the promoted
// game's store page), with no way back to this page from it. The browser lets a page open a tab
// only shortly after the player's touch; a link it blocks is logged and reported as not opened.
// Main thread only.

#include "platform/LinkOpener.h"

namespace vx {

class BrowserLinkOpener final : public LinkOpener {
public:
    bool Open(const std::string& url) override;
};

}  // namespace vx

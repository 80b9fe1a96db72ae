#pragma once
// The key-value store of the browser build: the saved data is one entry of the page's
// localStorage, kept by EntryKeyValueStore (which holds the store's logic and is tested natively).
// This file holds only the calls into localStorage.
//
// The page (web/page.js) sets `window.vxPage.steppedAside` when another tab of the game has taken
// over; from then on this tab's writes are refused as "inactive" and nothing it does reaches the
// storage.

#include <memory>
#include <string>

#include "platform/EntryKeyValueStore.h"

namespace vx {

/// The page's localStorage as named text entries.
class LocalStorageEntries final : public TextEntries {
public:
    Result Probe() override;
    std::optional<std::string> Read(const std::string& name, bool* failed) override;
    Result Write(const std::string& name, std::string_view text) override;
};

/// The localStorage entry of the saved data.
inline constexpr const char* c_browserSaveEntry = "vostrelanix/save";

/// Opens the game's store in localStorage; when the browser keeps nothing, the store keeps its
/// values in memory and the page shows the player, once, that progress will not be kept.
std::unique_ptr<EntryKeyValueStore> OpenBrowserKeyValueStore();

}  // namespace vx

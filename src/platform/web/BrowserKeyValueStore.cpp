#include "platform/web/BrowserKeyValueStore.h"

#include <emscripten.h>

#include <cstdlib>

namespace vx {
namespace {

// clang-format off
// The outcome of a storage call as a malloc'ed string (the caller frees it): one digit (0 stored,
// 1 refused, 2 full, 3 inactive) and the browser's reason.
// clang-format off
EM_JS(char*, vx_storage_probe, (), {
    var outcome = "0";
    try {
        var storage = window.localStorage;
        var probe = "vostrelanix/probe";
        storage.setItem(probe, "1");
        var ok = storage.getItem(probe) === "1";
        storage.removeItem(probe);
        if (!ok) outcome = "1the storage does not read back what was written";
    } catch (e) {
        var full = e && (e.name === "QuotaExceededError" || e.name === "NS_ERROR_DOM_QUOTA_REACHED");
        outcome = (full ? "2" : "1") + String(e && e.name ? e.name + ": " + e.message : e);
    }
    return allocateUTF8(outcome);
});
// clang-format on

// The entry's text as a malloc'ed UTF-8 string (the caller frees it); 0 when it is missing, 1 when
// the read was refused.
// clang-format off
EM_JS(char*, vx_storage_get, (const char* key), {
    var value = null;
    try {
        value = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
        return 1;
    }
    if (value === null) return 0;
    return allocateUTF8(value);
});
// clang-format on

// clang-format off
EM_JS(char*, vx_storage_set, (const char* key, const char* value, int length), {
    if (window.vxPage && window.vxPage.steppedAside) return allocateUTF8("3the game is open in another tab");
    var outcome = "0";
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value, length));
    } catch (e) {
        var full = e && (e.name === "QuotaExceededError" || e.name === "NS_ERROR_DOM_QUOTA_REACHED");
        outcome = (full ? "2" : "1") + (String(e && e.name ? e.name + ": " + e.message : e) || "refused");
    }
    return allocateUTF8(outcome);
});
// clang-format on

// Shows the player, once and unobtrusively, that progress will not be kept.
// clang-format off
EM_JS(void, vx_storage_notice, (const char* text), {
    var message = UTF8ToString(text);
    if (Module.vxStorageNotice) Module.vxStorageNotice(message);
});
// clang-format on

// clang-format on

TextEntries::Result TakeResult(char* raw) {
    TextEntries::Result result;
    if (!raw || !*raw) {
        result.outcome = TextEntries::Outcome::Refused;
        result.reason = "refused";
    } else {
        result.outcome = static_cast<TextEntries::Outcome>(raw[0] - '0');
        result.reason = raw + 1;
    }
    std::free(raw);
    return result;
}

}  // namespace

TextEntries::Result LocalStorageEntries::Probe() {
    return TakeResult(vx_storage_probe());
}

std::optional<std::string> LocalStorageEntries::Read(const std::string& name, bool* failed) {
    char* raw = vx_storage_get(name.c_str());
    *failed = raw == reinterpret_cast<char*>(1);
    if (!raw || *failed) return std::nullopt;
    std::string text(raw);
    std::free(raw);
    return text;
}

TextEntries::Result LocalStorageEntries::Write(const std::string& name, std::string_view text) {
    const std::string value(text);
    return TakeResult(vx_storage_set(name.c_str(), value.c_str(), static_cast<int>(value.size())));
}

std::unique_ptr<EntryKeyValueStore> OpenBrowserKeyValueStore() {
    return EntryKeyValueStore::Open(std::make_unique<LocalStorageEntries>(), c_browserSaveEntry,
                                    [](const std::string& notice) { vx_storage_notice(notice.c_str()); });
}

}  // namespace vx

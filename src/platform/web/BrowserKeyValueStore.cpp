#include "platform/web/BrowserKeyValueStore.h"

#include <emscripten.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"

namespace vx {
namespace {

// 1 when localStorage can be written and read back, 0 when the browser refuses it.
EM_JS(int, vx_storage_usable, (), {
    try {
        var probe = "vostrelanix-probe";
        window.localStorage.setItem(probe, "1");
        var ok = window.localStorage.getItem(probe) === "1";
        window.localStorage.removeItem(probe);
        return ok ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

// The entry's text as a malloc'ed UTF-8 string (the caller frees it), or 0 when it is missing.
EM_JS(char*, vx_storage_get, (const char* key), {
    var value = null;
    try {
        value = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
        value = null;
    }
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

// "" when stored, else the browser's reason as a malloc'ed string.
EM_JS(char*, vx_storage_set, (const char* key, const char* value, int length), {
    var reason = "";
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value, length));
    } catch (e) {
        reason = String(e && e.name ? e.name + ": " + e.message : e) || "refused";
    }
    var size = lengthBytesUTF8(reason) + 1;
    var out = _malloc(size);
    stringToUTF8(reason, out, size);
    return out;
});

EM_JS(void, vx_storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});

std::optional<std::string> ReadEntry(const std::string& name) {
    char* raw = vx_storage_get(name.c_str());
    if (!raw) return std::nullopt;
    std::string text(raw);
    std::free(raw);
    return text;
}

}  // namespace

std::unique_ptr<BrowserKeyValueStore> BrowserKeyValueStore::Open(std::string prefix, std::string* error) {
    if (!vx_storage_usable()) {
        if (error) *error = "the browser does not let this page keep data (its storage is turned off or full)";
        return nullptr;
    }
    return std::unique_ptr<BrowserKeyValueStore>(new BrowserKeyValueStore(std::move(prefix)));
}

std::string BrowserKeyValueStore::Encode(const StoreValue& value) {
    if (auto* i = std::get_if<int32_t>(&value)) return "i:" + std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) {
        uint32_t bits = 0;
        std::memcpy(&bits, f, sizeof bits);
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(bits));
        return std::string("f:") + hex;
    }
    return "s:" + std::get<std::string>(value);
}

std::optional<StoreValue> BrowserKeyValueStore::Decode(std::string_view text) {
    if (text.size() < 2 || text[1] != ':') return std::nullopt;
    const std::string_view body = text.substr(2);
    switch (text[0]) {
        case 'i': {
            int32_t v = 0;
            auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
            if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
            return StoreValue(v);
        }
        case 'f': {
            uint32_t bits = 0;
            if (body.size() != 8) return std::nullopt;
            auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), bits, 16);
            if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
            float f = 0;
            std::memcpy(&f, &bits, sizeof f);
            return StoreValue(f);
        }
        case 's':
            return StoreValue(std::string(body));
        default:
            return std::nullopt;
    }
}

bool BrowserKeyValueStore::HasKey(std::string_view key) const { return Get(key).has_value(); }

std::optional<StoreValue> BrowserKeyValueStore::Get(std::string_view key) const {
    auto text = ReadEntry(m_prefix + std::string(key));
    if (!text) return std::nullopt;
    return Decode(*text);
}

std::optional<int32_t> BrowserKeyValueStore::GetInt(std::string_view key) const {
    auto v = Get(key);
    if (auto* i = v ? std::get_if<int32_t>(&*v) : nullptr) return *i;
    return std::nullopt;
}

std::optional<float> BrowserKeyValueStore::GetFloat(std::string_view key) const {
    auto v = Get(key);
    if (auto* f = v ? std::get_if<float>(&*v) : nullptr) return *f;
    return std::nullopt;
}

std::optional<std::string> BrowserKeyValueStore::GetString(std::string_view key) const {
    auto v = Get(key);
    if (auto* s = v ? std::get_if<std::string>(&*v) : nullptr) return *s;
    return std::nullopt;
}

void BrowserKeyValueStore::SetInt(std::string_view key, int32_t value) { Write(key, StoreValue(value)); }
void BrowserKeyValueStore::SetFloat(std::string_view key, float value) { Write(key, StoreValue(value)); }
void BrowserKeyValueStore::SetString(std::string_view key, std::string_view value) {
    Write(key, StoreValue(std::string(value)));
}

void BrowserKeyValueStore::Write(std::string_view key, const StoreValue& value) {
    const std::string name = m_prefix + std::string(key);
    const std::string text = Encode(value);
    char* reason = vx_storage_set(name.c_str(), text.c_str(), static_cast<int>(text.size()));
    const std::string why = reason ? reason : "refused";
    std::free(reason);
    if (!why.empty()) {
        Debug::LogError("Saved data: the browser did not store '" + std::string(key) + "': " + why);
        return;
    }
    NotifyWrite(std::string(key), value);
}

void BrowserKeyValueStore::DeleteKey(std::string_view key) {
    const std::string name = m_prefix + std::string(key);
    vx_storage_remove(name.c_str());
}

}  // namespace vx

/*
 * Keeps a typed key-value store as one JSON object in localStorage, with a copy in memory that
 * answers the reads. Open checks the storage and decodes the entry into m_values. The setters and
 * DeleteKey all go through Apply, which either stores the change at once or, inside a transaction,
 * changes m_values and queues it in m_pending. The outermost commit passes the queue to Store; if
 * that fails, or a nested level was rolled back, the copy taken at the outermost begin is put
 * back.
 */
#include "platform/web/BrowserKeyValueStore.h"

#include <emscripten.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace vx {
namespace {

// 1 when localStorage can be written and read back, 0 when the browser refuses it.
EM_JS(int, vx_storage_usable, (), {
    try {
        // The probe has its own key, so testing the storage does not touch the saved entry.
        var probe = "vostrelanix/probe";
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
    return allocateUTF8(value);
});

// "" when stored, else the browser's reason, as a malloc'ed string.
EM_JS(char*, vx_storage_set, (const char* key, const char* value, int length), {
    var reason = "";
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value, length));
    } catch (e) {
        // The fallback text keeps the reason from being empty, since an empty string is how
        // success is reported.
        reason = String(e && e.name ? e.name + ": " + e.message : e) || "refused";
    }
    return allocateUTF8(reason);
});

std::optional<std::string> ReadEntry(const std::string& name) {
    char* raw = vx_storage_get(name.c_str());
    if (!raw) return std::nullopt;
    std::string text(raw);
    // The text was allocated on the C heap by the script side and has been copied into the string,
    // so it is released here.
    std::free(raw);
    return text;
}

using Json = nlohmann::json;

// The entry's content; nullopt with the reason when it is not a store.
std::optional<Json> ReadStore(const std::string& name, std::string* why) {
    auto text = ReadEntry(name);
    // A missing entry counts as an empty store, so a first run opens normally; an entry that
    // exists but is not a JSON object is an error.
    if (!text) return Json::object();
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (why) *why = "the browser's entry '" + name + "' holds something other than the game's saved data";
        return std::nullopt;
    }
    return doc;
}

}  // namespace

std::unique_ptr<BrowserKeyValueStore> BrowserKeyValueStore::Open(std::string entryName, std::string* error) {
    if (!vx_storage_usable()) {
        if (error) *error = "the browser does not let this page keep data (its storage is turned off or full)";
        return nullptr;
    }
    auto doc = ReadStore(entryName, error);
    if (!doc) return nullptr;
    Values values;
    for (auto& [key, item] : doc->items()) {
        std::optional<StoreValue> value = item.is_string() ? Decode(item.get<std::string>()) : std::nullopt;
        // The bad value is left out of m_values only. Store changes just the keys it is given, so
        // the text stays in the entry until that key is written or deleted.
        if (!value) {
            spdlog::warn("saved data: the value of '{}' is unreadable and is ignored", key);
            continue;
        }
        values.emplace(key, std::move(*value));
    }
    return std::unique_ptr<BrowserKeyValueStore>(new BrowserKeyValueStore(std::move(entryName), std::move(values)));
}

// The prefix records the type, so the integer 1 becomes "i:1" and the text 1 becomes "s:1", and
// Decode can tell them apart.
std::string BrowserKeyValueStore::Encode(const StoreValue& value) {
    if (auto* i = std::get_if<int32_t>(&value)) return "i:" + std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) {
        uint32_t bits = 0;
        // Copying the bits avoids rounding through decimal text. 1.0f has the bits 3f800000 and is
        // stored as "f:3f800000"; the buffer holds eight digits and the terminator.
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
    const char* end = body.data() + body.size();
    switch (text[0]) {
        case 'i': {
            int32_t v = 0;
            auto [at, ec] = std::from_chars(body.data(), end, v);
            // The number must fill the whole body: "i:42" gives 42, while "i:42x" stops early,
            // "i:" has no digits and "i:3000000000" does not fit, so these three are rejected.
            if (ec != std::errc() || at != end) return std::nullopt;
            return StoreValue(v);
        }
        case 'f': {
            uint32_t bits = 0;
            // Encode pads to eight digits, so any other length is not a float it wrote.
            if (body.size() != 8) return std::nullopt;
            auto [at, ec] = std::from_chars(body.data(), end, bits, 16);
            if (ec != std::errc() || at != end) return std::nullopt;
            float f = 0;
            std::memcpy(&f, &bits, sizeof f);
            return StoreValue(f);
        }
        case 's':
            // The body is taken as it is, so text may be empty or contain colons: "s:a:b" gives
            // "a:b".
            return StoreValue(std::string(body));
        default:
            return std::nullopt;
    }
}

bool BrowserKeyValueStore::HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

std::optional<StoreValue> BrowserKeyValueStore::Get(std::string_view key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

std::optional<int32_t> BrowserKeyValueStore::GetInt(std::string_view key) const {
    auto it = m_values.find(key);
    // A key holding another type gives nullopt, the same as a missing key; an integer is not
    // converted to a float or the reverse. GetFloat and GetString work alike.
    if (auto* i = it != m_values.end() ? std::get_if<int32_t>(&it->second) : nullptr) return *i;
    return std::nullopt;
}

std::optional<float> BrowserKeyValueStore::GetFloat(std::string_view key) const {
    auto it = m_values.find(key);
    if (auto* f = it != m_values.end() ? std::get_if<float>(&it->second) : nullptr) return *f;
    return std::nullopt;
}

std::optional<std::string> BrowserKeyValueStore::GetString(std::string_view key) const {
    auto it = m_values.find(key);
    if (auto* s = it != m_values.end() ? std::get_if<std::string>(&it->second) : nullptr) return *s;
    return std::nullopt;
}

void BrowserKeyValueStore::SetInt(std::string_view key, int32_t value) { Apply({std::string(key), StoreValue(value)}); }
void BrowserKeyValueStore::SetFloat(std::string_view key, float value) { Apply({std::string(key), StoreValue(value)}); }
void BrowserKeyValueStore::SetString(std::string_view key, std::string_view value) {
    Apply({std::string(key), StoreValue(std::string(value))});
}
void BrowserKeyValueStore::DeleteKey(std::string_view key) { Apply({std::string(key), std::nullopt}); }

// Outside a transaction the browser's entry is written first and m_values follows only on success,
// so a refused write leaves reads at the old value. Inside one, m_values changes at once and the
// observer waits for the outermost commit.
void BrowserKeyValueStore::Apply(Change change) {
    if (m_transactionDepth > 0) {
        if (change.value) m_values.insert_or_assign(change.key, *change.value);
        else m_values.erase(change.key);
        // The change is moved only after its key and value have been used above. Repeated writes
        // to one key are all kept, in order.
        m_pending.push_back(std::move(change));
        return;
    }
    if (!Store({change})) return;
    if (change.value) {
        m_values.insert_or_assign(change.key, *change.value);
        NotifyWrite(change.key, *change.value);
    } else {
        m_values.erase(change.key);
    }
}

bool BrowserKeyValueStore::Store(const std::vector<Change>& changes) {
    std::string why;
    // If the entry has turned into something that is not a store since Open, it is left alone and
    // the write fails.
    auto doc = ReadStore(m_entryName, &why);
    if (!doc) {
        spdlog::error("saved data: not written: {}", why);
        return false;
    }
    for (const Change& c : changes) {
        // Changes are applied in order, so the last one for a key wins: a set followed by a delete
        // leaves the key out.
        if (c.value) (*doc)[c.key] = Encode(*c.value);
        else doc->erase(c.key);
    }
    // Keys come from the game; a byte that is not UTF-8 would stop the dump, so it is replaced.
    const std::string text = doc->dump(-1, ' ', false, Json::error_handler_t::replace);
    char* reason = vx_storage_set(m_entryName.c_str(), text.c_str(), static_cast<int>(text.size()));
    // An empty reason means stored. A null pointer is treated as a refusal, and freeing null does
    // nothing.
    why = reason ? reason : "refused";
    std::free(reason);
    if (!why.empty()) {
        spdlog::error("saved data: the browser did not store '{}'{}: {}", changes.empty() ? "" : changes.front().key,
                      changes.size() > 1 ? " and the rest of its transaction" : "", why);
        return false;
    }
    return true;
}

void BrowserKeyValueStore::BeginTransaction() {
    // Nested levels only raise the depth. The snapshot belongs to the outermost begin; taking it
    // again would make a later rollback keep the outer level's changes.
    if (m_transactionDepth++ > 0) return;
    m_transactionFailed = false;
    m_pending.clear();
    m_beforeTransaction = m_values;
}

bool BrowserKeyValueStore::CommitTransaction() {
    if (m_transactionDepth == 0) {
        spdlog::error("saved data: a transaction was ended that was never begun");
        return false;
    }
    // For a nested level, true means only that the level was closed. Nothing is stored yet, and
    // the outermost commit can still fail.
    if (--m_transactionDepth > 0) return true;
    std::vector<Change> changes = std::move(m_pending);
    m_pending.clear();
    // A rollback at a nested level makes the whole transaction fail here without touching the
    // browser. A transaction with no changes succeeds without a write.
    if (m_transactionFailed || (!changes.empty() && !Store(changes))) {
        m_values = std::move(m_beforeTransaction);
        m_beforeTransaction.clear();
        return false;
    }
    m_beforeTransaction.clear();
    // By now the depth is 0 and the changes are in a local list, so an observer that writes to the
    // store does not disturb this loop. Deletes carry no value and are not reported.
    for (const Change& c : changes)
        if (c.value) NotifyWrite(c.key, *c.value);
    return true;
}

void BrowserKeyValueStore::RollbackTransaction() {
    if (m_transactionDepth == 0) {
        spdlog::error("saved data: a transaction was ended that was never begun");
        return;
    }
    // At a nested level this flag is the only effect: reads go on seeing the changes, and they are
    // undone when the outermost level ends, even if it ends with a commit.
    m_transactionFailed = true;
    if (--m_transactionDepth > 0) return;
    m_values = std::move(m_beforeTransaction);
    m_beforeTransaction.clear();
    m_pending.clear();
}

}  // namespace vx

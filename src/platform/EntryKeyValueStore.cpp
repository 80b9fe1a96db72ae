/*
 * Keeps typed values in memory and mirrors them to one text entry holding a JSON object. Open
 * loads the entry into m_values, and reads are answered from there. A write outside a transaction
 * goes through Apply to Store, which reads the entry again, merges the change and writes the whole
 * object back. Inside a transaction changes reach m_values at once but are stored together by the
 * outermost commit. When the storage refuses or is full, GoToMemory switches to memory alone, and
 * later writes succeed without being saved.
 */
#include "platform/EntryKeyValueStore.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/JsonParse.h"

namespace vx {
namespace {

using Json = nlohmann::json;

// The entry's content as a store; nullopt with the reason when it is not one.
std::optional<Json> ParseStore(const std::string& text, std::string* why) {
    std::string error;
    auto doc = ParseJson(text, &error);
    if (!doc) {
        *why = error;
        return std::nullopt;
    }
    if (!doc->is_object()) {
        *why = "it holds a JSON " + std::string(doc->type_name()) + ", not an object";
        return std::nullopt;
    }
    return doc;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return stamp;
}

}  // namespace

// Load runs before this returns, so onNotSaving may be called while the caller does not have the
// store yet.
std::unique_ptr<EntryKeyValueStore> EntryKeyValueStore::Open(std::unique_ptr<TextEntries> entries,
                                                             std::string entryName,
                                                             NotSavingHandler onNotSaving) {
    std::unique_ptr<EntryKeyValueStore> store(
        new EntryKeyValueStore(std::move(entries), std::move(entryName), std::move(onNotSaving)));
    store->Load();
    return store;
}

void EntryKeyValueStore::Load() {
    const TextEntries::Result probe = m_entries->Probe();
    if (probe.outcome != TextEntries::Outcome::Stored) {
        GoToMemory(probe.outcome, probe.reason);
        return;
    }
    bool failed = false;
    const std::optional<std::string> text = m_entries->Read(m_entryName, &failed);
    // An entry that cannot be read may still hold progress, so it is left untouched and the
    // session runs in memory; a missing entry simply starts empty.
    if (failed) {
        GoToMemory(TextEntries::Outcome::Refused, "the saved entry could not be read");
        return;
    }
    if (!text) return;  // a first visit
    std::string why;
    std::optional<Json> doc = ParseStore(*text, &why);
    if (!doc) {
        // The player's progress is kept, under a name of its own, before the game starts anew.
        const std::string stamp = UtcStamp();
        std::string aside = m_entryName + ".damaged-" + stamp;
        // Looks for a free name so that an earlier copy is not overwritten: first the stamp alone,
        // then the stamp with "-2", "-3" and so on. A read failure ends the search too.
        for (int n = 2; m_entries->Read(aside, &failed).has_value() && !failed; ++n)
            aside = m_entryName + ".damaged-" + stamp + "-" + std::to_string(n);
        TextEntries::Result copied = m_entries->Write(aside, *text);
        // The entry is reset only after the copy is stored; if the copy fails, the damaged text
        // stays where it was.
        if (copied.outcome == TextEntries::Outcome::Stored) copied = m_entries->Write(m_entryName, "{}");
        if (copied.outcome != TextEntries::Outcome::Stored) {
            spdlog::error(
                "saved data: the entry '{}' is not the game's saved data ({}) and could not be set aside: {}",
                m_entryName, why, copied.reason);
            GoToMemory(copied.outcome, copied.reason);
            return;
        }
        m_setAside = aside;
        spdlog::error(
            "saved data: the entry '{}' is not the game's saved data ({}); it was kept as '{}' and the "
            "game starts fresh",
            m_entryName, why, aside);
        return;
    }
    for (auto& [key, item] : doc->items()) {
        // One bad value costs only its own key. The entry's text is not changed here, so the
        // unreadable value stays in it until that key is written or deleted.
        std::optional<StoreValue> value = item.is_string() ? Decode(item.get<std::string>()) : std::nullopt;
        if (!value) {
            spdlog::warn("saved data: the value of '{}' is unreadable and is ignored", key);
            continue;
        }
        m_values.emplace(key, std::move(*value));
    }
}

// The switch is one way and the handler hears of it once; later calls return at the top. Full has
// its own notice, and other outcomes share the blocked one.
void EntryKeyValueStore::GoToMemory(TextEntries::Outcome why, const std::string& detail) {
    if (m_inMemoryOnly) return;
    m_inMemoryOnly = true;
    const std::string notice = why == TextEntries::Outcome::Full ? c_fullNotice : c_blockedNotice;
    spdlog::error("saved data: kept in memory only from now on ({})", detail.empty() ? "refused" : detail);
    if (m_onNotSaving) m_onNotSaving(notice);
}

// A letter in front keeps the type: 42 becomes "i:42" and the string "42" becomes "s:42". Floats
// are stored as their bits, 1.0f as "f:3f800000", so they come back exactly, without rounding
// through decimal text.
std::string EntryKeyValueStore::Encode(const StoreValue& value) {
    if (auto* i = std::get_if<int32_t>(&value)) return "i:" + std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) {
        uint32_t bits = 0;
        std::memcpy(&bits, f, sizeof bits);
        // Eight hex digits and the terminating zero.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(bits));
        return std::string("f:") + hex;
    }
    return "s:" + std::get<std::string>(value);
}

// The reverse of Encode. Anything it could not have produced in form gives nullopt rather than a
// guess.
std::optional<StoreValue> EntryKeyValueStore::Decode(std::string_view text) {
    if (text.size() < 2 || text[1] != ':') return std::nullopt;
    const std::string_view body = text.substr(2);
    const char* end = body.data() + body.size();
    switch (text[0]) {
        case 'i': {
            int32_t v = 0;
            auto [at, ec] = std::from_chars(body.data(), end, v);
            // The number must fill the whole body and fit: "i:12x", "i:" and "i:3000000000" are
            // all rejected.
            if (ec != std::errc() || at != end) return std::nullopt;
            return StoreValue(v);
        }
        case 'f': {
            uint32_t bits = 0;
            if (body.size() != 8) return std::nullopt;
            auto [at, ec] = std::from_chars(body.data(), end, bits, 16);
            if (ec != std::errc() || at != end) return std::nullopt;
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

bool EntryKeyValueStore::HasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

std::optional<StoreValue> EntryKeyValueStore::Get(std::string_view key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

// A value of another type counts as missing and is not converted; GetFloat and GetString do the
// same.
std::optional<int32_t> EntryKeyValueStore::GetInt(std::string_view key) const {
    auto it = m_values.find(key);
    if (auto* i = it != m_values.end() ? std::get_if<int32_t>(&it->second) : nullptr) return *i;
    return std::nullopt;
}

std::optional<float> EntryKeyValueStore::GetFloat(std::string_view key) const {
    auto it = m_values.find(key);
    if (auto* f = it != m_values.end() ? std::get_if<float>(&it->second) : nullptr) return *f;
    return std::nullopt;
}

std::optional<std::string> EntryKeyValueStore::GetString(std::string_view key) const {
    auto it = m_values.find(key);
    if (auto* s = it != m_values.end() ? std::get_if<std::string>(&it->second) : nullptr) return *s;
    return std::nullopt;
}

void EntryKeyValueStore::SetInt(std::string_view key, int32_t value) {
    Apply({std::string(key), StoreValue(value)});
}
void EntryKeyValueStore::SetFloat(std::string_view key, float value) {
    Apply({std::string(key), StoreValue(value)});
}
void EntryKeyValueStore::SetString(std::string_view key, std::string_view value) {
    Apply({std::string(key), StoreValue(std::string(value))});
}
void EntryKeyValueStore::DeleteKey(std::string_view key) {
    Apply({std::string(key), std::nullopt});
}

// Outside a transaction the entry is written first and memory follows only if Store agrees, so a
// refused write leaves the old value in place. Inside one, memory changes at once so that reads
// see it, and the change is queued for the commit.
void EntryKeyValueStore::Apply(Change change) {
    if (m_transactionDepth > 0) {
        if (change.value)
            m_values.insert_or_assign(change.key, *change.value);
        else
            m_values.erase(change.key);
        m_pending.push_back(std::move(change));
        return;
    }
    // NotifyWrite is called for set values, not for deletions, and only after the change has been
    // accepted.
    if (!Store({change})) return;
    if (change.value) {
        m_values.insert_or_assign(change.key, *change.value);
        NotifyWrite(change.key, *change.value);
    } else {
        m_values.erase(change.key);
    }
}

// Returns whether the changes should stand in memory, which is not quite whether they were saved:
// once the store is in memory only, the answer is true without a write. The entry is read again so
// that keys written elsewhere since the last read are kept.
bool EntryKeyValueStore::Store(const std::vector<Change>& changes) {
    if (m_inMemoryOnly) return true;
    bool failed = false;
    const std::optional<std::string> text = m_entries->Read(m_entryName, &failed);
    Json doc = Json::object();
    std::string why;
    if (text) {
        if (auto current = ParseStore(*text, &why)) {
            doc = std::move(*current);
        } else {
            // Someone else broke the entry since it was read: this store's own copy is the best
            // there is (it is what the player sees).
            spdlog::error(
                "saved data: the entry '{}' was damaged while the game ran ({}); it is written anew",
                m_entryName, why);
            for (const auto& [key, value] : m_transactionDepth > 0 ? m_beforeTransaction : m_values)
                doc[key] = Encode(value);
        }
    }
    // Applied in the order they were made, so for a key changed twice the last change wins.
    for (const Change& c : changes) {
        if (c.value)
            doc[c.key] = Encode(*c.value);
        else
            doc.erase(c.key);
    }
    // Keys come from the game; a byte that is not UTF-8 would stop the dump, so it is replaced.
    const std::string out = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
    const TextEntries::Result result = m_entries->Write(m_entryName, out);
    switch (result.outcome) {
        case TextEntries::Outcome::Stored:
            return true;
        case TextEntries::Outcome::Inactive:
            spdlog::info("saved data: '{}' not written: the game is open elsewhere ({})",
                         changes.empty() ? "" : changes.front().key, result.reason);
            // The storage still works but belongs to another running game, so the change is turned
            // down and the store does not switch to memory.
            return false;
        case TextEntries::Outcome::Refused:
        case TextEntries::Outcome::Full:
            spdlog::error("saved data: the storage did not keep '{}'{}: {}",
                          changes.empty() ? "" : changes.front().key,
                          changes.size() > 1 ? " and the rest of its transaction" : "", result.reason);
            GoToMemory(result.outcome, result.reason);
            return true;  // kept in memory from now on
    }
    return false;
}

void EntryKeyValueStore::BeginTransaction() {
    // A nested begin only raises the depth; the copy taken by the outermost one is what a failure
    // goes back to.
    if (m_transactionDepth++ > 0) return;
    m_transactionFailed = false;
    m_pending.clear();
    m_beforeTransaction = m_values;
}

bool EntryKeyValueStore::CommitTransaction() {
    if (m_transactionDepth == 0) {
        spdlog::error("saved data: a transaction was ended that was never begun");
        return false;
    }
    // An inner commit writes nothing, and its true does not mean saved; the outermost commit
    // decides for the whole group.
    if (--m_transactionDepth > 0) return true;
    std::vector<Change> changes = std::move(m_pending);
    m_pending.clear();
    // One rollback at an inner level fails the whole transaction. With no changes queued, nothing
    // is written and the commit succeeds.
    if (m_transactionFailed || (!changes.empty() && !Store(changes))) {
        m_values = std::move(m_beforeTransaction);
        m_beforeTransaction.clear();
        return false;
    }
    m_beforeTransaction.clear();
    // Notifications wait until the write is accepted and the transaction state is cleared, so a
    // write made in response is handled as a new one.
    for (const Change& c : changes)
        if (c.value) NotifyWrite(c.key, *c.value);
    return true;
}

void EntryKeyValueStore::RollbackTransaction() {
    if (m_transactionDepth == 0) {
        spdlog::error("saved data: a transaction was ended that was never begun");
        return;
    }
    // From depth 2, a rollback leaves depth 1 with the failure marked, and memory still shows the
    // changes. The outer commit then restores the copy and returns false.
    m_transactionFailed = true;
    if (--m_transactionDepth > 0) return;
    m_values = std::move(m_beforeTransaction);
    m_beforeTransaction.clear();
    m_pending.clear();
}

}  // namespace vx

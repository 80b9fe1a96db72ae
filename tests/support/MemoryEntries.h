#pragma once
// Named text entries in memory, as a page's localStorage holds them, for the browser store's
// tests. Several MemoryEntries over one Shelf are several tabs of the same page. The shelf can be
// made to refuse like a browser: blocked (every call fails), full (writes fail), or inactive.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/EntryKeyValueStore.h"

namespace vx::test_support {

class MemoryEntries final : public TextEntries {
public:
    struct Shelf {
        std::map<std::string, std::string> entries;
        bool blocked = false;  // the getter of localStorage throws
        bool full = false;     // setItem throws QuotaExceededError
        bool inactive = false;
        int writes = 0;
    };

    explicit MemoryEntries(std::shared_ptr<Shelf> shelf) : m_shelf(std::move(shelf)) {}

    Result Probe() override {
        if (m_shelf->blocked) return {Outcome::Refused, "SecurityError: access is denied"};
        if (m_shelf->full) return {Outcome::Full, "QuotaExceededError: the quota has been exceeded"};
        return {};
    }
    std::optional<std::string> Read(const std::string& name, bool* failed) override {
        *failed = m_shelf->blocked;
        if (m_shelf->blocked) return std::nullopt;
        auto it = m_shelf->entries.find(name);
        if (it == m_shelf->entries.end()) return std::nullopt;
        return it->second;
    }
    Result Write(const std::string& name, std::string_view text) override {
        if (m_shelf->inactive) return {Outcome::Inactive, "the game is open in another tab"};
        if (m_shelf->blocked) return {Outcome::Refused, "SecurityError: access is denied"};
        if (m_shelf->full) return {Outcome::Full, "QuotaExceededError: the quota has been exceeded"};
        m_shelf->entries[name] = std::string(text);
        ++m_shelf->writes;
        return {};
    }

private:
    std::shared_ptr<Shelf> m_shelf;
};

}  // namespace vx::test_support

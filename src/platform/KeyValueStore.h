#pragma once
// The device's persistent key-value store: case-sensitive text keys, each holding one value of
// one of three kinds (32-bit integer, 32-bit float, text).
//
// Durability: every Set* and Delete* is one committed, synced transaction before it returns, so
// an acknowledged write survives a crash or a kill of the process at any later moment.
// Reads never write. A read of a missing key, or of a key holding another kind, gives nullopt.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vx {

/// A stored value with its kind.
using StoreValue = std::variant<int32_t, float, std::string>;

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual std::optional<int32_t> GetInt(std::string_view key) const = 0;
    virtual std::optional<float> GetFloat(std::string_view key) const = 0;
    virtual std::optional<std::string> GetString(std::string_view key) const = 0;
    virtual std::optional<StoreValue> Get(std::string_view key) const = 0;

    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;

    /// Called after every write that reached the disk (the trace records saves through it).
    using WriteObserver = std::function<void(const std::string& key, const StoreValue& value)>;
    void SetWriteObserver(WriteObserver observer) { m_observer = std::move(observer); }

protected:
    void NotifyWrite(const std::string& key, const StoreValue& value) const {
        if (m_observer) m_observer(key, value);
    }

private:
    WriteObserver m_observer;
};

}  // namespace vx

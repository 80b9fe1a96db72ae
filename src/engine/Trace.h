#pragma once
// The trace of a run: JSON lines, one object per happening, each starting with "t" (game time),
// "frame" and "kind". Written when the run was started with --trace; otherwise Emit is free.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vx {

using OrderedJson = nlohmann::ordered_json;

class Trace {
public:
    Trace() = default;
    ~Trace();
    bool Open(const std::filesystem::path& file, std::string* error);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    /// Writes one line: {"t", "frame", "kind", ...fields}.
    void Write(std::string_view kind, const OrderedJson& fields);

    /// Writes to the current run's trace, if any.
    static void Emit(std::string_view kind, const OrderedJson& fields = OrderedJson::object());

    /// Fills the fields of the "snapshot" line written every 0.5 s of game time (or as set).
    using SnapshotProvider = std::function<bool(OrderedJson& fields)>;
    void SetSnapshotProvider(SnapshotProvider provider) { m_snapshot = std::move(provider); }
    /// Seconds of game time between snapshots; values of 0 or less keep 0.5.
    void SetSnapshotSeconds(double seconds) { m_snapshotSeconds = seconds > 0 ? seconds : 0.5; }
    void MaybeSnapshot();

private:
    std::FILE* m_file = nullptr;
    SnapshotProvider m_snapshot;
    double m_nextSnapshot = 0;
    double m_snapshotSeconds = 0.5;
};

}  // namespace vx

/*
 * Appends the events of a run to a file as JSON lines, flushing after each one. Emit reaches the
 * trace of the current app, and MaybeSnapshot adds periodic lines through the same Write; without
 * an open file nothing is written.
 */
#include "engine/Trace.h"

#include "engine/App.h"
#include "engine/Time.h"

namespace vx {

Trace::~Trace() {
    Close();
}

bool Trace::Open(const std::filesystem::path& file, std::string* error) {
    Close();
    m_file = std::fopen(file.c_str(), "wb");
    if (!m_file && error) *error = "cannot write the trace file " + file.string();
    return m_file != nullptr;
}

void Trace::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void Trace::Write(std::string_view kind, const OrderedJson& fields) {
    if (!m_file) return;
    OrderedJson line;
    line["t"] = Time::time();
    line["frame"] = Time::frameCount();
    line["kind"] = kind;
    for (auto& [k, v] : fields.items())
        line[k] = v;
    // Bytes that are not valid UTF-8 are replaced; the library's default handler would throw here.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), m_file);
    std::fflush(m_file);
}

void Trace::Emit(std::string_view kind, const OrderedJson& fields) {
    if (App* app = App::Current()) app->trace().Write(kind, fields);
}

void Trace::MaybeSnapshot() {
    if (!m_file || !m_snapshot) return;
    if (Time::time() + 1e-9 < m_nextSnapshot) return;
    // A late call skips the deadlines it missed: with the next one at 0.5, steps of 0.5 and a time
    // of 1.2, the deadline moves to 1.5 and at most one line is written.
    while (m_nextSnapshot <= Time::time() + 1e-9)
        m_nextSnapshot += m_snapshotSeconds;
    OrderedJson fields = OrderedJson::object();
    if (m_snapshot(fields)) Write("snapshot", fields);
}

}  // namespace vx

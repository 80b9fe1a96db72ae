/*
 * Keeps weak references to recognizers in registration order and runs the live ones over a frame's
 * touches. Expired entries are swept when a recognizer is added and when an update starts. Lookups
 * compare locked pointers, so an expired entry in between matches no recognizer.
 */
#include "engine/input/GestureKit.h"

#include <algorithm>

namespace vx {

GestureKit::~GestureKit() {
    // Another kit may have been made current in the meantime, and its pointer must survive this
    // destructor.
    if (s_current == this) s_current = nullptr;
}

bool GestureKit::Register(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (recognizer == nullptr || IsRegistered(*recognizer)) return false;
    DropExpired();
    m_recognizers.push_back(recognizer);
    return true;
}

bool GestureKit::Unregister(const GestureRecognizer& recognizer) {
    auto it = std::find_if(
        m_recognizers.begin(), m_recognizers.end(),
        [&](const std::weak_ptr<GestureRecognizer>& entry) { return entry.lock().get() == &recognizer; });
    if (it == m_recognizers.end()) return false;
    // Taken before the erase, which invalidates the iterator, because the reset below still needs
    // the recognizer.
    std::shared_ptr<GestureRecognizer> alive = it->lock();
    m_recognizers.erase(it);
    alive->Reset();
    return true;
}

bool GestureKit::IsRegistered(const GestureRecognizer& recognizer) const {
    return std::any_of(
        m_recognizers.begin(), m_recognizers.end(),
        [&](const std::weak_ptr<GestureRecognizer>& entry) { return entry.lock().get() == &recognizer; });
}

std::size_t GestureKit::Count() const {
    return static_cast<std::size_t>(
        std::count_if(m_recognizers.begin(), m_recognizers.end(),
                      [](const std::weak_ptr<GestureRecognizer>& entry) { return !entry.expired(); }));
}

void GestureKit::Update(const TouchInput& input) {
    DropExpired();
    // A copy, since handlers may register and unregister. Each recognizer is held only while it
    // runs: one whose owner died earlier in this pass is skipped, and none dies inside its own
    // handler.
    std::vector<std::weak_ptr<GestureRecognizer>> pass = m_recognizers;
    for (const auto& entry : pass) {
        std::shared_ptr<GestureRecognizer> recognizer = entry.lock();
        // Asks the live list, not the copy: if one handler unregisters a later recognizer, that
        // one is still in `pass` but is skipped here.
        if (recognizer == nullptr || !IsRegistered(*recognizer)) continue;
        recognizer->Update(input);
    }
}

void GestureKit::DropExpired() {
    std::erase_if(m_recognizers,
                  [](const std::weak_ptr<GestureRecognizer>& entry) { return entry.expired(); });
}

}  // namespace vx

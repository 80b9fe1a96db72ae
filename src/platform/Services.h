#pragma once
// The outside services of one run of the game, reached by their interface type.
//
// The app wires the real implementations at start (tests wire doubles); game code asks for the
// interface it needs: `Services::Get<KeyValueStore>()`. A service that was never set reads as null.
// Everything is cleared when a new run of the app starts, so each run is a fresh process.
// Services go in the reverse order of their registration, so one that uses another it found at
// start (analytics writing to the store, say) still finds it while it shuts down.
// Main thread only.

#include <algorithm>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace vx {

class Services {
public:
    /// The service registered for interface T, or null.
    template <class T>
    static T* Get() {
        auto& entries = Entries();
        auto it = Find(std::type_index(typeid(T)));
        return it == entries.end() ? nullptr : static_cast<T*>(it->service.get());
    }

    /// Registers `service` as the implementation of T, owned here until Clear(). Returns it.
    /// A service already registered for T is destroyed; the new one counts as registered now.
    template <class T, class Impl>
    static Impl* Set(std::unique_ptr<Impl> service) {
        Impl* raw = service.get();
        Put(std::type_index(typeid(T)),
            std::shared_ptr<void>(service.release(), [](void* p) { delete static_cast<Impl*>(p); }));
        return raw;
    }

    /// Registers a service owned elsewhere (it must outlive the run).
    template <class T>
    static void SetBorrowed(T* service) {
        Put(std::type_index(typeid(T)), std::shared_ptr<void>(service, [](void*) {}));
    }

    template <class T>
    static void Remove() {
        auto it = Find(std::type_index(typeid(T)));
        if (it == Entries().end()) return;
        std::shared_ptr<void> going = std::move(it->service);
        Entries().erase(it);
    }

    /// Destroys every owned service, the last registered first. While one is destroyed, the
    /// ones registered before it can still be reached; it and later ones read as null.
    static void Clear() {
        auto& entries = Entries();
        while (!entries.empty()) {
            std::shared_ptr<void> going = std::move(entries.back().service);
            entries.pop_back();
        }
    }

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> service;
    };
    // Registration order; a run has a dozen services, so a linear search is the quick one.
    static std::vector<Entry>& Entries() {
        static std::vector<Entry> entries;
        return entries;
    }
    static std::vector<Entry>::iterator Find(std::type_index type) {
        auto& entries = Entries();
        return std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.type == type; });
    }
    static void Put(std::type_index type, std::shared_ptr<void> service) {
        std::shared_ptr<void> replaced;
        if (auto it = Find(type); it != Entries().end()) {
            replaced = std::move(it->service);
            Entries().erase(it);
        }
        Entries().push_back({type, std::move(service)});
    }
};

}  // namespace vx

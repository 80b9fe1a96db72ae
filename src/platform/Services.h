#pragma once
// The outside services of one run of the game, reached by their interface type.
//
// The app wires the real implementations at start (tests wire doubles); game code asks for the
// interface it needs: `Services::Get<KeyValueStore>()`. A service that was never set reads as null.
// Everything is cleared when a new run of the app starts, so each run is a fresh process.
// Main thread only.

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace vx {

class Services {
public:
    /// The service registered for interface T, or null.
    template <class T>
    static T* Get() {
        auto it = Map().find(std::type_index(typeid(T)));
        return it == Map().end() ? nullptr : static_cast<T*>(it->second.get());
    }

    /// Registers `service` as the implementation of T, owned here until Clear(). Returns it.
    template <class T, class Impl>
    static Impl* Set(std::unique_ptr<Impl> service) {
        Impl* raw = service.get();
        Map()[std::type_index(typeid(T))] =
            std::shared_ptr<void>(service.release(), [](void* p) { delete static_cast<Impl*>(p); });
        return raw;
    }

    /// Registers a service owned elsewhere (it must outlive the run).
    template <class T>
    static void SetBorrowed(T* service) {
        Map()[std::type_index(typeid(T))] = std::shared_ptr<void>(service, [](void*) {});
    }

    template <class T>
    static void Remove() {
        Map().erase(std::type_index(typeid(T)));
    }

    /// Destroys every owned service.
    static void Clear() { Map().clear(); }

private:
    static std::unordered_map<std::type_index, std::shared_ptr<void>>& Map() {
        static std::unordered_map<std::type_index, std::shared_ptr<void>> map;
        return map;
    }
};

}  // namespace vx

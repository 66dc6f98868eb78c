#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "core/object.h"

namespace Brask {

namespace Detail {
std::recursive_mutex& GlobalsMutex();
void AddGlobal(void (*tearDown)());
}  // namespace Detail

/// Frees every `Global`, the newest first. No other thread may be using one.
void TearDownGlobals();

/// The process's one `T`, made on first use (by `Make` for an object) and freed by `TearDownGlobals`, after which the
/// next use makes a new one. For a singleton that someone else constructs, use `Global<Ref<T>>`. `Tag` tells apart
/// two globals of one type. Making is thread-safe; guarding the `T` is its own business.
template <class T, class Tag = void>
class Global {
public:
    static T& Get() {
        if (T* existing = TryGet()) return *existing;
        std::scoped_lock lock(Detail::GlobalsMutex());
        if (!TryGet()) {
            s_holder = Create();
            s_instance.store(&**s_holder, std::memory_order_release);
            Detail::AddGlobal(&TearDown);
        }
        return *TryGet();
    }

    /// Null when it has not been made.
    static T* TryGet() { return s_instance.load(std::memory_order_acquire); }

private:
    static constexpr bool IsObject = std::is_base_of_v<Object, T>;
    using Holder = std::conditional_t<IsObject, Ref<T>, std::unique_ptr<T>>;

    static Holder* Create() {
        if constexpr (IsObject) {
            return new Holder(Make<T>());
        } else {
            return new Holder(new T());
        }
    }
    static void TearDown() {
        s_instance.store(nullptr, std::memory_order_release);
        delete std::exchange(s_holder, nullptr);
    }

    // Plain pointers, so that nothing runs during static destruction.
    static inline Holder* s_holder = nullptr;
    static inline std::atomic<T*> s_instance = nullptr;
};

}  // namespace Brask

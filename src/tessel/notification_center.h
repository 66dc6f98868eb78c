#pragma once

#include "tessel/runtime.h"

namespace Brask::Tessel {

/// Posts the SDK's named notifications to the listeners that registered for them.
class NotificationCenter {
public:
    explicit NotificationCenter(Runtime& runtime) : m_runtime(runtime), m_listeners(runtime) {}

    /// Announces how an operation ended: "result" is "1", or "0" next to an "error".
    void PostResult(String name, const Failure& failure = nullptr);

    Handle CreateListener(Reply<Text, Text> listener) { return m_listeners.Add(std::move(listener)); }
    void Register(String name, Handle listener) { m_names.GetOrAdd(listener).Add(std::move(name)); }
    void Unregister(Handle listener) { m_names.Remove(listener); }
    void DisposeListener(Handle listener);

private:
    Runtime& m_runtime;
    Listeners<Text, Text> m_listeners;
    Map<Handle, Set<String>> m_names;
};

}  // namespace Brask::Tessel

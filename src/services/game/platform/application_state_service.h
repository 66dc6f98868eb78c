/*
 * Passes on the root state through a weak reference, without keeping it alive.
 */
#pragma once

#include "core/object.h"

namespace Brask {

class ApplicationState;

/// Hands out the root state.
class IApplicationStateService : public virtual Object {
public:
    virtual Ref<Brask::ApplicationState> ApplicationState() const = 0;
};

class ApplicationStateService final : public IApplicationStateService {
public:
    explicit ApplicationStateService(WeakRef<Brask::ApplicationState> state) : m_state(std::move(state)) {}

    // Null once the state is gone; otherwise the returned reference keeps it alive while held.
    Ref<Brask::ApplicationState> ApplicationState() const override { return m_state.Lock(); }

private:
    WeakRef<Brask::ApplicationState> m_state;
};

}  // namespace Brask

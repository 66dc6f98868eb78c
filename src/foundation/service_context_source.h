#pragma once

#include "core/delegate.h"
#include "engine/scene/component.h"
#include "foundation/service_context.h"

namespace Brask {

class IServiceContextSource;
using ServiceContextSourceDelegate = Delegate<void(const Ref<IServiceContextSource>&)>;

/// A scene component that carries the service registry for the objects below it.
class IServiceContextSource : public virtual Object {
public:
    /// Null until it was given one.
    virtual Ref<IServiceContext> Services() const = 0;

    /// Raised with the source itself when it is given a registry.
    Event<const Ref<IServiceContextSource>&> ServiceContextSet;
};

/// The plain way for a scene object to receive a registry.
class SceneObjectServiceContextComponent : public Engine::Component, public IServiceContextSource {
public:
    Ref<IServiceContext> Services() const override { return m_services.Lock(); }
    void SetServices(IServiceContext& services) {
        m_services = &services;
        ServiceContextSet.Raise(this);
    }

private:
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask

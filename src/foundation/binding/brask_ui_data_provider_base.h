#pragma once

#include "foundation/binding/ui_data_provider.h"
#include "foundation/injector.h"
#include "foundation/service_context.h"

namespace Brask {

/// The base of every screen's data provider. Its panel group makes it, injects the navigation properties that its
/// `Describe` lists, initializes it, registers it and then calls `PostInitialize`. It is never used again once
/// disposed.
class BraskUIDataProviderBase : public UIDataProviderBase {
public:
    /// An override calls this first, and then fetches its services and builds its models.
    virtual void Initialize(IServiceContext& services) { m_services = &services; }
    /// For work that needs the models to be reachable by views.
    virtual void PostInitialize() {}

    void Inject(const PropertyBlock& block) { m_injector.Inject(block); }
    bool IsInjectedPropertyDifferent(const PropertyBlock& block) const { return m_injector.IsPropertyDifferent(block); }

protected:
    /// Throws before `Initialize`.
    IServiceContext& Services() const { return *m_services.Lock(); }

    WeakRef<IServiceContext> m_services;

private:
    Injector m_injector{this};
};

}  // namespace Brask

#pragma once

#include "core/containers.h"
#include "core/value.h"
#include "engine/scene/component.h"
#include "foundation/service_context_source.h"

namespace Brask {

class LayerContent;
class ScrimBase;
class ScrimProviderBase;

/// One band of the drawing order. Its content are its children, which share one scrim of each type.
class UILayer : public Engine::Component {
public:
    virtual String GetStringId() const { return Name(); }

    virtual void RegisterActiveContent(LayerContent& /*content*/) { ++ActiveContentCount; }
    virtual void UnregisterActiveContent(LayerContent& /*content*/) { --ActiveContentCount; }

    virtual void RegisterForScrim(int requestedScrimType, float requestedAnimationTime);
    virtual void UnregisterForScrim(int requestedScrimType, float requestedAnimationTime);

    /// Also serves the requests that have no scrim yet.
    void SetScrimProvider(const Ref<ScrimProviderBase>& provider);

    /// Offers the event to the content, topmost first, down to content that covers what lies beneath it, which the
    /// player cannot see and so cannot mean. `covered`, when given, tells whether the walk stopped at such content.
    bool HandleLayerEvent(int eventId, const Values& parameters, bool* covered = nullptr);

    int ActiveContentCount = 0;

private:
    struct ScrimUsageTracker {
        WeakRef<ScrimBase> Scrim;
        int ActiveRequesterCount = 0;
    };

    void AssignScrimToTracker(ScrimUsageTracker& tracker, int requestedScrimType);
    void OnScrimAnimateOutComplete(const Ref<ScrimBase>& scrim);

    WeakRef<ScrimProviderBase> m_scrimProvider;
    Map<int, ScrimUsageTracker> m_scrimTrackers;
};

/// A layer that carries the service registry for its content.
class BraskUILayer final : public UILayer, public IServiceContextSource {
public:
    /// Until it is given one, the registry of the UI at large.
    Ref<IServiceContext> Services() const override;
    void SetServices(IServiceContext& services);

private:
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask

#pragma once

#include "core/delegate.h"
#include "engine/canvas/world_text.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"

namespace Brask {

class AnimatableMaterialSwitcher;
class FleetGameObjectManipulator;
class ITimeProvider;

/// A group of fleets that left a space node together, flying out along one heading until it jumps to hyperspace at
/// the node's outgoing radius. It stands for no entity: the node's departure visualizer launches it from a departure
/// record, and takes it back once it has been in hyperspace a while.
class OutboundFleetGroupGameObjectController final : public Engine::Component {
public:
    /// How long a group stays in hyperspace before it reports that it is gone.
    static constexpr int64_t HYPERSPACE_REPORT_DELAY_MILLIS = 1000;

    static void Describe(Fields<OutboundFleetGroupGameObjectController>& fields);

    /// Starts a flight; a reused object may be initialized again. `speed` is in world units a second, `launchTime`
    /// in universe milliseconds.
    void Initialize(const Vector3& direction, float speed, int64_t launchTime, const String& shipTemplateName,
                    double fleetStrength, float hyperspaceRadius, const String& faction, IServiceContext& services);

    bool IsInHyperspace() const { return m_isInHyperspace; }
    const String& Faction() const { return m_faction; }
    const Vector3& TravelDirection() const { return m_travelDirection; }
    int64_t TripDurationMillis() const { return m_tripDurationMillis; }
    const Ref<FleetGameObjectManipulator>& Manipulator() const { return m_fleetManipulator; }

    /// Raised every frame once the group has been in hyperspace long enough, until its listener lets go.
    Event<const Ref<OutboundFleetGroupGameObjectController>&> GroupEnteredHyperspace;

    Ref<Engine::SceneObject> ShipNode;
    Ref<Engine::WorldText> StrengthText;

private:
    void OnFrame() override;
    void OnDestroy() override;

    Ref<FleetGameObjectManipulator> m_fleetManipulator;
    Ref<ITimeProvider> m_timeProvider;
    int64_t m_hyperspaceJumpTime = 0;
    float m_hyperspaceRadius = 0;
    int64_t m_launchTime = 0;
    Vector3 m_travelDirection{1, 0, 0};
    int64_t m_tripDurationMillis = 0;
    bool m_isInHyperspace = false;
    String m_faction;
};

/// Hands material swaps, which animation events and scene controls call, to the material switcher below
/// `ContainerGameObject`.
class FleetMaterialSwapController final : public Engine::Component {
public:
    static void Describe(Fields<FleetMaterialSwapController>& fields);

    void ToggleMaterialSwap();
    void SetMaterialSwitched();
    void SetMaterialUnswitched();

    Ref<Engine::SceneObject> ContainerGameObject;

private:
    /// The switcher, looked for again on each call until one is found.
    Ref<AnimatableMaterialSwitcher> Switcher();

    Ref<AnimatableMaterialSwitcher> m_switcher;
};

}  // namespace Brask

/*
 * Flies a departing fleet group along its heading out to the hyperspace radius, and passes
 * material swap calls on to a switcher. Initialize must run before OnFrame does anything; it sets
 * the heading, the trip time and the ship model. OnFrame then places the ships by the clock, makes
 * them jump at the radius and, after a delay, raises GroupEnteredHyperspace for as long as it has
 * listeners.
 */
#include "world/fleets/outbound_fleet_groups.h"

#include "components/instances/fleet_strength.h"
#include "contracts/ui/i_localization_manager.h"
#include "engine/animation/animator.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"
#include "foundation/time/i_time_provider.h"
#include "world/fleets/fleet_game_objects.h"
#include "world/visuals/material_switchers.h"

namespace Brask {

void OutboundFleetGroupGameObjectController::Describe(Fields<OutboundFleetGroupGameObjectController>& fields) {
    fields.Base<Component>()
        .Add("ShipNode", &OutboundFleetGroupGameObjectController::ShipNode)
        .Add("StrengthText", &OutboundFleetGroupGameObjectController::StrengthText);
}

void OutboundFleetGroupGameObjectController::Initialize(const Vector3& direction, float speed, int64_t launchTime,
                                                        const String& shipTemplateName, double fleetStrength,
                                                        float hyperspaceRadius, const String& faction,
                                                        IServiceContext& services) {
    m_hyperspaceRadius = hyperspaceRadius;
    // A zero heading cannot be normalized, so it becomes the x axis.
    m_travelDirection = Engine::SquaredLength(direction) > 0 ? Engine::Normalized(direction) : Vector3(1, 0, 0);
    // Whole seconds of the flight to the radius; a group that cannot move jumps at once.
    const float seconds = speed > 0 ? hyperspaceRadius / speed : 0;
    // The cast drops the fraction before the change to milliseconds: a radius of 250 at speed 100
    // takes 2.5 seconds and gives 2000. Less than one second gives 0, which OnFrame treats as
    // already arrived.
    m_tripDurationMillis = std::isfinite(seconds) ? static_cast<int64_t>(seconds) * 1000 : 0;
    m_isInHyperspace = false;
    m_launchTime = launchTime;
    m_faction = faction;
    m_timeProvider = services.GetProvider<ITimeProvider>();
    if (StrengthText) {
        const auto strength = static_cast<int64_t>(FleetStrength::RoundStrength(fleetStrength));
        StrengthText->SetText(services.GetProvider<ILocalizationManager>()->LocalizeInteger(strength));
    }
    // A reused object keeps its manipulator and loads the new ship model through it.
    if (m_fleetManipulator) {
        m_fleetManipulator->SetAnimationEnabled(false);
    } else {
        m_fleetManipulator =
            Make<FleetGameObjectManipulator>(ShipNode, GetComponent<Engine::Animator>(), GetTransform(), services);
    }
    m_fleetManipulator->BeginLoadingAssets(shipTemplateName, true);
    m_fleetManipulator->SetRotation(Engine::LookRotation(m_travelDirection));
}

void OutboundFleetGroupGameObjectController::OnFrame() {
    if (!m_fleetManipulator || !m_timeProvider) return;
    const int64_t now = m_timeProvider->NowMillis();
    if (!m_isInHyperspace) {
        // Progress comes from the launch time, not from summed frames, so a group created late
        // appears part way: 3000 of 12000 milliseconds at radius 1000 puts it at 250. Subtracting
        // as integers first keeps the precision that large timestamps would lose as floats.
        const float t = m_tripDurationMillis > 0
                            ? static_cast<float>(now - m_launchTime) / static_cast<float>(m_tripDurationMillis)
                            : 1.0f;
        m_fleetManipulator->SetPosition(m_travelDirection * (t * m_hyperspaceRadius), false);
        if (t >= 1) {
            m_fleetManipulator->EnterHyperspace();
            m_isInHyperspace = true;
            // The report delay counts from the frame that made the jump, not from the planned
            // arrival.
            m_hyperspaceJumpTime = now;
        }
        return;
    }
    if (now - m_hyperspaceJumpTime > HYPERSPACE_REPORT_DELAY_MILLIS && GroupEnteredHyperspace.HasListeners()) {
        // Holds a reference to this object while the listeners run.
        const Ref<OutboundFleetGroupGameObjectController> self(this);
        GroupEnteredHyperspace.Raise(self);
    }
}

void OutboundFleetGroupGameObjectController::OnDestroy() {
    if (m_fleetManipulator) m_fleetManipulator->ReleaseAssetHandle();
}

void FleetMaterialSwapController::Describe(Fields<FleetMaterialSwapController>& fields) {
    fields.Base<Component>().Add("ContainerGameObject", &FleetMaterialSwapController::ContainerGameObject);
}

Ref<AnimatableMaterialSwitcher> FleetMaterialSwapController::Switcher() {
    // Inactive children are searched too. With no container or no switcher the result is null, and
    // the swap calls do nothing.
    if (!m_switcher && ContainerGameObject) {
        m_switcher = ContainerGameObject->GetComponentInChildren<AnimatableMaterialSwitcher>(Engine::Include::Inactive);
    }
    return m_switcher;
}

void FleetMaterialSwapController::ToggleMaterialSwap() {
    if (const auto switcher = Switcher()) switcher->ToggleMaterialSwitched();
}

void FleetMaterialSwapController::SetMaterialSwitched() {
    if (const auto switcher = Switcher()) switcher->SetMaterialSwitched();
}

void FleetMaterialSwapController::SetMaterialUnswitched() {
    if (const auto switcher = Switcher()) switcher->SetMaterialUnswitched();
}

}  // namespace Brask

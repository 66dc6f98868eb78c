#pragma once

#include "components/instances/fleet_entity_util.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"

namespace Brask {

class IServiceContext;

/// The health of a fleet: "Percent" as localized text, "Status" with the label of its health state, "IsNearDeath"
/// while it is critical, and the number of ships in each health state.
class FleetHealthModel : public NamedModelCollection {
public:
    FleetHealthModel(IServiceContext& services, String name);

    /// Absent counts show 0 for every state.
    void SetHealthStateCounts(std::optional<Map<HealthState, int64_t>> healthStateCounts);
    void SetHealthValues(double currentHealth, double originalHealth);
    /// For a side or a slot without any ship: neither a percentage nor a state, only a dash, and not near death.
    void SetNoFleet();
    static HealthState GetHealthStateBasedOnHealthPercent(int healthPercent);

    HealthState FleetHealthState() const { return m_fleetHealthState; }
    void SetFleetHealthState(HealthState state) { m_fleetHealthState = state; }
    bool IsNearDeath() const { return m_isNearDeath->AsBool(); }

private:
    std::optional<Map<HealthState, int64_t>> m_healthStateCounts;
    Map<HealthState, Ref<LongModel>> m_healthStateModels;
    Ref<StringModel> m_percentModel;
    Ref<StringModel> m_statusModel;
    Ref<BoolModel> m_isNearDeath;
    HealthState m_fleetHealthState = HealthState::Healthy;
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask

/*
 * Turns a fleet's health totals and its ship counts per health state into bound values: a
 * localized percentage, a status label, a near-death flag and one count for each state. Counts and
 * percentage arrive through separate setters and do not influence each other, so a caller that
 * refreshes a fleet uses both. The percentage setter and the one for a missing fleet write the
 * same texts, state and flag, so the later call wins.
 */
#include "screens/shared/fleet/fleet_health_model.h"

#include "core/numbers.h"

#include <cmath>

#include "contracts/ui/i_localization_service.h"
#include "foundation/service_context.h"

namespace Brask {

FleetHealthModel::FleetHealthModel(IServiceContext& services, String name)
    : NamedModelCollection(std::move(name)), m_services(&services) {
    m_percentModel = Add<StringModel>("Percent");
    m_statusModel = Add<StringModel>("Status");
    m_isNearDeath = Add<BoolModel>("IsNearDeath", false);
    for (const auto state : EnumValues<HealthState>())
        m_healthStateModels.Set(state, Add<LongModel>(EnumName(state), 0));
}

void FleetHealthModel::SetHealthStateCounts(std::optional<Map<HealthState, int64_t>> healthStateCounts) {
    m_healthStateCounts = std::move(healthStateCounts);
    // Walks the models rather than the counts, so a state that the new map lacks goes back to 0
    // instead of keeping its old number.
    for (const auto& [state, model] : m_healthStateModels) {
        const int64_t* count = m_healthStateCounts ? m_healthStateCounts->Find(state) : nullptr;
        model->SetValue(count ? *count : 0);
    }
}

void FleetHealthModel::SetHealthValues(double currentHealth, double originalHealth) {
    // 0 of 0 is a fleet without ships, which shows as destroyed; a fleet with any health left never shows 0 %.
    const double ratio = originalHealth != 0 ? currentHealth * 100 / originalHealth : 0;
    // Rounds down: 659 of 1000 is 65.9, which becomes 65 and so Damaged, not Healthy. An infinite
    // or NaN ratio becomes 0, as it has no integer value.
    int percent = std::isfinite(ratio) ? ToInt(std::trunc(ratio)) : 0;
    // With 3 of 1000 left the ratio 0.3 truncates to 0; raising it to 1 makes the fleet Critical
    // instead of Destroyed.
    if (currentHealth > 0 && percent == 0) percent = 1;

    const auto localization = m_services->GetProvider<ILocalizationService>();
    m_percentModel->SetValue(localization->Translate("txt_percentage", {percent}));
    m_fleetHealthState = GetHealthStateBasedOnHealthPercent(percent);
    m_isNearDeath->SetValue(m_fleetHealthState == HealthState::Critical);
    // Indexed by the numeric value of the state, so the labels must keep the order of the
    // HealthState values; at() throws for a value beyond them.
    static constexpr std::array<const char*, 4> labels{"txt_fleet_healthy", "txt_fleet_damaged", "txt_fleet_critical",
                                                       "txt_fleet_destroyed"};
    m_statusModel->SetValue(localization->Translate(labels.at(static_cast<size_t>(m_fleetHealthState))));
}

void FleetHealthModel::SetNoFleet() {
    const auto localization = m_services->GetProvider<ILocalizationService>();
    m_percentModel->SetValue(localization->Translate("txt_not_applicable"));
    m_statusModel->SetValue(localization->Translate("txt_not_applicable"));
    m_fleetHealthState = HealthState::Destroyed;
    m_isNearDeath->SetValue(false);
}

HealthState FleetHealthModel::GetHealthStateBasedOnHealthPercent(int healthPercent) {
    // The bounds are inclusive: 66 is Healthy, 65 and 33 are Damaged, 32 and 1 are Critical, and 0
    // or less is Destroyed.
    if (healthPercent >= 66) return HealthState::Healthy;
    if (healthPercent >= 33) return HealthState::Damaged;
    if (healthPercent >= 1) return HealthState::Critical;
    return HealthState::Destroyed;
}

}  // namespace Brask

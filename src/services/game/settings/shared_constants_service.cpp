/*
 * Answers each getter by finding one typed component and picking a field from it. They all go
 * through Get, which puts a blank component in place of a missing one, so the first arrow in a
 * getter does not meet null. A second arrow passes through a record that is null in a blank
 * component, so those getters need loaded definitions. No result is cached.
 */
#include "services/game/settings/shared_constants_service.h"

#include "components/definitions/constants.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "foundation/service_context.h"

namespace Brask {

// Only the link is stored. The database is looked up when a getter runs, so it need not be
// available yet when this service is built.
SharedConstantsService::SharedConstantsService(IServiceContext& services) : m_services(&services) {}

// The type argument alone chooses what is read, since the template name is fixed. The body can
// stay in this file because the getters below are its only users.
template <class T>
Ref<T> SharedConstantsService::Get() const {
    const auto component = m_services->GetProvider<IDefinitionDatabase>()->FindData<T>("shared_constants");
    return component ? component : Make<T>();
}

// The record can be null even though the component is not, so a caller must check it before
// reading a field.
Ref<AllianceSettingsData> SharedConstantsService::AllianceSettings() const {
    return Get<AllianceSettingsConstantsData>()->AllianceSettings;
}

Ref<MailSettingsData> SharedConstantsService::MailSettings() const {
    return Get<MailConstantsData>()->MailSettings;
}

Ref<ToastSettingsData> SharedConstantsService::ToastSettings() const {
    return Get<ToastConstantsData>()->ToastSettings;
}

// This field sits directly in the component, so a missing component gives a blank one's value and
// no exception.
float SharedConstantsService::RushCostSeconds() const {
    return Get<RushConstantsData>()->RushCostPerSecond;
}

String SharedConstantsService::RushItemType() const {
    return Get<RushConstantsData>()->RushItem;
}

Ref<FleetTravelSettingsData> SharedConstantsService::FleetTravelSettings() const {
    return Get<FleetTravelConstantsData>()->FleetTravelSettings;
}

// Two steps, component and then record: call this only once the definitions are loaded.
int SharedConstantsService::TotalOccupationPoints() const {
    return Get<ConflictSettingsConstantsData>()->ConflictSettings->TotalOccupationPoints;
}

Ref<CreateFleetSortingData> SharedConstantsService::GetCreateFleetSorting() const {
    return Get<CreateFleetSortingConstantsData>()->SortingWhenCreatingFleet;
}

Ref<ShipSortOrderData> SharedConstantsService::GetShipSortOrder() const {
    return Get<ShipSortOrderConstantsData>()->ShipSortOrder;
}

String SharedConstantsService::GetResourceExchange() const {
    return Get<ResourceExchangeConstantsData>()->ResourceExchange;
}

// CombatSettings is a record inside the component, so the blank component does not help here.
float SharedConstantsService::GetFleetStrengthScalar() const {
    return Get<ConstantsData>()->CombatSettings->FleetStrengthScalar;
}

int SharedConstantsService::LootPerDamageUIScale() const {
    return Get<PVEFleetConstantsData>()->PveFleetSettings->LootPerDamageUIScale;
}

int SharedConstantsService::NumMiningDropsToShowUI() const {
    return Get<ConstantsData>()->MiningSettings->NumMiningDropsToShowUI;
}

Ref<UIDisplayFieldsData> SharedConstantsService::ContributionDisplayData() const {
    return Get<ConstantsData>()->ContributionDisplayData;
}

Ref<Generated::DataComponents::GovernanceSettingsData> SharedConstantsService::GovernanceSettingsData() const {
    return Get<ConstantsData>()->GovernanceSettings;
}

Ref<TaskSettingsData> SharedConstantsService::TaskSettings() const {
    return Get<TaskConstantsData>()->TaskSettings;
}

std::vector<Ref<ProgressPointsRateData>> SharedConstantsService::ProgressPoints() const {
    return Get<ProgressPointsConstantsData>()->ProgressPointDefaultRates;
}

// Shares the CombatSettings record with GetFleetStrengthScalar, and so its need for loaded
// definitions.
int64_t SharedConstantsService::FTUEBattleTickMS() const {
    return Get<ConstantsData>()->CombatSettings->FtueBattleTickIntervalMS;
}

Ref<FTUESettingsData> SharedConstantsService::FTUESettings() const {
    return Get<ConstantsData>()->FtueSettings;
}

Ref<CombatCinematicSettingsData> SharedConstantsService::CinematicsSettings() const {
    return Get<ConstantsData>()->CombatCinematicSettings;
}

Ref<NameLimitationsSettingsData> SharedConstantsService::NameLimitationsSettings() const {
    return Get<ConstantsData>()->NameLimitationsSettings;
}

// Read directly from the component, like the getters after it, so none of them depends on an inner
// record.
String SharedConstantsService::LoginReward() const {
    return Get<ConstantsData>()->LoginReward;
}

int64_t SharedConstantsService::LoginReminderDelaySeconds() const {
    return Get<ConstantsData>()->LoginReminderDelaySeconds;
}

int64_t SharedConstantsService::FactionSwitchCooldownInMillis() const {
    return Get<ConstantsData>()->FactionSwitchCooldownInMillis;
}

String SharedConstantsService::PennantServiceRequirements() const {
    return Get<ConstantsData>()->PennantServiceRequirements;
}

}  // namespace Brask

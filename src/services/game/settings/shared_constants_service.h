/*
 * Offers game-wide constants through typed getters, with a service that takes them from the
 * definition database. The getters have no arguments and change nothing, so they may be called in
 * any order. Some give a whole record, others a single value taken from a component or from a
 * record within it. The service reaches the database through a weak link to the service context.
 */
#pragma once

#include "components/forward.h"
#include "core/object.h"

namespace Brask {

class IServiceContext;

/// The game-wide constants of the definitions' template "shared_constants", read afresh at each call. While the
/// definitions are not loaded, a record is null and a field inside a record throws.
class ISharedConstantsService : public virtual Object {
public:
    virtual Ref<AllianceSettingsData> AllianceSettings() const = 0;
    virtual Ref<MailSettingsData> MailSettings() const = 0;
    virtual Ref<ToastSettingsData> ToastSettings() const = 0;
    // The value comes from the field RushCostPerSecond, so it is a cost for one second and not a
    // length of time.
    virtual float RushCostSeconds() const = 0;
    virtual String RushItemType() const = 0;
    virtual Ref<FleetTravelSettingsData> FleetTravelSettings() const = 0;
    // Lies inside the conflict settings record and so needs loaded definitions, unlike
    // RushCostSeconds, which reads its component directly.
    virtual int TotalOccupationPoints() const = 0;
    virtual Ref<CreateFleetSortingData> GetCreateFleetSorting() const = 0;
    virtual Ref<ShipSortOrderData> GetShipSortOrder() const = 0;
    virtual String GetResourceExchange() const = 0;
    // Read through the combat settings record, with no default to fall back on.
    virtual float GetFleetStrengthScalar() const = 0;
    virtual int LootPerDamageUIScale() const = 0;
    virtual int NumMiningDropsToShowUI() const = 0;
    virtual Ref<UIDisplayFieldsData> ContributionDisplayData() const = 0;
    // The type is written with its namespaces because the method has the same name, which would
    // otherwise clash with the type inside this class.
    virtual Ref<Generated::DataComponents::GovernanceSettingsData> GovernanceSettingsData() const = 0;
    virtual Ref<TaskSettingsData> TaskSettings() const = 0;
    // The list is returned by value, so a caller may sort or filter its own copy, but the records
    // in it are still shared.
    virtual std::vector<Ref<ProgressPointsRateData>> ProgressPoints() const = 0;
    // In milliseconds, and read through the combat settings record.
    virtual int64_t FTUEBattleTickMS() const = 0;
    virtual Ref<FTUESettingsData> FTUESettings() const = 0;
    virtual Ref<CombatCinematicSettingsData> CinematicsSettings() const = 0;
    virtual Ref<NameLimitationsSettingsData> NameLimitationsSettings() const = 0;
    virtual String LoginReward() const = 0;
    virtual int64_t LoginReminderDelaySeconds() const = 0;
    // In milliseconds, unlike LoginReminderDelaySeconds: one hour is 3600000 here and 3600 there.
    virtual int64_t FactionSwitchCooldownInMillis() const = 0;
    virtual String PennantServiceRequirements() const = 0;
};

// Holds no constants itself, so reloaded definitions show at the next call, and two calls may give
// different records.
class SharedConstantsService final : public ISharedConstantsService {
public:
    explicit SharedConstantsService(IServiceContext& services);

    Ref<AllianceSettingsData> AllianceSettings() const override;
    Ref<MailSettingsData> MailSettings() const override;
    Ref<ToastSettingsData> ToastSettings() const override;
    float RushCostSeconds() const override;
    String RushItemType() const override;
    Ref<FleetTravelSettingsData> FleetTravelSettings() const override;
    int TotalOccupationPoints() const override;
    Ref<CreateFleetSortingData> GetCreateFleetSorting() const override;
    Ref<ShipSortOrderData> GetShipSortOrder() const override;
    String GetResourceExchange() const override;
    float GetFleetStrengthScalar() const override;
    int LootPerDamageUIScale() const override;
    int NumMiningDropsToShowUI() const override;
    Ref<UIDisplayFieldsData> ContributionDisplayData() const override;
    Ref<Generated::DataComponents::GovernanceSettingsData> GovernanceSettingsData() const override;
    Ref<TaskSettingsData> TaskSettings() const override;
    std::vector<Ref<ProgressPointsRateData>> ProgressPoints() const override;
    int64_t FTUEBattleTickMS() const override;
    Ref<FTUESettingsData> FTUESettings() const override;
    Ref<CombatCinematicSettingsData> CinematicsSettings() const override;
    Ref<NameLimitationsSettingsData> NameLimitationsSettings() const override;
    String LoginReward() const override;
    int64_t LoginReminderDelaySeconds() const override;
    int64_t FactionSwitchCooldownInMillis() const override;
    String PennantServiceRequirements() const override;

private:
    /// The template's component, or a blank one.
    template <class T>
    Ref<T> Get() const;

    // Weak, so this service does not keep the context alive. The context must still exist whenever
    // a getter is called.
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask

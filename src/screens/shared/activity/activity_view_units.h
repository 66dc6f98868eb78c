#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "components/instances/fleet_entity_util.h"
#include "components/instances/fleet_strength.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class ActivityViewUnitData;
class FactionCombatState;
class IDefinitionDatabase;
class IServiceContext;
class ProxyModel;
class ShipTierModel;
class UIDisplayDataModel;

/// The summed strength, health states and health of the ships of one side of the activity view.
class UnitHealthAndStrength final : public Object {
public:
    /// One fleet.
    void Parse(const FleetSummaryData* summary, const FleetUnitStacksData* stacks, const IDefinitionDatabase& database);
    /// The fleets of these commanders, their stacks merged by unit type.
    void Parse(const std::vector<EntityId>& commanderIds, const IDefinitionDatabase& database,
               IServiceContext& services);
    void Parse(FactionCombatState& combatState, const IDefinitionDatabase& database);
    void Parse(const FactionUnitStatusData& status, const IDefinitionDatabase& database);
    void ResetValues();
    /// Lines for a log or a debug label; built once between parses.
    String GetDescription(bool leftAligned, std::string_view faction);

    Brask::FleetStrength FleetStrength;
    /// Unit counts times the unit's hull.
    Map<HealthState, int64_t> FleetHealth;
    double CurrentHealth = 0;
    double MaxHealth = 0;

private:
    void AddStack(std::string_view unit, int64_t originalCount, int64_t activeCount, double currentHealth,
                  double maxHealth, const IDefinitionDatabase& database);

    String m_description;
};

/// One unit type of a panel: its tier, its counts as health bands, its count, display data and class.
class ActivityViewUnitModel final : public NamedModelCollection {
public:
    static constexpr int64_t DEFAULT_COUNT = 0;
    static constexpr float DEFAULT_RATIO = 0.3333f;

    ActivityViewUnitModel(String collectionName, IServiceContext& services);

    void Populate(const String& unitName, IServiceContext& services);
    void Populate(const ActivityViewUnitData& data, IServiceContext& services);
    void SetEmpty() { SetUnitCount(DEFAULT_COUNT); }

    int64_t UnitCount() const { return m_count->Get(); }
    void SetUnitCount(int64_t count) { m_count->SetValue(count); }
    float HealthLowRatio() const { return m_healthLow->Get(); }
    float HealthMedRatio() const { return m_healthMed->Get(); }
    float HealthHighRatio() const { return m_healthHigh->Get(); }
    /// The setters take the share and store it times 100.
    void SetHealthLowRatio(float value) { m_healthLow->SetValue(value * 100); }
    void SetHealthMedRatio(float value) { m_healthMed->SetValue(value * 100); }
    void SetHealthHighRatio(float value) { m_healthHigh->SetValue(value * 100); }
    const String& Unit() const { return m_unit; }

private:
    String m_unit;
    WeakRef<IServiceContext> m_services;
    Ref<ShipTierModel> m_tier;
    Ref<FloatModel> m_healthLow;
    Ref<FloatModel> m_healthMed;
    Ref<FloatModel> m_healthHigh;
    Ref<LongModel> m_count;
    Ref<UIDisplayDataModel> m_displayData;
    Ref<ProxyModel> m_unitClass;
};

/// The unit types of one panel, one model per type in the order they first appeared; a type that goes keeps its
/// model with the count 0.
class ActivityViewUnitsModel final : public ListModelCollection {
public:
    ActivityViewUnitsModel(String collectionName, IServiceContext& services, String faction, bool isForEmptyModel,
                           bool limitToCurrentFaction);

    void UpdateFromUnitStacks(const FleetUnitStacksData* stacks);
    void UpdateFromUnitCommanderIds(const std::vector<EntityId>& commanderIds);
    void UpdateFromCombatState(const FactionCombatState& combatState);
    void UpdateFromFactionUnitStatus(const FactionUnitStatusData* status);
    void SetEmptyUnits();
    /// Made when the unit may be shown here; null otherwise.
    Ref<ActivityViewUnitModel> GetModelForUnit(const String& unitName);

private:
    void Update(std::vector<Ref<ActivityViewUnitData>> units);
    /// Null while no definitions are there.
    Ref<IDefinitionDatabase> Database();
    /// Listed when first needed, since most panels never show a unit.
    const Set<String>& AllowedUnits();

    WeakRef<IServiceContext> m_services;
    Ref<IDefinitionDatabase> m_database;
    String m_faction;
    /// The model of an empty panel shows no units.
    bool m_isForEmptyModel;
    bool m_limitToCurrentFaction;
    std::optional<Set<String>> m_allowedUnits;
};

/// The node's unit status by faction, and who is winning.
namespace ActivityViewUtils {
/// The first status of the faction; null without details or status.
Ref<FactionUnitStatusData> GetUnitStatusData(const FleetActivityDetailData* detail, std::string_view faction);
/// The faction's share of both factions' strength: 0 without its status, 1 without the other's.
float GetWinningRatio(const FleetActivityDetailData* detail, std::string_view faction);
int CountOfUnitWithTemplate(std::string_view templateName, const FactionUnitStatusData& status);
bool DoesCombatExistsAt(const RuntimeEntity& node);
/// The stacks of these commanders' fleets merged by unit type, in the order each type first appears.
std::vector<Ref<ActivityViewUnitData>> MergedCommanderStacks(const std::vector<EntityId>& commanderIds,
                                                             IServiceContext& services);
}  // namespace ActivityViewUtils

}  // namespace Brask

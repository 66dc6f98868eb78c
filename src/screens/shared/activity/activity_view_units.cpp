/*
 * Adds up the units of fleets, commanders or a combat side and shows them as one row for each unit
 * type. One half parses any of several sources into total strength, health and counts by health
 * state, starting from zero each time. The other half converts each source to a common unit
 * record, merges types that are displayed together and writes the results into list rows that are
 * reused between updates. The free functions at the end find a faction's status, compare the
 * strength of two sides and merge the stacks of several commanders, which both halves use.
 */
#include "screens/shared/activity/activity_view_units.h"

#include "components/definitions/faction.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/instances/combat_state.h"
#include "components/instances/fleet_entity_util.h"
#include "components/messages/combat.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/messages/unit_stacks.h"
#include "components/runtime/activity_view_unit_data.h"
#include "contracts/services/i_shared_model_service.h"
#include "core/numbers.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "screens/shared/fleet/ship_tier_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/game/commander_utils.h"

namespace Brask {
namespace {

Ref<IDefinitionDatabase> Database(IServiceContext& services) {
    return services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
}

// Null if the name has no unit definition, and equally if the definition carries no unit, so
// callers need a single check.
Ref<UnitData> UnitOf(const IDefinitionDatabase& database, const String& unit) {
    const auto definition = database.FindData<UnitDefinitionData>(unit);
    return definition ? definition->Unit : nullptr;
}

// A field that was not set in the message counts as 0, so that its unset value never enters a sum.
int64_t CountOr0(int32_t count) {
    return IsSet(count) ? count : 0;
}

double HealthOr0(double health) {
    return IsSet(health) ? health : 0;
}

}  // namespace

// Each Parse begins here, so one object can be parsed again and again without adding to the
// previous fleet. Every health state is put back to 0.
void UnitHealthAndStrength::ResetValues() {
    FleetStrength.Clear();
    for (const auto state :
         {HealthState::Critical, HealthState::Damaged, HealthState::Destroyed, HealthState::Healthy}) {
        FleetHealth.Set(state, 0);
    }
    CurrentHealth = MaxHealth = 0;
    // Emptying the text makes the next GetDescription build it again from the new values.
    m_description = {};
}

// The step shared by all Parse overloads. It adds one stack to the health totals and lets
// FleetEntityUtil spread its ships over the health states. A unit without a definition is left out
// of both, though its strength may still be part of a total that came with the source.
void UnitHealthAndStrength::AddStack(std::string_view unitName, int64_t originalCount, int64_t activeCount,
                                     double currentHealth, double maxHealth, const IDefinitionDatabase& database) {
    const auto unit = UnitOf(database, String(unitName));
    if (!unit) return;
    // The damage is a fraction of full health: 150 left of 200 gives (200 - 150) / 200 = 0.25. A
    // stack with a maximum of 0 counts as undamaged, which avoids dividing by zero.
    const double damageTaken = maxHealth == 0 ? 0 : (maxHealth - currentHealth) / maxHealth;
    FleetEntityUtil::AddHealthStates(originalCount, activeCount, IsSet(unit->Hull) ? unit->Hull : 0, damageTaken,
                                     FleetHealth);
    CurrentHealth += currentHealth;
    MaxHealth += maxHealth;
}

// Strength comes from the summary and health from the stacks. Either may be null, and the other
// part is still filled.
void UnitHealthAndStrength::Parse(const FleetSummaryData* summary, const FleetUnitStacksData* stacks,
                                  const IDefinitionDatabase& database) {
    ResetValues();
    if (summary && summary->Strength) FleetStrength.Add(*summary->Strength);
    if (!stacks) return;
    for (const auto& stack : stacks->Stacks) {
        if (!stack) continue;
        AddStack(stack->Type.View(), CountOr0(stack->OriginalCount), CountOr0(stack->ActiveCount),
                 HealthOr0(stack->CurrentHealth), HealthOr0(stack->MaxHealth), database);
    }
}

// Strength is added up fleet by fleet, while health is taken from stacks already merged by unit
// type. A commander that has no entity or no fleet adds nothing.
void UnitHealthAndStrength::Parse(const std::vector<EntityId>& commanderIds, const IDefinitionDatabase& database,
                                  IServiceContext& services) {
    ResetValues();
    const auto entities = services.EntityManager();
    for (const auto& id : commanderIds) {
        const auto commander = entities->GetEntity(id);
        const auto fleet = commander ? CommanderUtils::GetCommandersFleet(*commander, services) : nullptr;
        const auto summary = fleet ? fleet->Current<FleetSummaryData>() : nullptr;
        if (summary && summary->Strength) FleetStrength.Add(*summary->Strength);
    }
    for (const auto& merged : ActivityViewUtils::MergedCommanderStacks(commanderIds, services)) {
        AddStack(merged->Unit.View(), merged->OriginalCount, merged->ActiveCount, merged->CurrentHealth,
                 merged->MaxHealth, database);
    }
}

// The combat state's numbers are used as they are, without the replacement of unset fields that
// the message-based overloads need.
void UnitHealthAndStrength::Parse(FactionCombatState& combatState, const IDefinitionDatabase& database) {
    ResetValues();
    if (const auto& strengths = combatState.GetShipStrengths()) FleetStrength.Add(*strengths);
    for (const auto& [unit, state] : combatState.Units()) {
        if (!state) continue;
        AddStack(unit.View(), state->OriginalCount, state->ActiveCount, state->CurrentHealth, state->MaxHealth,
                 database);
    }
}

void UnitHealthAndStrength::Parse(const FactionUnitStatusData& status, const IDefinitionDatabase& database) {
    ResetValues();
    if (status.FleetStrength) FleetStrength.Add(*status.FleetStrength);
    for (const auto& unit : status.UnitStatus) {
        if (!unit) continue;
        AddStack(unit->Unit.View(), CountOr0(unit->TotalOriginalCount), CountOr0(unit->TotalActiveCount),
                 HealthOr0(unit->TotalCurrentHealth), HealthOr0(unit->TotalMaxHealth), database);
    }
}

// Built at the first call and kept until the next Parse, so the strengths and health it lists
// belong to the values parsed last.
String UnitHealthAndStrength::GetDescription(bool leftAligned, std::string_view faction) {
    if (!m_description.IsNull()) return m_description;
    const auto line = [leftAligned](std::string_view name, auto value) {
        // Left-aligned lines are padded in front and the others behind, just before the line
        // break.
        return leftAligned ? fmt::format("     {} : {}\n", name, value) : fmt::format("{} : {}     \n", name, value);
    };
    std::string text = fmt::format("{}\nStrengths\n", faction);
    for (const auto& [type, strength] : FleetStrength.DamageStrengths) {
        // Strengths are cut off rather than rounded: 12.9 is listed as 12.
        text += line(EnumName(type), static_cast<int64_t>(std::trunc(strength)));
    }
    text += "Health\n";
    for (const auto& [state, value] : FleetHealth) text += line(EnumName(state), value);
    m_description = String(text);
    return m_description;
}

// The row starts with default values and no unit. The unit class is missing from the children here
// because it is added only once a unit with a class is known.
ActivityViewUnitModel::ActivityViewUnitModel(String collectionName, IServiceContext& services)
    : NamedModelCollection(std::move(collectionName)), m_services(&services) {
    m_tier = AddModel(Make<ShipTierModel>(String("Tier"), services));
    m_healthLow = Add<FloatModel>("HealthLow", DEFAULT_RATIO);
    m_healthMed = Add<FloatModel>("HealthMed", DEFAULT_RATIO);
    m_healthHigh = Add<FloatModel>("HealthHigh", DEFAULT_RATIO);
    m_count = Add<LongModel>("Count", DEFAULT_COUNT);
    m_displayData = AddModel(Make<UIDisplayDataModel>(String("DisplayData"), DisplaySource(), services));
}

// Fills in what depends on the unit type alone: display data, class and tier. Counts and health
// are left to the other overload.
void ActivityViewUnitModel::Populate(const String& unitName, IServiceContext& services) {
    // Set before the definition is looked up, as GetModelForUnit recognises an existing row by
    // this name.
    m_unit = unitName;
    const auto database = Database(services);
    const auto definition = database->TryGetDefinition(unitName);
    if (!definition) return;
    if (const auto display = definition->Current<UIDisplayData>()) m_displayData->SetData(display);
    const auto unitDefinition = definition->Current<UnitDefinitionData>();
    const auto unit = unitDefinition ? unitDefinition->Unit : nullptr;
    // Class and tier are set up once. When a reused row is populated again, m_unitClass is already
    // there, and returning keeps a second "UnitClass" child from being added.
    if (m_unitClass || !unit) return;
    // A unit without a class shows no class.
    if (!unit->Classes.empty()) {
        m_unitClass = AddModel(services.GetProvider<ISharedModelService>()->GetUnitClassModelProxy(
            String("UnitClass"), unit->Classes.front()));
    }
    m_tier->SetDataFromTierName(unit->Tier);
}

// Writes the changing numbers first and then the facts of the unit type. The three visual counts
// are handed on as they are; no division takes place here.
void ActivityViewUnitModel::Populate(const ActivityViewUnitData& data, IServiceContext& services) {
    m_count->SetValue(data.ActiveCount);
    int64_t healthy = 0, damaged = 0, destroyed = 0;
    data.ComputeVisualCounts(healthy, damaged, destroyed);
    SetHealthHighRatio(static_cast<float>(healthy));
    SetHealthMedRatio(static_cast<float>(damaged));
    SetHealthLowRatio(static_cast<float>(destroyed));
    Populate(data.Unit, services);
}

// Only stores its settings. The database and the set of allowed units are fetched when they are
// first needed.
ActivityViewUnitsModel::ActivityViewUnitsModel(String collectionName, IServiceContext& services, String faction,
                                               bool isForEmptyModel, bool limitToCurrentFaction)
    : ListModelCollection(std::move(collectionName)),
      m_services(&services),
      m_faction(std::move(faction)),
      m_isForEmptyModel(isForEmptyModel),
      m_limitToCurrentFaction(limitToCurrentFaction) {}

// Cached once found. While the services or the definition service are missing the result is null,
// and the next call tries again.
Ref<IDefinitionDatabase> ActivityViewUnitsModel::Database() {
    if (m_database) return m_database;
    const auto services = m_services.Lock();
    const auto definitions = services ? services->TryGetServiceProvider<IDefinitionDatabaseService>() : nullptr;
    m_database = definitions ? definitions->DefinitionDatabase() : nullptr;
    return m_database;
}

// The names that may have a row, gathered at the first call by going through all unit templates
// and then kept. A list made for an empty model has no allowed units, so it never creates a row.
const Set<String>& ActivityViewUnitsModel::AllowedUnits() {
    if (m_allowedUnits) return *m_allowedUnits;
    m_allowedUnits.emplace();
    const auto database = Database();
    if (m_isForEmptyModel || !database) return *m_allowedUnits;
    TemplateList templates;
    database->GetTemplatesWithData<UnitDefinitionData>(templates);
    for (const auto& definition : templates) {
        const auto data = definition->Current<UnitDefinitionData>();
        // With the limit on, a template needs unit data of exactly this faction; with it off,
        // every template that has unit data is allowed.
        if (m_limitToCurrentFaction && (!data || !data->Unit || data->Unit->Faction != m_faction)) continue;
        m_allowedUnits->Add(definition->Name());
    }
    return *m_allowedUnits;
}

// Empties the rows without removing them, so bindings to a row and its place in the list survive
// an update.
void ActivityViewUnitsModel::SetEmptyUnits() {
    for (const auto& item : GetIndexedModels()) {
        if (const auto unit = item.As<ActivityViewUnitModel>()) unit->SetEmpty();
    }
}

// Finds the row of a unit or creates one on demand. An existing row is returned before the allowed
// set is consulted; an unknown or excluded unit gives null, which callers must expect.
Ref<ActivityViewUnitModel> ActivityViewUnitsModel::GetModelForUnit(const String& unitName) {
    for (const auto& item : GetIndexedModels()) {
        const auto unit = item.As<ActivityViewUnitModel>();
        if (unit && unit->Unit() == unitName) return unit;
    }
    if (!AllowedUnits().Contains(unitName)) return nullptr;
    const auto services = m_services.Lock();
    auto model = Make<ActivityViewUnitModel>(String(""), *services);
    model->SetUnitCount(ActivityViewUnitModel::DEFAULT_COUNT);
    // Populating also gives the new row its unit name, without which the next search would not
    // find it and would add a second row.
    model->Populate(unitName, *services);
    Add(model);
    return model;
}

// All UpdateFrom methods end here. Rows are emptied first and then filled for the units present,
// so a type that has left the fleet does not keep its old numbers.
void ActivityViewUnitsModel::Update(std::vector<Ref<ActivityViewUnitData>> units) {
    SetEmptyUnits();
    // Unit types that are shown as another are summed into the first of their kind.
    const auto database = Database();
    if (!database) return;
    Map<String, Ref<ActivityViewUnitData>> merged;
    for (const auto& unit : units) {
        // Stacks with no active ships are dropped before merging, so they do not contribute their
        // losses to a row either.
        if (!unit || unit->ActiveCount <= 0) continue;
        const auto data = UnitOf(*database, unit->Unit);
        // The key is the template to merge with, if there is one, and otherwise the unit itself.
        // Two types that both name template A, with 3 and 5 active ships, therefore end up in one
        // entry.
        const String key = data && !data->TemplateToMergeWith.IsNullOrEmpty() ? data->TemplateToMergeWith : unit->Unit;
        if (const auto* first = merged.Find(key)) {
            (*first)->Merge(unit);
        } else {
            // A copy is stored, because later merges change the entry and the caller's record
            // should stay as it was.
            merged.Add(key, Make<ActivityViewUnitData>(*unit));
        }
    }
    const auto services = m_services.Lock();
    for (const auto& [key, unit] : merged) {
        // The merged entry keeps the name of the first unit put into it, and that name picks the
        // row. Units that may not have a row are passed over.
        if (const auto model = GetModelForUnit(unit->Unit)) model->Populate(*unit, *services);
    }
}

void ActivityViewUnitsModel::UpdateFromUnitStacks(const FleetUnitStacksData* stacks) {
    std::vector<Ref<ActivityViewUnitData>> units;
    if (stacks) {
        for (const auto& stack : stacks->Stacks) {
            if (stack) units.push_back(Make<ActivityViewUnitData>(*stack));
        }
    }
    Update(std::move(units));
}

// The stacks arrive already summed by unit type; Update then also joins the types that share a
// merge template.
void ActivityViewUnitsModel::UpdateFromUnitCommanderIds(const std::vector<EntityId>& commanderIds) {
    Update(ActivityViewUtils::MergedCommanderStacks(commanderIds, *m_services.Lock()));
}

void ActivityViewUnitsModel::UpdateFromCombatState(const FactionCombatState& combatState) {
    std::vector<Ref<ActivityViewUnitData>> units;
    for (const auto& [name, state] : combatState.Units()) {
        if (state) units.push_back(Make<ActivityViewUnitData>(name, *state));
    }
    Update(std::move(units));
}

// A null status leads to an empty list of units, which leaves all existing rows empty.
void ActivityViewUnitsModel::UpdateFromFactionUnitStatus(const FactionUnitStatusData* status) {
    std::vector<Ref<ActivityViewUnitData>> units;
    if (status) {
        for (const auto& unit : status->UnitStatus) {
            if (unit) units.push_back(Make<ActivityViewUnitData>(*unit));
        }
    }
    Update(std::move(units));
}

namespace ActivityViewUtils {

// Returns the first status whose faction name matches exactly, or null if there is no detail or no
// match.
Ref<FactionUnitStatusData> GetUnitStatusData(const FleetActivityDetailData* detail, std::string_view faction) {
    if (!detail) return nullptr;
    for (const auto& status : detail->FactionUnitStatus) {
        if (status && status->Faction.View() == faction) return status;
    }
    return nullptr;
}

// The faction's share of both sides' strength, from 0 to 1: 300 against 100 gives 0.75. A faction
// that is not present gets 0, and one without an opponent gets 1, whatever its own strength.
float GetWinningRatio(const FleetActivityDetailData* detail, std::string_view faction) {
    const auto own = GetUnitStatusData(detail, faction);
    if (!own) return 0;
    const auto opposing = GetUnitStatusData(detail, Faction::GetOpposingFaction(faction).View());
    if (!opposing) return 1;
    // A status that carries no strength counts as 0 here, so the side is still treated as present.
    const double ownStrength = own->FleetStrength ? FleetStrength::GetTotalStrength(*own->FleetStrength) : 0;
    const double opposingStrength =
        opposing->FleetStrength ? FleetStrength::GetTotalStrength(*opposing->FleetStrength) : 0;
    const double total = ownStrength + opposingStrength;
    // Two sides without strength stand even, rather than at 0/0.
    return total == 0 ? 0.5F : static_cast<float>(ownStrength / total);
}

// Matches any unit whose name contains the given text and returns the active count of the first
// match, not a sum over all of them. No match gives 0.
int CountOfUnitWithTemplate(std::string_view templateName, const FactionUnitStatusData& status) {
    for (const auto& unit : status.UnitStatus) {
        if (unit && unit->Unit.View().find(templateName) != std::string_view::npos) {
            return static_cast<int>(CountOr0(unit->TotalActiveCount));
        }
    }
    return 0;
}

bool DoesCombatExistsAt(const RuntimeEntity& node) {
    return node.ContainsData<CombatRoundSummaryData>();
}

// Sums the stacks of all given commanders' fleets into one record for each unit type. Commanders
// without an entity, a fleet or stacks are skipped. Merge templates are not applied here, so the
// parser still sees each type with its own definition.
std::vector<Ref<ActivityViewUnitData>> MergedCommanderStacks(const std::vector<EntityId>& commanderIds,
                                                             IServiceContext& services) {
    Map<String, Ref<ActivityViewUnitData>> byType;
    const auto entities = services.EntityManager();
    for (const auto& id : commanderIds) {
        const auto commander = entities->GetEntity(id);
        const auto fleet = commander ? CommanderUtils::GetCommandersFleet(*commander, services) : nullptr;
        const auto stacks = fleet ? fleet->Current<FleetUnitStacksData>() : nullptr;
        if (!stacks) continue;
        for (const auto& stack : stacks->Stacks) {
            if (!stack) continue;
            // A new record is made for each stack, so that merging adds to the record and not to
            // the fleet's own data.
            const auto data = Make<ActivityViewUnitData>(*stack);
            if (const auto* first = byType.Find(stack->Type)) {
                (*first)->Merge(data);
            } else {
                byType.Add(stack->Type, data);
            }
        }
    }
    std::vector<Ref<ActivityViewUnitData>> merged;
    for (const auto& [type, data] : byType) merged.push_back(data);
    return merged;
}

}  // namespace ActivityViewUtils

}  // namespace Brask

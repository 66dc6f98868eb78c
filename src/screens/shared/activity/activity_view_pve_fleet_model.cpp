/*
 * Turns the status of a node's computer-controlled fleet into the child models that a panel binds
 * to. An update finds the fleet's faction status in the node's activity detail, takes faction,
 * level and loot from its spawn details, and passes the status on to be parsed into strength,
 * health and units. Loot comes either straight from the named table or through a table that is
 * indexed by the player's headquarters level. The reward lists are rebuilt from scratch, while the
 * other child models are created once and updated in place.
 */
#include "screens/shared/activity/activity_view_pve_fleet_model.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/loot.h"
#include "components/definitions/shared.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/messages/unit_stacks.h"
#include "contracts/ui/i_localization_service.h"
#include "definitions/extensions/unit_data_extension.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "network/settings/brask_client_config.h"
#include "screens/shared/activity/activity_view_units.h"
#include "screens/shared/fleet/fleet_health_model.h"
#include "screens/shared/fleet/unit_class_strength_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/game/inventory/loot_util.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {
namespace {

// The provider is used without a null check, so the definition service has to be available before
// a fleet is shown.
Ref<IDefinitionDatabase> Database(IServiceContext& services) {
    return services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
}

}  // namespace

// The children are created here once and keep their names, so that updates only change their
// values. The parser of health and strength is a plain helper and is not added as a child.
ActivityViewPVEFleetModel::ActivityViewPVEFleetModel(IServiceContext& services, String collectionName,
                                                     bool isForEmptyModel)
    : NamedModelCollection(std::move(collectionName)),
      m_services(&services),
      m_healthAndStrength(Make<UnitHealthAndStrength>()) {
    // The last argument limits the list to units whose faction equals FACTION; a unit of another
    // faction gets no row even if the status names it.
    m_units = AddModel(Make<ActivityViewUnitsModel>(String("Units"), services, String(FACTION), isForEmptyModel, true));
    m_level = Add<StringModel>("Level");
    m_displayData = AddModel(Make<UIDisplayDataModel>(String("DisplayData"), DisplaySource(), services));
    m_fleetStrength = AddModel(Make<UnitClassStrengthModel>(String("FleetStrength")));
    m_health = AddModel(Make<FleetHealthModel>(services, String("Health")));
    m_recommendedShip = Add<StringModel>("RecommendedShip");
    m_rewards = Add<ListModelCollection>("Rewards");
    m_hitRewards = Add<ListModelCollection>("HitRewards");
}

// Locks the weak reference for the length of one lookup, so the service context must still be
// alive whenever a text is built.
String ActivityViewPVEFleetModel::Translate(std::string_view id, const Values& parameters) const {
    return m_services.Lock()->GetProvider<ILocalizationService>()->Translate(id, parameters);
}

void ActivityViewPVEFleetModel::UpdateFromSpaceNode(const Ref<RuntimeEntity>& node) {
    UpdateFleetStats(node);
}

// Works in two stages: the spawn details supply faction, level and loot here, and the overload
// below derives strength, health, units and the recommended ship from the status itself.
void ActivityViewPVEFleetModel::UpdateFleetStats(const Ref<RuntimeEntity>& node) {
    // A null node, a node without activity detail and a detail without this faction all end with a
    // null status, and so take the same branch below.
    const auto detail = node ? node->Current<FleetActivityDetailData>() : nullptr;
    const auto status = ActivityViewUtils::GetUnitStatusData(detail.Get(), FACTION);
    if (!status) {
        // The fleet has gone: nothing of its strength, units or loot stays shown.
        m_fleetStrength->SetReferenceStrengthValue(0);
        m_fleetStrength->ClearValue();
        m_rewards->Clear();
        m_hitRewards->Clear();
        // The rows stay in the list and are only set empty, so a later fleet of the same unit
        // types reuses them.
        m_units->SetEmptyUnits();
        return;
    }
    auto& services = *m_services.Lock();
    if (const auto& spawn = status->PveFleetSpawnDetails) {
        const auto database = Database(services);
        if (!spawn->NpcFactionTemplate.IsNullOrEmpty()) {
            if (const auto faction = database->TryGetDefinition(spawn->NpcFactionTemplate)) {
                m_displayData->SetData(faction->Current<UIDisplayData>());
            }
        }
        // With the switch on, the spawn's name is looked up as a plain loot table; with it off, it
        // is first resolved through the player's headquarters level.
        const bool regular = BraskClientConfig::Instance().IsFeatureEnabled("regularPveLoot", false);
        const auto table =
            regular ? GetPVELootTableData(spawn->LootTable) : GetDynamicPVELootTableData(spawn->LootTable);
        if (table) {
            UpdateRewardModels(table->LootFinalBlow, *m_rewards);
            UpdateDamageRewardModels(table->DamageRewards, *m_hitRewards);
            // This must follow the damage rewards, because that call clears the list and this one
            // only appends to it. An unset experience counts as 0 and adds no row.
            UpdateCommanderXPRewardModel(IsSet(table->CommanderXPEarned) ? table->CommanderXPEarned : 0, *m_hitRewards);
        } else {
            // A fleet whose loot cannot be found shows none, not the loot of the fleet before it.
            m_rewards->Clear();
            m_hitRewards->Clear();
        }
        m_level->SetValue(Translate("txt_pvefleetlevel_label", {IsSet(spawn->Level) ? spawn->Level : 0}));
    }
    UpdateFleetStats(*status);
}

// Parse has to come first, since the lines after it read its results. The recommendation comes
// last because it also reads the strengths just set on m_fleetStrength.
void ActivityViewPVEFleetModel::UpdateFleetStats(const FactionUnitStatusData& status) {
    m_healthAndStrength->Parse(status, *Database(*m_services.Lock()));
    m_fleetStrength->SetValue(m_healthAndStrength->FleetStrength.DamageStrengths);
    m_health->SetHealthStateCounts(m_healthAndStrength->FleetHealth);
    m_health->SetHealthValues(m_healthAndStrength->CurrentHealth, m_healthAndStrength->MaxHealth);
    m_units->UpdateFromFactionUnitStatus(&status);
    m_recommendedShip->SetValue(GetShipRecommendationText());
}

Ref<PVEFleetLootTableData> ActivityViewPVEFleetModel::GetPVELootTableData(const String& name) const {
    if (name.IsNullOrEmpty()) return nullptr;
    return Database(*m_services.Lock())->FindData<PVEFleetLootTableData>(name);
}

// Tries the name as a dynamic table first. Only if that fails is it translated through the
// migration table and tried again, so a spawn that still names a static table finds its dynamic
// counterpart.
Ref<PVEFleetLootTableData> ActivityViewPVEFleetModel::GetDynamicPVELootTableData(const String& name) const {
    if (auto table = TryGetDynamicPVELootTableData(name)) return table;
    return TryGetDynamicPVELootTableData(TryConvertStaticLootTable(name));
}

// A dynamic table holds one plain table name for each level. The result is null if the name is
// empty, the table is unknown, no level fits or the plain table it names is not found.
Ref<PVEFleetLootTableData> ActivityViewPVEFleetModel::TryGetDynamicPVELootTableData(const String& name) const {
    if (name.IsNullOrEmpty()) return nullptr;
    auto& services = *m_services.Lock();
    const auto dynamic = Database(services)->FindData<PVEFleetDynamicLootTableData>(name);
    if (!dynamic) return nullptr;
    const int level = services.GetProvider<IPlayerBaseUtilityService>()->GetHeadquartersLevel();
    // Levels count from 1 and the list from 0, and levels beyond the list use its last entry. With
    // three entries, level 2 gives index 1 and level 9 gives min(8, 2) = 2. An empty list or a
    // level of 0 gives -1, which is turned away below.
    const int index = std::min(level - 1, CountOf(dynamic->Levels) - 1);
    if (index < 0) return nullptr;
    return GetPVELootTableData(dynamic->Levels[static_cast<size_t>(index)]);
}

// Returns the name unchanged if there is no migration table or no entry for it, so the caller can
// look up the result either way. The first matching entry wins.
String ActivityViewPVEFleetModel::TryConvertStaticLootTable(const String& name) const {
    const auto migration =
        Database(*m_services.Lock())->FindData<PVEFleetLootMigrationTableData>(String(LOOT_MIGRATION_TABLE));
    if (!migration) return name;
    for (const auto& entry : migration->Entries) {
        if (entry && entry->LootTable.View() == name.View()) return entry->DynamicLootTable;
    }
    return name;
}

void ActivityViewPVEFleetModel::UpdateRewardModels(const std::vector<Ref<LootTableEntryData>>& entries,
                                                   ListModelCollection& list) {
    // Cleared before the display info is checked, so that an early return leaves an empty list
    // instead of the previous rewards.
    list.Clear();
    auto& services = *m_services.Lock();
    const auto info = LootUtil::GetLootTableDisplayInfo(services, entries);
    if (!info.LootTableDisplayInfoEntries()) return;
    for (const auto& entry : *info.LootTableDisplayInfoEntries()) {
        auto row = NamedModelCollection::Create("");
        row->AddModel(Make<UIDisplayDataModel>(String("DisplayData"), DisplaySource(entry.ItemDisplayData), services));
        row->AddModel(Make<LongModel>(String("Amount"), entry.ItemAmount));
        // The chance is a fraction and is shown as a percentage: 0.25 becomes 25.
        row->AddModel(StringModel::Create("Chance", Translate("txt_lootchance_label", {entry.ItemChance * 100.0F})));
        list.Add(row);
    }
}

// Builds the row shared by damage rewards and commander experience. Its amount is fixed at 1, as
// the real quantity is part of the description.
Ref<NamedModelCollection> ActivityViewPVEFleetModel::MakeHitReward(const Ref<UIDisplayData>& display,
                                                                   String description) {
    auto row = NamedModelCollection::Create("");
    row->AddModel(Make<UIDisplayDataModel>(String("DisplayData"), DisplaySource(display), *m_services.Lock()));
    row->AddModel(Make<IntModel>(String("Amount"), 1));
    row->AddModel(StringModel::Create("RewardDescription", std::move(description)));
    return row;
}

void ActivityViewPVEFleetModel::UpdateDamageRewardModels(const std::vector<Ref<ItemWithAmountData>>& items,
                                                         ListModelCollection& list) {
    list.Clear();
    auto& services = *m_services.Lock();
    const int scale = services.GetProvider<ISharedConstantsService>()->LootPerDamageUIScale();
    const auto database = Database(services);
    for (const auto& item : items) {
        // Null entries are skipped, but an item without a definition or display data still gets a
        // row, with an empty name in its text.
        if (!item) continue;
        const auto definition = item->Item.IsNull() ? nullptr : database->TryGetDefinition(item->Item);
        const auto display = definition ? definition->Current<UIDisplayData>() : nullptr;
        // The temporary model serves only to read the display name's text id, which is then
        // translated.
        const String name =
            display ? Translate(UIDisplayDataModel(String(""), display).DisplayName().View(), {}) : String();
        // Amounts are stated per 100 points and scaled to the number of points the label mentions.
        // With a scale of 250 and an amount of 4, the label gets 250 / 100 * 4 = 10, together with
        // the 250 itself.
        const float perHit = static_cast<float>(scale) / 100.0F * static_cast<float>(item->Amount);
        list.Add(MakeHitReward(display, Translate("txt_ptdamage_label", {perHit, name, scale})));
    }
}

// Appends one row and never clears, unlike the two list builders above. The amount is scaled as
// for items: 30 experience at a scale of 200 gives 60.
void ActivityViewPVEFleetModel::UpdateCommanderXPRewardModel(int64_t experience, ListModelCollection& list) {
    if (experience == 0) return;
    auto& services = *m_services.Lock();
    const int scale = services.GetProvider<ISharedConstantsService>()->LootPerDamageUIScale();
    const auto definition = Database(services)->TryGetDefinition(String("commander_xp"));
    const auto display = definition ? definition->Current<UIDisplayData>() : nullptr;
    const String name =
        display ? Translate(UIDisplayDataModel(String(""), display).DisplayName().View(), {}) : String();
    const float amount = static_cast<float>(experience) * (static_cast<float>(scale) / 100.0F);
    list.Add(MakeHitReward(display, Translate("txt_ptdamage_label", {amount, name, scale})));
}

// Reads the results of the last update, so it is meaningful only after the strengths have been
// set. A total of 0 skips the division and gives the mixed text.
String ActivityViewPVEFleetModel::GetShipRecommendationText() const {
    const int total = m_fleetStrength->GetTotalStrength();
    const auto& strengths = m_fleetStrength->GetStrengthMap();
    if (total > 0 && strengths) {
        for (const auto& [shipClass, strength] : *strengths) {
            // A share of exactly one half does not count as dominant, so a fleet split 50 to 50
            // between two classes falls through to the mixed text.
            if (FleetStrength::RoundStrength(strength) / total <= 0.5) continue;
            // The loop only establishes that some class dominates; the class itself is taken from
            // the parsed strengths. The text then names the class that this one is weak against.
            const ShipClass highest = m_healthAndStrength->FleetStrength.GetHighestShipClassStrength();
            const auto localization = m_services.Lock()->GetProvider<ILocalizationService>();
            const String name =
                UnitDataExtension::GetName(*localization, UnitDataExtension::GetWeakAgainst(highest), true);
            return Translate("txt_pvefleet_recommend_ship", {name});
        }
    }
    return Translate("txt_pvefleet_recommend_mixed", {});
}

}  // namespace Brask

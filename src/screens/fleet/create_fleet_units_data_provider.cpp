/*
 * Runs the screen on which a commander's new fleet is put together, and keeps the figures of the
 * units picked for it. Initialize lists the owned units twice, as available and as assigned with
 * nothing picked, sorts both lists for the place the fleet is meant for, and publishes the
 * commander, the costs and the travel time. Each change of an amount goes through
 * UpdateFleetStats, which recounts the whole fleet, decides whether it may be sent and then resets
 * the limits of each stack. Sending reads the amounts back from the same stacks and either creates
 * a fleet, joins the selected rally or opens a new one. Answers to these requests arrive through
 * callbacks that may outlast the screen, so the handlers check for disposal first.
 */
#include "screens/fleet/create_fleet_units_data_provider.h"

#include <algorithm>
#include <cmath>

#include "components/definitions/constants.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/research.h"
#include "components/definitions/shared.h"
#include "components/definitions/units.h"
#include "components/instances/status_enums.h"
#include "components/messages/combat.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/inventory.h"
#include "components/messages/rallies.h"
#include "components/messages/sectors.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/collections/dictionary_utils.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/view/i_view_service.h"
#include "processors/fleets/fleet_utility.h"
#include "screens/fleet/commander_and_fleets_data_provider.h"
#include "screens/shared/alliance/rally_model.h"
#include "screens/shared/fleet/commander_flagship_model.h"
#include "screens/shared/fleet/commander_model.h"
#include "screens/shared/fleet/unit_class_strength_model.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "server_api/requests/i_fleet_requests_service.h"
#include "server_api/requests/i_rally_requests_service.h"
#include "services/game/entity_util.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/ui/screen_selections.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/send_fleet_information_service.h"
#include "services/game/world/space_node_data_service.h"

namespace Brask {
namespace {

constexpr double MillisPerHour = 3'600'000.0;

// Falls back to default settings when the constants hold none, so that callers can read the cost
// fields without a null check.
Ref<FleetTravelSettingsData> TravelSettings(const ISharedConstantsService& constants) {
    const auto settings = constants.FleetTravelSettings();
    return settings ? settings : Make<FleetTravelSettingsData>();
}

/// The fleet screen's own transition replaces it with the details. No "close" goes first: the activity view, where a
/// rally from a new fleet is made, would take it and leave for the sector map, which closes the menus it finds.
void OpenRallyDetails(IServiceContext& services, const String& rallyId) {
    const auto navigation = services.GetProvider<INavigationService>();
    // The property has to be in place before the navigation request that relies on it goes out.
    navigation->PropertyBlock()->SetProperty("SelectedRally", rallyId);
    navigation->HandleNavigationRequest(String("view_rally_details"));
}

// Gives the text key for a failed rally operation. A new rally has its own texts for a player who
// is not the leader and for the consumable, while the same outcomes on a join fall to the general
// text. Success would also get the general text, so OnRallyResult handles it before calling this.
String RallyErrorText(RallyOperationOutcome outcome, bool created) {
    using O = RallyOperationOutcome;
    if (created) {
        switch (outcome) {
            case O::InvalidFleet: return "txt_err_rally_create_with_new_fleet_invalid_fleet";
            case O::NotInAlliance: return "txt_err_rally_create_with_new_fleet_no_alliance";
            case O::NotRallyLeader: return "txt_err_rally_create_with_new_fleet_not_leader";
            case O::InvalidPhase: return "txt_err_rally_create_with_new_fleet_invalid_phase";
            case O::FactionRallyConsumableError: return "txt_err_rally_create_with_new_fleet_no_consumable";
            default: return "txt_err_rally_create_with_new_fleet_general";
        }
    }
    switch (outcome) {
        case O::InvalidFleet: return "txt_err_rally_join_with_new_fleet_invalid_fleet";
        case O::NotInAlliance: return "txt_err_rally_join_with_new_fleet_no_alliance";
        case O::InvalidPhase: return "txt_err_rally_join_with_new_fleet_invalid_phase";
        default: return "txt_err_rally_join_with_new_fleet_general";
    }
}

}  // namespace

// ---- AssignedUnitsFleetStats

AssignedUnitsFleetStats::AssignedUnitsFleetStats(String name, int fleetCapacity, String timeToArrive)
    : ModelBase(std::move(name)) {
    // Holds the text given by the caller until UpdateTimeToArrive replaces it, and keeps it if no
    // trip can be worked out.
    m_time = Add<StringModel>("Time", std::move(timeToArrive));
    m_maxSize = Add<IntModel>("MaxSize", fleetCapacity);
    m_size = Add<IntModel>("Size", 0);
    m_hull = Add<IntModel>("Hull", 0);
    m_strength = Add<UnitClassStrengthModel>("FleetStrength");
    m_cargo = Add<IntModel>("Cargo", 0);
    m_overSizeLimit = Add<BoolModel>("OverSizeLimit", false);
    m_timeToFill = Add<LongModel>("TimeToFill", 0);
    m_hasMiningUnits = Add<BoolModel>("HasMiningUnits", false);
    m_miningRate = Add<FloatModel>("MiningRate", 0.0f);
    m_flagshipStrength = Add<UnitClassStrengthModel>("FlagshipStrength");
}

// Milliseconds until the cargo is full, with the rate taken as an amount per hour: a capacity of
// 5000 at 2000 per hour takes 2.5 hours, or 9,000,000. A rate of zero or less returns 0, which
// avoids the division, so 0 also stands for a fleet that does not mine.
int64_t AssignedUnitsFleetStats::CalculateTimeToFill(int64_t capacity, float miningRatePerHour) {
    if (miningRatePerHour <= 0) return 0;
    return static_cast<int64_t>(std::llround(static_cast<double>(capacity) / miningRatePerHour * MillisPerHour));
}

// Adds the stats of one kind of unit, multiplied by its amount, to running totals that the caller
// starts at zero. Three units of size 2 and hull 100 add 6 to the size and 600 to the hull.
void AssignedUnitsFleetStats::SumStats(const UnitStatsModel& stats, int64_t amount, Totals& totals) {
    totals.Size += amount * stats.GetSize();
    totals.Hull += amount * stats.GetHull();
    totals.MiningRate += static_cast<float>(amount) * stats.GetResourcesPerSecond();
    totals.Cargo += amount * stats.GetCargoCapacity();
    // A unit without class strengths still counts towards size, hull, mining and cargo.
    if (const auto& strengths = stats.GetClassStrength()) {
        for (const auto& [shipClass, strength] : *strengths) {
            // Several kinds of unit can share a ship class, so the strength is added to what the
            // class has already gathered.
            DictionaryUtils::SetOrIncrement(*totals.Strength, shipClass, strength * static_cast<double>(amount));
        }
    }
}

// Recounts everything from zero instead of applying differences, so it can be called after any
// change. The flagship counts in the size, hull, cargo, mining and strength totals but not in
// m_totalUnits, so a fleet of the flagship alone has a total of 0 units, which UpdateFleetStats
// does not let through.
void AssignedUnitsFleetStats::UpdateStats(const CommanderModel& commander, const FleetAssignedUnitsModel& assignedUnits,
                                          BuffedUnitModel& flagship) {
    m_totalUnits = 0;
    Totals totals;
    const auto entity = commander.Entity();
    const auto preview = entity ? entity->Current<BuffedFleetPreviewData>() : nullptr;
    // The preview data on the commander's entity holds stats by unit template name. Without a
    // preview, or without an entry for the unit, the lookup gives null and the unit keeps the
    // stats it has.
    const auto overrideOf = [&](const String& unit) { return preview ? preview->Stats.GetOrDefault(unit) : nullptr; };
    const auto flagshipTemplate = flagship.TemplateModel();
    if (flagshipTemplate) {
        // The override has to be set before the flagship's strength is copied and its stats are
        // summed below, or both would show the figures from before the preview.
        if (const auto statsOverride = overrideOf(flagshipTemplate->UnitTemplateName())) {
            flagship.StatsModel()->SetStatsOverride(*statsOverride);
        }
    }
    m_flagshipStrength->SetValue(flagship.StatsModel()->GetClassStrength());
    m_flagshipStrength->UpdateModels();
    SumStats(*flagship.StatsModel(), 1, totals);

    for (const auto& item : assignedUnits.GetIndexedModels()) {
        const auto stack = item.As<UnitStackModel>();
        if (!stack) continue;
        const auto unitTemplate = stack->Unit()->TemplateModel();
        if (unitTemplate) {
            if (const auto statsOverride = overrideOf(unitTemplate->UnitTemplateName())) {
                // Set even for a stack with nothing assigned, because UpdateAssignedUnitAmounts
                // reads the unit size of such stacks too when it works out how many could be
                // added.
                stack->Unit()->StatsModel()->SetStatsOverride(*statsOverride);
            }
        }
        const int64_t amount = stack->Amounts()->AsLong();
        if (amount > 0) {
            // The count wraps on overflow instead of running into the undefined behaviour of
            // signed addition.
            m_totalUnits = WrappingAdd(m_totalUnits, ToInt(amount));
            SumStats(*stack->Unit()->StatsModel(), amount, totals);
        }
    }
    m_size->SetValue(ToInt(totals.Size));
    // Compares the full total and not the narrowed value published as the size. A fleet that
    // exactly fills the capacity is allowed: with a maximum of 100, a total of 100 passes and 101
    // is over.
    m_overSizeLimit->SetValue(m_maxSize->Get() < totals.Size);
    m_strength->SetValue(totals.Strength);
    m_strength->UpdateModels();
    m_hull->SetValue(ToInt(totals.Hull));
    m_cargo->SetValue(ToInt(totals.Cargo));
    m_hasMiningUnits->SetValue(totals.MiningRate > 0);
    // Cargo and rate both include the flagship, so the time is that of the whole fleet filling its
    // whole hold.
    m_timeToFill->SetValue(CalculateTimeToFill(totals.Cargo, totals.MiningRate));
    m_miningRate->SetValue(totals.MiningRate);
}

// ---- CreateFleetUnitsDataProvider

void CreateFleetUnitsDataProvider::Describe(Fields<CreateFleetUnitsDataProvider>& fields) {
    // Initialize reads both fields to choose its path, so they must be filled before it runs.
    fields.Inject("CreateFleetFromCommandersMenu", &CreateFleetUnitsDataProvider::IsCreatingFromCommandersMenu)
        .Inject("SelectedRally", &CreateFleetUnitsDataProvider::SelectedRally);
}

// The order of the steps matters: the unit lists are built and sorted before the assigned units
// model takes them, the commander is resolved before anything that needs its id or level, and the
// stats model is made before the travel time is written to it.
void CreateFleetUnitsDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("AddToFleet", Bind(this, &CreateFleetUnitsDataProvider::AddToFleet));
    HandleAction("RemoveFromFleet", Bind(this, &CreateFleetUnitsDataProvider::RemoveFromFleet));
    HandleAction("SendFleet", Bind(this, &CreateFleetUnitsDataProvider::SendFleet));
    HandleAction("SendFleetToRally", Bind(this, &CreateFleetUnitsDataProvider::SendFleetToRally));
    HandleAction("Set", Bind(this, &CreateFleetUnitsDataProvider::SetAmount));
    HandleAction("ViewDetails", Bind(this, &CreateFleetUnitsDataProvider::ViewDetails));
    m_localPlayerService = services.GetProvider<ILocalPlayerService>();
    m_inventoryService = services.GetProvider<IInventoryService>();
    m_sharedConstantsService = services.GetProvider<ISharedConstantsService>();
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    m_inventoryId = m_localPlayerService->InventoryId();

    auto available = std::make_shared<Units>();
    auto assigned = std::make_shared<Units>();
    for (const auto& item : m_inventoryService->GetItemsInInventory(m_inventoryId)) {
        const auto stack = item->Current<ItemStackData>();
        // Leaves out inventory items that are not units and those without a stack count.
        if (!item->ContainsData<UnitDefinitionData>() || !stack) continue;
        auto owned = Make<ItemWithAmountData>();
        owned->Item = item->TemplateName();
        owned->Amount = stack->Count;
        available->push_back(owned);
        // Each owned unit also gets an entry with amount 0 in the second list, so the fleet starts
        // empty and both lists hold the same units in the same order.
        auto none = Make<ItemWithAmountData>();
        none->Item = item->TemplateName();
        none->Amount = 0;
        assigned->push_back(none);
    }
    const auto navigation = services.GetProvider<INavigationService>();
    // Opened from the commanders menu, the screen makes a fleet without a target. A rally left
    // over from earlier is dropped from the property block and from the field, so that the later
    // checks of SelectedRally take the path without a rally.
    if (IsCreatingFromCommandersMenu) {
        navigation->PropertyBlock()->ClearProperty("CreateFleetFromCommandersMenu");
        navigation->PropertyBlock()->ClearProperty("SelectedRally");
        SelectedRally = String();
    }
    // One point of interest serves both lists, so that they are sorted by the same order.
    const auto poi = PointOfInterest();
    SortForPoi(*assigned, poi, services);
    SortForPoi(*available, poi, services);

    m_assignedUnits = AddModel(Make<FleetAssignedUnitsModel>(services, "AssignedUnits"));
    m_assignedUnits->SetUnits(available, assigned);
    // Both send actions start as invalid because nothing is assigned yet; UpdateFleetStats opens
    // them once the fleet has units, fits and can be paid for.
    m_assignedUnits->SetActionContextValue("SendFleet", ActionContextValue::Invalid);
    m_assignedUnits->SetActionContextValue("SendFleetToRally", ActionContextValue::Invalid);

    m_commanderEntity = services.GetProvider<ISendFleetInformationService>()->SelectedCommander();
    // The commander must have been selected before this screen opens, since the preview, the
    // capacity and the requests all depend on it.
    if (!m_commanderEntity) throw ArgumentError("The fleet creation screen opened without a commander");
    // The commander's model, and its flagship's, hear of the commander before this screen does, so that the figures
    // that a change of the commander recounts read the flagship that it brought, not the one before it.
    m_commanderModel =
        AddModel(m_sharedModelService->GetEntityModelProxy<CommanderModel>("Commander", m_commanderEntity->UniqueId()));
    services.EntityManager()->WatchEntity(m_commanderEntity->UniqueId(), this);

    const auto destination = Destination();
    if (destination) {
        services.GetProvider<IViewService>()->SubscribeToFleetPreview(m_commanderEntity->UniqueId().ToString(),
                                                                      destination->UniqueId().ToString());
        // Remembered so that OnDispose ends the preview only if one was started.
        m_subscribedToPreview = true;
    }
    m_returnTrip = Add<BoolModel>("ReturnTrip", ShouldDefaultAutoReturn());
    // OnDispose has to pass the same inventory, item name and handler to undo this.
    m_inventoryService->SubscribeToItemAddOrRemove(
        m_inventoryId, COMMAND_POINTS_ITEM_NAME, Bind(this, &CreateFleetUnitsDataProvider::OnCommandPointsItemChanged));

    // The capacity comes from the commander's level in the level table that its definition names.
    // It stays 0 if the definition, the table or the summary is missing, and then any fleet of
    // positive size is over the limit and cannot be sent.
    int capacity = 0;
    const auto template_ = m_commanderEntity->Template();
    const auto definition = template_ ? template_->Current<CommanderDefinitionData>() : nullptr;
    const auto summary = m_commanderEntity->Current<CommanderSummaryData>();
    const auto database = services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto table = definition ? database->FindData<CommanderLevelTableData>(definition->LevelTable) : nullptr;
    if (table && summary && summary->CommanderProperties) {
        capacity = CommanderModel::FleetCapacityAt(*table, summary->CommanderProperties->Level);
    }
    m_assignedUnitsFleetStats = AddModel(Make<AssignedUnitsFleetStats>(
        "Fleet", capacity, services.GetProvider<ILocalizationService>()->Translate("txt_not_applicable")));
    // Needs the stats model made just above, since it writes the arrival text there.
    UpdateTimeToArrive();

    const auto providers = services.GetProvider<IUIDataProvidingService>();
    // Another provider may already publish this model, and then it is shared instead of added
    // twice. It is raised to true when a rally is selected, but an existing value is not lowered
    // here.
    auto isRally = providers->TryGetModel<BoolModel>("IsRally");
    bool isFactionRallyFlag = false;
    if (!isRally) isRally = Add<BoolModel>("IsRally", false);
    if (!SelectedRally.IsNullOrEmpty()) {
        isRally->SetValue(true);
        // This proxy is needed just to read one flag. It is not added to the screen's models, so
        // it has to be disposed of here. If the rally's model is not there, the flag stays false.
        const auto rally = m_sharedModelService->GetEntityModelProxy<RallyModel>("Rally", EntityId(SelectedRally));
        if (const auto model = rally->TryCastReferencedModel<RallyModel>())
            isFactionRallyFlag = model->IsFactionRally();
        rally->Dispose();
    }
    if (const auto isFactionRally = providers->TryGetModel<BoolModel>("IsFactionRally")) {
        // Without a selected rally the published value is left alone, because SendFleetToRally
        // reads it to choose the type of a rally that is about to be created.
        if (!SelectedRally.IsNullOrEmpty()) isFactionRally->SetValue(isFactionRallyFlag);
    } else {
        Add<BoolModel>("IsFactionRally", isFactionRallyFlag);
    }
    // Starts at the ordinary launch cost, which also remains when
    // UpdateSendFleetActionPointCostModel finds neither a selected entity nor a rally summary to
    // judge by.
    m_sendFleetCost =
        Add<LongModel>("SendFleetCost", m_inventoryService->GetCommandPointCostFromItemCost(
                                            TravelSettings(*m_sharedConstantsService)->FleetLaunchActionCost));
    UpdateSendFleetActionPointCostModel();
}

// Can run after an Initialize that stopped early, for example for want of a commander, so each
// subscription is undone only if the object it needs is there. The services are held weakly and
// may be gone as well.
void CreateFleetUnitsDataProvider::OnDispose() {
    const auto services = m_services.Lock();
    if (services && m_commanderEntity) {
        services->EntityManager()->UnwatchEntity(m_commanderEntity->UniqueId(), this);
        if (m_subscribedToPreview) {
            services->GetProvider<IViewService>()->UnsubscribeToFleetPreview(m_commanderEntity->UniqueId().ToString());
        }
    }
    if (m_inventoryService) {
        m_inventoryService->UnsubscribeToItemAddOrRemove(
            m_inventoryId, COMMAND_POINTS_ITEM_NAME,
            Bind(this, &CreateFleetUnitsDataProvider::OnCommandPointsItemChanged));
    }
    BraskUIDataProviderBase::OnDispose();
}

// Null when the proxy has not been made or does not refer to a commander model, so callers have to
// check.
Ref<CommanderModel> CreateFleetUnitsDataProvider::GetCommanderModel() const {
    return m_commanderModel ? m_commanderModel->TryCastReferencedModel<CommanderModel>() : nullptr;
}

// Where the fleet preview is calculated for: the selected entity, or the player's fleet terminal
// if nothing is selected.
Ref<RuntimeEntity> CreateFleetUnitsDataProvider::Destination() const {
    const auto selected = Services().GetProvider<IEntitySelectionService>()->SelectedEntity();
    return selected ? selected : m_localPlayerService->FleetTerminalSpaceNodeEntity();
}

// Unlike Destination, this may return null outside the commanders menu. SortForPoi takes null to
// mean that the units are sorted for a rally's details.
Ref<RuntimeEntity> CreateFleetUnitsDataProvider::PointOfInterest() const {
    if (IsCreatingFromCommandersMenu) return m_localPlayerService->FleetTerminalSpaceNodeEntity();
    return Services().GetProvider<IEntitySelectionService>()->SelectedEntity();
}

// Sorts the units by the number that the shared constants give to each unit's ship class, lowest
// first. Which set of numbers applies depends on the point of interest. Missing settings, or a
// unit with no place in the order, throw instead of leaving the list partly sorted, and the list
// is replaced only once all keys are known.
void CreateFleetUnitsDataProvider::SortForPoi(Units& list, const Ref<RuntimeEntity>& poi, IServiceContext& services) {
    const auto sorting = services.GetProvider<ISharedConstantsService>()->GetCreateFleetSorting();
    if (!sorting) throw KeyNotFoundError("The shared constants have no create-fleet sorting");
    const Map<ShipClass, int32_t>* order = nullptr;
    if (!poi) {
        // Combat is tested before mining, so a minable node with a fight going on uses the combat
        // order.
        if (sorting->SortingWhenRallyDetails) order = &sorting->SortingWhenRallyDetails->Order;
    } else if (poi->ContainsData<CombatRoundSummaryData>()) {
        if (sorting->SortingWhenNodeInCombat) order = &sorting->SortingWhenNodeInCombat->Order;
    } else if (EntityUtil::IsMinableSpaceNode(poi, services)) {
        if (sorting->SortingWhenNodeIsAsteroid) order = &sorting->SortingWhenNodeIsAsteroid->Order;
    } else if (sorting->SortingWhenNodeIsNonAsteroid) {
        order = &sorting->SortingWhenNodeIsNonAsteroid->Order;
    }
    if (!order) throw KeyNotFoundError("The shared constants lack a create-fleet sort order");
    const auto database = services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto valueOf = [&](const String& item) {
        const auto definition = database->TryGetDefinition(item);
        if (!definition) throw KeyNotFoundError(fmt::format("Failed to find ship template for item {}", item));
        const auto unit = definition->Current<UnitDefinitionData>();
        if (!unit || !unit->Unit) {
            throw KeyNotFoundError(
                fmt::format("Ship Item {} does not have UnitDefinitionData (not actually a unit?)", item));
        }
        if (unit->Unit->Classes.empty())
            throw KeyNotFoundError(fmt::format("Ship item {} has no classes in unit", item));
        // Only the first class of a unit decides its place, even if it has more.
        const auto* value = order->Find(unit->Unit->Classes.front());
        if (!value) {
            throw KeyNotFoundError(
                fmt::format("Could not find ShipClass with the name {} in the sorting method", item));
        }
        return *value;
    };
    // Ties keep their place, so that both lists, which hold the same templates in the same order, end in the same
    // order.
    std::vector<std::pair<int32_t, size_t>> keys;
    // Pairing each value with its index makes the plain sort keep ties in place. Values 2, 1, 2
    // give the pairs (2,0), (1,1), (2,2), which sort to the indices 1, 0, 2.
    for (size_t i = 0; i < list.size(); ++i) keys.emplace_back(valueOf(list[i]->Item), i);
    std::sort(keys.begin(), keys.end());
    Units sorted;
    for (const auto& [value, index] : keys) sorted.push_back(list[index]);
    list = std::move(sorted);
}

// Suggests a return trip for a node in the fleet terminal's sector that can be mined or has a
// priority target open to attack, and for no other. A fleet made from the commanders menu has no
// target to come back from.
bool CreateFleetUnitsDataProvider::ShouldDefaultAutoReturn() const {
    if (IsCreatingFromCommandersMenu) return false;
    auto& services = Services();
    auto selected = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    // A fleet that joins a rally fights where the rally goes, whatever node is selected behind the rally's screens,
    // so that it comes home by default as the fleet that opened the rally at that node does.
    if (!SelectedRally.IsNullOrEmpty()) {
        const auto rally = services.EntityManager()->GetEntity(EntityId(SelectedRally));
        const auto summary = rally ? rally->Current<RallySummaryData>() : nullptr;
        const auto destination =
            summary ? services.EntityManager()->GetEntity(summary->DestinationNodeId.EntityId()) : nullptr;
        // If the rally, its summary or its destination entity is not known, the judgement falls
        // back to the selected entity.
        if (destination) selected = destination;
    }
    if (!EntityUtil::IsSpaceNodeInFleetTerminalSector(selected, services)) return false;
    if (EntityUtil::IsMinableSpaceNode(selected, services)) return true;
    return EntityUtil::IsTargetablePriorityTargetAtSpaceNode(selected, services);
}

// Recounts the fleet and then refreshes all that depends on the count: the send actions first,
// then the limits of each stack. It must follow every change of an assigned amount. Without a
// commander model it leaves everything as it was.
void CreateFleetUnitsDataProvider::UpdateFleetStats() {
    auto& services = Services();
    const auto commander = GetCommanderModel();
    if (!commander) return;
    // A temporary flagship model takes the preview's overrides, so that they are not written to
    // the flagship that belongs to the commander's own model. Nothing else owns it, so it is
    // disposed of after the count.
    auto flagship = Make<BuffedUnitModel>(services, "Unit");
    const auto flagshipTemplate = commander->FlagshipModel()->BuffedUnit()->TemplateModel();
    flagship->SetData(flagshipTemplate ? flagshipTemplate->UnitTemplateName() : String(), nullptr, services);
    m_assignedUnitsFleetStats->UpdateStats(*commander, *m_assignedUnits, *flagship);
    flagship->Dispose();
    const int totalUnits = m_assignedUnitsFleetStats->TotalUnits();
    // The exchange stores the new total even when it is lower, so the event is raised for each
    // rise over the previous count. Going from 5 to 7 raises it, from 7 to 4 does not, and from 4
    // to 5 does again.
    if (totalUnits > std::exchange(m_lastTotalUnits, totalUnits)) TAFBrask::RespondGameEvent(GameEvent::UnitAdded);

    const auto settings = TravelSettings(*m_sharedConstantsService);
    const auto selected = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    // Sending to a priority target has its own cost, so the check has to use the list that matches
    // the selected node.
    const bool canPay = EntityUtil::SpaceNodeHasPriorityTarget(selected)
                            ? m_inventoryService->HasItems(m_inventoryId, settings->FleetSendToPriorityTargetActionCost)
                            : m_inventoryService->HasItems(m_inventoryId, settings->FleetLaunchActionCost);
    // A fleet may go if it fits, has at least one unit besides the flagship, and can be paid for.
    // The payment is not asked for in the commanders menu, where the fleet is only set up at the
    // terminal.
    const bool valid = !m_assignedUnitsFleetStats->IsOverSizeLimit() && m_assignedUnitsFleetStats->TotalUnits() > 0 &&
                       (canPay || IsCreatingFromCommandersMenu);
    const auto state = valid ? ActionContextValue::Valid : ActionContextValue::Invalid;
    m_assignedUnits->SetActionContextValue("SendFleet", state);
    m_assignedUnits->SetActionContextValue("SendFleetToRally", state);
    UpdateAssignedUnitAmounts();
}

// Shares the remaining room out as a limit for each stack, taken by itself. It reads the size
// published by UpdateStats, so it has to run after it.
void CreateFleetUnitsDataProvider::UpdateAssignedUnitAmounts() {
    const int64_t free = m_assignedUnitsFleetStats->MaxSize() - m_assignedUnitsFleetStats->Size();
    for (const auto& item : m_assignedUnits->GetIndexedModels()) {
        const auto stack = item.As<UnitStackModel>();
        if (!stack) continue;
        const auto& amounts = *stack->Amounts();
        const int64_t current = amounts.AsLong();
        const int64_t maximum = amounts.Max->AsLong();
        const int64_t unitSize = stack->Unit()->StatsModel()->GetSize();
        // Whole units that still fit, capped by the stack's maximum. With 30 of room, unit size 8,
        // 2 assigned and a maximum of 10, three more fit and the limit is 5. In a fleet over
        // capacity the room is negative, the limit is at or below the current amount, and adding
        // is closed. A unit without size is limited by the maximum alone, which also avoids a
        // division by zero.
        const int64_t softMax = unitSize > 0 ? std::min(current + free / unitSize, maximum) : maximum;
        stack->Amounts()->SetSoftMaxValue(Value(softMax));
        stack->SetActionContextValue("AddToFleet",
                                     current < softMax ? ActionContextValue::Valid : ActionContextValue::Invalid);
        stack->SetActionContextValue("RemoveFromFleet", amounts.SoftMin->AsLong() < current
                                                            ? ActionContextValue::Valid
                                                            : ActionContextValue::Invalid);
    }
}

// Publishes the command point cost of the trip. A selected rally takes precedence over the
// selected entity, since the fleet will go where the rally goes. If the target cannot be judged,
// the last published cost stays.
void CreateFleetUnitsDataProvider::UpdateSendFleetActionPointCostModel() {
    auto& services = Services();
    const auto settings = TravelSettings(*m_sharedConstantsService);
    bool priority = false;
    if (SelectedRally.IsNullOrEmpty()) {
        const auto selected = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
        if (!selected) return;
        priority = EntityUtil::SpaceNodeHasPriorityTarget(selected);
    } else {
        const auto rally = services.EntityManager()->GetEntity(EntityId(SelectedRally));
        const auto summary = rally ? rally->Current<RallySummaryData>() : nullptr;
        if (!summary) return;
        priority = summary->DestinationHasPveFleet;
    }
    m_sendFleetCost->SetValue(m_inventoryService->GetCommandPointCostFromItemCost(
        priority ? settings->FleetSendToPriorityTargetActionCost : settings->FleetLaunchActionCost));
}

// Gives 0 while there is no commander model.
float CreateFleetUnitsDataProvider::FlagshipSpeed() const {
    const auto commander = GetCommanderModel();
    return commander ? commander->FlagshipModel()->BuffedUnit()->StatsModel()->GetSpeed() : 0.0f;
}

// Travel time in seconds from the fleet terminal, cut down to whole minutes: 150 becomes 120 and
// 59 becomes 0. A null node stands for the selected entity. The result is also 0 when either end
// is missing or is not a space node.
int CreateFleetUnitsDataProvider::GetFleetTravelTime(const Ref<RuntimeEntity>& node) const {
    auto& services = Services();
    const auto source = m_localPlayerService->FleetTerminalSpaceNodeEntity();
    const auto target = node ? node : services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    if (!source || !target || !source->ContainsData<SpaceNodeSummaryData>() ||
        !target->ContainsData<SpaceNodeSummaryData>()) {
        return 0;
    }
    const int64_t seconds = FleetUtility::GetSpaceNodeTravelTimeInSeconds(services, source, target, FlagshipSpeed());
    return ToInt(std::floor(static_cast<double>(seconds) / 60.0) * 60.0);
}

// A time of 0 is shown as less than a minute. That covers trips that were cut down to 0 as well as
// those that GetFleetTravelTime cannot work out, so UpdateTimeToArrive checks the target before it
// asks.
String CreateFleetUnitsDataProvider::GetTimeToArriveMessage(const Ref<RuntimeEntity>& target) const {
    const int seconds = GetFleetTravelTime(target);
    if (seconds > 0) return Services().GetProvider<ITimeProvider>()->TimeString(seconds);
    return Services().GetProvider<ILocalizationService>()->Translate("txt_sendfleet_time_less_than_minute", {1});
}

// Works the time out locally if the target is a known space node, and otherwise asks the server
// for the way to the rally's destination. With neither, the text already shown remains.
void CreateFleetUnitsDataProvider::UpdateTimeToArrive() {
    auto& services = Services();
    auto target = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    EntityId rallyDestination;
    if (!SelectedRally.IsNullOrEmpty()) {
        const auto rally = services.EntityManager()->GetEntity(EntityId(SelectedRally));
        const auto summary = rally ? rally->Current<RallySummaryData>() : nullptr;
        if (summary) rallyDestination = summary->DestinationNodeId.EntityId();
        // The destination's entity stands in only when nothing is selected. It may not be present
        // on this client, and its id is then enough for the request below.
        if (!target && !rallyDestination.IsEmpty()) target = services.EntityManager()->GetEntity(rallyDestination);
    }
    if (target && target->ContainsData<SpaceNodeSummaryData>()) {
        m_assignedUnitsFleetStats->UpdateTimeToArrive(GetTimeToArriveMessage(target));
        return;
    }
    if (rallyDestination.IsEmpty()) return;
    const auto terminal = m_localPlayerService->FleetTerminalSpaceNodeEntity();
    // The answer comes later. The callback keeps this object alive by holding a reference, but the
    // screen may have been closed by then, hence the check for disposal. The speed is sent as a
    // whole number, so 12.7 goes out as 12.
    services.GetProvider<IRallyRequestsService>()->GetETAToPoi(
        terminal ? terminal->UniqueId().ToString() : String(), rallyDestination.ToString(),
        static_cast<int64_t>(FlagshipSpeed()), [self = Ref(this)](const Ref<ETAToRallyResultData>& result) {
            if (self->IsDisposed() || !result) return;
            const auto time = self->Services().GetProvider<ITimeProvider>();
            // In 64 bits: a trip of more than 24.8 days in milliseconds does not fit in 32.
            const int64_t seconds = (result->ArrivalTime - time->NowMillis()) / 1000;
            // The server gives a moment of arrival, not a duration, so the current time is taken
            // off: 90,500 milliseconds ahead gives 90 seconds. Unlike the local result, this is
            // not cut down to whole minutes.
            self->m_assignedUnitsFleetStats->UpdateTimeToArrive(time->TimeString(ToInt(seconds)));
        });
}

// Collects what the requests send: amounts by unit template name, without the stacks that have
// nothing assigned. The flagship is not listed, as it is not one of the assigned stacks.
Map<String, int64_t> CreateFleetUnitsDataProvider::AssignedUnitMap() const {
    Map<String, int64_t> units;
    for (const auto& item : m_assignedUnits->GetIndexedModels()) {
        const auto stack = item.As<UnitStackModel>();
        const auto unit = stack ? stack->Unit()->TemplateModel() : nullptr;
        if (!unit) continue;
        const int64_t amount = stack->Amounts()->AsLong();
        if (amount > 0) units.Set(unit->UnitTemplateName(), amount);
    }
    return units;
}

void CreateFleetUnitsDataProvider::SendFleet() {
    auto& services = Services();
    const auto selected = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    // Outside the commanders menu a fleet needs a target, and nothing is sent without one.
    if (!selected && !IsCreatingFromCommandersMenu) return;
    const auto units = AssignedUnitMap();
    // Holds a reference to the screen, because the answer can arrive after the menu has been
    // closed below.
    const auto callback = [self = Ref(this)](const Ref<FleetOperationsResultData>& result) {
        self->OnCreateFleetComplete(result);
    };
    const auto requests = services.GetProvider<IFleetRequestsService>();
    const EntityId commander = m_commanderEntity->UniqueId();
    if (IsCreatingFromCommandersMenu) {
        const auto terminal = m_localPlayerService->FleetTerminalSpaceNodeEntity();
        // The fleet is created at the terminal itself, so no return trip is asked for, whatever
        // the return model says.
        requests->CreateFleet(services, terminal ? terminal->UniqueId() : EntityId(), commander, units, false,
                              callback);
        for (const auto& provider : services.GetProvider<IUIDataProvidingService>()->AllProviders()) {
            // Leaves the new fleet's commander selected on the commanders screen if that screen is
            // among the providers. The search ends at the first match.
            if (const auto commanders = provider.As<CommanderAndFleetsDataProvider>()) {
                const auto model = GetCommanderModel();
                if (model) commanders->SelectCommander(model->EntityRef().EntityId());
                break;
            }
        }
        return;
    }
    requests->CreateFleet(services, selected->UniqueId(), commander, units, m_returnTrip->AsBool(), callback);
    // The menu is closed without waiting for the answer, except while a first-session service is
    // registered, when it stays open.
    if (!services.TryGetServiceProvider<IFTUEService>()) {
        services.GetProvider<INavigationService>()->HandleNavigationRequest(String("global_menu_close"));
    }
}

// Joins the selected rally with the new fleet, or opens a new rally at the selected entity if
// there is none. Both ways end in OnRallyResult, for failed requests as well as for answers.
void CreateFleetUnitsDataProvider::SendFleetToRally() {
    auto& services = Services();
    const auto selected = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    const String destination = selected ? selected->UniqueId().ToString() : SelectedRally;
    auto params = Make<FleetCreateParamsData>();
    params->CommanderId = RuntimeEntityRef(m_commanderEntity->UniqueId());
    params->Units = AssignedUnitMap();
    params->AutoReturn = m_returnTrip->AsBool();
    const auto rallies = services.GetProvider<IRallyRequestsService>();
    if (!SelectedRally.IsNullOrEmpty()) {
        // The callbacks carry their own copy of the rally's id, so that the details opened on
        // success are those of the rally that was joined. An answer without a result counts as a
        // general error.
        rallies->JoinRallyWithNewFleet(
            SelectedRally, params,
            [self = Ref(this), rally = SelectedRally](const Ref<RallyJoinResultData>& result) {
                self->OnRallyResult(result ? result->Outcome : RallyOperationOutcome::GeneralError, rally, false);
            },
            [self = Ref(this), rally = SelectedRally](const auto&) {
                self->OnRallyResult(RallyOperationOutcome::GeneralError, rally, false);
            });
        return;
    }
    const auto isFaction = services.GetProvider<IUIDataProvidingService>()->TryGetModel<BoolModel>("IsFactionRally");
    // The type comes from the published model, which may belong to another provider. If there is
    // no such model, the rally is an alliance one.
    const auto type = isFaction && isFaction->AsBool() ? RallyType::Faction : RallyType::Alliance;
    // The new rally's id is known only from the answer. Failures pass an empty id, which
    // OnRallyResult does not read unless the outcome is a success.
    rallies->CreateRallyWithNewFleet(
        destination, type, params,
        [self = Ref(this)](const Ref<RallyCreateResultData>& result) {
            self->OnRallyResult(result ? result->Outcome : RallyOperationOutcome::GeneralError,
                                result ? result->RallyId.ToString() : String(), true);
        },
        [self = Ref(this)](const auto&) { self->OnRallyResult(RallyOperationOutcome::GeneralError, String(), true); });
}

// Only failures need handling, as SendFleet has already moved the interface on. A missing result
// is treated as an unknown error, and the name of the outcome is what the error handler receives.
void CreateFleetUnitsDataProvider::OnCreateFleetComplete(const Ref<FleetOperationsResultData>& result) {
    if (IsDisposed()) return;
    const auto outcome = result ? result->Outcome : FleetOperationsResultStatus::UnknownError;
    if (outcome == FleetOperationsResultStatus::Success) return;
    Services().GetProvider<IErrorHandlerService>()->HandleSystemCapacity(
        Make<SystemCapacityInfo>(EnumName(outcome).View(), SystemCapacityType::SpaceNode));
}

// Opens the rally's details on success and shows a message box otherwise. The created flag picks
// between the texts for opening a rally and those for joining one.
void CreateFleetUnitsDataProvider::OnRallyResult(RallyOperationOutcome outcome, const String& rallyId, bool created) {
    if (IsDisposed()) return;
    if (outcome == RallyOperationOutcome::Success) {
        OpenRallyDetails(Services(), rallyId);
        return;
    }
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Title = "txt_general_error_title", .Message = PopupText(RallyErrorText(outcome, created))});
}

// Moves the assigned amount of a stack by the step if it is not already at its end. At 4 of 5 a
// step of 1 gives 5, and at 5 another leaves it there. The action counts as handled even when
// nothing moved, and the fleet is recounted in either case.
ActionResult CreateFleetUnitsDataProvider::ChangeUnits(const Ref<ModelBase>& model, int step) {
    const auto stack = model.As<UnitStackModel>();
    if (!stack) return ActionResult::NotHandled;
    const auto& amounts = *stack->Amounts();
    const int64_t current = amounts.AsLong();
    if (step > 0 && current < amounts.Max->AsLong()) {
        stack->Amounts()->SetCurrentValue(Value(current + step));
    } else if (step < 0 && current > 0) {
        stack->Amounts()->SetCurrentValue(Value(current + step));
    }
    UpdateFleetStats();
    return ActionResult::Handled;
}

// Here the action's model is the bounded amount itself, not the stack that holds it as in
// ChangeUnits. The first parameter is the new amount, and any further ones are ignored.
ActionResult CreateFleetUnitsDataProvider::SetAmount(const DataAction& action) {
    const auto amounts = action.Model.As<BoundedNumberModel>();
    if (!amounts || action.Params.empty()) return ActionResult::NotHandled;
    amounts->SetCurrentValue(Value(ToInt(action.Params.front().ToDouble())));
    UpdateFleetStats();
    return ActionResult::Handled;
}

ActionResult CreateFleetUnitsDataProvider::ViewDetails(const DataAction& action) {
    const auto proxy = action.Model.As<ProxyModel>();
    // The action may come from the commander's proxy or from the commander model itself. A proxy
    // that refers to something else leaves the action unhandled.
    const auto commander = proxy ? proxy->ReferencedModel().As<CommanderModel>() : action.Model.As<CommanderModel>();
    if (!commander) return ActionResult::NotHandled;
    auto& services = Services();
    // The commander is stored before the navigation request, so that it can be looked up under
    // this name once the details open.
    services.GetProvider<IEntityStoreService>()->StoreEntity("Commander", commander->EntityRef().EntityId());
    services.GetProvider<INavigationService>()->HandleNavigationRequest(String("open_commander_details"));
    return ActionResult::Handled;
}

}  // namespace Brask

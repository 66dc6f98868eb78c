/*
 * Works out what one faction's side of the activity view shows: units, strength, health and player
 * count. A side takes its figures from the live node, from a narrated combat state or from the
 * local player's own fleets, and the chosen fleet filter decides which. ActivityViewDataFilter
 * builds the choices and pushes the current one into its side, whose Recompute picks the matching
 * source. The sources fill the units model and a shared strength and health record, and Publish
 * copies that record to the models. The two sides hold weak links to each other, because each
 * shows its strength against the other's total.
 */
#include "screens/activity/activity_view_factions.h"

#include "components/definitions/faction.h"
#include "components/definitions/i_definition_database.h"
#include "components/instances/combat_state.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/messages/unit_stacks.h"
#include "components/runtime/player_data.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "definitions/i_faction_config.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "screens/shared/activity/activity_view_units.h"
#include "screens/shared/fleet/commander_model.h"
#include "screens/shared/fleet/fleet_health_model.h"
#include "screens/shared/fleet/unit_class_strength_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/game/commander_utils.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {
namespace {

Ref<IDefinitionDatabase> Database(IServiceContext& services) {
    return services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
}

// Borrows the list inside the player's current data, so use the pointer at once and do not keep
// it. Null when there is no player or no commander data.
const EntityList* DeployedCommanders(const Ref<RuntimeEntity>& player) {
    const auto commanders = player ? player->Current<LocalPlayerCommandersData>() : nullptr;
    return commanders ? &commanders->DeployedCommanders : nullptr;
}

}  // namespace

namespace ActivityViewFleetFilterProvider {

// Hands out one shared filter object for the life of the program. Since it is the same object
// after each rebuild, a side's SetFilter sees no change and does not recompute. Treat it as
// read-only.
const std::vector<Ref<ActivityViewFleetFilter>>& DefaultFilters() {
    static const std::vector<Ref<ActivityViewFleetFilter>> filters = [] {
        auto all = Make<ActivityViewFleetFilter>();
        all->FilterType = ActivityViewFleetFilterType::AllPlayersAllLocalFleets;
        all->FilterName = String("txt_fleet_filter_all");
        return std::vector<Ref<ActivityViewFleetFilter>>{all};
    }();
    return filters;
}

// Measures against the entity selected at the time of the call, not against a node held by the
// side. Without a selection no commander counts as deployed here.
bool IsCommanderDeployedToActivityView(const RuntimeEntity& commander, IServiceContext& services) {
    const auto selected = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    if (!selected) return false;
    const auto fleet = CommanderUtils::GetCommandersFleet(commander, services);
    const auto stationed = fleet ? fleet->Current<FleetStationedData>() : nullptr;
    return stationed && stationed->Node.EntityId() == selected->UniqueId();
}

// Adds one filter that covers all matching commanders together, or none if there are none. A
// filter with a filled LocalCommanderIds is therefore this one, which is how UpdateFilters
// recognises it.
void BuildLocalFleetsFilter(IServiceContext& services, const Ref<RuntimeEntity>& player,
                            std::vector<Ref<ActivityViewFleetFilter>>& list, bool currentSpaceNodeOnly) {
    const auto* deployed = DeployedCommanders(player);
    if (!deployed) return;
    std::vector<EntityId> ids;
    for (const auto& commander : *deployed) {
        if (commander && (!currentSpaceNodeOnly || IsCommanderDeployedToActivityView(*commander, services))) {
            ids.push_back(commander->UniqueId());
        }
    }
    if (ids.empty()) return;
    auto filter = Make<ActivityViewFleetFilter>();
    filter->FilterType = ActivityViewFleetFilterType::PlayerLocalFleets;
    filter->FilterName = String("txt_fleet_filter_my_ships");
    filter->LocalCommanderIds = std::move(ids);
    list.push_back(filter);
}

// Adds one filter for each matching commander and leaves LocalCommanderIds empty; the fleet id is
// what identifies the choice later.
void BuildLocalCommandersFleetFilters(IServiceContext& services, const Ref<RuntimeEntity>& player,
                                      std::vector<Ref<ActivityViewFleetFilter>>& list, bool currentSpaceNodeOnly) {
    const auto* deployed = DeployedCommanders(player);
    if (!deployed) return;
    for (const auto& commander : *deployed) {
        if (!commander || (currentSpaceNodeOnly && !IsCommanderDeployedToActivityView(*commander, services))) continue;
        const auto summary = commander->Current<CommanderSummaryData>();
        const auto properties = summary ? summary->CommanderProperties : nullptr;
        auto filter = Make<ActivityViewFleetFilter>();
        filter->FilterType = ActivityViewFleetFilterType::PlayerCommandersLocalFleet;
        // Without properties the commander still gets an entry, with an empty name and no fleet
        // id.
        filter->FilterName = properties ? properties->Name : String();
        filter->FleetId = properties ? properties->FleetId.EntityId() : EntityId::Empty;
        filter->CommanderId = commander->UniqueId();
        list.push_back(filter);
    }
}

// The order is fixed: all fleets first, then the player's ships together, then single commanders.
// Two commanders at the node give four entries, with the commanders at 2 and 3; none at the node
// leaves just entry 0. UpdateFilters relies on entry 0 being the one for all.
std::vector<Ref<ActivityViewFleetFilter>> Build(IServiceContext& services, const Ref<RuntimeEntity>& player) {
    // Copies the vector, so the additions below do not reach the shared default list.
    std::vector<Ref<ActivityViewFleetFilter>> list = DefaultFilters();
    BuildLocalFleetsFilter(services, player, list, true);
    BuildLocalCommandersFleetFilters(services, player, list, true);
    return list;
}

}  // namespace ActivityViewFleetFilterProvider

ActivityViewDataFilter::ActivityViewDataFilter(String collectionName, ActivityViewFactionInfoModel& side,
                                               IServiceContext& services)
    : ModelBase(std::move(collectionName)),
      m_side(&side),
      m_services(&services),
      m_player(services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity()),
      m_currentFilter(ActivityViewFleetFilterProvider::DefaultFilters().front()) {
    m_options = Add<SelectionListModel>("Options");
    m_isCommanderSelected = Add<BoolModel>("IsCommanderSelected", false);
    // Starts as a proxy for no entity. SetFilter re-points this same proxy, so bindings to it stay
    // valid when the commander changes.
    m_selectedCommander = AddModel(services.GetProvider<ISharedModelService>()->GetEntityModelProxy<CommanderModel>(
        "SelectedCommander", EntityId::Empty));
}

void ActivityViewDataFilter::PostConstruct() {
    ModelBase::PostConstruct();
    m_options->SelectionChanged.Add(Bind(this, &ActivityViewDataFilter::OnSelectionChanged));
    if (m_player && !m_player->UniqueId().IsEmpty())
        m_services.Lock()->EntityManager()->WatchEntity(m_player->UniqueId(), WeakRef<IEntityListener>(this));
    // Applies a filter to the side at once, so the side must have its models before this object is
    // constructed.
    UpdateFilters();
}

// Rebuilds the choices and keeps the player's choice where it still exists. For example, with
// entry 3 chosen and the commander of entry 2 gone from the node, the chosen fleet is found again
// at index 2. If the chosen fleet itself has gone, the choice falls back to entry 0.
void ActivityViewDataFilter::UpdateFilters() {
    const auto services = m_services.Lock();
    if (!services) return;
    m_filters = ActivityViewFleetFilterProvider::Build(*services, m_player);
    int selected = 0;
    if (m_currentFilter && m_currentFilter->FilterType != ActivityViewFleetFilterType::AllPlayersAllLocalFleets) {
        for (int i = 1; i < CountOf(m_filters); ++i) {
            const auto& filter = m_filters[i];
            // The combined filter matches by having any commanders at all, so it stays chosen when
            // their set changes. A single fleet matches by its id. A choice with neither cannot be
            // found again.
            const bool match = !m_currentFilter->LocalCommanderIds.empty() ? !filter->LocalCommanderIds.empty()
                               : !m_currentFilter->FleetId.IsEmpty()       ? filter->FleetId == m_currentFilter->FleetId
                                                                           : false;
            if (match) {
                selected = i;
                break;
            }
        }
    }
    m_options->SetRange<StringModel>(
        CountOf(m_filters), selected,
        [&](const Ref<StringModel>& option, int i) {
            option->SetValue(m_filters[i]->FilterName);
            // The name of a single fleet's filter is a commander's own name and is shown as it is;
            // the other names are text keys to be translated.
            option->SetRequiresLocalization(!m_filters[i]->IsSingleFleet());
        },
        [&](int i) {
            return StringModel::Create(String(""), m_filters[i]->FilterName, !m_filters[i]->IsSingleFleet());
        });
    // Applied directly, so the side is up to date whether or not SetRange announced a selection
    // change. The filters for the player's own fleets are new objects after a rebuild, so the side
    // recomputes for them even when the choice is the same.
    SetFilter(At(m_filters, std::min(selected, CountOf(m_filters) - 1)));
}

void ActivityViewDataFilter::OnSelectionChanged(const Ref<SelectionListModel>& /*list*/, int index) {
    SetFilter(index);
}

void ActivityViewDataFilter::SetFilter(int index) {
    // Ignores an index outside the list, such as -1 for no selection, and keeps the current
    // filter.
    if (index < 0 || index >= CountOf(m_filters)) return;
    m_options->SetSelectedIndex(index);
    SetFilter(m_filters[index]);
}

void ActivityViewDataFilter::SetFilter(const Ref<ActivityViewFleetFilter>& filter) {
    m_currentFilter = filter;
    if (const auto side = m_side.Lock()) side->SetFilter(filter);
    const bool named = filter && !filter->CommanderId.IsEmpty();
    m_isCommanderSelected->SetValue(named);
    // For a filter without a commander the proxy keeps the last one, so IsCommanderSelected has to
    // be read before SelectedCommander is shown.
    if (named) {
        m_services.Lock()->GetProvider<ISharedModelService>()->GetEntityModelProxy<CommanderModel>(filter->CommanderId,
                                                                                                   m_selectedCommander);
    }
}

void ActivityViewDataFilter::OnDispose() {
    if (const auto services = m_services.Lock(); services && m_player && !m_player->UniqueId().IsEmpty()) {
        services->EntityManager()->UnwatchEntity(m_player->UniqueId(), WeakRef<IEntityListener>(this));
    }
    m_options->SelectionChanged.Remove(Bind(this, &ActivityViewDataFilter::OnSelectionChanged));
    ModelBase::OnDispose();
}

ActivityViewFactionInfoModel::ActivityViewFactionInfoModel(IServiceContext& services, String collectionName,
                                                           String faction, bool limitToCurrentFaction)
    : NamedModelCollection(std::move(collectionName)),
      m_services(&services),
      m_faction(std::move(faction)),
      m_limitToCurrentFaction(limitToCurrentFaction),
      m_healthAndStrength(Make<UnitHealthAndStrength>()) {}

void ActivityViewFactionInfoModel::PostConstruct() {
    NamedModelCollection::PostConstruct();
    auto& services = *m_services.Lock();
    // The filter applies its first filter at once, so the models it recomputes must be there before it.
    m_units = Make<ActivityViewUnitsModel>(String("Units"), services, m_faction, false, m_limitToCurrentFaction);
    m_winningRatio = Make<FloatModel>(String("WinningRatio"), 0.5F);
    const auto local = services.GetProvider<ILocalPlayerService>();
    // Any faction other than the player's gets the opposing faction's look. Without a config the
    // display data starts from an empty source.
    const auto config =
        m_faction == local->PlayerFaction() ? local->PlayerFactionConfig() : local->OpposingFactionConfig();
    m_displayData = Make<UIDisplayDataModel>(String("DisplayData"),
                                             config ? DisplaySource(config->DisplayData()) : DisplaySource(), services);
    m_playerCount = StringModel::Create(String("PlayerCount"), String("0"));
    m_fleetStrength = Make<UnitClassStrengthModel>(String("FleetStrength"));
    m_health = Make<FleetHealthModel>(services, String("Health"));
    m_filter = Make<ActivityViewDataFilter>(String("Filter"), *this, services);
    AddModel(m_filter);
    for (const auto& model : std::initializer_list<Ref<ModelBase>>{m_units, m_winningRatio, m_displayData,
                                                                   m_playerCount, m_fleetStrength, m_health}) {
        AddModel(model);
    }
}

// Gives the other side its first reference value, since anything published before the link existed
// could not reach it. The call works in one direction, so the provider makes it on both sides.
void ActivityViewFactionInfoModel::SetOpposingFactionInfoModel(const Ref<ActivityViewFactionInfoModel>& opposing) {
    m_opposing = opposing;
    if (opposing) opposing->SetReferenceStrength(m_fleetStrength->GetTotalStrength());
}

// Units are counted as well as strength, so a side whose ships add up to no strength still has
// ships.
bool ActivityViewFactionInfoModel::HasShips() const {
    if (m_fleetStrength->GetTotalStrength() > 0) return true;
    for (const auto& model : m_units->GetIndexedModels()) {
        const auto unit = model.As<ActivityViewUnitModel>();
        if (unit && unit->UnitCount() > 0) return true;
    }
    return false;
}

// With ships, the other side's total is the mark to measure against; without ships the mark is 0.
// If the other side has 500, a side with ships gets 500 and an empty one gets 0.
void ActivityViewFactionInfoModel::SetReferenceStrength(int opposingTotal) {
    m_fleetStrength->SetReferenceStrengthValue(HasShips() ? opposingTotal : 0);
}

void ActivityViewFactionInfoModel::SetFilter(const Ref<ActivityViewFleetFilter>& filter) {
    // Compares the filter objects, not their contents. A rebuilt filter with the same fleets is a
    // new object and passes through, which refreshes the figures.
    if (filter == m_currentFilter) return;
    m_currentFilter = filter;
    Recompute();
}

// Picks the source for the current filter. The two player filters read the player's own fleets
// even while a round is narrated. For all fleets, a combat state goes before the node, and with
// neither the side keeps what it shows.
void ActivityViewFactionInfoModel::Recompute() {
    if (!m_currentFilter || !m_units) return;
    switch (m_currentFilter->FilterType) {
        case ActivityViewFleetFilterType::PlayerCommandersLocalFleet: return FromSingleFleet();
        case ActivityViewFleetFilterType::PlayerLocalFleets: return FromCommanders();
        case ActivityViewFleetFilterType::AllPlayersAllLocalFleets:
            if (m_combatState) return FromCombatState();
            if (m_node) return FromNode();
            return;
    }
}

// Drops the combat state, which ends a narrated round for this side. UpdateFromCombatState drops
// the node in turn, so at most one of the two sources is set.
void ActivityViewFactionInfoModel::UpdateFromSpaceNode(const Ref<RuntimeEntity>& node) {
    m_node = node;
    m_combatState = nullptr;
    if (!m_currentFilter) return;
    // Calls FromNode directly because Recompute would skip a null node and leave old figures
    // standing, whereas FromNode clears the side.
    if (m_currentFilter->FilterType == ActivityViewFleetFilterType::AllPlayersAllLocalFleets) return FromNode();
    Recompute();
}

void ActivityViewFactionInfoModel::UpdateFromCombatState(const Ref<CombatState>& combatState,
                                                         const Ref<RuntimeEntity>& node) {
    const auto detail = node ? node->Current<FleetActivityDetailData>() : nullptr;
    const auto status = ActivityViewUtils::GetUnitStatusData(detail.Get(), m_faction.View());
    // The player count is taken from the node here, as nothing else in this method or in Publish
    // sets it. An unset count shows as 0.
    m_playerCount->SetValue(status && IsSet(status->PlayerCount) ? String(fmt::format("{}", status->PlayerCount))
                                                                 : String("0"));
    const auto* state = combatState ? combatState->FactionCombatStates.Find(m_faction) : nullptr;
    // A round that this faction has no part in shows it without ships.
    m_combatState = state && *state ? *state : Make<FactionCombatState>();
    // Cleared after the count has been read from the parameter; from here on Recompute takes the
    // combat state.
    m_node = nullptr;
    Recompute();
}

void ActivityViewFactionInfoModel::FromNode() {
    const auto detail = m_node ? m_node->Current<FleetActivityDetailData>() : nullptr;
    const auto status = ActivityViewUtils::GetUnitStatusData(detail.Get(), m_faction.View());
    // No status means that the faction has nothing at the node. The models are emptied one by one
    // instead of through Publish, which would show the figures of the last Parse again.
    if (!status) {
        m_playerCount->SetValue(String("0"));
        m_fleetStrength->SetReferenceStrengthValue(0);
        m_fleetStrength->ClearValue();
        m_winningRatio->SetValue(0);
        m_units->SetEmptyUnits();
        // Nor is there a health to show: the last one was of ships that are gone.
        m_health->SetHealthStateCounts(std::nullopt);
        m_health->SetNoFleet();
        // The other side has no strength left to be measured against, so its mark goes to 0 as
        // well.
        if (const auto opposing = m_opposing.Lock()) opposing->m_fleetStrength->SetReferenceStrengthValue(0);
        return;
    }
    m_playerCount->SetValue(String(fmt::format("{}", IsSet(status->PlayerCount) ? status->PlayerCount : 0)));
    // Parse fills the shared record that Publish reads, so the two belong together in each source
    // method. The units model must also be updated before Publish, because HasShips looks at its
    // counts.
    m_healthAndStrength->Parse(*status, *Database(*m_services.Lock()));
    m_units->UpdateFromFactionUnitStatus(status.Get());
    Publish();
}

// Recompute calls this for the combined filter, whose id list is not empty when it comes from
// BuildLocalFleetsFilter.
void ActivityViewFactionInfoModel::FromCommanders() {
    auto& services = *m_services.Lock();
    m_units->UpdateFromUnitCommanderIds(m_currentFilter->LocalCommanderIds);
    m_healthAndStrength->Parse(m_currentFilter->LocalCommanderIds, *Database(services), services);
    Publish();
}

void ActivityViewFactionInfoModel::FromSingleFleet() {
    auto& services = *m_services.Lock();
    // The fleet is looked up anew each time. If it is gone, or lacks stacks or a summary, the
    // missing parts are passed on as null and the side is still published.
    const auto fleet = services.EntityManager()->GetEntity(m_currentFilter->FleetId);
    const auto stacks = fleet ? fleet->Current<FleetUnitStacksData>() : nullptr;
    const auto summary = fleet ? fleet->Current<FleetSummaryData>() : nullptr;
    m_units->UpdateFromUnitStacks(stacks.Get());
    m_healthAndStrength->Parse(summary.Get(), stacks.Get(), *Database(services));
    Publish();
}

// Needs m_combatState to be set; Recompute checks it before calling.
void ActivityViewFactionInfoModel::FromCombatState() {
    m_units->UpdateFromCombatState(*m_combatState);
    m_healthAndStrength->Parse(*m_combatState, *Database(*m_services.Lock()));
    Publish();
}

// Last step of the four source methods: copies the parsed record to the strength and health models
// and then brings both sides' reference marks up to date.
void ActivityViewFactionInfoModel::Publish() {
    m_fleetStrength->SetValue(m_healthAndStrength->FleetStrength.DamageStrengths);
    m_health->SetHealthStateCounts(m_healthAndStrength->FleetHealth);
    // A side that had no ship here has no health to speak of; one whose ships were all destroyed has none left.
    if (m_healthAndStrength->MaxHealth > 0) {
        m_health->SetHealthValues(m_healthAndStrength->CurrentHealth, m_healthAndStrength->MaxHealth);
    } else {
        m_health->SetNoFleet();
    }
    const auto opposing = m_opposing.Lock();
    // The link is not there yet when the filter applies its first choice during PostConstruct;
    // SetOpposingFactionInfoModel makes up for it later.
    if (!opposing) return;
    // Both ways, since whether this side has ships decides whether it falls short of the other.
    opposing->SetReferenceStrength(m_fleetStrength->GetTotalStrength());
    // Reads the other side's total as last published. With 300 here and 500 there, the other
    // side's mark becomes 300 and this one's 500. If this side has no ships and a total of 0, both
    // marks become 0.
    SetReferenceStrength(opposing->m_fleetStrength->GetTotalStrength());
}

void ActivityViewFactionInfoModel::OnDispose() {
    m_opposing = nullptr;
    NamedModelCollection::OnDispose();
}

}  // namespace Brask

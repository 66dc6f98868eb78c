/*
 * Turns the data of a goto link into steps, with one location class for each kind of destination.
 * A location's GetStep first brings the player to the right place, and most then hand the
 * remaining entries to GetTransitionsStep. That walks the entries in order: AddCustomStep takes
 * delays, tabs and moves, and for the others FindShortestPath looks up the transitions to the
 * named state. Each transition goes through the virtual AddTransition, where a location can put
 * its own steps in place of the plain one. All of this is planned while the flow is built, before
 * its steps run.
 */
#include "navigation/links/navigation_locations.h"

#include <deque>

#include "components/definitions/buildings.h"
#include "components/enums.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "core/engine_log.h"
#include "definitions/building_definition.h"
#include "definitions/i_faction_config.h"
#include "flow/navigation_steps.h"
#include "flow/scene_steps.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "navigation/navigation_util.h"
#include "navigation/sector_map/sector_map_active_states.h"
#include "services/account/telemetry/telemetry_util.h"
#include "services/commerce/interstitial_service.h"
#include "services/commerce/offer_service.h"
#include "services/commerce/store_service.h"
#include "services/game/world/i_overview_service.h"

namespace Brask {

using namespace BraskNavigationConstants;

// Goes down through nested machines by their DefaultState and stops at a plain state or at a
// machine without a default.
Ref<StatelyState> NavigationLocationBase::GetLeafState(Ref<StatelyState> state) {
    for (auto machine = state.As<StatelyStateMachine>(); machine && machine->DefaultState;
         machine = state.As<StatelyStateMachine>()) {
        state = machine->DefaultState;
    }
    return state;
}

std::vector<StateTransition> NavigationLocationBase::FindShortestPath(const Ref<StatelyState>& start,
                                                                      std::string_view endName) {
    using Chain = std::vector<StateTransition>;
    // An empty result means either that there is nowhere to go or, at the end of the search, that
    // no path exists; callers treat both alike.
    if (!start || start->Name() == endName || endName.empty()) return {};

    // A state is queued once, by the earliest chain that reaches it: no later chain through it can be shorter.
    std::deque<Chain> chains;
    Set<Ref<StatelyState>> reached;
    auto extend = [&](const Chain& chain, const Chain& transitions) {
        for (const StateTransition& transition : transitions) {
            // Add fails for a state that was reached before, which also keeps loops in the state
            // graph from running forever.
            if (!transition.Target || !reached.Add(transition.Target.Lock())) continue;
            chains.emplace_back(chain).push_back(transition);
        }
    };
    Chain first;
    // The first hop gathers its transitions with AddAllTransitions; later hops use just the
    // Transitions list of the leaf they arrive in.
    GetLeafState(start)->AddAllTransitions(first);
    extend({}, first);
    // Marked after the first hop is queued, so a transition from the start back into itself can
    // still open a chain, while later hops cannot return to it.
    reached.Add(GetLeafState(start));

    // Breadth first: chains leave the queue in order of length. If A leads to B and C, and both
    // lead to D, the queue holds [B], [C], then [B, D]; the way through C is dropped because D is
    // already reached.
    for (; !chains.empty(); chains.pop_front()) {
        const Chain chain = chains.front();
        const auto target = chain.back().Target.Lock();
        const auto leaf = GetLeafState(target);
        // A hop into a machine counts as a match under the machine's own name or that of the leaf
        // it opens on.
        if (target->Name() == endName || leaf->Name() == endName) return chain;
        extend(chain, leaf->Transitions);
    }
    return {};
}

NavigationLocationBase::NavigationLocationBase(IServiceContext& services, String navspaceId)
    : m_navspaceId(std::move(navspaceId)), m_services(&services) {}

IServiceContext& NavigationLocationBase::Services() const {
    return *m_services.Lock();
}

Ref<INavigationService> NavigationLocationBase::Navigation() const {
    return m_services->GetProvider<INavigationService>();
}

Ref<StatelyState> NavigationLocationBase::CurrentState() const {
    return Navigation()->GetCurrentState(m_navspaceId);
}

// Keeps its own idea of the current state, since no step has run yet. For a path from A over B to
// C it adds A to B and B to C, both carrying the same entry, and the next entry is searched from
// C. An entry without a path adds nothing and leaves the state as it was.
Ref<IStep> NavigationLocationBase::GetTransitionsStep(Ref<StatelyState> state, std::span<const GotoData> gotoData) {
    auto flow = Make<Flow>(Services());
    while (!gotoData.empty()) {
        const size_t taken = AddCustomStep(*flow, gotoData);
        if (taken == 0) {
            for (const StateTransition& transition : FindShortestPath(state, gotoData.front().StateName)) {
                const auto source = std::exchange(state, transition.Target.Lock());
                AddTransition(*flow, {gotoData.front(), transition.TransitionName, source->Name(), state->Name()});
            }
        }
        // An entry that went through the path search reports 0 taken, so at least one is dropped
        // here; otherwise the loop would not end.
        gotoData = gotoData.subspan(std::max<size_t>(taken, 1));
    }
    return flow;
}

// Returns how many entries were used up: 0 for an entry that is not a custom step, 1 for a delay,
// 2 for a pair. An entry with an empty value is still used up, though it adds no step.
size_t NavigationLocationBase::AddCustomStep(Flow& flow, std::span<const GotoData> entries) const {
    const auto& data = entries.front().Data;
    if (const String* delay = data.Find(GOTO_STEP_DELAY)) {
        if (!delay->IsNullOrEmpty()) flow.AddDelay(ParseFloat(*delay));
        return 1;
    }
    if (const String* frames = data.Find(GOTO_STEP_FRAME_DELAY)) {
        if (!frames->IsNullOrEmpty()) flow.AddFrameDelay(ParseInt(*frames));
        return 1;
    }

    // Tabs and moves are written as two entries in a row, the first half in this one and the
    // second half in the next.
    const bool isTab = data.Contains(GOTO_STEP_TAB_MODEL);
    if (!isTab && !data.Contains(GOTO_STEP_MOVE_TO_X)) return 0;
    if (entries.size() < 2) {
        EngineLog::Warning("A goto link ends in the first half of a pair; it is skipped.");
        return 1;
    }
    const String first = data.At(isTab ? GOTO_STEP_TAB_MODEL : GOTO_STEP_MOVE_TO_X);
    const String second = entries[1].Data.GetOrDefault(isTab ? GOTO_STEP_TAB : GOTO_STEP_MOVE_TO_Y);
    // A next entry without the matching key reads as empty, so both entries are skipped together.
    if (first.IsNullOrEmpty() || second.IsNullOrEmpty()) return 2;
    if (isTab) {
        flow.Add<SelectTabStep>(first, second);
    } else {
        // The link's y becomes the third component of the vector, and both numbers are read as
        // integers.
        flow.Add<MoveToPositionStep>(Vector3(ParseInt(first), 0, ParseInt(second)), EntityId::Empty, false);
    }
    return 2;
}

void NavigationLocationBase::AddTransition(Flow& flow, const TransitionData& transition) {
    // No step is needed for "entry", but GetTransitionsStep has already moved its tracked state on
    // to the target.
    if (transition.TransitionName == "entry") return;
    flow.Add<NavigationStep>(transition.TransitionName, transition.DestState, m_navspaceId);
}

namespace {

/// Takes the value of a leading entry that has only data.
String TakeRequired(std::span<const GotoData>& data, std::string_view key, const char* error) {
    // An entry that names a state is refused even if it holds the key. The error stops the
    // building of the whole flow.
    if (data.empty() || !data.front().StateName.IsNullOrEmpty() || !data.front().Data.Contains(key)) throw Error(error);
    // Moves the caller's span past the entry and reads the value from the old span, so the caller
    // goes on with what follows.
    return std::exchange(data, data.subspan(1)).front().Data.At(key);
}

Ref<PropertyBlock> BlockWith(std::string_view name, const String& value) {
    auto block = Make<PropertyBlock>();
    block->SetProperty(name, value);
    return block;
}

// Enters the base first when the player is elsewhere, then follows the entries. A building type in
// the data turns some transitions into a selection by type.
class GotoBaseNavLocation final : public NavigationLocationBase {
public:
    explicit GotoBaseNavLocation(IServiceContext& services) : NavigationLocationBase(services, BASE_NAVSPACE_ID) {}

    Ref<IStep> GetStep(std::span<const GotoData> data) override {
        auto flow = Make<Flow>(Services());
        auto start = CurrentState();
        if (!NavigationUtil::IsInState(*Navigation(), "PlayerBaseNavState")) {
            flow->Add<ActionNavigationStep>("EnterBase", "DefaultBase", m_navspaceId);
            flow->AddDelay(500);
            // The current state is still the one outside the base while the flow is being built,
            // so the path is planned from the state that EnterBase will lead to.
            start = Navigation()->GetDefaultBaseState();
        }
        flow->AddStep(GetTransitionsStep(start, data));
        return flow;
    }

private:
    // Gives nullopt when the entry has no building type, and throws when it has one that does not
    // parse.
    static std::optional<BuildingType> TypeIn(const TransitionData& transition) {
        const String* name = transition.GotoData.Data.Find("buildingType");
        if (!name) return std::nullopt;
        if (auto type = ParseEnum<BuildingType>(*name)) return type;
        throw FormatError(fmt::format("'{}' is not a building type.", *name));
    }

    void AddTransition(Flow& flow, const TransitionData& transition) override {
        const String& name = transition.TransitionName;
        // These two transitions make sense only with a slot chosen by type. Without a building
        // type they match no branch below and add no step, whereas the other transitions fall back
        // to the plain step.
        const bool needsSlot = name == "enter_building_slot_requirements" || name == "enter_building_slot_redirect";
        if (name == "enter_selected_building" && TypeIn(transition)) {
            flow.Add<SelectBuildingByTypeStep>(*TypeIn(transition));
            flow.AddDelay(500);
        } else if ((needsSlot || name == "enter_purchase_building_menu") && TypeIn(transition)) {
            flow.Add<SelectBuildingSlotByTypeStep>(*TypeIn(transition));
        } else if (name == "enter_purchase_building_requirements" && TypeIn(transition)) {
            // A type stands for a different definition in each faction's config, so it is resolved
            // through the player's own faction, and the definition's name is passed to the menu.
            const auto faction = Services().GetProvider<ILocalPlayerService>()->PlayerFactionConfig();
            const String building = faction->GetBuildingDefinitionByType(*TypeIn(transition))->Name;
            flow.Add<NavigationStep>(name, transition.DestState, m_navspaceId,
                                     BlockWith("PurchaseBuildingRequirementsBuilding", building));
        } else if (!needsSlot) {
            NavigationLocationBase::AddTransition(flow, transition);
        }
    }
};

// Plans from the current state when the map is already up; otherwise enters it and plans from its
// default state, which is where the player will be by then.
class GotoGalaxyNavLocation final : public NavigationLocationBase {
public:
    explicit GotoGalaxyNavLocation(IServiceContext& services) : NavigationLocationBase(services, BASE_NAVSPACE_ID) {}

    Ref<IStep> GetStep(std::span<const GotoData> data) override {
        if (NavigationUtil::IsInGalaxyMap(*Navigation())) return GetTransitionsStep(CurrentState(), data);
        auto flow = Make<Flow>(Services());
        flow->Add<ActionNavigationStep>("EnterGalaxy", "GalaxyDefault", m_navspaceId);
        flow->AddStep(GetTransitionsStep(Navigation()->GetDefaultGalaxyState(), data));
        return flow;
    }
};

// Starts with a named transition in the globally accessible navspace, then follows the remaining
// entries from that transition's target.
class GotoGlobalNavLocation final : public NavigationLocationBase {
public:
    explicit GotoGlobalNavLocation(IServiceContext& services)
        : NavigationLocationBase(services, GLOBALLY_ACCESSIBLE_NAVSPACE_ID) {}

    Ref<IStep> GetStep(std::span<const GotoData> data) override {
        const String name = TakeRequired(data, "transition", "Global requires transition to be set");
        auto flow = Make<Flow>(Services());
        // Only what the current state inherits can be named here. An unknown name, or one without
        // a target, logs a warning and gives an empty flow.
        const auto transition = StatelyUtils::GetTransition(name, CurrentState()->GetInheritedTransitions());
        if (!transition || !transition->Target) {
            EngineLog::Warning(fmt::format("A goto link names the unknown global transition {}.", name));
            return flow;
        }
        // Stays null for transitions other than the two below, and for those two when the link
        // leaves their value out.
        Ref<PropertyBlock> properties;
        if (name == "open_sector_events_menu") properties = TakeProperty(data, "sectorId", "SectorEventsSector");
        if (name == "open_tasks_and_ops") properties = TakeProperty(data, "fetcher", "EventFetcher");
        flow->Add<NavigationStep>(name, transition->Target->Name(), m_navspaceId, properties);
        flow->AddStep(GetTransitionsStep(transition->Target.Lock(), data));
        return flow;
    }

private:
    static Ref<PropertyBlock> TakeProperty(std::span<const GotoData>& data, std::string_view key,
                                           std::string_view property) {
        // The entry is used up only if it has the key; otherwise it stays in place for
        // GetTransitionsStep.
        if (data.empty() || !data.front().Data.Contains(key)) return nullptr;
        return BlockWith(property, std::exchange(data, data.subspan(1)).front().Data.At(key));
    }
};

// Opens the offers menu, on a particular store item if the link names one that is active. Entries
// after the store item and the interstitial are not read.
class GotoOfferWall final : public NavigationLocationBase {
public:
    explicit GotoOfferWall(IServiceContext& services)
        : NavigationLocationBase(services, GLOBALLY_ACCESSIBLE_NAVSPACE_ID) {}

    Ref<IStep> GetStep(std::span<const GotoData> data) override {
        String storeItem, interstitialId;
        if (!data.empty()) {
            storeItem = TakeRequired(data, "storeItem", "Offers requires storeItem to be set");
            if (!data.empty() && data.front().Data.Contains("interstitialId")) {
                interstitialId = std::exchange(data, data.subspan(1)).front().Data.At("interstitialId");
            }
        }
        auto flow = Make<Flow>(Services());
        const auto offers = Services().GetProvider<OfferService>();
        // With no active offer there is nothing to show, so the flow stays empty and the menu is
        // not opened.
        if (offers->ActiveOfferCount() == 0) return flow;
        Ref<PropertyBlock> properties;
        const auto container = Services().GetProvider<StoreService>()->FindByStoreItemName(storeItem);
        // An item that is unknown or no longer active leaves the properties null, and the menu
        // opens without it.
        if (container && offers->IsStoreItemActive(storeItem)) {
            properties = Make<PropertyBlock>();
            properties->SetProperty("StoreItemContainer", Ref<Object>(container));
            const auto interstitials = Services().GetProvider<InterstitialService>();
            if (const auto source =
                    interstitialId.IsNullOrEmpty() ? nullptr : interstitials->GetInterstitialById(interstitialId)) {
                // Tracked while the flow is built, so it is recorded before the menu opens.
                TelemetryUtil::TrackInterstitialToOfferMapping(storeItem, source);
            }
        }
        flow->Add<NavigationStep>("open_offers", "Offers Menu", m_navspaceId, properties);
        return flow;
    }
};

// Needs a sectorId as the first entry. It enters that sector unless it is already showing, closes
// the overview, and follows the remaining entries on the sector map.
class GotoSectorNavLocation final : public NavigationLocationBase {
public:
    explicit GotoSectorNavLocation(IServiceContext& services) : NavigationLocationBase(services, BASE_NAVSPACE_ID) {}

    Ref<IStep> GetStep(std::span<const GotoData> data) override {
        const String sectorId = TakeRequired(data, "sectorId", "Sector requires sectorId to be set");
        const Values sector = {RuntimeEntityRef(EntityId(sectorId))};
        auto flow = Make<Flow>(Services());
        // The sector that already shows is not entered again: only its overview is left, when it is up.
        if (const auto shown = Navigation()->GetActiveNavigationState<SectorMapActiveNavState>();
            shown && shown->SectorId().ToString() == sectorId) {
            const auto overview = Services().TryGetServiceProvider<IOverviewService>();
            // A missing overview service counts as a closed overview, so the path can start from
            // the current state straight away.
            if (!overview || !overview->OverviewActive()) {
                flow->AddStep(GetTransitionsStep(CurrentState(), data));
                return flow;
            }
            flow->Add<ActionNavigationStep>("ToggleOverview", "DefaultSectorMap", m_navspaceId);
            flow->AddDelay(1000);
            // The overview is still up while this is planned, so the path starts from the default
            // sector state that the toggle leads to.
            flow->AddStep(GetTransitionsStep(Navigation()->GetDefaultSectorState(), data));
            return flow;
        }
        // The first session keeps the overview shut until its script opens it: the sector then opens on its map.
        const auto ftue = Services().TryGetServiceProvider<IFTUEService>();
        if (ftue && !ftue->IsSectorOverviewEnabled()) {
            flow->Add<ActionNavigationStep>("EnterSector", "DefaultSectorMap", m_navspaceId, sector);
        } else {
            // Normally a sector opens on its overview, so a second action closes it before the
            // entries are followed.
            flow->Add<ActionNavigationStep>("EnterSector", "DefaultSectorOverview", m_navspaceId, sector);
            flow->AddDelay(1000);
            flow->Add<ActionNavigationStep>("ToggleOverview", "DefaultSectorMap", m_navspaceId, sector);
        }
        flow->AddDelay(1000);
        flow->AddStep(GetTransitionsStep(Navigation()->GetDefaultSectorState(), data));
        return flow;
    }

private:
    /// False for an entry without a position.
    static bool AddMove(Flow& flow, const Map<String, String>& data, const EntityId& entity) {
        // Both coordinates must be present and readable; with only posX there is no move. As in
        // the plain move step, the link's y goes into the third component.
        const auto x = TryParseFloat(data.GetOrDefault("posX")), y = TryParseFloat(data.GetOrDefault("posY"));
        if (x && y) flow.Add<MoveToPositionStep>(Vector3(*x, -20, *y), entity, true);
        return x && y;
    }

    // Replaces transitions whose goal depends on the link's data. The branches are tried in order,
    // so an "advance" with both poiId and poi uses poiId, and whatever matches none becomes a
    // plain step.
    void AddTransition(Flow& flow, const TransitionData& transition) override {
        const auto& data = transition.GotoData.Data;
        const bool advances = transition.TransitionName == "advance";
        if (advances && data.Contains("poiId")) {
            const EntityId node(data.At("poiId"));
            // The result is ignored, as the position is optional here: the wait and the selection
            // are added in either case.
            AddMove(flow, data, node);
            flow.Add<WaitForSceneObjectStep>(node, 0.0f);
            flow.Add<SelectPoiByIdStep>(node);
            flow.AddDelay(1000);
        } else if (advances && data.GetOrDefault("poi") == "nearestMineable") {
            flow.Add<SelectNearestMineableNodeStep>(5000.0f);
            flow.AddDelay(1000);
        } else if (advances && transition.DestState == "ActivityView") {
            // The step is given ActivityViewActive as its destination, although the transition
            // itself leads to ActivityView.
            flow.Add<NavigationStep>(transition.TransitionName, "ActivityViewActive", m_navspaceId);
        } else if (advances && transition.DestState == "ActivityViewActive") {
            // No "advance" is sent for this hop. The flow waits for the state instead, and a
            // rallyId then adds the step that opens the rally's fleet screen.
            flow.Add<WaitForNavigationStateStep>("Default", m_navspaceId);
            if (const String* rally = data.Find("rallyId")) {
                flow.Add<NavigationStep>("open_send_fleet_to_rally", "SendFleetToRally", m_navspaceId,
                                         BlockWith("SelectedRally", *rally));
            }
        } else if (transition.TransitionName == "enter_fleet_inspection" && data.Contains("fleetId")) {
            const EntityId fleet(data.At("fleetId"));
            // The wait is added only after a move. Without a position the fleet is selected
            // directly.
            if (AddMove(flow, data, fleet)) flow.Add<WaitForSceneObjectStep>(fleet, 250.0f);
            flow.Add<SelectFleetByIdStep>(fleet);
        } else {
            NavigationLocationBase::AddTransition(flow, transition);
        }
    }
};

}  // namespace

Map<String, Ref<IGotoNavLocation>> CreateNavigationLocations(IServiceContext& services) {
    return {{"base", Make<GotoBaseNavLocation>(services)},
            {"galaxy", Make<GotoGalaxyNavLocation>(services)},
            {"global", Make<GotoGlobalNavLocation>(services)},
            {"offers", Make<GotoOfferWall>(services)},
            {"sector", Make<GotoSectorNavLocation>(services)}};
}

}  // namespace Brask

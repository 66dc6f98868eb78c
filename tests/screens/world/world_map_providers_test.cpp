#include "screens/shared/world/world_map_providers.h"

#include "boot/content/asset_bundle_manager.h"
#include "components/messages/fleets.h"
#include "components/runtime/player_data.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "screens/shared/world/space_node_occupation_model.h"
#include "screens/world/world_fixture.h"
#include "services/game/transitions/i_camera_wipe_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "ui/binding/models/image_models.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

/// Keeps the loading-screen requests with their callbacks, which the test runs as the wipe would.
class HeldTransitions final : public ITransitionCoordinatorService {
public:
    // The callback is only stored here. It runs when a test calls CompleteWipe with the same id,
    // which lets the test look at the state in between.
    void RegisterLoadingScreenRequest(TransitionId id, Action callback) override { Open.Add(id, std::move(callback)); }
    void UnregisterLoadingScreenRequest(TransitionId id) override { Open.Remove(id); }
    void Reset(bool) override { Open.Clear(); }
    bool IsLoadingScreenActive() const override { return !Open.IsEmpty(); }
    bool IsAnyLoadingScreenActive() const override { return !Open.IsEmpty(); }
    bool IsGameSceneInvisible() const override { return false; }
    std::vector<TransitionId> OpenRequests() const override {
        std::vector<TransitionId> ids;
        for (const auto& [id, callback] : Open) ids.push_back(id);
        return ids;
    }
    // Takes a copy of the callback before running it, because the callback may unregister its own
    // request and so remove the map entry. An id without a request yields an empty callback and
    // nothing happens. The request is not removed here, so whether it is still open afterwards
    // shows what the callback decided.
    void CompleteWipe(TransitionId id) {
        const auto callback = Open.GetOrDefault(id);
        if (callback) callback();
    }

    Map<TransitionId, Action> Open;
};

// Remembers the last style and reports success for every call that starts a wipe, but drops the
// callbacks passed to PlayIn and PlayOut. The end of a wipe is played through HeldTransitions
// instead.
class NamedWipes final : public ICameraWipeService {
public:
    bool IsWipePlaying() const override { return false; }
    bool SetStyle(const String& style) override {
        Style = style;
        return true;
    }
    bool PlayIn(Action) override { return true; }
    bool PlayOut(Action) override { return true; }
    void Hide() override {}

    String Style;
};

/// Keeps the requests; a state takes only those it is told to.
class RequestLog final : public RecordingNavigation {
public:
    using RecordingNavigation::HandleNavigationRequest;
    // Declaring this override would hide other overloads of the name in the base class, hence the
    // using declaration above. The base call records the request whether or not it is taken; its
    // own result is ignored, and Handled alone decides the answer.
    bool HandleNavigationRequest(String transitionName) override {
        RecordingNavigation::HandleNavigationRequest(transitionName);
        return Contains(Handled, transitionName);
    }

    // Empty at the start, so every request is refused until a test fills in names.
    std::vector<String> Handled;
};

// Counts cancellations and otherwise behaves as if no flow were running: there is no flow to build
// and no link data to find.
class CountedFlows final : public INavigationFlowService {
public:
    void Goto(const String&) override {}
    void CancelFlows(bool) override { ++Cancelled; }
    bool IsInFlow() const override { return false; }
    Ref<IFlow> BuildGotoFlow(std::string_view) override { return nullptr; }
    std::optional<NavigationLinkData> GetLinkData(std::string_view) const override { return std::nullopt; }

    int Cancelled = 0;
};

class SwitchedOverview final : public IOverviewService {
public:
    bool OverviewActive() const override { return Active; }
    // Active is set before the event is raised, so a listener that asks OverviewActive from its
    // handler gets the new state. The event is raised on each call, even when the type stays the
    // same, and any type but Overview counts as off.
    void SetOverviewType(OverviewTypes type) override {
        Active = type == OverviewTypes::Overview;
        OverviewTypeChanged.Raise(type);
    }
    float GetOverviewDistance() const override { return 0; }
    void OnUpdate() override {}

    bool Active = false;
};

class WorldMapProviders : public WorldModels {
protected:
    // The base constructor has finished by now, so the services created here receive a context
    // that already holds the starter services and the shared models.
    WorldMapProviders() {
        m_services->Register<IUIActionRegistry>(m_actions);
        m_selection = m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
        m_activeSector = m_services->Register<IActiveSectorService>(Make<ActiveSectorService>(*m_services));
        // The sector is given by id alone; no entity with this id exists at this point, and only
        // the selected node test adds one.
        m_activeSector->SetSectorId(EntityId("sec_aurelon"));
        m_services->Register<IAssetBundleManager>(Make<AssetBundleManager>());
        m_services->Register<IOverviewService>(m_overview);
        m_services->Register<ICameraWipeService>(m_wipes);
        m_services->Register<ITransitionCoordinatorService>(m_transitions);
        m_services->Register<INavigationService>(m_navigation);
        m_services->Register<INavigationFlowService>(m_flows);
    }

    // Runs both start-up steps in order, so the provider's models can be read as soon as this
    // returns. The caller disposes of the provider.
    template <class T>
    Ref<T> Open() {
        auto provider = Make<T>();
        provider->Initialize(*m_services);
        provider->PostInitialize();
        return provider;
    }
    /// What lingers after the screens close: processors, shared models and the selection's listeners.
    std::tuple<size_t, int, size_t> Footprint() {
        // Unreferenced models are cleared out first, so the count that follows covers only cache
        // entries still in use. Without this, models waiting for a later clean-up would look like
        // leaks.
        m_shared->CleanUpUnreferencedModels(std::numeric_limits<int>::max(), 0);
        return {Entities()->Processors().size(), m_shared->NumCachedEntries(),
                m_selection->EntitySelectionChanged.Count()};
    }

    Ref<UIActionRegistry> m_actions = Make<UIActionRegistry>();
    Ref<EntitySelectionService> m_selection;
    Ref<ActiveSectorService> m_activeSector;
    Ref<SwitchedOverview> m_overview = Make<SwitchedOverview>();
    Ref<NamedWipes> m_wipes = Make<NamedWipes>();
    Ref<HeldTransitions> m_transitions = Make<HeldTransitions>();
    Ref<RequestLog> m_navigation = Make<RequestLog>();
    Ref<CountedFlows> m_flows = Make<CountedFlows>();
};

// The provider hands out one proxy and swaps the model behind it: a placeholder, then an asteroid,
// then a planet. Whoever holds the proxy need not fetch it again after a selection.
TEST_F(WorldMapProviders, TheSelectedNodeFollowsTheSelectionThroughOneProxy) {
    const auto asteroid = AddEntity("rock", "poi_asteroid_ferralloy", {NodeIn("sec_aurelon")});
    const auto planet = AddEntity("prime", "pln_aurelon_prime", {NodeIn("sec_aurelon")});
    AddEntity("sec_aurelon", "sec_aurelon", {});
    // A capital and its sector hold each other's shared models, and stay until the cache is reset or their entities
    // go; so they are made before the count is taken.
    m_shared->GetEntityModelProxy<PlanetSpaceNodeModel>("Capital", EntityId("prime"));
    const auto before = Footprint();

    const auto provider = Open<SelectedSpaceNodeDataProvider>();
    const auto proxy = provider->TryGetModel<ProxyModel>("SelectedSpaceNode");
    ASSERT_TRUE(proxy);
    // With nothing selected the proxy refers to a placeholder and not to null, so it can be read
    // before the first selection.
    EXPECT_TRUE(proxy->TryCastReferencedModel<SpaceNodeModel>()->IsPlaceholder());
    m_selection->SetSelectedEntity(asteroid);
    // No entity update stands between the selection and this check: the model is swapped while
    // SetSelectedEntity runs.
    EXPECT_TRUE(proxy->TryCastReferencedModel<AsteroidSpaceNodeModel>());
    EXPECT_EQ(Text(*proxy->ReferencedModel(), "Id"), "rock");
    m_selection->SetSelectedEntity(planet);
    EXPECT_EQ(provider->TryGetModel<ProxyModel>("SelectedSpaceNode"), proxy);
    EXPECT_TRUE(proxy->TryCastReferencedModel<PlanetSpaceNodeModel>());

    provider->Dispose();
    // The selection service outlives the provider, so it is put back to the state in which the
    // first count was taken. A listener left behind would show up in the third number.
    m_selection->SetSelectedEntity(nullptr);
    EXPECT_EQ(Footprint(), before);
}

TEST_F(WorldMapProviders, AnythingSelectedShowsItsEntityModel) {
    const auto provider = Open<SelectedEntityDataProvider>();
    const auto proxy = provider->TryGetModel<ProxyModel>("SelectedEntity");
    // The key is looked up on the proxy itself here, which passes it on to the model it refers to.
    // The same call therefore answers both before and after the selection.
    EXPECT_EQ(Text(*proxy, "Id"), EntityModel::NULL_ENTITY);
    m_selection->SetSelectedEntity(AddEntity("sec_velmora", "sec_velmora", {}));
    EXPECT_EQ(Text(*proxy, "Id"), "sec_velmora");
    provider->Dispose();
}

TEST_F(WorldMapProviders, ToggleEntersAndLeavesTheOverviewAndWithdrawsAnUnhandledRequest) {
    const auto before = Footprint();
    const auto provider = Open<SectorOverviewDataProvider>();
    const auto model = provider->TryGetModel<SectorOverviewModel>("SectorOverview");
    ASSERT_TRUE(model);
    // The overview is still off, yet opening the provider already adds its one processor.
    EXPECT_EQ(Entities()->Processors().size(), std::get<0>(before) + 1);

    // The toggle chooses its direction from the current overview state: off leads into the
    // overview, on leads back to the sector.
    m_actions->TriggerAction(SectorOverviewDataProvider::TOGGLE_OVERVIEW_ACTION);
    EXPECT_EQ(m_wipes->Style, "SectorToOverview");
    EXPECT_EQ(m_flows->Cancelled, 1);
    using enum TransitionId;
    m_transitions->CompleteWipe(LOAD_TO_SECTOR_OVERVIEW_FROM_SECTOR);
    // Handled is empty, so navigation refuses this request. The provider then withdraws its
    // loading-screen request, which would otherwise stay active for a transition that never takes
    // place.
    EXPECT_EQ(m_navigation->Requests, std::vector<String>{"enter_sector_overview"});
    EXPECT_TRUE(m_transitions->Open.IsEmpty());

    m_overview->SetOverviewType(OverviewTypes::Overview);
    EXPECT_TRUE(Flag(*model, "Enabled"));
    m_navigation->Handled = {"leave_sector_overview"};
    m_actions->TriggerAction(SectorOverviewDataProvider::TOGGLE_OVERVIEW_ACTION);
    EXPECT_EQ(m_wipes->Style, "OverviewToSector");
    // The count is still 1: flows are cancelled on the way into the overview but not on the way
    // out.
    EXPECT_EQ(m_flows->Cancelled, 1);
    m_transitions->CompleteWipe(LOAD_TO_SECTOR_FROM_OVERVIEW);
    // This time navigation took the request, so the provider leaves the loading-screen request
    // open.
    EXPECT_TRUE(m_transitions->Open.Contains(LOAD_TO_SECTOR_FROM_OVERVIEW));

    m_overview->SetOverviewType(OverviewTypes::None);
    EXPECT_FALSE(Flag(*model, "Enabled"));
    // Turning the overview off removes the processor even though the provider itself is still
    // open.
    EXPECT_EQ(Entities()->Processors().size(), std::get<0>(before));

    // Closed with a request still open: the listener, the processor and the subscription go with it.
    m_overview->SetOverviewType(OverviewTypes::Overview);
    // Emptied by hand so that the last check can tell whether the toggle after Dispose opened a
    // new request.
    m_transitions->Open.Clear();
    provider->Dispose();
    EXPECT_EQ(m_overview->OverviewTypeChanged.Count(), 0u);
    EXPECT_EQ(Footprint(), before);
    // The action is triggered once more after Dispose; with the listener gone, it must do nothing.
    m_actions->TriggerAction(SectorOverviewDataProvider::TOGGLE_OVERVIEW_ACTION);
    EXPECT_TRUE(m_transitions->Open.IsEmpty());
}

TEST_F(WorldMapProviders, WhileTheOverviewIsOnEachNodeWithOwnFleetsShowsThemAndWhetherTheyFight) {
    AddEntity("rock", "poi_asteroid_ferralloy", {NodeIn("sec_aurelon")});
    AddEntity("rock2", "poi_asteroid_ferralloy", {NodeIn("sec_aurelon")});
    // Writes the asteroid template whatever the node is, so a fleet stationed at a planet needs
    // its template changed afterwards.
    const auto stationAt = [](const char* node) {
        auto station = Make<FleetStationedData>();
        station->Node = RuntimeEntityRef(EntityId(node));
        station->NodeTemplate = "poi_asteroid_ferralloy";
        station->Sector = RuntimeEntityRef(EntityId("sec_aurelon"));
        return station;
    };
    // Fleets get an empty template name; what the overview needs to know comes from the three
    // pieces of data: where the fleet is, that the local player owns it, and what it is doing.
    const auto fleet = [&](const char* id, const char* node, FleetActivity activity) {
        auto station = stationAt(node);
        auto ownership = Make<PlayerOwnershipData>();
        ownership->BelongsToLocalPlayer = true;
        auto summary = Make<FleetActivitySummaryData>();
        summary->CurrentActivity = activity;
        return AddEntity(id, "", {station, ownership, summary});
    };
    const auto first = fleet("f1", "rock", FleetActivity::Combat);
    fleet("f2", "rock", FleetActivity::Idle);
    // A planet shows its fleets in its own way: the overview gives it no model, and its battles reach none.
    AddEntity("prime", "pln_aurelon_prime", {NodeIn("sec_aurelon")});
    const auto atPlanet = fleet("f3", "prime", FleetActivity::Idle);
    // Set before the provider opens, so the provider never meets this fleet with the asteroid
    // template.
    atPlanet->Modify<FleetStationedData>()->NodeTemplate = "pln_aurelon_prime";
    Entities()->Update();
    const auto provider = Open<SectorOverviewDataProvider>();
    const auto model = provider->TryGetModel<SectorOverviewModel>("SectorOverview");
    // Turns the overview's models into one line of text, so a single comparison covers nodes,
    // fleets and fighting. Two fleets at rock with a battle give "rock:2 f1 f2 fighting;". A node
    // without a model is skipped, which makes it differ from a node whose list is empty, such as
    // "rock:0;". Nodes appear in the order of the array here, not in the order the overview holds
    // them.
    const auto shown = [&] {
        String text;
        for (const char* node : {"rock", "rock2", "prime"}) {
            const auto at = model->TryGetModel<ModelBase>(node);
            if (!at) continue;
            const auto fleets = Child(*at, "SpaceNode/PlayerFleets").CastTo<ListModelCollection>();
            text += Format("{0}:{1}", node, fleets->Count());
            for (int i = 0; i < fleets->Count(); ++i)
                text += " " + Text(*fleets->Item(i).CastTo<ProxyModel>()->ReferencedModel(), "Id");
            text += Flag(*Child(*at, "SpaceNode"), "CombatExists") ? " fighting;" : ";";
        }
        return text;
    };
    // The first fleet of a node says whether its fleets fight.
    EXPECT_EQ(shown(), "rock:2 f1 f2 fighting;");
    // With f1 idle, both fleets at rock are idle and the fighting mark goes, while the list of
    // fleets stays as it was.
    first->Modify<FleetActivitySummaryData>()->CurrentActivity = FleetActivity::Idle;
    Entities()->Update();
    EXPECT_EQ(shown(), "rock:2 f1 f2;");
    // The planet's fleet now fights, and the text must not change: the battle neither gives prime
    // a model nor marks rock.
    atPlanet->Modify<FleetActivitySummaryData>()->CurrentActivity = FleetActivity::Combat;
    Entities()->Update();
    EXPECT_EQ(shown(), "rock:2 f1 f2;");
    // A fleet that flies to another node takes its proxy with it; a node left without fleets goes.
    first->RemoveData<FleetStationedData>();
    Entities()->Update();
    // The fleet f2 is now the first at rock, and it is idle.
    EXPECT_EQ(shown(), "rock:1 f2;");
    first->AddOrOverride(stationAt("rock2"));
    Entities()->Update();
    EXPECT_EQ(shown(), "rock:1 f2;rock2:1 f1;");
    // QueueDestroy only puts the entity in line; the update below carries it out. As f2 was the
    // last fleet at rock, that node's model goes too.
    Entities()->QueueDestroy(EntityId("f2"));
    Entities()->Update();
    EXPECT_EQ(shown(), "rock2:1 f1;");

    // The overview ends: every node's model goes at once; it starts again: a new processor finds the fleets again.
    m_overview->SetOverviewType(OverviewTypes::Overview);
    m_overview->SetOverviewType(OverviewTypes::None);
    // Neither this check nor the one after the restart has an entity update before it: models are
    // dropped and built again while the overview event is raised.
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(Flag(*model, "Enabled"));
    m_overview->SetOverviewType(OverviewTypes::Overview);
    // Only f1 at rock2 comes back, since f2 is destroyed and the planet's fleet is still left out.
    EXPECT_EQ(shown(), "rock2:1 f1;");
    provider->Dispose();
}

TEST_F(WorldMapProviders, TheActiveSectorListsItsOccupiableNodesInOrder) {
    AddEntity("prime", "pln_aurelon_prime", {NodeIn("sec_aurelon")});
    AddEntity("elsewhere", "pln_castellan", {NodeIn("sec_velmora")});
    const auto before = Entities()->Processors().size();
    const auto provider = Open<ActiveSectorDataProvider>();
    const auto statuses = Child(*provider->TryGetModel<ModelBase>("Sector"), "OccupationStatus/Statuses");
    ASSERT_TRUE(statuses);
    const auto list = statuses.CastTo<ListModelCollection>();
    // The node called elsewhere belongs to another sector and is left out. The node prime is
    // listed although it was added before the provider opened.
    EXPECT_EQ(list->Count(), 1);
    AddEntity("castellan", "pln_castellan", {NodeIn("sec_aurelon")});
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Item(1).CastTo<SpaceNodeFactionModel>()->EntityRef().EntityId(), EntityId("castellan"));
    // The row keeps a watch on its entity by id, which the last check of this test expects to be
    // released.
    EXPECT_TRUE(Entities()->IsWatched(EntityId("castellan")));
    // A node that leaves the sector's list takes its row along; the others keep theirs.
    AddEntity("third", "pln_castellan", {NodeIn("sec_aurelon")});
    // Removing the entry at index 1 tests the middle of the list: afterwards prime must still be
    // at index 0, with third right behind it at index 1.
    Entities()->QueueDestroy(EntityId("castellan"));
    Entities()->Update();
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Item(0).CastTo<SpaceNodeFactionModel>()->EntityRef().EntityId(), EntityId("prime"));
    EXPECT_EQ(list->Item(1).CastTo<SpaceNodeFactionModel>()->EntityRef().EntityId(), EntityId("third"));

    provider->Dispose();
    EXPECT_EQ(Entities()->Processors().size(), before);
    // This entity was destroyed earlier, but a watch goes by id and could outlast it, so its
    // release is checked separately.
    EXPECT_FALSE(Entities()->IsWatched(EntityId("castellan")));
}

TEST_F(WorldMapProviders, ThePlanetsOfTheActiveSectorTakeTheirSidesColoursOfTheGalaxysLegend) {
    // The legend's swatches: the Dominion's gold, the Commonwealth's teal, grey for nobody; its red stands for a sector
    // fought over, which no side's planet may take.
    const struct {
        const char* Faction;
        // Each channel is a byte divided by 255, so that 0xd9, which is 217, becomes about 0.851.
        Engine::Color Colour;
    } cases[] = {{"Dominion", {0xd9 / 255.0f, 0xa4 / 255.0f, 0x41 / 255.0f, 1}},
                 {"Insurgency", {0x43 / 255.0f, 0xc1 / 255.0f, 0xb5 / 255.0f, 1}},
                 {"None", {0x8c / 255.0f, 0x96 / 255.0f, 0xab / 255.0f, 1}}};
    auto owner = Make<FactionData>();
    // The faction data is attached when the node is created, so the loop below has something to
    // modify.
    owner->Faction = "None";
    const auto node = AddEntity("prime", "pln_aurelon_prime", {NodeIn("sec_aurelon"), owner});
    const auto provider = Open<ActiveSectorDataProvider>();
    const auto statuses = Child(*provider->TryGetModel<ModelBase>("Sector"), "OccupationStatus/Statuses");
    ASSERT_TRUE(statuses);
    // The row is fetched once, before the loop, so the same row has to change its colour each time
    // the owner changes. The case "None" comes last, after two sides, so its grey has to be set
    // again and cannot simply be left over from the start.
    const auto row = statuses.CastTo<ListModelCollection>()->Item(0).CastTo<SpaceNodeFactionModel>();
    for (const auto& each : cases) {
        node->Modify<FactionData>()->Faction = each.Faction;
        Entities()->Update();
        const auto colour = row->TryGetModel<ColorModel>("Color")->ColorValue();
        // The tolerance of 0.001 absorbs float rounding but is smaller than one byte step, 1/255
        // or about 0.0039, so a channel that is off by one still fails.
        EXPECT_NEAR(colour.R, each.Colour.R, 1e-3) << each.Faction;
        EXPECT_NEAR(colour.G, each.Colour.G, 1e-3) << each.Faction;
        EXPECT_NEAR(colour.B, each.Colour.B, 1e-3) << each.Faction;
    }
    provider->Dispose();
}

TEST_F(WorldMapProviders, ASectorEventsScreenOfAnUnknownSectorShowsNothing) {
    // Made by hand and not through Open, because the block with the sector id has to be injected
    // before Initialize runs.
    const auto provider = Make<SectorEventsDataProvider>();
    PropertyBlock block;
    // An empty block lacks the sector property and is rejected with an exception. The same
    // provider accepts a complete block afterwards.
    EXPECT_THROW(provider->Inject(block), KeyNotFoundError);
    block.SetProperty("SectorEventsSector", String("sec_nowhere"));
    provider->Inject(block);
    provider->Initialize(*m_services);
    const auto event = provider->TryGetModel<ModelBase>("SectorEvent");
    EXPECT_EQ(Child(*event, "SelectedTab").CastTo<StringModel>()->AsString(),
              SectorEventsDataProvider::EVENT_DESCRIPTION_TAB);
    // The sector id is present but matches no entity. The sector model still exists, with an empty
    // entity reference, so the screen can read its models without a null check.
    EXPECT_TRUE(Child(*event, "Sector").CastTo<SectorModel>()->EntityRef().IsEmpty());
    EXPECT_TRUE(Child(*event, "Description"));
    provider->Dispose();
}

}  // namespace
}  // namespace Brask

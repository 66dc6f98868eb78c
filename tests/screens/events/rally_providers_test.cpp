/*
 * Drives the data providers behind the rally list, details, create and join screens and checks the
 * models they expose. A shared fixture registers the services, makes "me" the local player and
 * opens and closes providers. A test puts entities in the store, opens a provider and then changes
 * entities, tabs or navigation, calling Update() after entity changes before it reads the models
 * again. Services and the id of the selected rally have to be in place before a provider is
 * opened, because it is initialized inside Open(). Requests to navigate or fetch are read back
 * from recorded lists.
 */
#include "screens/alliance/rally_providers.h"

#include "components/definitions/faction.h"
#include "components/messages/commanders.h"
#include "components/messages/players.h"
#include "components/messages/stationed_fleets.h"
#include "components/runtime/player_data.h"
#include "contracts/navigation/hierarchical_navigation_state.h"
#include "navigation/galaxy_map/galaxy_map_states.h"
#include "navigation/sector_map/sector_map_states.h"
#include "screens/events/rally_fixture.h"
#include "screens/shared/alliance/rally_fleet_details_tooltip_model.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

class RallyScreens : public RallyModels {
protected:
    // The members used here have default initializers, so they already exist when the constructor
    // body runs. Registration has to come before the first Open(), which hands m_services to the
    // provider.
    RallyScreens() {
        m_services->Register<IUIActionRegistry>(m_actions);
        m_services->Register<IUIDataProvidingService>(m_providers);
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))
            ->SetLocalPlayerId(EntityId("me"));
    }
    // Disposes whatever a test left open. This body runs before the members and the base fixture
    // are destroyed, so the providers can still reach the registries while they shut down.
    ~RallyScreens() override {
        for (const auto& provider : m_open) provider->Dispose();
    }

    template <class T>
    Ref<T> Open(const String& selectedRally = "") {
        auto provider = Make<T>();
        // Only provider types with a SelectedRally member take the id; for other types, such as
        // RallyDataProvider, the argument is ignored. It is set ahead of Initialize() so that the
        // provider starts with it.
        if constexpr (requires { provider->SelectedRally; }) provider->SelectedRally = selectedRally;
        provider->Initialize(*m_services);
        m_providers->AddDataProvider(provider);
        // Reached only when Initialize() succeeded. If opening throws, as with an empty id for the
        // details, the provider is neither registered nor remembered for cleanup.
        m_open.push_back(provider);
        return provider;
    }
    void Close(const Ref<BraskUIDataProviderBase>& provider) {
        m_providers->RemoveDataProvider(provider);
        provider->Dispose();
        // Forgetting the provider keeps the destructor from disposing it a second time.
        std::erase(m_open, provider);
    }
    /// The local player in an alliance, with deployed commanders leading the given fleets.
    void SetPlayer(const String& alliance, const std::vector<String>& fleets = {}) {
        // The id "me" used below has to match the one given to LocalPlayerService in the
        // constructor. Only the player and the commanders are created here; the fleets themselves
        // come from AddFleet(). An empty alliance stands for a player without one.
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        summary->Contents->AllianceId = alliance;
        auto commanders = Make<LocalPlayerCommandersData>();
        for (const auto& fleet : fleets) {
            auto commander = Make<CommanderSummaryData>();
            commander->CommanderProperties = Make<CommanderPropertiesData>();
            commander->CommanderProperties->FleetId = RuntimeEntityRef(EntityId(fleet));
            // Each commander is an entity of its own, named after its fleet: "mine1" gives
            // "cmd_mine1". Tests look commanders up by that id later, so the prefix must stay in
            // step.
            commanders->DeployedCommanders.push_back(AddEntity("cmd_" + fleet, "", {commander}));
        }
        AddEntity("me", "", {summary, commanders});
    }
    // Turns a list into short strings in list order, such as "Rally:fr" or "Fleet:mine1". Rows
    // without a TemplateType are reported as "TopPlayer" with no id. Callers sort the result where
    // the order is not under test.
    static std::vector<String> Ids(const Ref<ModelBase>& list) {
        std::vector<String> ids;
        for (const auto& item : list->Cast<ListModelCollection>()->GetIndexedModels()) {
            const auto model = item->Cast<ModelBase>();
            ids.push_back(model->TryGetModel<PrimitiveModel>("TemplateType")
                              ? model->TryGetModel<PrimitiveModel>("TemplateType")->AsString() + ":" +
                                    model->TryGetModel<PrimitiveModel>("Id")->AsString()
                              : String("TopPlayer"));
        }
        return ids;
    }

    Ref<UIActionRegistry> m_actions = Make<UIActionRegistry>();
    Ref<UIDataProvidingService> m_providers = Make<UIDataProvidingService>();
    // Providers opened and not yet closed, kept alive here until the fixture is torn down.
    std::vector<Ref<BraskUIDataProviderBase>> m_open;
};

TEST_F(RallyScreens, TheListShowsTheRalliesThatConcernThePlayerAtOnceAndCountsTheBadge) {
    // Each alliance rally below has a different reason to be listed or not: "led" is led by "me",
    // "ours" belongs to the player's alliance, "joined" holds the player's fleet, and "foreign"
    // has none of these. The faction rally needs no tie to the player.
    SetPlayer("ally", {"myfleet"});
    AddFleet("myfleet", 1, "joined");
    auto led = RallyOf("me", RallyType::Alliance, RallyPhase::Launched);
    auto ours = RallyOf("p2", RallyType::Alliance, RallyPhase::Gathering);
    ours->AllianceId = RuntimeEntityRef(EntityId("ally"));
    auto joined = RallyOf("p3", RallyType::Alliance, RallyPhase::Launched);
    auto foreign = RallyOf("p4", RallyType::Alliance, RallyPhase::Gathering);
    foreign->AllianceId = RuntimeEntityRef(EntityId("other"));
    AddEntity("led", "", {led});
    AddEntity("ours", "", {ours});
    AddEntity("joined", "", {joined});
    AddEntity("foreign", "", {foreign});
    AddEntity("faction", "", {RallyOf("p5", RallyType::Faction, RallyPhase::Gathering)});

    // Opened after the rallies arrived, it lists them without waiting for the next change.
    const auto provider = Open<RallyDataProvider>();
    const auto rallies = provider->TryGetModel<ModelBase>("Rallies");
    auto sorted = [](std::vector<String> ids) {
        std::ranges::sort(ids);
        return ids;
    };
    EXPECT_EQ(sorted(Ids(Child(*rallies, "AllianceRallies"))),
              (std::vector<String>{"Rally:joined", "Rally:led", "Rally:ours"}));
    EXPECT_EQ(Ids(Child(*rallies, "FactionRallies")), (std::vector<String>{"Rally:faction"}));
    // The three alliance rallies and the one faction rally. The badge of 3 below is made up of
    // "ours" and "faction", which are gathering, and "joined", which holds "myfleet".
    EXPECT_EQ(Child(*rallies, "Rallies")->Cast<ListModelCollection>()->Count(), 4);
    // Counted: the gathering ones and the one holding the player's fleet; the launched one the player leads is not.
    EXPECT_EQ(Text(*rallies, "BadgeValue"), "3");
    // Some listed rally holds the player's fleet, whichever comes last in the list.
    EXPECT_TRUE(Flag(*rallies, "IsLocalPlayerFleetInRally"));

    // The model in rallies was fetched once before the switch, so this also checks that it is
    // updated in place rather than replaced.
    provider->TryGetModel<TabGroupModel>("SelectedRallyTab")->SetValue(RallyDataProvider::FACTION_TAB);
    EXPECT_TRUE(Flag(*rallies, "IsFactionRallySelected"));
    EXPECT_EQ(Ids(Child(*rallies, "RalliesForActiveTab")), (std::vector<String>{"Rally:faction"}));
    provider->TryGetModel<TabGroupModel>("SelectedRallyTab")->SetValue(RallyDataProvider::ALLIANCE_TAB);
    EXPECT_EQ(Child(*rallies, "RalliesForActiveTab")->Cast<ListModelCollection>()->Count(), 3);
}

// A fleet of the player's that joins a rally while the list is open counts that rally at once.
TEST_F(RallyScreens, AFleetThatJoinsARallyWhileTheListIsOpenCountsIt) {
    SetPlayer("ally");
    AddEntity("joined", "", {RallyOf("p3", RallyType::Alliance, RallyPhase::Launched)});
    const auto provider = Open<RallyDataProvider>();
    const auto rallies = provider->TryGetModel<ModelBase>("Rallies");
    EXPECT_EQ(Text(*rallies, "BadgeValue"), "0") << "launched, and none of the player's";
    EXPECT_FALSE(Flag(*rallies, "IsLocalPlayerFleetInRally"));

    // Two things make the rally count: the fleet is in it, and a deployed commander of the player
    // leads that fleet. The player started with no commanders, so the second part is supplied by
    // overriding the component on "me".
    AddFleet("myfleet", 1, "joined");
    auto commander = Make<CommanderSummaryData>();
    commander->CommanderProperties = Make<CommanderPropertiesData>();
    commander->CommanderProperties->FleetId = RuntimeEntityRef(EntityId("myfleet"));
    auto deployed = Make<LocalPlayerCommandersData>();
    deployed->DeployedCommanders = {AddEntity("cmd_myfleet", "", {commander})};
    Entities()->GetEntity(EntityId("me"))->AddOrOverride(deployed);
    Entities()->Update();
    EXPECT_EQ(Text(*rallies, "BadgeValue"), "1");
    EXPECT_TRUE(Flag(*rallies, "IsLocalPlayerFleetInRally"));
}

TEST_F(RallyScreens, AnotherAlliancesRallyOfTheSectorBeingViewedIsListedUntilTheGalaxyMapOpens) {
    // These services are registered before Open(), since the provider receives the service
    // container when it is initialized. StandIn() lets the test set the navigation states
    // directly.
    const auto navigation = m_services->Register<INavigationService>(Make<StandingNavigation>(m_block));
    m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
    const auto active = m_services->Register<IActiveSectorService>(Make<ActiveSectorService>(*m_services));
    SetPlayer("ally");
    AddEntity("sec_a", "", {});
    // All three rallies belong to another alliance, so only the sector can bring them in. One
    // gathers in "sec_a", one is headed there, and the third gathers in "sec_b" and must stay out.
    auto gathers = RallyOf("p2");
    gathers->AllianceId = RuntimeEntityRef(EntityId("other"));
    gathers->GatheringSectorId = RuntimeEntityRef(EntityId("sec_a"));
    auto targets = RallyOf("p3");
    targets->AllianceId = RuntimeEntityRef(EntityId("other"));
    targets->DestinationSectorId = RuntimeEntityRef(EntityId("sec_a"));
    auto elsewhere = RallyOf("p4");
    elsewhere->AllianceId = RuntimeEntityRef(EntityId("other"));
    elsewhere->GatheringSectorId = RuntimeEntityRef(EntityId("sec_b"));
    AddEntity("gathers", "", {gathers});
    AddEntity("targets", "", {targets});
    AddEntity("elsewhere", "", {elsewhere});
    const auto rallies = Open<RallyDataProvider>()->TryGetModel<ModelBase>("Rallies");
    // Reads the list afresh on each call, so the same check works before and after the navigation
    // changes.
    const auto listed = [&] {
        auto ids = Ids(Child(*rallies, "AllianceRallies"));
        std::ranges::sort(ids);
        return ids;
    };

    active->EnterSectorMap(EntityId("sec_a"));
    navigation->StandIn({Make<SectorMapRootNavState>()});
    EXPECT_EQ(listed(), (std::vector<String>{"Rally:gathers", "Rally:targets"}));
    // The sector map state is still present beneath the galaxy map state, yet the list empties:
    // the galaxy map being active is what counts. No row remains, because none of these rallies
    // concerns the player otherwise.
    navigation->StandIn({Make<SectorMapRootNavState>(), Make<GalaxyMapActiveNavState>()});
    EXPECT_TRUE(listed().empty()) << testing::PrintToString(listed());
}

TEST_F(RallyScreens, TheBadgeStopsAtNinetyNinePlus) {
    SetPlayer("");
    const auto provider = Open<RallyDataProvider>();
    const auto rallies = provider->TryGetModel<ModelBase>("Rallies");
    EXPECT_EQ(Text(*rallies, "BadgeValue"), "0");
    // Carries over between rounds, so each one only tops up the store: 98 rallies first, then 1
    // more, then 5 more, with ids "r0" to "r103".
    int made = 0;
    // The cap starts at 99 itself: 98 is shown as a number, while 99 already reads "99+".
    for (const auto& [count, badge] : std::vector<std::pair<int, String>>{{98, "98"}, {99, "99+"}, {104, "99+"}}) {
        for (; made < count; ++made) {
            Entities()->CreateEntity(EntityId(fmt::format("r{}", made)), nullptr,
                                     {RallyOf("p", RallyType::Faction, RallyPhase::Gathering)});
        }
        Entities()->Update();
        EXPECT_EQ(Text(*rallies, "BadgeValue"), badge) << count;
    }
    // The empty state follows the tab being shown: no alliance rally, but faction rallies.
    EXPECT_TRUE(Flag(*rallies, "IsActiveTabEmpty"));
    provider->TryGetModel<TabGroupModel>("SelectedRallyTab")->SetValue(RallyDataProvider::FACTION_TAB);
    EXPECT_FALSE(Flag(*rallies, "IsActiveTabEmpty"));
}

TEST_F(RallyScreens, DetailsListTheRallyAndItsFleetsOrItsTopPlayersWithRoundedStrengths) {
    SetPlayer("", {"mine1", "mine2"});
    auto alliance = RallyOf("p1");
    alliance->FleetIds = {RuntimeEntityRef(EntityId("a")), RuntimeEntityRef(EntityId("b")),
                          RuntimeEntityRef(EntityId("c"))};
    AddEntity("ar", "", {alliance});
    const auto details = Open<RallyDetailsDataProvider>("ar");
    // One row for the rally and one for each of its three fleet ids. The fleets "a", "b" and "c"
    // were never added as entities, so a row needs only the id.
    EXPECT_EQ(Ids(details->TryGetModel<ModelBase>("RallyEntries")).size(), 4u);
    // A tooltip is the screen's to open: the action stops here also where there is none.
    EXPECT_TRUE(details->HandleDataAction(UIDataKey("RallyEntries"), "TooltipOpen"));

    AddFleet("mine1", 1, "fr");
    AddFleet("mine2", 1, "fr");
    auto faction = RallyOf("p1", RallyType::Faction);
    // The strengths are chosen to land on halves. "me" is among the top players with 9 and 9, but
    // gets no top player row.
    for (const auto& [player, arrived, enroute] : std::vector<std::tuple<String, double, double>>{
             {"t1", 1.5, 1.5}, {"me", 9, 9}, {"t2", 2.5, 0}, {"t3", 3.5, 0}}) {
        auto top = Make<RallyPlayerData>();
        top->PlayerId = RuntimeEntityRef(EntityId(player));
        top->ArrivedFleetStrength = arrived;
        top->EnrouteFleetStrength = enroute;
        faction->TopPlayers.push_back(top);
    }
    const auto before = Open<RallyDetailsDataProvider>("fr");
    const auto entries = before->TryGetModel<ListModelCollection>("RallyEntries");
    EXPECT_EQ(entries->Count(), 0);  // Nothing until the rally's summary arrives.
    // The screen made an empty entity of that id; the summary arrives on it.
    Entities()->GetEntity(EntityId("fr"))->AddOrOverride(faction);
    Entities()->Update();
    // The rally's own row, then "mine1" and "mine2", then t1, t2 and t3.
    ASSERT_EQ(entries->Count(), 1 + 2 + 3);
    std::vector<std::tuple<int64_t, int64_t, int64_t>> strengths;
    // Index 0 is the rally and 1 and 2 are the player's fleets, so the top players start at 3.
    for (int i = 3; i < entries->Count(); ++i) {
        const auto row = entries->Item(i).CastTo<RallyPlayerSummaryModel>();
        strengths.emplace_back(row->TryGetModel<LongModel>("ArrivedFleetStrength")->Get(),
                               row->TryGetModel<LongModel>("EnrouteFleetStrength")->Get(),
                               row->TryGetModel<LongModel>("TotalFleetStrength")->Get());
    }
    // Halves round to the even number: 1.5 and 2.5 both give 2, and 3.5 gives 4. The total is
    // rounded from the unrounded sum, so t1 shows 1.5 + 1.5 = 3 and not 2 + 2 = 4.
    EXPECT_EQ(strengths, (std::vector<std::tuple<int64_t, int64_t, int64_t>>{{2, 2, 3}, {2, 0, 2}, {4, 0, 4}}));

    // A commander called back leaves the player's fleets in the rally.
    auto recalled = Make<LocalPlayerCommandersData>();
    // The new component replaces the old one and names only the commander of "mine1". The fleet
    // "mine2" is not touched, yet its row goes, because the player's fleets are found through the
    // deployed commanders.
    recalled->DeployedCommanders = {Entities()->GetEntity(EntityId("cmd_mine1"))};
    Entities()->GetEntity(EntityId("me"))->AddOrOverride(recalled);
    Entities()->Update();
    EXPECT_EQ(Ids(entries), (std::vector<String>{"Rally:fr", "Fleet:mine1", "TopPlayer", "TopPlayer", "TopPlayer"}));

    // The screen closes when the rally goes.
    Entities()->QueueDestroy(EntityId("fr"));
    Entities()->Update();
    // The details of "ar" are still open too, and the single request shows that only the provider
    // whose rally vanished asks to close.
    EXPECT_EQ(m_navigation->Requests, (std::vector<String>{"global_menu_close"}));
    EXPECT_THROW(Open<RallyDetailsDataProvider>(""), Error);
}

TEST_F(RallyScreens, CreatingAndJoiningMarkTheFleetSendingScreens) {
    SetPlayer("");
    // Plays the part of the fleet sending screen: a bare provider with the two flags that the
    // create and join providers find through the providing service and set.
    auto sending = Make<UIDataProviderBase>();
    const auto isRally = sending->Add<BoolModel>("IsRally", false);
    const auto isFaction = sending->Add<BoolModel>("IsFactionRally", false);
    m_providers->AddDataProvider(sending);

    const auto create = Open<CreateRallyDataProvider>();
    // Both actions exist once the provider is open, but are Invalid for a player with no alliance
    // and nothing selected. TriggerAction() below still reaches the handler.
    EXPECT_EQ(m_actions->GetActionContext(CreateRallyDataProvider::CREATE_ALLIANCE_RALLY)->Context(),
              ActionContextValue::Invalid);
    EXPECT_EQ(m_actions->GetActionContext(CreateRallyDataProvider::CREATE_FACTION_RALLY)->Context(),
              ActionContextValue::Invalid);
    EXPECT_TRUE(create->TryGetModel<LongModel>("SendFleetCost"));
    // Seeded with an old id so that the check below proves creating a rally clears the selection.
    m_block->SetProperty("SelectedRally", String("old"));
    m_actions->TriggerAction(CreateRallyDataProvider::CREATE_FACTION_RALLY);
    EXPECT_TRUE(isRally->AsBool());
    EXPECT_TRUE(isFaction->AsBool());
    EXPECT_EQ(m_block->GetProperty("SelectedRally")->AsString(), "");
    EXPECT_EQ(m_navigation->Requests, (std::vector<String>{"send_rally"}));
    Close(create);
    m_actions->TriggerAction(CreateRallyDataProvider::CREATE_ALLIANCE_RALLY);
    EXPECT_EQ(m_navigation->Requests.size(), 1u);  // No longer listening.

    isRally->SetValue(false);
    AddEntity("fr", "", {RallyOf("p1", RallyType::Faction)});
    auto model = SharedRally("fr");
    const auto join = Open<JoinRallyDataProvider>("fr");
    EXPECT_TRUE(isRally->AsBool());
    EXPECT_TRUE(isFaction->AsBool());
    EXPECT_EQ(join->TryGetModel<StringModel>("SelectedRally")->AsString(), "fr");
    Close(join);
    // Closing the join screen takes back IsRally but leaves IsFactionRally as it was.
    EXPECT_FALSE(isRally->AsBool());
    EXPECT_TRUE(isFaction->AsBool());
    // This provider was not made by Open(), so the fixture does not know it and the test has to
    // remove and dispose it itself.
    m_providers->RemoveDataProvider(sending);
    sending->Dispose();
}

TEST_F(RallyScreens, TheCreatePanelsOwnActionsOnlyChooseTheKindAndJoiningARallyAgainstAComputerCostsMore) {
    SetPlayer("");
    auto sending = Make<UIDataProviderBase>();
    const auto isFaction = sending->Add<BoolModel>("IsFactionRally", false);
    m_providers->AddDataProvider(sending);
    const auto create = Open<CreateRallyDataProvider>();
    const UIDataKey key("FactionRallyConsumableCount");
    // The same action name behaves differently by route: through HandleDataAction() it only sets
    // the faction flag, while through the action registry it also requests the "send_rally"
    // screen. "CreateRally" switches the flag back to an alliance rally.
    EXPECT_TRUE(create->HandleDataAction(key, CreateRallyDataProvider::CREATE_FACTION_RALLY));
    EXPECT_TRUE(isFaction->AsBool());
    EXPECT_TRUE(create->HandleDataAction(key, "CreateRally"));
    EXPECT_FALSE(isFaction->AsBool());
    EXPECT_TRUE(m_navigation->Requests.empty()) << "the panel's own buttons open nothing";
    EXPECT_EQ(create->TryGetModel<LongModel>("SendFleetCost")->Get(), 1) << "nothing selected";
    Close(create);
    // A new rally on a node that a computer's fleet holds costs the priority target's price.
    const auto selection = m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
    auto held = Make<StationedFleetsAggregateData>();
    // An entry under Faction::None is enough to mark the node as held by a computer; the aggregate
    // in it is left empty. The price goes from 1 to 3.
    held->StationedFleetsFactionAggregates.Set(Faction::None, Make<StationedFleetsFactionAggregateData>());
    selection->SetSelectedEntity(AddEntity("raided", "", {held}));
    const auto onTarget = Open<CreateRallyDataProvider>();
    EXPECT_EQ(onTarget->TryGetModel<LongModel>("SendFleetCost")->Get(), 3);
    Close(onTarget);
    // An entity without stationed fleets brings the price back to 1. A new provider is opened for
    // each selection, so the price is checked as of opening.
    selection->SetSelectedEntity(AddEntity("quiet", "", {}));
    const auto onQuiet = Open<CreateRallyDataProvider>();
    EXPECT_EQ(onQuiet->TryGetModel<LongModel>("SendFleetCost")->Get(), 1);
    Close(onQuiet);

    auto guarded = RallyOf("p1");
    // When joining, the price follows this flag on the rally: 3 with it and 1 without. The
    // selected entity is still "quiet" here, so the higher price cannot come from the selection.
    guarded->DestinationHasPveFleet = true;
    AddEntity("guarded", "", {guarded});
    AddEntity("open", "", {RallyOf("p1")});
    for (const auto& [rally, cost] : {std::pair{"guarded", 3}, std::pair{"open", 1}}) {
        const auto join = Open<JoinRallyDataProvider>(rally);
        EXPECT_EQ(join->TryGetModel<LongModel>("SendFleetCost")->Get(), cost) << rally;
        Close(join);
        // The rally's details say the same.
        const auto details = Open<RallyDetailsDataProvider>(rally);
        EXPECT_EQ(details->TryGetModel<LongModel>("JoinRallyCost")->Get(), cost) << rally;
        Close(details);
    }
    m_providers->RemoveDataProvider(sending);
    sending->Dispose();
}

TEST_F(RallyScreens, ARallysDetailsOpenForItsIdClosingTheScreenFirstOnlyWhenAsked) {
    for (const bool close : {true, false}) {
        // Cleared for each round, because the whole list is compared, including the order: "close"
        // has to come before the request for the details.
        m_navigation->Requests.clear();
        RallyUtil::GotoRallyDetails("r7", *m_services, close);
        EXPECT_EQ(m_block->GetProperty("SelectedRally")->AsString(), "r7");
        const std::vector<String> expected =
            close ? std::vector<String>{"close", "view_rally_details"} : std::vector<String>{"view_rally_details"};
        EXPECT_EQ(m_navigation->Requests, expected);
    }
}

// A row's "TooltipOpen" opens that row's fleet tooltip, which asks for the rally's fleets; raised on the list, which
// has no tooltip, it is taken and asks for nothing.
TEST_F(RallyScreens, ARowsTooltipOpensThroughTheListAndOtherRowsSwallowIt) {
    SetPlayer("");
    AddEntity("fr", "", {RallyOf("p1", RallyType::Faction)});
    const auto provider = Open<RallyDataProvider>();
    const auto row =
        Child(*provider->TryGetModel<ModelBase>("Rallies"), "Rallies")->Cast<ListModelCollection>()->Item(0);
    ASSERT_TRUE(row->Cast<ModelBase>()->TryGetModel<RallyFleetDetailsTooltipModel>("FleetTooltip"));
    // Drops requests made while the list was opened, so that only those caused by the two actions
    // below are seen.
    m_requests->Requests.clear();
    EXPECT_TRUE(provider->HandleDataAction(UIDataKey("Rallies"), "TooltipOpen"));
    EXPECT_TRUE(m_requests->Requests.empty());
    // The key walks from the "Rallies" model to the "Rallies" list inside it and on to row 0, the
    // only rally here. The provider passes the action down to that row, whose tooltip then makes
    // exactly one request.
    EXPECT_TRUE(provider->HandleDataAction(*UIDataKey::CreateDataKey("Rallies.Rallies[0]"), "TooltipOpen"));
    EXPECT_EQ(m_requests->Requests, std::vector<String>{"fleet details"});
}

}  // namespace
}  // namespace Brask

/*
 * Opens the screens on faction leadership, the galaxy switch, the selected sector and the
 * factions, and checks what their models show as entities, the selection and server answers
 * change. Most tests add entities first, open a screen, then edit an entity and call
 * Entities()->Update() before they read the models again. Popups and navigation requests collect
 * in m_popups and m_navigation, so a refusal or a confirmed choice is read from there. The data
 * names the second faction "Insurgency", while the models' keys call it "Commonwealth".
 */
#include <gmock/gmock.h>

#include "components/definitions/galaxy.h"
#include "components/messages/commanders.h"
#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "components/messages/players.h"
#include "components/messages/session.h"
#include "components/runtime/player_data.h"
#include "definitions/i_faction_config.h"
#include "foundation/binding/models/proxy_model.h"
#include "network/http/http_request_service.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/world/world_map_providers.h"
#include "screens/world/faction_providers.h"
#include "screens/world/galaxy_switch_data_provider.h"
#include "screens/world/world_screens_fixture.h"
#include "server_api/requests/i_faction_leadership_requests_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/alliance_requests_stand_in.h"
#include "support/game/service_stand_ins.h"
#include "support/raise_action.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

// Answers the leaderboard with an empty page and leaves the callbacks of the other two requests
// uncalled, so a screen under test never gets a breakdown or an unaligned board.
class SilentLeadershipRequests final : public IFactionLeadershipRequestsService {
public:
    /// An empty board, at once: the prize track asks for the player's progress once the first page is in.
    void GetLeaderboard(int, AnswerCallback<LeaderBoardAllianceViewData> callback, RequestCallback) override {
        // Runs before GetLeaderboard returns, so the asking screen receives its page in the middle
        // of its own call and the test has nothing to wait for.
        callback(Make<LeaderBoardAllianceViewData>());
    }
    void GetBreakdown(const String&, AnswerCallback<FactionLeadershipEntryBreakdownData>, RequestCallback) override {
        // Only the asking is recorded. Tests can check how often progress was requested, not how
        // it is shown.
        ++Breakdowns;
    }
    void GetUnalignedLeaderboard(int, AnswerCallback<LeaderboardPlayerViewData>, RequestCallback) override {}
    int Breakdowns = 0;
};

class GalaxyScreens : public WorldScreens {
protected:
    // Member initializers run before this body, so m_leadership exists already although it is
    // declared further down. The object registered is the one whose count the tests read.
    GalaxyScreens() {
        m_services->Register<IFactionLeadershipRequestsService>(m_leadership);
        m_services->Register<IAllianceRequestsService>(Make<AllianceRequestsStandIn>());
    }
    // The summary makes the entity a sector and the FactionData gives it an owner. A sector added
    // without FactionData counts for neither side.
    void Owned(const String& id, const char* faction) {
        auto owner = Make<FactionData>();
        owner->Faction = faction;
        AddEntity(id, "", {Make<SectorSummaryData>(), owner});
    }
    static int Count(UIDataProviderBase& screen, std::string_view key) {
        return screen.TryGetModel<IntModel>(key)->Get();
    }
    // Returns what the proxy points at right now, so call it again after each change. Comparing
    // two results tells whether the screen kept its model or put another in its place.
    static Ref<ModelBase> Shown(UIDataProviderBase& screen, std::string_view key) {
        return screen.TryGetModel<ProxyModel>(key)->ReferencedModel();
    }

    Ref<SilentLeadershipRequests> m_leadership = Make<SilentLeadershipRequests>();
    // Registered only by the test that answers the galaxy list by hand; the other tests leave it
    // out of the services.
    Ref<PendingRequests> m_http = Make<PendingRequests>();
};

TEST_F(GalaxyScreens, SectorCountsFollowOwnersAsTheyComeGoAndChangeHands) {
    for (int i = 0; i < 6; ++i) Owned(String("d") + std::to_string(i).c_str(), "Dominion");
    for (int i = 0; i < 4; ++i) Owned(String("i") + std::to_string(i).c_str(), "Insurgency");
    AddEntity("unowned", "", {Make<SectorSummaryData>()});
    const auto screen = Open<FactionLeadershipDataProvider>();
    // The player is of the Insurgency.
    EXPECT_EQ(Count(*screen, "PlayerFactionOwnedSectorCount"), 4);
    EXPECT_EQ(Count(*screen, "PlayerOpposingFactionOwnedSectorCount"), 6);
    // 4 / (4 + 6) = 0.4. The unowned sector stays out of the total, for with it the share would be
    // 4 / 11, about 0.36.
    EXPECT_FLOAT_EQ(screen->TryGetModel<FloatModel>("OwnedSectorsRatio")->Get(), 0.4f);

    // Moves d0 across: Insurgency goes from 4 to 5 and Dominion from 6 to 5. The screen is read
    // only after Update.
    Entities()->GetEntity(EntityId("d0"))->Modify<FactionData>()->Faction = "Insurgency";
    Entities()->Update();
    EXPECT_EQ(Count(*screen, "CommonwealthOwnedSectorCount"), 5) << "a sector that changes hands is counted again";
    // The destruction is queued and carried out by the Update that follows. i0 belonged to the
    // Insurgency, so that count drops from 5 to 4 and Dominion keeps its 5.
    Entities()->QueueDestroy(EntityId("i0"));
    Entities()->Update();
    EXPECT_EQ(Count(*screen, "CommonwealthOwnedSectorCount"), 4);
    EXPECT_EQ(Count(*screen, "DominionOwnedSectorCount"), 5);
    // Exactly one, after an owner change and a destruction: recounting sectors must not ask for
    // the progress again.
    EXPECT_EQ(m_leadership->Breakdowns, 1) << "the prize track asks for the player's progress";
}

// With both counts at zero a plain division would be 0 / 0, a NaN, which compares equal to nothing
// and would fail here.
TEST_F(GalaxyScreens, NoOwnedSectorIsAShareOfNothing) {
    const auto screen = Open<FactionLeadershipDataProvider>();
    EXPECT_FLOAT_EQ(screen->TryGetModel<FloatModel>("OwnedSectorsRatio")->Get(), 0.0f);
}

TEST_F(GalaxyScreens, LeadersAppearWhenTheGalaxyArrivesAndALeaderWhoStepsDownGoes) {
    // Opened before any galaxy entity is added, so the screen has to pick up the leadership data
    // when it arrives later.
    const auto screen = Open<FactionLeadershipDataProvider>();
    const auto event = screen->TryGetModel<NamedModelCollection>("FactionLeadershipEvent");
    const auto loading = event->TryGetModel<BoolModel>("IsLoading");
    EXPECT_TRUE(loading->AsBool());
    auto leadership = Make<FactionLeadershipData>();
    // This test adds no entities for "dom" and "ins"; the leader models must take their player ids
    // from the references alone.
    leadership->DominionLeader = RuntimeEntityRef(EntityId("dom"));
    leadership->CommonwealthLeader = RuntimeEntityRef(EntityId("ins"));
    leadership->CommonwealthLeaderContribution = 120;
    leadership->NextEventEndTime = 5000;
    const auto galaxy = AddEntity("galaxy", "", {leadership});
    // The same BoolModel that was fetched before the galaxy arrived: it has to change in place,
    // not be replaced.
    EXPECT_FALSE(loading->AsBool());
    EXPECT_EQ(event->TryGetModel<LongModel>("EndTime")->Get(), 5000);
    EXPECT_EQ(screen->TryGetModel<StringModel>("PlayerFactionLeaderContribution")->AsString(), "120");
    // The player is of the Insurgency, so their own leader is the CommonwealthLeader, "ins". The
    // model is kept to compare its identity after the next update.
    const auto leader = Shown(*screen, "PlayerFactionLeader").CastTo<PlayerModel>();
    ASSERT_TRUE(leader);
    EXPECT_EQ(leader->PlayerId(), EntityId("ins"));
    EXPECT_EQ(Shown(*screen, "PlayerOpposingFactionLeader").CastTo<PlayerModel>()->PlayerId(), EntityId("dom"));

    // The same leaders: they stay, and the figures follow.
    galaxy->Modify<FactionLeadershipData>()->CommonwealthLeaderContribution = 150;
    galaxy->Modify<FactionLeadershipData>()->NextEventEndTime = 9000;
    Entities()->Update();
    // Compares the objects, not the player ids: a screen that rebuilt the leader's model for every
    // new figure would fail.
    EXPECT_EQ(Shown(*screen, "PlayerFactionLeader"), leader);
    EXPECT_EQ(screen->TryGetModel<StringModel>("PlayerFactionLeaderContribution")->AsString(), "150");
    EXPECT_EQ(screen->TryGetModel<StringModel>("NewCommonwealthLeaderContribution")->AsString(), "150");
    EXPECT_EQ(event->TryGetModel<LongModel>("EndTime")->Get(), 9000);

    galaxy->Modify<FactionLeadershipData>()->CommonwealthLeader = RuntimeEntityRef(EntityId(String("")));
    Entities()->Update();
    const auto after = Shown(*screen, "PlayerFactionLeader").CastTo<PlayerModel>();
    // Passes with no PlayerModel behind the proxy as well as with one whose id is empty. The null
    // check comes first because PlayerId() needs a model.
    EXPECT_TRUE(!after || after->PlayerId().IsEmpty()) << "no leader, not the former one";

    // A player of the first faction has its leader as their own.
    galaxy->Modify<FactionLeadershipData>()->DominionLeaderContribution = 80;
    Entities()->Update();
    // Changed before the second screen opens, so that screen starts out with the sides swapped: 80
    // is now the player's own figure and 150 the opposing one.
    m_player->SetPlayerFaction("Dominion");
    const auto dominion = Open<FactionLeadershipDataProvider>();
    EXPECT_EQ(Shown(*dominion, "PlayerFactionLeader").CastTo<PlayerModel>()->PlayerId(), EntityId("dom"));
    EXPECT_EQ(dominion->TryGetModel<StringModel>("PlayerFactionLeaderContribution")->AsString(), "80");
    // Still 150 although that leader has stepped down, since only the reference was cleared and
    // not the contribution.
    EXPECT_EQ(dominion->TryGetModel<StringModel>("PlayerOpposingFactionLeaderContribution")->AsString(), "150");
}

TEST_F(GalaxyScreens, FleetsOutOrAnAllianceRefuseTheSwitchWithAMessageThatLeadsBackToTheInventory) {
    auto transaction = Make<InventoryTransactionData>();
    transaction->TransactionData = Make<TransactionData>();
    m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(EntityId("me"));
    auto alliance = Make<PlayerSummaryData>();
    alliance->Contents = Make<PlayerSummaryContentsData>();
    alliance->Contents->AllianceId = "a1";
    AddEntity("me", "", {alliance});
    // Built step by step, since TransactionData has to be set before Initialize, which already
    // makes the check and raises the popup.
    auto screen = Make<GalaxySwitchDataProvider>();
    screen->TransactionData = transaction;
    screen->Initialize(*m_services);
    m_open.push_back(screen);
    EXPECT_FALSE(screen->GalaxyList()) << "nothing is listed and nothing asked";
    // An ASSERT, because Front() and Press() below need a popup to work on.
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_galaxy_switch_cant_switch_in_alliance");
    m_popups->Press(0);
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("open_inventory"));
}

// The commander is listed as deployed in all four cases; what varies is whether the entity of its
// fleet exists. Being deployed alone therefore does not refuse the switch.
TEST_F(GalaxyScreens, OnlyAFleetThatIsOutInSpaceRefusesTheSwitchAndItSaysSoBeforeTheAlliance) {
    m_services->Register<IHTTPRequestService>(m_http);
    m_services->Register<IHttpRequestSerializer>(Make<JsonHttpRequestSerializer>());
    m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(EntityId("me"));
    auto properties = Make<CommanderPropertiesData>();
    properties->FleetId = RuntimeEntityRef(EntityId("fleet"));
    auto summary = Make<CommanderSummaryData>();
    summary->CommanderProperties = properties;
    const auto commander = AddEntity("commander", "", {summary});
    struct Case {
        bool fleetInStore;
        const char* alliance;
        const char* refusal;
    };
    // With fleet and alliance both present the fleet's message wins; with the fleet absent the
    // alliance's message shows; the fleet alone refuses too; with neither, the list is requested.
    for (const auto& c : {Case{true, "a1", "txt_galaxy_switch_cant_switch_deployed_fleets"},
                          Case{false, "a1", "txt_galaxy_switch_cant_switch_in_alliance"},
                          Case{true, "", "txt_galaxy_switch_cant_switch_deployed_fleets"}, Case{false, "", nullptr}}) {
        SCOPED_TRACE(c.refusal ? c.refusal : "allowed");
        auto player = Make<PlayerSummaryData>();
        player->Contents = Make<PlayerSummaryContentsData>();
        player->Contents->AllianceId = c.alliance;
        auto commanders = Make<LocalPlayerCommandersData>();
        commanders->DeployedCommanders = {commander};
        AddEntity("me", "", {player, commanders});
        if (c.fleetInStore) AddEntity("fleet", "", {});
        // Clears the popups of the round before, so that the counts below hold for this case
        // alone.
        m_popups->Reset();
        auto screen = Make<GalaxySwitchDataProvider>();
        screen->TransactionData = Make<InventoryTransactionData>();
        screen->Initialize(*m_services);
        m_open.push_back(screen);
        if (c.refusal) {
            EXPECT_FALSE(screen->GalaxyList());
            ASSERT_EQ(m_popups->Open.Count(), 1);
            EXPECT_EQ(m_popups->Front().Title.Text, "txt_consumable_cant_use_title");
            EXPECT_EQ(m_popups->Front().Message.Text, c.refusal);
        } else {
            ASSERT_TRUE(screen->GalaxyList());
            EXPECT_EQ(m_popups->Open.Count(), 0);
            // The galaxies numbered in the server's order.
            ASSERT_EQ(m_http->Sent.size(), 1u);
            // Ids and names are both out of order on purpose of the check: sorted by id the list
            // would begin with Two, by name with Five. Numbers come from the position, so g7 is
            // number 1.
            m_http->Answer(200, R"({"Galaxies": [{"GalaxyId": "g7", "GalaxyName": "Seven"},
                                                 {"GalaxyId": "g2", "GalaxyName": "Two"},
                                                 {"GalaxyId": "g5", "GalaxyName": "Five"}]})");
            String listed;
            for (int i = 0; i < screen->GalaxyList()->Count(); ++i) {
                const auto entry = screen->GalaxyList()->Item(i);
                listed += Format("{0}:{1} ", entry->TryGetModel<IntModel>("Number")->Get(),
                                 entry->TryGetModel<StringModel>("Name")->AsString());
            }
            EXPECT_EQ(listed, "1:Seven 2:Two 3:Five ");
        }
        // Both ids are queued in every round, even where no fleet was added. Update finishes the
        // removal before the next round adds "me" again, and after the last round leaves no player
        // data that could refuse the screen below.
        for (const char* id : {"me", "fleet"}) Entities()->QueueDestroy(EntityId(id));
        Entities()->Update();
    }
    // A list that cannot be had says so.
    auto screen = Make<GalaxySwitchDataProvider>();
    screen->TransactionData = Make<InventoryTransactionData>();
    screen->Initialize(*m_services);
    m_open.push_back(screen);
    m_http->Answer(500, "{}");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_err_galaxy_list_general");
    // A failed request leaves an empty list, whereas a refused switch leaves none at all.
    EXPECT_EQ(screen->GalaxyList()->Count(), 0);
}

// Both entries write their choice into one shared transaction, so each selection replaces the one
// before.
TEST_F(GalaxyScreens, TheLastGalaxyChosenIsTheOneConsumed) {
    auto transaction = Make<InventoryTransactionData>();
    transaction->TransactionData = Make<TransactionData>();
    std::vector<Ref<GalaxyListEntry>> entries;
    for (const char* id : {"galaxy_a", "galaxy_b"}) {
        auto data = Make<GalaxyEntryData>();
        data->GalaxyId = RuntimeEntityRef(EntityId(id));
        data->GalaxyName = id;
        // CountOf is read before the entry is pushed, hence the + 1: the first entry gets number
        // 1, the second number 2.
        entries.push_back(Make<GalaxyListEntry>(data, CountOf(entries) + 1, transaction, 0, *m_services));
    }
    for (const auto& entry : entries) {
        EXPECT_TRUE(RaiseAction(entry, "Select"));
        m_popups->Press(1);  // Cancel.
    }
    EXPECT_TRUE(m_navigation->Requests.empty());
    // Cancelling prevents the navigation but does not take the parameter back, so the second
    // entry's id remains.
    EXPECT_EQ(transaction->TransactionData->parameters.GetOrDefault("galaxyId", ""), "galaxy_b");
    RaiseAction(entries[0], "Select");
    // Confirms, and only now is "consume" requested; the two cancelled selections added nothing to
    // the list.
    m_popups->Press(0);
    EXPECT_EQ(transaction->TransactionData->parameters.GetOrDefault("galaxyId", ""), "galaxy_a");
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("consume"));
    EXPECT_EQ(entries[1]->TryGetModel<IntModel>("Number")->Get(), 2);
}

TEST_F(GalaxyScreens, EachGalaxyListsItsNameItsAgeAndItsPlayersAsTheServerSentThem) {
    // The player plays in the first; the list marks that one as theirs.
    auto session = Make<SessionData>();
    // The session holds the galaxy as a string, so the id goes through EntityId::ToString() to
    // have the form of a real id.
    session->GalaxyId = EntityId("Old").ToString();
    m_services->Register<IAuthService>(Make<SessionOnlyAuthService>())->SetCurrentSession(session);
    struct Case {
        const char* Name;
        int64_t Created;
        int32_t Players;
    };
    int number = 0;
    // The first two times exceed the 32-bit maximum of 2,147,483,647, so a narrowed value would
    // show. The zeros check that an unset time and an empty galaxy are passed on unchanged.
    for (const auto& c : {Case{"Old", 1'600'000'000'000, 900}, Case{"New", 5'000'000'000, 0}, Case{"Unset", 0, 3}}) {
        auto data = Make<GalaxyEntryData>();
        data->GalaxyId = RuntimeEntityRef(EntityId(c.Name));
        data->GalaxyName = c.Name;
        data->GalaxyCreationTime = c.Created;
        data->PlayerCount = c.Players;
        // The entries are only read, never selected, so no transaction is given.
        const auto entry = Make<GalaxyListEntry>(data, ++number, nullptr, 0, *m_services);
        EXPECT_EQ(entry->TryGetModel<StringModel>("Name")->AsString(), c.Name);
        EXPECT_EQ(entry->TryGetModel<LongModel>("GalaxyAge")->Get(), c.Created) << "in the unit the server sent";
        EXPECT_EQ(entry->TryGetModel<IntModel>("PlayerCount")->Get(), c.Players);
        EXPECT_EQ(entry->TryGetModel<IntModel>("Number")->Get(), number);
        EXPECT_EQ(entry->TryGetModel<BoolModel>("IsLocalPlayerGalaxy")->AsBool(), number == 1) << c.Name;
    }
}

TEST_F(GalaxyScreens, TheSelectedSectorShowsOnlySectorsAndItsDetailsNeedOne) {
    AddEntity("sec_aurelon", "sec_aurelon", {Make<SectorSummaryData>()});
    AddEntity("node", "pln_castellan", {NodeIn("sec_aurelon")});
    const auto screen = Open<SelectedSectorDataProvider>();
    // The action is valid even with nothing selected; only a sector closed to the player makes it
    // invalid, as the next test shows.
    EXPECT_EQ(m_registry->GetActionContext("GoToSelectedSector")->Context(), ActionContextValue::Valid);
    m_registry->TriggerAction("ViewDetails");
    EXPECT_TRUE(m_navigation->Requests.empty()) << "nothing selected, no events to show";

    // The node lies in sec_aurelon, yet selecting it must not show the sector around it.
    m_selection->SetSelectedEntity(Entities()->GetEntity(EntityId("node")));
    const auto proxy = screen->TryGetModel<ProxyModel>("SelectedSector");
    EXPECT_FALSE(proxy->TryCastReferencedModel<SectorModel>()->Entity()) << "a node is no sector";
    m_selection->SetSelectedEntity(Entities()->GetEntity(EntityId("sec_aurelon")));
    EXPECT_EQ(screen->TryGetModel<ProxyModel>("SelectedSector"), proxy) << "one proxy, pointed again";
    m_registry->TriggerAction("ViewDetails");
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("open_sector_events_menu"));
    EXPECT_EQ(m_navigation->PropertyBlock()->GetProperty("SectorEventsSector")->AsString(), "sec_aurelon");
}

TEST_F(GalaxyScreens, ASectorClosedToThePlayersFactionRefusesEntryAndSaysSo) {
    const String faction = m_services->GetProvider<ILocalPlayerService>()->PlayerFaction();
    // Without a faction of the player's own, restricting sec_velmora to it would close nothing and
    // the test would prove nothing.
    ASSERT_FALSE(faction.IsNullOrEmpty());
    for (const char* id : {"sec_aurelon", "sec_velmora"}) AddEntity(id, id, {Make<SectorSummaryData>()});
    // Edits the sector's definition in the database, not the entity, and does so before the screen
    // opens.
    const auto restrict = [&](const char* id, const String& to) {
        m_database->TryGetDefinition(id)->Current<SectorDefinitionData>()->RestrictedFaction = to;
    };
    restrict("sec_velmora", faction);
    restrict("sec_aurelon", "");
    const auto screen = Open<SelectedSectorDataProvider>();
    // Looks the sector up through the proxy on each call, because the selection changes between
    // rounds.
    const auto closed = [&] {
        const auto sector = screen->TryGetModel<ProxyModel>("SelectedSector")->TryCastReferencedModel<SectorModel>();
        return sector->TryGetModel<BoolModel>("IsClosedToPlayer")->AsBool();
    };
    // The closed sector comes first, so the second round also proves that a refusal is lifted by
    // the next selection.
    for (const auto& [id, refused] : {std::pair{"sec_velmora", true}, std::pair{"sec_aurelon", false}}) {
        m_selection->SetSelectedEntity(Entities()->GetEntity(EntityId(id)));
        EXPECT_EQ(m_registry->GetActionContext("GoToSelectedSector")->Context(),
                  refused ? ActionContextValue::Invalid : ActionContextValue::Valid)
            << id;
        EXPECT_EQ(closed(), refused) << id;
    }
}

TEST_F(GalaxyScreens, TheGeneralFactionsScreenLeavesTheFactionModelsToTheirConfigurations) {
    const auto configs = m_services->GetProvider<IFactionConfigProviderService>();
    // Kept for comparison by identity: the screen must show this very model, not a copy made for
    // itself.
    const auto dominion = configs->GetFactionConfig("Dominion")->Model();
    ASSERT_TRUE(dominion);
    const auto screen = Open<GeneralFactionDataProvider>();
    EXPECT_EQ(Child(*screen->TryGetModel<ModelBase>("Faction"), "Dominion").As<ProxyModel>()->ReferencedModel(),
              dominion);
    EXPECT_EQ(Child(*screen->TryGetModel<ModelBase>("Faction"), "Commonwealth").As<ProxyModel>()->ReferencedModel(),
              configs->GetFactionConfig("Insurgency")->Model());
    screen->Dispose();
    // The configuration still hands out the same model after the screen is gone, not a rebuilt
    // one.
    EXPECT_EQ(configs->GetFactionConfig("Dominion")->Model(), dominion);
    EXPECT_FALSE(dominion->IsDisposed()) << "other screens still show it";
}

}  // namespace
}  // namespace Brask

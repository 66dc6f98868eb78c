/*
 * Drives the first session through the request and subscription services that the client uses,
 * then checks the local world, the recorded frames and the entity store. Orders to the world and
 * answers to subscriptions take effect on a later frame, so the usual pattern is to act, check
 * that nothing has changed yet, step frames and check again. Definitions a test adds are in place
 * before it starts the session. Costs, times and labels are compared with exact values that follow
 * from those definitions and from the fixture's.
 */
#include "first_session/ftue_service_fixture.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/alliance_fb_builder.h"
#include "world_rules/wire/player_fb_builder.h"

namespace Brask {
namespace {

using namespace FirstSessionTesting;
using testing::ElementsAre;

// Goes through the life of a new session: an open socket alone makes no world, the first player
// subscription makes it inside the call, and the answers follow on later frames.
TEST_F(FTUEServiceTest, ANewSessionMakesItsWorldOnThePlayersSubscriptionAndTheStoreFillsFromIt) {
    Start();
    EXPECT_TRUE(Socket->HasWebsocketConnection());
    // Idle frames show that the world waits for a subscription and not merely for time to pass.
    StepFrames(3);
    EXPECT_TRUE(Frames.empty());
    EXPECT_FALSE(Service->FtuePlayer());

    Subscriptions->SubscribeToPlayer(PlayerId(), PlayerId());
    ASSERT_TRUE(Service->FtuePlayer());
    EXPECT_EQ(Service->FtuePlayer()->Faction, "Dominion");
    EXPECT_EQ(Service->GetFTUECombatCinematicsNarrative(), "narrative_dominion");
    EXPECT_EQ(Service->GetFTUECombatCinematicsConfig(), "cinematics_ftue");
    EXPECT_EQ(Service->FtuePlayer()->BattleLength, 0) << "the script sets it for a new player";
    EXPECT_TRUE(Frames.empty()) << "answered on the dispatcher, not inside the call";
    // The label differs from \"galaxy\" on purpose; with equal names the check below could not
    // tell whose label the answer carries.
    Subscriptions->SubscribeToGalaxy("galaxy-view");
    StepFrames(2);

    // Only a lower bound, as the session may send more; the order of the first two is what counts.
    // The assertion also guards the indexing below.
    ASSERT_GE(Frames.size(), 2u) << (Frames.empty() ? "" : EnumName(Frames[0].Type).Str());
    EXPECT_EQ(Frames[0].Type, MessageTypes::PlayerOnSubscribe);
    EXPECT_EQ(Labels()[0], PlayerId());
    EXPECT_EQ(Frames[1].Type, MessageTypes::GalaxyOnSubscribe);
    EXPECT_EQ(Labels()[1], "galaxy") << "the galaxy is answered on its own label, not the subscription's";
    EXPECT_EQ(Frames[0].Frame->GetHeader("FTUE"), "true");
    EXPECT_EQ(Frames[0].Frame->GetHeader("serverTime"), Frames[0].Frame->GetHeader("universeTime"));
    EXPECT_TRUE(Entity(PlayerId())) << "the player reached the entity store through the client's parser";

    // A second subscription answers again and creates nothing.
    const auto player = Service->FtuePlayer();
    Subscriptions->SubscribeToPlayer(PlayerId(), PlayerId());
    StepFrames(2);
    // Compares the references, so a new player with equal content would fail as well.
    EXPECT_EQ(Service->FtuePlayer(), player);
    EXPECT_EQ(Frames.back().Type, MessageTypes::PlayerOnSubscribe);
}

// The views that the local world holds nothing of are answered empty too, on their own labels: a view without an
// answer counts as loading, and would hold up every sweep of the store.
TEST_F(FTUEServiceTest, EmptyAnswersCarryTheirLabelEvenForKindsTheLocalWorldDoesNotHold) {
    Start();
    Subscriptions->SubscribeToConfirmationChannel("confirmation");
    Subscriptions->SubscribeToFaction("Dominion");
    Subscriptions->SubscribeToErrorChannel("errors", PlayerId());
    Subscriptions->SubscribeToSectorOverview("overview", "sector-1");
    Subscriptions->SubscribeToAsteroidField("field", "sector-1", "belt");
    Subscriptions->SubscribeToSpecialProject("project", "p");
    Subscriptions->SubscribeToFleetPreview("preview", "c", "n");
    // Of the eight subscriptions this is the one that gets no answer: the label \"sector-view\" is
    // missing from the list below. No player has subscribed either, so the other seven are
    // answered without any world.
    Subscriptions->SubscribeToSector("sector-view", "no-such-sector");
    StepFrames(2);

    // Each answer carries the first argument of its subscription, in the order of the calls;
    // \"errors\" is used and not the player's id.
    EXPECT_THAT(Labels(), ElementsAre("confirmation", "Dominion", "errors", "overview", "field", "project", "preview"));
    EXPECT_EQ(Frames[0].Frame->GetHeader("subscription-confirmation"), "confirmation");
    for (const auto& each : Frames) {
        EXPECT_EQ(each.Frame->GetHeader("content-length"), "0");
        EXPECT_EQ(each.Type, MessageTypes::Invalid);
        // Even an empty answer brings an update object, which OnMessage relies on when it reads
        // the entity updates.
        EXPECT_TRUE(each.Update->EntityUpdates.empty());
    }
    EXPECT_EQ(Socket->Latency(), -1);
    EXPECT_FALSE(Socket->SupportsLogging());
    EXPECT_THROW(Socket->StompSend({}, "x"), NotSupportedError);
}

TEST_F(FTUEServiceTest, AFrameThatDoesNotParseIsDroppedButLogged) {
    Start();
    LogCapture log;
    // A record of a type that no parser knows.
    const Bytes body = {0, 0, 0, 4, 0x7f, 0x7f, 1, 2, 3, 4};
    // The record is well formed, with length 4, an unknown type and four payload bytes, so only
    // the type can be the reason for dropping it. The frame is sent directly and not queued, so no
    // frame has to be stepped before the checks.
    Service->SendToSubscribers(FTUEUtils::ComposeStompMessage(body, PlayerId(), 1, 1, 1));
    EXPECT_TRUE(Frames.empty());
    EXPECT_TRUE(log.Contains("The first session dropped a message"));
}

// Runs several sessions on one saved account: a plain resume, a resume after the player changed
// sides, and a start from a damaged text.
TEST_F(FTUEServiceTest, ASavedWorldResumesAndADamagedOneStartsAfresh) {
    Start();
    Subscriptions->SubscribeToPlayer(PlayerId(), PlayerId());
    StepFrames(2);
    const String homeId = Service->FtuePlayer()->HomeSpaceNodeId;
    // Saving has to come before Stop, which drops the world; the texts then wait in the account
    // for the next Start.
    Service->SaveFTUEState();
    Stop();

    Start();
    ASSERT_TRUE(Service->FtuePlayer()) << "restored at start, before any subscription";
    EXPECT_EQ(Service->FtuePlayer()->Id, PlayerId());
    EXPECT_EQ(Service->FtuePlayer()->HomeSpaceNodeId, homeId);
    EXPECT_TRUE(Service->FtuePlayer()->HomeSpaceNode);
    EXPECT_TRUE(Service->CheckRequirements);
    // The battle length comes from the shared constants on a resume, whereas a new player starts
    // with 0.
    EXPECT_EQ(Service->FtuePlayer()->BattleLength, 750);
    EXPECT_EQ(Service->GetFTUECombatCinematicsNarrative(), "narrative_dominion");
    // The account's own faction stays Dominion, so the narrative after the next start shows that
    // the saved player decides.
    Service->FtuePlayer()->Faction = "Insurgency";
    Service->SaveFTUEState();
    Stop();
    Start();
    EXPECT_EQ(Service->GetFTUECombatCinematicsNarrative(), "narrative_commonwealth") << "the insurgents' own";
    Stop();

    // Only the galaxy's text is cut off in the middle of an array; the player's stays readable.
    // The checks below expect both to be gone, so a world is restored whole or not at all.
    Accounts->Current->GalaxyData = "{\"Sectors\": [";
    LogCapture log;
    Start();
    EXPECT_TRUE(Service->IsStarted());
    EXPECT_FALSE(Service->FtuePlayer());
    EXPECT_FALSE(Service->Galaxy());
    EXPECT_TRUE(log.Contains("starts afresh"));
    // After the failed restore a subscription makes a world just as it does in a new session.
    Subscriptions->SubscribeToPlayer(PlayerId(), PlayerId());
    StepFrames(2);
    EXPECT_TRUE(Entity(PlayerId()));
}

// Two answers are still queued when the session stops, and stepping frames afterwards must not
// deliver them.
TEST_F(FTUEServiceTest, StoppingDropsTheWorldAndWhatWasQueuedForIt) {
    Start();
    Subscriptions->SubscribeToPlayer(PlayerId(), PlayerId());
    Subscriptions->SubscribeToGalaxy("galaxy");
    // Stop clears the fixture's member, so this second reference keeps the service alive to be
    // asked about its state.
    const auto service = Service;
    Stop();
    EXPECT_FALSE(Services->TryGetServiceProvider<IFTUEService>());
    EXPECT_FALSE(service->FtuePlayer());
    EXPECT_FALSE(service->IsStarted());
    StepFrames(3);
    EXPECT_TRUE(Frames.empty());
}

// Follows a fleet from order to recall. Both orders wait for a later frame, but only the recall
// calls back; the new fleet makes itself known through the frame that is pushed.
TEST_F(FTUEServiceTest, FleetOrdersChangeTheLocalWorldOnALaterFrameAndReachTheStore) {
    StartWithWorld();
    FTUEFleetRequestsService fleets(*Services);
    // A reference into the player's list, so the fleet id read after the order is the current one.
    const auto& commander = Service->FtuePlayer()->Commanders.front();
    const auto far = Service->Galaxy()->GetSpaceNodeByTemplate("node_far");
    bool answered = false;
    fleets.CreateFleet(*Services, EntityId(far->Id), EntityId(commander->Id), {{"unit_fighter", 2}}, false,
                       [&](const auto&) { answered = true; });
    EXPECT_TRUE(Service->FtuePlayer()->ActiveFleets.empty()) << "applied on the dispatcher, not inside the call";
    StepFrames(2);
    ASSERT_EQ(Service->FtuePlayer()->ActiveFleets.size(), 1u);
    const auto fleet = Service->FtuePlayer()->ActiveFleets.front();
    EXPECT_EQ(commander->FleetId, fleet->Id);
    EXPECT_TRUE(Entity(fleet->Id)) << "the new fleet reached the entity store";
    // Other frames may have arrived before, so the right one is found by its first record. Answers
    // without a body have no records, hence the check for an empty list.
    const auto told = std::find_if(Frames.begin(), Frames.end(), [](const Received& each) {
        const auto types = RecordTypes(*each.Frame);
        return !types.empty() && types.front() == MessageTypes::FleetSummary;
    });
    ASSERT_NE(told, Frames.end());
    // The types are read from the body, because Received keeps a single type for a frame that
    // holds four records.
    EXPECT_THAT(RecordTypes(*told->Frame), ElementsAre(MessageTypes::FleetSummary, MessageTypes::Cargo,
                                                       MessageTypes::FleetUnitStacks, MessageTypes::CommanderSummary))
        << "one frame of its own, the commander last";
    EXPECT_FALSE(answered) << "the result comes as pushed data";

    // A recall calls back once it has been applied, on a later run.
    bool recalled = false;
    // The callback must still be silent right after the call and must have run two frames later.
    fleets.RecallFleet(*Services, EntityId(fleet->Id), [&] { recalled = true; }, {}, {});
    EXPECT_FALSE(recalled);
    StepFrames(2);
    EXPECT_TRUE(recalled);

    // An unknown commander or destination creates nothing.
    fleets.CreateFleet(*Services, EntityId("nowhere"), EntityId(commander->Id), {}, false, {});
    StepFrames(2);
    // The recalled fleet is still listed, so one is the unchanged count.
    EXPECT_EQ(Service->FtuePlayer()->ActiveFleets.size(), 1u);
}

// Nothing is paid for a rush that finds no target or is of another type, and the button's state is
// released all the same.
TEST_F(FTUEServiceTest, ItemsAreSpentOnlyOnARushThatApplies) {
    StartWithWorld();
    FTUEConsumableRequestsService consumables(*Services);
    LogCapture log;
    // Puts the action into the waiting state first, so that the change to Valid below can only
    // come from the request.
    Actions->SetActionContext("UseItem", ActionContextValue::Spinning);
    consumables.UseConsumable("ore", ConsumableTargetEntityType::Building, "no-such-building",
                              {{"rushType", "ShipConstruction"}}, 5, {}, {});
    // Checked before any frame is stepped: the action is released inside the call, while the rush
    // itself is still waiting.
    EXPECT_EQ(Actions->GetActionContext("UseItem")->Context(), ActionContextValue::Valid);
    StepFrames(2);
    EXPECT_EQ(Ore(), 100) << "the item stays when the building is missing";
    EXPECT_TRUE(log.Contains("no-such-building"));

    // Another rush type applies nothing at all.
    consumables.UseConsumable("ore", ConsumableTargetEntityType::Building, "no-such-building", {{"rushType", "X"}}, 1,
                              {}, {});
    StepFrames(2);
    EXPECT_EQ(Ore(), 100);

    String reason;
    // A consumable without rush data is refused, and the reason says why.
    EXPECT_FALSE(consumables.CanUseConsumable(Make<ConsumableData>(), ConsumableTargetEntityType::Fleet, EntityId(), {},
                                              reason));
    EXPECT_EQ(reason, "Unsupported by FTUE");
    auto rush = Make<ConsumableData>();
    rush->Rush = Make<RushConsumableData>();
    // The same string is passed again, so its being empty afterwards shows that a successful check
    // wipes the earlier reason.
    EXPECT_TRUE(consumables.CanUseConsumable(rush, ConsumableTargetEntityType::Fleet, EntityId(), {}, reason));
    EXPECT_EQ(reason, "");
}

// Arrival times are worked out from positions, radii and speed, and are given inside the call.
TEST_F(FTUEServiceTest, TheWayToARallyIsTimedFromTheLocalGalaxy) {
    StartWithWorld();
    FTUERallyRequestService rallies(*Services);
    const auto home = Service->Galaxy()->GetSpaceNodeByTemplate("node_home");
    const auto far = Service->Galaxy()->GetSpaceNodeByTemplate("node_far");
    // Taken once for all comparisons; no frame is stepped afterwards, and the exact values count
    // on the session's time standing still.
    const int64_t now = Service->CurrentTime();
    const auto eta = [&](const String& from, const String& to) {
        // Starts at -1 so that a callback that did not run can be told from an arrival time of 0.
        // Returning the value right after the call works because the answer comes within it.
        int64_t arrival = -1;
        rallies.GetETAToPoi(from, to, 10,
                            [&](const Ref<ETAToRallyResultData>& result) { arrival = result->ArrivalTime; });
        return arrival;
    };
    // Leaving a radius of 10 and entering one of 20 at speed 10 take 1 s and 2 s, the 70 units between them 7 s.
    EXPECT_EQ(eta(home->Id, far->Id), now + 10'000);
    // Into another sector the cruise is its hyperspace time, 30 s at the default speed of 10, 60 s at 5.
    const auto frontier = Service->Galaxy()->GetSpaceNodeByTemplate("node_frontier");
    // At speed 10 it takes 1 s to leave, 1 s to enter and 30 s in hyperspace, which makes 32 s.
    EXPECT_EQ(eta(home->Id, frontier->Id), now + 1'000 + 1'000 + 30'000);
    int64_t slower = -1;
    rallies.GetETAToPoi(home->Id, frontier->Id, 5,
                        [&](const Ref<ETAToRallyResultData>& result) { slower = result->ArrivalTime; });
    // Half the speed doubles each part: 2 s, 2 s and 60 s, so 64 s.
    EXPECT_EQ(slower, now + 2'000 + 2'000 + 60'000);
    // An unknown start or destination is still answered, with an arrival time of 0.
    EXPECT_EQ(eta("nowhere", far->Id), 0);
    EXPECT_EQ(eta(home->Id, "nowhere"), 0);
}

// Declined requests call neither their success nor their failure callback, while the friend
// requests succeed inside the call.
TEST_F(FTUEServiceTest, DeclinedRequestsNeverAnswerAndFriendsAlwaysSucceed) {
    StartWithWorld();
    FTUEAllianceRequestsService alliances;
    bool answered = false;
    alliances.GetAllianceSummary("a", [&](const auto&) { answered = true; });
    FTUEPlayerRequestService players(*Services);
    // Both callbacks set the same flag, so an answer of either kind would be noticed, also during
    // the frames stepped next.
    players.PurchaseItem("item", 1, [&](const auto&) { answered = true; }, [&](const auto&) { answered = true; });
    StepFrames(3);
    EXPECT_FALSE(answered);

    FTUEFriendService friends;
    int successes = 0;
    friends.SendInvitation("persona", [&] { ++successes; }, {});
    friends.RefreshFriends([&] { ++successes; }, {});
    EXPECT_EQ(successes, 2);
    EXPECT_TRUE(friends.GetFriends().empty());
    EXPECT_FALSE(friends.IsFriend(String("persona")));

    FTUEChatService chat;
    ChatChannel channel("id", "name");
    // The channel goes in with the id \"id\" and comes back without one, so a failed lookup resets
    // what the caller passed.
    EXPECT_FALSE(chat.FindChannelWithName("name", channel));
    EXPECT_TRUE(channel.Id.IsNullOrEmpty());
    EXPECT_FALSE(chat.IsConnected());
}

// Each order meets one obstacle at a time, and the ore shows whether it was charged: 100 at the
// start, 60 after the building, 40 after the units.
TEST_F(FTUEServiceTest, BuildingOrdersAreCheckedBeforeTheyCostAnything) {
    // One level that costs 40 ore and takes 100 points, so 2 s at the rate of 50 set later.
    Define("lvl_yard", {With<BuildingLevelTableData>([](auto& d) {
               d.Levels = {With<BuildingLevelEntryData>([](auto& l) {
                   l.UpgradePoints = 100;
                   l.Cost = {With<ItemWithAmountData>([](auto& i) {
                       i.Item = "ore";
                       i.Amount = 40;
                   })};
               })};
           })});
    Define("bld_yard", {With<BuildingDefinitionData>([](auto& d) {
               d.LevelTable = "lvl_yard";
               d.UnitTrainer = "trainer";
           })});
    // Each unit costs 10 ore and takes 100 points.
    Define("unit_frigate", {With<UnitDefinitionData>([](auto& d) {
               d.Unit = With<UnitData>([](auto& u) {
                   u.BaseConstructionPoints = 100;
                   u.BaseValue = {With<ItemWithAmountData>([](auto& i) {
                       i.Item = "ore";
                       i.Amount = 10;
                   })};
               });
           })});
    StartWithWorld();
    auto& player = *Service->FtuePlayer();
    // Replaces the player's rates with two that stand at 0. Their order matters, since the test
    // later raises the building rate through front() and the training rate through back().
    player.ProgressPointRates = {FTUEProgressPointRate::CreateNew(0, ProgressType::BuildingConstruction),
                                 FTUEProgressPointRate::CreateNew(0, ProgressType::UnitTraining)};
    FTUEBuildingRequestService buildings(*Services);
    {
        // A building that would never progress is not paid for.
        LogCapture log;
        buildings.CreateBuilding("bld_yard", 1);
        StepFrames(2);
        EXPECT_TRUE(player.Buildings.empty());
        EXPECT_EQ(Ore(), 100);
        EXPECT_TRUE(log.Contains("Buildings build at no rate"));
    }
    // With a rate above 0 the very same order goes through, so the rate was the only obstacle.
    player.ProgressPointRates.front()->Rate = 50;
    buildings.CreateBuilding("bld_yard", 1);
    StepFrames(2);
    ASSERT_EQ(player.Buildings.size(), 1u);
    const auto yard = player.Buildings.front();
    EXPECT_EQ(Ore(), 60);
    EXPECT_TRUE(Entity(yard->Id)) << "the new building reached the entity store";
    {
        LogCapture log;
        // The first building is still under construction here, and that is reported ahead of the
        // occupied slot.
        buildings.CreateBuilding("bld_yard", 1);
        StepFrames(2);
        EXPECT_TRUE(log.Contains("Cannot create building. Another building is upgrading."));
        EXPECT_EQ(Ore(), 60);
    }
    buildings.RushUpgradeBuilding(EntityId(yard->Id));
    StepFrames(2);
    // No progress left means that the building is finished, as the rush intended.
    EXPECT_FALSE(yard->PointProgress);
    {
        LogCapture log;
        buildings.RushUpgradeBuilding(EntityId(yard->Id));
        buildings.RushUpgradeBuilding(EntityId("no-such-building"));
        // Now that nothing is upgrading, the order gets as far as the slot check and fails there.
        buildings.CreateBuilding("bld_yard", 1);
        StepFrames(2);
        EXPECT_TRUE(log.Contains("Cannot rush upgrade of building. Building " + yard->Id.Str() + " is not upgrading."));
        EXPECT_TRUE(log.Contains("Cannot rush upgrade of building. Building no-such-building does not exist."));
        EXPECT_TRUE(log.Contains("Cannot create building. Slot not free."));
        EXPECT_EQ(Ore(), 60);
        EXPECT_EQ(player.Buildings.size(), 1u);
    }

    // Neither a count below one nor a rate of 0 may take resources or start anything.
    LogCapture log;
    // The count is valid here but the training rate is still 0. The next order has the rate but
    // asks for -3 units, so each refusal has its own cause and its own log text.
    buildings.TrainUnit(EntityId(yard->Id), "unit_frigate", 2, false);
    StepFrames(2);
    player.ProgressPointRates.back()->Rate = 50;
    buildings.TrainUnit(EntityId(yard->Id), "unit_frigate", -3, false);
    StepFrames(2);
    EXPECT_EQ(Ore(), 60);
    EXPECT_FALSE(yard->UnitTrainer->UnitBeingTrained);
    EXPECT_TRUE(log.Contains("no rate"));
    EXPECT_TRUE(log.Contains("no number of units"));

    buildings.TrainUnit(EntityId(yard->Id), "unit_frigate", 2, false);
    StepFrames(2);
    // Two units at 10 ore each bring the 60 down to 40.
    EXPECT_EQ(Ore(), 40);
    ASSERT_TRUE(yard->UnitTrainer->UnitBeingTrained);
    // 200 points at 50 a second.
    EXPECT_EQ(yard->UnitTrainer->PointProgress->Timeline.back()->UniverseTime - yard->UnitTrainer->StartTime, 4000);
}

// Checks the concrete type behind each interface, then uses the registered socket and
// subscriptions together to show that they work on the same session.
TEST_F(FTUEServiceTest, TheGameSessionRegistersTheOfflineCounterparts) {
    Start();
    // The fixture's socket gives up its place, so that the provider found below is the one that
    // the setup registers.
    Services->UnregisterServiceProvider<IWebsocketService>(Socket);
    EndpointServicesUtils::SetupAsFTUE(*Services);
    EXPECT_TRUE(Services->GetProvider<IFleetRequestsService>().As<FTUEFleetRequestsService>());
    EXPECT_TRUE(Services->GetProvider<IBuildingRequestService>().As<FTUEBuildingRequestService>());
    EXPECT_TRUE(Services->GetProvider<IAllianceRequestsService>().As<FTUEAllianceRequestsService>());
    EXPECT_TRUE(Services->GetProvider<IFriendService>().As<FTUEFriendService>());
    EXPECT_TRUE(Services->GetProvider<IHudElementConfigService>().As<FTUEHudElementConfigService>());
    const auto subscriptions = Services->GetProvider<ISubscriptionsService>().As<FTUESubscriptionsService>();
    const auto socket = Services->GetProvider<IWebsocketService>().As<FTUEWebsocketService>();
    ASSERT_TRUE(subscriptions && socket);

    // The registered pair carries a subscription end to end.
    std::vector<MessageTypes> types;
    // Listens on the new socket only, so the list shows what went through the registered pair and
    // not through the fixture's own socket.
    socket->OnStompWebsocketMessageReceived.Add(
        [&](const auto&, const auto&, MessageTypes type) { types.push_back(type); });
    socket->RequestConnection();
    subscriptions->SubscribeToPlayer(PlayerId(), PlayerId());
    StepFrames(2);
    EXPECT_THAT(types, ElementsAre(MessageTypes::PlayerOnSubscribe));
    socket->Disconnect();
    // Handed to the fixture so that Stop unregisters the socket that is registered now.
    Socket = socket;
}

// Calls the operations directly on the service, without the script, and checks the state that each
// leaves behind.
TEST_F(FTUEServiceTest, TheScriptsOperationsActOnTheLocalPlayer) {
    Define("fleet_start", {With<FleetDefinitionData>([](auto& d) {
               d.Units = {With<ItemWithAmountData>([](auto& i) {
                   i.Item = "unit_fighter";
                   i.Amount = 3;
               })};
           })});
    StartWithWorld();
    Service->SpawnPlayerFleet("fleet_start");
    StepFrames(2);
    ASSERT_EQ(Service->FtuePlayer()->ActiveFleets.size(), 1u);
    // The second call meets a player who already has a fleet, so the count has to stay at one.
    Service->SpawnPlayerFleet("fleet_start");
    StepFrames(2);
    EXPECT_EQ(Service->FtuePlayer()->ActiveFleets.size(), 1u) << "only while the player has no fleet";

    // Without a pinned-task panel the toggle only flips the flag.
    EXPECT_FALSE(Service->ShouldShowPinnedTask());
    Service->ToggleShowPinnedTask();
    EXPECT_TRUE(Service->ShouldShowPinnedTask());
    // Free rushes are allowed from the start, so the toggle switches them off.
    EXPECT_TRUE(Service->AllowFreeFleetRush());
    Service->ToggleFreeFleetRush();
    EXPECT_FALSE(Service->AllowFreeFleetRush());

    bool answered = false;
    // Asks for the player's own summary, which stays unanswered.
    Service->RequestPlayerSummary(PlayerId(), [&](const auto&, const auto&) { answered = true; });
    EXPECT_FALSE(answered) << "only the rally owner has a summary";

    Service->OnEnterSectorView("sector-1");
    Service->OnTrainUnitSelected("unit_fighter");
    // Comes after the unit was chosen and clears that choice, but leaves the sector alone, which
    // is forgotten on leaving its view.
    Service->OnEnterStatelyState("DefaultBase");
    EXPECT_EQ(Service->CurrentSector, "sector-1");
    EXPECT_TRUE(Service->SelectedUnitForTraining.IsNullOrEmpty()) << "a state change forgets the unit";
    Service->OnLeaveSectorView();
    EXPECT_TRUE(Service->CurrentSector.IsNullOrEmpty());
}

// The fixture's Start is not used, so its Service stays null and its destructor has nothing to
// stop; the test ends the session itself through the controller.
TEST_F(FTUEServiceTest, TheControllerStartsTheServiceOnlyForAFirstSessionUser) {
    const auto user = Services->Register<IAuthService>(Make<FirstSessionUser>());
    user->InFTUE = false;
    std::vector<bool> answers;
    FTUEController::CheckAndInitializeFTUE(*Services, [&](bool isFTUE) { answers.push_back(isFTUE); });
    EXPECT_FALSE(Services->TryGetServiceProvider<IFTUEService>());

    user->InFTUE = true;
    // The provider is looked up inside the callback, because a check after the call could not show
    // that registration came before the answer.
    FTUEController::CheckAndInitializeFTUE(*Services, [&](bool isFTUE) {
        answers.push_back(isFTUE);
        EXPECT_TRUE(Services->TryGetServiceProvider<IFTUEService>()) << "registered and started before the answer";
    });
    // One answer for each call, both given without stepping a frame.
    EXPECT_THAT(answers, ElementsAre(false, true));
    // Held beyond StopFTUE, so the service can still be asked whether it is running once it is no
    // longer registered.
    const auto service = Services->GetProvider<IFTUEService>().As<FTUEService>();
    EXPECT_TRUE(service->IsStarted());
    FTUEController::StopFTUE(*Services);
    EXPECT_FALSE(service->IsStarted());
    EXPECT_FALSE(Services->TryGetServiceProvider<IFTUEService>());
}

// A single EndFTUE call is held back twice, first for want of a coordinator and then by an open
// transition, and goes through by itself when both obstacles are gone.
TEST_F(FTUEServiceTest, TheEndWaitsForTheLoadingScreenAndIsAskedForOnce) {
    const auto navigation = Services->Register<INavigationService>(Make<RecordingNavigation>());
    StartWithWorld();
    Service->EndFTUE();
    StepFrames(2);
    EXPECT_TRUE(navigation->Requests.empty()) << "without a transition coordinator it waits";

    const auto transitions = Services->Register<ITransitionCoordinatorService>(Make<RecordingTransitions>());
    // The open boot transition stands for the loading screen and keeps the end waiting.
    transitions->Open.Add(TransitionId::BOOTFLOW);
    StepFrames(3);
    EXPECT_TRUE(navigation->Requests.empty());
    EXPECT_FALSE(Service->HasEnded());

    // Registered before the transition closes, so that it is there when the session ends and can
    // be told to stop.
    const auto tutorials = Services->Register<ITutorialService>(Make<ShownTutorial>());
    // No second EndFTUE is needed; the waiting request notices the change on a later frame.
    transitions->Open.Clear();
    StepFrames(3);
    EXPECT_THAT(navigation->Requests, ElementsAre("end_ftue"));
    EXPECT_TRUE(Service->HasEnded());
    EXPECT_EQ(tutorials->Ended, 1) << "the tutorial on show ends with the session";
    // Another call after the end must not send a second navigation request.
    Service->EndFTUE();
    StepFrames(2);
    EXPECT_EQ(navigation->Requests.size(), 1u);
}

// The two operations of the script that no step names: both use the home sector's nodes that neither mine nor are
// planets, in the sector's order (here the belt's two rocks, past two planets and a mined asteroid), the enemy the
// second of them.
TEST_F(FTUEServiceTest, TheSessionsOwnSpawnsTakeTheOpenNodesOfTheHomeSectorInOrder) {
    // Both sides' ships are defined, as the test makes the player change sides and expects the
    // opponent's ship each time.
    Define("ship_insurgent_starfighter", {Unit(5, 100, 6)});
    Define("ship_dominion_starfighter", {Unit(5, 100, 6)});
    StartWithWorld();
    const auto galaxy = Service->Galaxy();
    const auto& nodes = Service->FtuePlayer()->HomeSpaceNode->Sector()->SpaceNodes;
    ASSERT_EQ(nodes.size(), 5u);
    // Nodes 0 and 1 are the planets and node 2 is mined, which leaves 3 and 4 as the open ones.
    const auto rich = nodes[2], firstRock = nodes[3], secondRock = nodes[4];
    ASSERT_TRUE(rich->MiningActive());
    // The galaxy may hold fleets already, so the checks count from this size.
    const size_t fleets = galaxy->Fleets.size();
    // Turning the second rock into a planet leaves one open node, and the enemy needs a second, so
    // nothing may spawn.
    secondRock->IsPlanet = true;
    Service->SpawnEnemyFleet();
    EXPECT_EQ(galaxy->Fleets.size(), fleets) << "with one open node there is no second";
    secondRock->IsPlanet = false;

    Service->SpawnPriorityTarget();
    EXPECT_TRUE(firstRock->GetFactionFleets("None")->SpawnDetails);
    // The remaining four nodes must be untouched, which shows that the target took the first open
    // node and no other.
    for (const auto& other : {nodes[0], nodes[1], rich, secondRock})
        EXPECT_FALSE(other->GetFactionFleets("None")->SpawnDetails) << other->Template.Str();
    Service->SpawnEnemyFleet();
    // Two more than before: one from the priority target and one from the enemy.
    ASSERT_EQ(galaxy->Fleets.size(), fleets + 2);
    const auto enemy = galaxy->Fleets.back();
    EXPECT_EQ(enemy->Faction, "Insurgency") << "the opposing side of a Dominion player";
    ASSERT_EQ(enemy->Units.size(), 1u);
    EXPECT_EQ(enemy->Units.front()->Type, "ship_insurgent_starfighter");
    EXPECT_EQ(enemy->Units.front()->ActiveCount, 1);
    ASSERT_FALSE(enemy->MoveOrders.empty());
    EXPECT_EQ(enemy->MoveOrders.back()->DestinationId, secondRock->Id) << "bound for the second open node";

    // Changed on the running session, so the next spawn shows that the opposing side is worked out
    // when the fleet is made.
    Service->FtuePlayer()->Faction = "Insurgency";
    Service->SpawnEnemyFleet();
    ASSERT_EQ(galaxy->Fleets.size(), fleets + 3);
    const auto dominion = galaxy->Fleets.back();
    EXPECT_EQ(dominion->Faction, "Dominion") << "the opposing side of an Insurgency player";
    ASSERT_EQ(dominion->Units.size(), 1u);
    EXPECT_EQ(dominion->Units.front()->Type, "ship_dominion_starfighter");
}

// Three messages in two queues become two frames, and the player's goes first although the
// alliance's message was added first.
TEST_F(FTUEServiceTest, AFrameSendsThePlayersQueueBeforeTheAlliances) {
    StartWithWorld();
    const auto& player = *Service->FtuePlayer();
    const auto galaxy = Service->Galaxy();
    // Drops the frames of the start, so that the indexes and counts below refer to the queued
    // messages alone.
    Frames.clear();
    // Queued in the other order: the alliance's first.
    Service->AddAllianceMessage(
        BuildMessage(64, [&](auto& fbb) { return AllianceFBBuilder::BuildSubscriptions(fbb, *galaxy, player); }),
        MessageTypes::AllianceSubscription);
    Service->AddPlayerMessage(
        BuildMessage(64, [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerSummary(fbb, player); }),
        MessageTypes::PlayerSummary);
    // A second message for the player joins the first in one frame and does not add another.
    Service->AddPlayerMessage(
        BuildMessage(64, [&](auto& fbb) { return PlayerFBBuilder::BuildPlayerSummary(fbb, player); }),
        MessageTypes::PlayerSummary);
    StepFrames(1);
    ASSERT_EQ(Frames.size(), 2u) << "one frame for each queue, whatever it holds";
    EXPECT_THAT(Labels(), ElementsAre(player.Id, player.Alliance));
    EXPECT_EQ(Frames[0].Type, MessageTypes::PlayerSummary);
    EXPECT_EQ(Frames[1].Type, MessageTypes::AllianceSubscription);
    StepFrames(2);
    // Further frames send nothing, so a message goes out once.
    EXPECT_EQ(Frames.size(), 2u) << "the queues are empty again";
}

// A frame as the server's socket carries it: the command, the headers in their order, an empty line, the body and a
// zero byte.
TEST(FTUEUtilsTest, AFrameCarriesTheSessionsTimesItsMarkAndItsLabelBeforeTheBody) {
    // Builds the string from the byte range, which keeps zero bytes; a conversion through a C
    // string would stop at the first one.
    const auto text = [](const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
    // One record with a payload length of 1, type 25 and the payload 7: seven bytes in all, hence
    // the content length of 7 below.
    const Bytes body = {0, 0, 0, 1, 0, 25, 7};
    const std::string head = "MESSAGE\ncontent-type:application/octet-stream\ncontent-length:";
    // The times 5, 6 and 7 differ so that each can be matched to its header. The closing zero is
    // added as a string of one character, because the literal \"\\0\" would append nothing.
    EXPECT_EQ(text(FTUEUtils::ComposeStompMessage(body, "galaxy", 5, 6, 7)),
              head + "7\nuniverseTime:5\ntimeUpdateTimestamp:6\nserverTime:7\nFTUE:true\nsubscription:galaxy\n\n" +
                  text(body) + std::string(1, '\0'));
    // Without a body the length is 0, and here the label is repeated in a confirmation header that
    // the galaxy's frame above does not have.
    EXPECT_EQ(text(FTUEUtils::ComposeStompMessage({}, "confirmation", 1, 1, 1)),
              head +
                  "0\nuniverseTime:1\ntimeUpdateTimestamp:1\nserverTime:1\nFTUE:true\nsubscription:confirmation\n"
                  "subscription-confirmation:confirmation\n\n" +
                  std::string(1, '\0'));
    // An empty label leaves out the subscription header altogether and does not write it without a
    // value.
    EXPECT_EQ(text(FTUEUtils::ComposeStompMessage({}, String(), 1, 1, 1)),
              head + "0\nuniverseTime:1\ntimeUpdateTimestamp:1\nserverTime:1\nFTUE:true\n\n" + std::string(1, '\0'))
        << "no label at all";
}

// Uses a second, unregistered socket beside the fixture's, so that one can close while the other
// goes on hearing the same session.
TEST_F(FTUEServiceTest, TheSocketOpensAtOnceAndHearsTheSessionOnlyWhileOpen) {
    StartWithWorld();
    const auto socket = Make<FTUEWebsocketService>(*Services);
    std::vector<std::string> events;
    // The listeners have to be added before the connection is requested, because the events fire
    // inside that call.
    socket->OnAuthenticated.Add([&] { events.push_back("authenticated"); });
    socket->OnWebsocketOpened.Add([&] { events.push_back("opened"); });
    socket->OnWebsocketDisconnected.Add([&] { events.push_back("disconnected"); });
    socket->OnSocketStatusChanged.Add([&](WebSocketStatus status) {
        events.push_back(status.Mode == WebSocketMode::Connected ? "connected" : "closed");
    });
    std::vector<MessageTypes> heard;
    std::vector<String> texts;
    socket->OnStompWebsocketMessageReceived.Add(
        [&](const auto&, const auto&, MessageTypes type) { heard.push_back(type); });
    socket->OnTextWebsocketMessageReceived.Add([&](const String& text) { texts.push_back(text); });
    EXPECT_FALSE(socket->HasWebsocketConnection());

    socket->RequestConnection();
    EXPECT_THAT(events, ElementsAre("authenticated", "opened", "connected")) << "all inside the call";
    EXPECT_TRUE(socket->HasWebsocketConnection());
    // Drops the frames of the start; both lists then begin empty and can be compared for the same
    // answer.
    Frames.clear();
    const String home = Service->FtuePlayer()->HomeSpaceNodeId;
    Subscriptions->SubscribeToSpaceNodeDetail("node-view", home);
    StepFrames(2);
    EXPECT_THAT(heard, ElementsAre(MessageTypes::SpaceNodeActivities));
    EXPECT_THAT(Labels(), ElementsAre("node-view")) << "a node's view is answered on its subscription";
    // A text is passed straight on to the text event, with no frame to wait for.
    socket->OnFTUETextMessageReceived("hello");
    EXPECT_THAT(texts, ElementsAre("hello"));

    socket->Disconnect();
    // On closing, the disconnect event comes before the change of status.
    EXPECT_THAT(events, ElementsAre("authenticated", "opened", "connected", "disconnected", "closed"));
    EXPECT_FALSE(socket->HasWebsocketConnection());
    Subscriptions->SubscribeToFaction("Dominion");
    StepFrames(2);
    EXPECT_EQ(heard.size(), 1u) << "a closed socket hears nothing";
    // The fixture's socket heard the node's answer and the faction's, while the closed one stopped
    // at the first.
    EXPECT_EQ(Frames.size(), 2u) << "the game's own still does";
}

// The fleet screens' rushes: each brings a travelling fleet in; an item used on a fleet spends one, whatever number
// was asked for; a redirection changes nothing.
TEST_F(FTUEServiceTest, EveryKindOfFleetRushBringsTheFleetInAndAnItemRushSpendsOneItem) {
    StartWithWorld();
    FTUEFleetRequestsService fleets(*Services);
    FTUEConsumableRequestsService consumables(*Services);
    const auto home = Service->Galaxy()->GetSpaceNodeByTemplate("node_home");
    const auto far = Service->Galaxy()->GetSpaceNodeByTemplate("node_far");
    // The names label a failure's trace and also pick out the one rush that costs an item.
    const std::vector<std::pair<const char*, std::function<void(const EntityId&)>>> rushes = {
        {"RushFleet", [&](const EntityId& id) { fleets.RushFleet(*Services, id); }},
        {"DevRushFleet", [&](const EntityId& id) { fleets.DevRushFleet(*Services, id); }},
        {"UseConsumable", [&](const EntityId& id) {
             // Asks for five items, although the check below expects just one to be spent.
             consumables.UseConsumable("ore", ConsumableTargetEntityType::Fleet, id.Id(), {}, 5, {}, {});
         }}};
    // A rush brings the fleet in the whole seconds of the first session's rush from now.
    Services->GetProvider<ISharedConstantsService>()->FleetTravelSettings()->FtueRushSeconds = 2.7f;
    for (const auto& [name, rush] : rushes) {
        SCOPED_TRACE(name);
        const auto& commander = Service->FtuePlayer()->Commanders.front();
        fleets.CreateFleet(*Services, EntityId(far->Id), EntityId(commander->Id), {{"unit_fighter", 1}}, false, {});
        StepFrames(2);
        ASSERT_EQ(Service->FtuePlayer()->ActiveFleets.size(), 1u);
        const auto fleet = Service->FtuePlayer()->ActiveFleets.front();
        const EntityId id(fleet->Id);
        // The fleet needs a few more frames after its creation before it has travel data, and the
        // checks below dereference that data.
        StepFrames(5);
        ASSERT_TRUE(fleet->TravelInfo) << "under way";
        // Tried while the fleet is under way, so that an accepted redirection would show as a
        // changed destination.
        fleets.RedirectFleet(*Services, id, EntityId(home->Id), {});
        StepFrames(2);
        EXPECT_EQ(fleet->TravelInfo->Destination(), far) << "a redirection is not taken";
        // Noted for each round anew, since the item rush lowers the stock for good.
        const int64_t ore = Ore();
        rush(id);
        StepFrames(1);
        // Within the millisecond that the travel's single-precision stretch may lose.
        EXPECT_NEAR(fleet->TravelInfo->GetArrivalTime(), Service->CurrentTime() + 2'000, 1);
        // One long step of 2.1 s passes the arrival at 2 s.
        StepFrames(1, 2.1);
        EXPECT_EQ(fleet->StationedLocationId, far->Id) << "rushed in";
        EXPECT_EQ(Ore(), ore - (std::string_view(name) == "UseConsumable" ? 1 : 0));
        Ref(fleet)->LandInBase();
        StepFrames(2);
        // The next round expects exactly one active fleet after its own order, so the landed one
        // is taken off the list by hand.
        Service->FtuePlayer()->ActiveFleets.clear();
    }
}

// The task card's collect button sends this request; the local world takes the task off its waiting list on a later
// frame and tells the client's tasks processor.
TEST_F(FTUEServiceTest, ACollectedTaskLeavesTheWaitingListOnALaterFrameAndAnUnknownOneChangesNothing) {
    Define("tsk_done", {With<TaskDefinitionData>([](auto&) {})});
    StartWithWorld();
    auto& player = *Service->FtuePlayer();
    // Put on the list directly, which spares the test from playing a job through to its end.
    player.WaitingTasks.push_back(FTUETaskContent::CreateNew("tsk_done", "job-done"));
    FTUEPlayerRequestService requests(*Services);
    // The start has already produced frames, so the comparisons are made against this count.
    const size_t before = Frames.size();
    requests.CollectTask("tsk_other");
    StepFrames(2);
    EXPECT_EQ(Frames.size(), before) << "a task that does not wait";
    ASSERT_EQ(player.WaitingTasks.size(), 1u);

    requests.CollectTask("tsk_done");
    EXPECT_EQ(player.WaitingTasks.size(), 1u) << "not inside the call";
    StepFrames(2);
    EXPECT_TRUE(player.WaitingTasks.empty());
    ASSERT_GT(Frames.size(), before);
    EXPECT_EQ(Labels().back(), PlayerId());
    // The frame may carry other records too, so the update only has to be among them.
    EXPECT_THAT(RecordTypes(*Frames.back().Frame), testing::Contains(MessageTypes::PlayerTasksUpdate));
    // Read from the client's side, which shows that the update was parsed and applied and not
    // merely sent.
    const auto tasks = Current<PlayerTasksUpdateData>(PlayerId());
    ASSERT_TRUE(tasks);
    EXPECT_TRUE(tasks->WaitingCollection.empty());
    EXPECT_FALSE(tasks->InProgress.empty()) << "the tasks in progress are listed still";
}

// Needs no running session: the chat is made on its own and tells its listeners inside the call.
TEST_F(FTUEServiceTest, TheOfflineChatTellsOfAMuteButKeepsNothing) {
    FTUEChatService chat;
    std::vector<std::pair<EntityId, bool>> told;
    // Records whether a list came along. Both expected entries say false, so a listener has to be
    // ready for a null list.
    chat.AddMuteListChangedListener(
        [&](const EntityId& id, const Ref<MuteListData>& list) { told.emplace_back(id, list != nullptr); });
    chat.MutePlayer("persona", RuntimeEntityRef(EntityId("player-2")));
    chat.UnmutePlayer(RuntimeEntityRef(EntityId("player-3")));
    EXPECT_THAT(told, ElementsAre(std::pair{EntityId("player-2"), false}, std::pair{EntityId("player-3"), false}));
    // The result is dereferenced at once, so an unknown channel has to give an empty list and not
    // null.
    EXPECT_TRUE(chat.GetMessageList(ChatChannel("id", "name"))->Messages.empty());
}

}  // namespace
}  // namespace Brask

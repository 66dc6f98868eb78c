/*
 * Exercises player tasks, operations, event history, rush items and special projects against a
 * game backend and HTTP server that run inside the test process. A test first calls Join, which
 * creates the account and session and opens the WebSocket that the other helpers depend on. Orders
 * then go out as text frames, while the socket's handler files what the server pushes by entity id
 * and counts the errors. Assertions compare two sources: the pushed data, which is what the player
 * was told, and the live world, which the tests also change directly to bring about a situation
 * quickly. Such direct changes reach the client only after a later step or flush, so checks on
 * pushed data mostly poll with PumpUntil.
 */
#include "devserver/game/task_orders.h"
#include "devserver/game/project_orders.h"

#include <gtest/gtest.h>

#include "components/messages.h"
#include "core/json.h"
#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "engine/net/web_socket.h"
#include "foundation/persistence/serializer.h"
#include "network/messages/message_parser.h"
#include "support/game/definition_packages.h"
#include "support/pump.h"
#include "support/temp_folder.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/ftue_requirements_helpers.h"

namespace Brask::DevServer {
namespace {

const std::string Token(64, 'a');

// GoogleTest builds a new fixture for each test, so the folder, world, server, pushes and counters
// below start afresh every time and no test sees another's orders.
class TaskOrdersTest : public testing::Test {
protected:
    void SetUp() override {
        // The function-local static packs the definitions once for the process; each test then
        // writes them into its own folder.
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_server.emplace();
        // The routes are mounted before the server starts, so a client that connects finds them in
        // place.
        m_game->Mount(m_server->Routes());
        m_server->Start();
    }
    void TearDown() override {
        // The socket's handler captures this fixture and writes to Pushed, which is destroyed
        // before m_socket, so the socket is closed here while the map still exists. The pointer is
        // null after the restart test, which closes its socket itself.
        if (m_socket) m_socket->Close();
    }

    /// A new player, connected and subscribed to its own view and its errors.
    void Join(const char* faction = "Dominion") {
        const auto request = Make<CreateAccountRequestData>();
        request->DisplayName = "Kestrel";
        request->BraskSecret = "one";
        request->Faction = faction;
        request->TesselToken = Token;
        // The account request is handed straight to the routes rather than sent over the network.
        // Its answer carries the session whose id authorises the socket and each later frame.
        const Response response =
            m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
        m_session = Serializer::Deserialize<Ref<CreateSessionResultData>>(response.Body)->Session;
        m_socket = Make<Engine::WebSocket>("ws://" + m_server->Address() + "/websocket");
        m_socket->UpgradeHeaders.AddHeader("Authorization", m_session->Id);
        // The handler is attached before Open, so that no frame can arrive unheard.
        m_socket->OnBinary.Add([this](const Bytes& bytes) {
            const Frame frame = Frame::Parse(AsText(bytes));
            MessageTypes type{};
            const auto message = MessageParser::ParseMessage(AsBytes(frame.Body), type);
            // The server names the subscription a push belongs to by the id given in the SUBSCRIBE
            // frame, so these names must match the ones used in Join and AwaitHandled.
            if (frame.Header("subscription") == "errors") ++Errors;
            if (frame.Header("subscription-confirmation") == "confirmation") ++m_confirmations;
            // Updates are appended, not replaced. One entity receives data of several types, and
            // Last needs the older entries to find the newest of a given type.
            for (const auto& [id, update] : message->EntityUpdates) {
                for (const auto& data : update->UpdatedData) Pushed[std::string(id)].push_back(data);
            }
        });
        m_socket->Open();
        ASSERT_TRUE(PumpUntil([&] { return m_socket->IsOpen(); }));
        // Errors are subscribed to before anything else, so that a refusal of any later frame is
        // counted.
        SendFrame("SUBSCRIBE", "errors", "/user/queue/errors", "");
        AwaitHandled();
        // The first step starts the player's tasks and offers the operations.
        m_game->Step();
        // The player's own view is asked for after the step, so the first push already holds the
        // tasks and operations that the step brought about.
        SendFrame("SUBSCRIBE", "me", "/brask/player/" + m_session->PlayerId.Str(), "");
        ASSERT_TRUE(PumpUntil([&] { return Pushed.contains(m_session->PlayerId.Str()); }));
    }
    void SendFrame(const char* command, const std::string& id, const std::string& destination,
                   const std::string& body) {
        // A frame is the command line, the headers, an empty line, the body and a closing null
        // character. The null is passed as an argument because one inside the format literal would
        // end the string early.
        m_socket->Send(AsBytes(fmt::format("{}\nAuthorization:{}\nid:{}\ndestination:{}\n\n{}{}", command,
                                           m_session->Id, id, destination, body, '\0')));
    }
    /// Sends an order and waits until the server has carried it out or refused it, and all that it pushed is in.
    void Order(const std::string& destination, const std::string& body) {
        SendFrame("SEND", "", destination, body);
        AwaitHandled();
    }
    /// Waits until the server has handled every frame sent so far: it handles a socket's frames in turn and answers
    /// each subscription to the confirmations at once, so whatever it sent for the frames before has arrived when
    /// that answer does. A push that came before an order was answered is not taken for its answer.
    void AwaitHandled() {
        // The count is read before the frame goes out, so only a new confirmation ends the wait:
        // with four received so far, it waits for the fifth.
        const int before = m_confirmations;
        SendFrame("SUBSCRIBE", "confirmation", "/user/queue/confirmation", "");
        EXPECT_TRUE(PumpUntil([&] { return m_confirmations > before; }));
    }
    // Searches the pushes for an entity from the newest back and returns the first of type T,
    // passing over other types pushed since. The result is null if the entity or the type has not
    // arrived, so callers either check it or wait for it first.
    template <class T>
    Ref<T> Last(const std::string& id) const {
        const auto found = Pushed.find(id);
        if (found == Pushed.end()) return nullptr;
        for (auto data = found->second.rbegin(); data != found->second.rend(); ++data) {
            if (const auto match = data->template As<T>()) return match;
        }
        return nullptr;
    }
    // Looks the player up in the live world on each call, so it also works on a world that was
    // rebuilt. Changes made through it act on the server's own state and skip the checks an order
    // would go through.
    Ref<FTUEPlayerContent> Player() { return m_game->Live().FindPlayer(m_session->PlayerId.Str()); }
    // Reads the live inventory, not the pushes, so no wait for the client is needed. A missing
    // stack counts as 0, which lets tests compare balances without caring whether the player ever
    // held the item.
    int64_t Count(const char* item) {
        const auto stack = Player()->Inventory->GetItemStack(item);
        return stack ? stack->Count : 0;
    }
    /// The player's offered operations as pushed, by template.
    std::map<std::string, std::string> Operations() const {
        // Key and value are both the operation's id. The map is sorted, so begin() gives the
        // lowest id, and it must not be called on an empty map.
        std::map<std::string, std::string> ids;
        for (const auto& [id, data] : Pushed) {
            if (id.find("_operation_") == std::string::npos) continue;
            // Special entities without operation data are passed over. An operation drops out once
            // its newest push says IsComplete, which is before its reward has been collected.
            if (Last<OperationUpdateData>(id) && !Last<OperationUpdateData>(id)->UpdateData->IsComplete) ids[id] = id;
        }
        return ids;
    }

    // Declared first and so destroyed last: the platform and the game both work in folders beneath
    // it.
    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    // Optional so that it can be built after the content is written, and so that the restart test
    // can destroy it and build another over the same folder.
    std::optional<GameBackend> m_game;
    // Declared after the game whose routes it serves, so it is destroyed before the game.
    std::optional<HttpServer> m_server;
    Ref<SessionData> m_session;
    Ref<Engine::WebSocket> m_socket;
    // All data received, by entity id, oldest first. Nothing is removed during a test.
    std::map<std::string, std::vector<Ref<IData>>> Pushed;
    // A running total of frames on the errors subscription. Tests compare it with the number of
    // refusals expected so far, or with its value before an order.
    int Errors = 0;
    int m_confirmations = 0;
};

// Sends the same collect order three times: while the task runs, when it waits for collection, and
// after it was collected. Only the second pays, so Errors reads 1, 1 and then 2, and the credits
// rise by 1000 once.
TEST_F(TaskOrdersTest, ATaskCompletesWhenItsObjectiveHoldsAndIsCollectedOnce) {
    Join();
    const std::string me = m_session->PlayerId.Str();
    auto tasks = Last<PlayerTasksUpdateData>(me);
    ASSERT_TRUE(tasks);
    ASSERT_EQ(tasks->InProgress.size(), 1u);
    EXPECT_EQ(tasks->InProgress.at(0)->Task, "tsk_live_00_headquarters");
    EXPECT_TRUE(Pushed.contains(tasks->InProgress.at(0)->JobId.ToString().Str())) << "the job comes with the player";

    const char* collect = R"({"TaskTemplate": "tsk_live_00_headquarters"})";
    Order("/brask/player/tasks/complete", collect);
    EXPECT_EQ(Errors, 1) << "nothing to collect while the task runs";

    // The objective holds once the headquarters reach level 2.
    for (const auto& building : Player()->Buildings) {
        // The level is set on the live building without an upgrade order. The task does not notice
        // until the next step looks at its objective.
        if (building->Template.Contains("headquarters")) building->Level = 2;
    }
    m_game->Step();
    ASSERT_TRUE(PumpUntil([&] {
        const auto update = Last<PlayerTasksUpdateData>(me);
        return update && !update->WaitingCollection.empty();
    }));
    tasks = Last<PlayerTasksUpdateData>(me);
    EXPECT_EQ(tasks->WaitingCollection.at(0), "tsk_live_00_headquarters");
    // The child starts as soon as the parent's objective holds, not when the reward is collected,
    // so for a while one task waits and another runs.
    ASSERT_EQ(tasks->InProgress.size(), 1u);
    EXPECT_EQ(tasks->InProgress.at(0)->Task, "tsk_live_01_shipyard") << "its child starts";

    // Read just before collecting, so that the difference is the task's reward alone.
    const int64_t credits = Count("credits");
    Order("/brask/player/tasks/complete", collect);
    EXPECT_TRUE(PumpUntil([&] { return Last<PlayerTasksUpdateData>(me)->WaitingCollection.empty(); }));
    EXPECT_EQ(Count("credits"), credits + 1000);
    Order("/brask/player/tasks/complete", collect);
    EXPECT_EQ(Errors, 2) << "a second collection is refused";
    EXPECT_EQ(Count("credits"), credits + 1000);
    EXPECT_TRUE(Player()->HasEventHistory(PlayerHistoryEvent::TasksCompleted, "tsk_live_00_headquarters"));
    EXPECT_TRUE(Player()->HasEventHistory(PlayerHistoryEvent::AchievementTaskCompleted, "tsk_live_00_headquarters"))
        << "it stands for an achievement";
}

// A newcomer's guidance goes on through the first hour: each task of the live chain stays under way until the player
// does what its objective counts, as the server counts it, and then its child is pinned, to the last one.
TEST_F(TaskOrdersTest, TheLiveChainLeadsANewcomerFromTaskToTaskToItsLastOne) {
    // The faction matters: the building and ship templates in the chain below are the
    // Insurgency's.
    Join("Insurgency");
    const std::string me = m_session->PlayerId.Str();
    auto& world = m_game->Live();
    const auto host = world.HostOf(me);
    // Raises each building whose template contains the kind. The maximum keeps a building that is
    // already higher from being lowered.
    const auto raise = [&](const char* kind, int32_t level) {
        for (const auto& building : Player()->Buildings) {
            if (building->Template.Contains(kind)) building->Level = std::max(building->Level, level);
        }
    };
    const auto build = [&](const char* buildingTemplate, int32_t slot) {
        Player()->Buildings.push_back(FTUEBuilding::CreateNew(world.Services(), *host, buildingTemplate, me, 1, slot));
    };
    // The order of the three calls is fixed: only a running operation can be rushed, and only a
    // finished one completed. The wait in between makes sure the rush took effect before the
    // reward is asked for.
    const auto completeAnOperation = [&] {
        const std::string id = Operations().begin()->first;
        const auto body = fmt::format(R"({{"OperationId": "{}"}})", id);
        Order("/brask/player/operations/start", body);
        Order("/brask/player/operations/rush", body);
        ASSERT_TRUE(PumpUntil([&] { return Last<OperationUpdateData>(id)->UpdateData->IsComplete; }));
        Order("/brask/player/operations/complete", body);
        ASSERT_TRUE(PumpUntil([&] { return !Operations().contains(id); }));
    };
    // Pairs each task with the player's action that fulfils it, in the order of the chain. The
    // loop expects the next entry to be under way once the one before is done, so entries cannot
    // be reordered or left out.
    const std::pair<const char*, std::function<void()>> chain[] = {
        {"tsk_live_00_headquarters", [&] { raise("headquarters", 2); }},
        {"tsk_live_01_shipyard", [&] { raise("shipyard", 2); }},
        {"tsk_live_02_hangar", [&] { raise("shiphanger", 2); }},
        {"tsk_live_03_operation", completeAnOperation},
        {"tsk_live_04_research_lab", [&] { build("bld_insurgent_researchlab", 8); }},
        {"tsk_live_05_train",
         [&] {
             // Ships of the other faction's kind count for nothing.
             FTUERequirementsHelpers::OnUnitTrained(*host, "ship_dominion_starfighter", 10);
             FTUERequirementsHelpers::OnUnitTrained(*host, "ship_insurgent_starfighter", 9);
             // The ten Insurgency ships come as nine and one with a step between them, so the
             // training reaches the task in two parts that have to add up.
             m_game->Step();
             FTUERequirementsHelpers::OnUnitTrained(*host, "ship_insurgent_starfighter", 1);
         }},
        {"tsk_live_06_mine", [&] { FTUERequirementsHelpers::OnResourceMined(*host, "chromium", 200); }},
        {"tsk_live_07_corsairs", [&] { TaskOrders::ComputerFleetsBeaten(world, me); }},
        {"tsk_live_08_cantina", [&] { raise("cantina", 2); }},
        {"tsk_live_09_commander", [&] { Player()->Commanders.push_back(Make<FTUECommander>()); }},
        {"tsk_live_10_workshop", [&] { build("bld_insurgent_materials", 10); }},
        {"tsk_live_11_alliance", [&] { Player()->Alliance = "alliance_1"; }},
        {"tsk_live_12_headquarters", [&] { raise("headquarters", 3); }},
    };
    // Gives the running task's name only if exactly one runs, and an empty string otherwise.
    // Comparing it with a name therefore also shows that no second task runs beside it.
    const auto underWay = [&] {
        const auto tasks = Last<PlayerTasksUpdateData>(me);
        return tasks && tasks->InProgress.size() == 1 ? tasks->InProgress.front()->Task.Str() : std::string();
    };
    for (const auto& [task, play] : chain) {
        SCOPED_TRACE(task);
        ASSERT_TRUE(PumpUntil([&] { return underWay() == task; })) << "under way: " << underWay();
        // A step without any action by the player must leave the task running. AwaitHandled brings
        // in whatever that step pushed, so the check does not pass merely because the news is
        // still on its way.
        m_game->Step();
        AwaitHandled();
        EXPECT_EQ(underWay(), task) << "it waits for the player";
        play();
        // What the world hears of with each of these, which the test does in its stead.
        world.NoteChanged(me);
        m_game->Step();
        // The task must be seen waiting before it is collected, since collecting a task that still
        // runs is refused and would add to Errors.
        ASSERT_TRUE(PumpUntil([&] {
            const auto tasks = Last<PlayerTasksUpdateData>(me);
            return tasks && std::ranges::find(tasks->WaitingCollection, String(task)) != tasks->WaitingCollection.end();
        }));
        Order("/brask/player/tasks/complete", fmt::format(R"({{"TaskTemplate": "{}"}})", task));
    }
    EXPECT_TRUE(PumpUntil([&] { return Last<PlayerTasksUpdateData>(me)->InProgress.empty(); })) << "the chain's end";
    // Shows that all the collect orders, and the three operation orders of the fourth task, were
    // accepted.
    EXPECT_EQ(Errors, 0);
}

TEST_F(TaskOrdersTest, WhatThePlayerHasSeenIsRecordedInTheirHistory) {
    Join();
    const auto request = Make<RecordPlayerHistoryEventRequestData>();
    request->EventId = PlayerHistoryEvent::Tutorial;
    request->SubKey = "dlg_live_02_hangar";
    request->Count = 1;
    // The accepted event is checked in three places: no error came back, the live history holds
    // it, and the pushed history shows the key with a count of 1.
    Order("/brask/player/eventHistory/record/", Serializer::Serialize(request).Str());
    EXPECT_EQ(Errors, 0);
    EXPECT_TRUE(Player()->HasEventHistory(PlayerHistoryEvent::Tutorial, "dlg_live_02_hangar"));
    const auto history = Last<PlayerEventHistoryData>(m_session->PlayerId.Str());
    ASSERT_TRUE(history);
    EXPECT_EQ(history->Events.At(PlayerHistoryEvent::Tutorial)->Entries.At("dlg_live_02_hangar"), 1);
    // This body names the event but no SubKey. It is refused, so Errors goes from 0 to 1.
    Order("/brask/player/eventHistory/record/", R"({"EventId": "Tutorial"})");
    EXPECT_EQ(Errors, 1) << "an event needs its key";
}

// Takes one operation through its life and tries a wrong order at each stage. Errors counts them:
// completing before the start (1), a second start (2), a second rush (3), a second completion (4)
// and an unknown operation's id (5).
TEST_F(TaskOrdersTest, AnOperationIsStartedRushedAndCompletedForItsReward) {
    Join("Insurgency");
    const auto offered = Operations();
    ASSERT_EQ(offered.size(), 3u) << "the faction's three operations";
    std::string patrol, salvage;
    for (const auto& [id, ignored] : offered) {
        if (patrol.empty())
            patrol = id;
        else if (salvage.empty())
            salvage = id;
    }
    const auto body = [](const std::string& id) { return fmt::format(R"({{"OperationId": "{}"}})", id); };

    Order("/brask/player/operations/complete", body(patrol));
    EXPECT_EQ(Errors, 1) << "not done yet";
    Order("/brask/player/operations/start", body(patrol));
    ASSERT_TRUE(PumpUntil([&] { return Last<OperationUpdateData>(patrol)->UpdateData->InProgress; }));
    Order("/brask/player/operations/start", body(patrol));
    EXPECT_EQ(Errors, 2) << "started already";

    // The clock is not held here, so the time left and with it the price can vary. The test asks
    // only that the balance falls; the next test checks the exact price.
    const int64_t crystals = Count("crystals");
    Order("/brask/player/operations/rush", body(patrol));
    ASSERT_TRUE(PumpUntil([&] { return Last<OperationUpdateData>(patrol)->UpdateData->IsComplete; }));
    EXPECT_LT(Count("crystals"), crystals) << "a rush costs the time that is left";
    Order("/brask/player/operations/rush", body(patrol));
    EXPECT_EQ(Errors, 3) << "nothing left to rush";

    const int64_t credits = Count("credits");
    Order("/brask/player/operations/complete", body(patrol));
    // Waiting for three offers again, without the completed id, shows that a replacement came and
    // not just that the old one left.
    EXPECT_TRUE(PumpUntil([&] { return Operations().size() == 3u && !Operations().contains(patrol); }))
        << "the operation is offered again under a new id";
    EXPECT_GT(Count("credits") + Count("ferralloy"), credits);
    Order("/brask/player/operations/complete", body(patrol));
    EXPECT_EQ(Errors, 4) << "completed once";
    Order("/brask/player/operations/start", body("someone_else_operation_0"));
    EXPECT_EQ(Errors, 5);
}

// A paid rush costs the whole seconds left at the rush price: a player who holds exactly that pays it all; one short,
// the rush is refused, saying what it costs, and neither the crystals nor the operation change.
TEST_F(TaskOrdersTest, APaidRushIsPaidWithExactlyItsPriceAndOneShortIsRefusedWithNothingSpent) {
    Join();
    // The price follows from the time left, so the clock is stopped before the start. Otherwise a
    // second gone by could change the price between the two attempts.
    m_game->Live().HoldClock();
    const std::string patrol = Operations().begin()->first;
    Order("/brask/player/operations/start", fmt::format(R"({{"OperationId": "{}"}})", patrol));
    ASSERT_TRUE(PumpUntil([&] { return Last<OperationUpdateData>(patrol)->UpdateData->InProgress; }));
    const auto request = Make<RushOperationRequestData>();
    request->OperationId = patrol;
    const auto refusal = [&] {
        try {
            // Calls the order directly instead of through the socket, because the words of the
            // refusal are wanted and Errors only counts. An empty result means the order was
            // accepted.
            TaskOrders(m_game->Live(), m_session->PlayerId.Str()).RushOperation(*request);
            // Sends out what the rush changed, which the wait at the end of the test relies on. A
            // refusal throws past it.
            m_game->Live().Flush();
        } catch (const RefusedOrder& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    // The patrol's five minutes, at 0.02 crystals a second.
    constexpr int64_t price = 6;
    // This is the live stack itself, so setting its Count sets the player's balance.
    const auto crystals = Player()->Inventory->GetItemStack("crystals");
    // Five minutes are 300 seconds, and 300 times 0.02 is 6 crystals. A balance of 5 is therefore
    // one short, and a balance of 6 ends at exactly 0.
    crystals->Count = price - 1;
    EXPECT_EQ(refusal(), "You do not have 6 \"crystals\"");
    EXPECT_EQ(Count("crystals"), price - 1) << "nothing spent";
    crystals->Count = price;
    EXPECT_EQ(refusal(), "");
    EXPECT_EQ(Count("crystals"), 0);
    ASSERT_TRUE(PumpUntil([&] { return Last<OperationUpdateData>(patrol)->UpdateData->IsComplete; }));
}

TEST_F(TaskOrdersTest, RushItemsTakeTimeOffARunningOperationAndARefusedUseSaysWhyAndSpendsNothing) {
    Join();
    const std::string patrol = Operations().begin()->first;
    // Uses an item through the HTTP route, authorised by the session's id, and returns the parsed
    // answer.
    const auto use = [&](const char* item, int quantity) {
        const Json body{{"Consumable", item},
                        {"TargetEntityType", "Operation"},
                        {"Quantity", quantity},
                        {"TargetEntityId", patrol}};
        const Response answer = m_server->Routes().Answer(
            {"POST", "/player/useConsumable", {{"Authorization", m_session->Id.Str()}}, body.dump(), {}});
        // A use that the rules refuse is answered with status 200 as well. Whether it worked
        // stands in UseConsumableOutcome, which the callers check.
        EXPECT_EQ(answer.Status, 200) << answer.Body;
        return ParseJson(answer.Body);
    };
    // AddItem takes these for the messages about its change; the test has no further use for them.
    MessageBuffers bytes;
    MessageTypeList types;
    Player()->Inventory->AddItem("con_rush_1m", 9, bytes, types);
    // Counted after the nine are added, so the later checks hold whatever the player began with.
    const int64_t minutes = Count("con_rush_1m");

    // Before the operation runs there is no timer to take time off: the answer says so, and no item is spent.
    const Json idle = use("con_rush_1m", 1);
    EXPECT_EQ(idle.at("UseConsumableOutcome"), "RequirementsNotMet");
    EXPECT_EQ(idle.at("Message"), "The operation is not running");
    // An item that moves a base cannot be used on an operation at all.
    const Json relocation = use("con_relocate_base", 1);
    EXPECT_EQ(relocation.at("UseConsumableOutcome"), "RequirementsNotMet");
    EXPECT_EQ(relocation.at("Message"), "The item cannot be used on a target of the kind Operation");
    // Neither refusal may take an item. The relocation item was not added by this test, so the one
    // counted next belongs to the new player's own stock.
    EXPECT_EQ(Count("con_rush_1m"), minutes);
    EXPECT_EQ(Count("con_relocate_base"), 1);

    // The patrol runs five minutes: a minute off leaves four, and the five of eight items that it takes finish it.
    Order("/brask/player/operations/start", fmt::format(R"({{"OperationId": "{}"}})", patrol));
    ASSERT_TRUE(PumpUntil([&] { return Last<OperationUpdateData>(patrol)->UpdateData->InProgress; }));
    // The operation's end as last pushed: the time of the timeline's final entry in milliseconds,
    // or 0 if the timeline is empty. Comparing ends rather than remaining times keeps the check
    // independent of time passing meanwhile.
    const auto end = [&] {
        const auto& timeline = Last<OperationUpdateData>(patrol)->UpdateData->ProgressState->ProgressTimeline;
        return timeline.empty() ? int64_t{0} : timeline.back()->UniverseTime;
    };
    const int64_t started = end();
    const Json one = use("con_rush_1m", 1);
    EXPECT_EQ(one.at("UseConsumableOutcome"), "Success");
    EXPECT_EQ(one.at("QuantityUsed"), 1);
    EXPECT_EQ(Count("con_rush_1m"), minutes - 1);
    // One item moves the end forward by one minute, 60,000 milliseconds. On failure the actual
    // shift is printed.
    EXPECT_TRUE(PumpUntil([&] { return end() == started - 60'000; })) << end() - started;
    EXPECT_FALSE(Last<OperationUpdateData>(patrol)->UpdateData->IsComplete);
    // Eight are offered, but at most four minutes are left. Three items would leave a remainder
    // and the fourth ends the operation, so four are used and four stay with the player.
    const Json rest = use("con_rush_1m", 8);
    EXPECT_EQ(rest.at("UseConsumableOutcome"), "Success");
    EXPECT_EQ(rest.at("QuantityUsed"), 4);
    // One item from the first use and four from the second make five spent.
    EXPECT_EQ(Count("con_rush_1m"), minutes - 5);
    ASSERT_TRUE(PumpUntil([&] { return Last<OperationUpdateData>(patrol)->UpdateData->IsComplete; }));
}

TEST_F(TaskOrdersTest, AnOperationRunsOutOnItsOwnAndOnlyOneStandardOneRunsAtOnce) {
    Join();
    std::vector<std::string> ids;
    // The ids are kept in a list because Operations() leaves out completed ones, and the end of
    // the test counts exactly those.
    for (const auto& [id, ignored] : Operations()) ids.push_back(id);
    ASSERT_EQ(ids.size(), 3u);
    const auto body = [](const std::string& id) { return fmt::format(R"({{"OperationId": "{}"}})", id); };
    // Tries to start each operation that is not running yet and returns how many were accepted. An
    // order counts as accepted if Errors did not change; that is reliable because Order returns
    // only once the answer is in.
    const auto startEach = [&] {
        int started = 0;
        for (const auto& id : ids) {
            if (Last<OperationUpdateData>(id)->UpdateData->InProgress) continue;
            const int before = Errors;
            Order("/brask/player/operations/start", body(id));
            if (Errors == before) ++started;
        }
        return started;
    };
    const int64_t crystals = Count("crystals");
    int started = startEach();
    EXPECT_EQ(started, 1) << "one standard operation; the alliance one needs an alliance";
    const auto alliance = std::ranges::find_if(ids, [&](const auto& id) {
        return Last<OperationUpdateData>(id)->UpdateData->OperationType == OperationType::Alliance;
    });
    // Checked before the iterator is used below.
    ASSERT_NE(alliance, ids.end());
    EXPECT_FALSE(Last<OperationUpdateData>(*alliance)->UpdateData->InProgress);
    // One start was accepted and two were refused by now, and none of the three took crystals.
    EXPECT_EQ(Count("crystals"), crystals) << "a refused start takes nothing";
    // Once the player has an alliance, its operation runs beside the standard one.
    CreateAllianceRequestData founding;
    founding.DisplayName = "KEST";
    founding.Description = "For tests";
    // The alliance is founded on the server directly. In the second round the running operation is
    // skipped and the other standard one is refused again, so only the alliance operation starts.
    ASSERT_EQ(m_game->AlliancesOf(m_session->PlayerId.Str()).Create(founding)->AllianceCreationOutcome,
              AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
    EXPECT_EQ(startEach(), 1);
    EXPECT_TRUE(PumpUntil([&] { return Last<OperationUpdateData>(*alliance)->UpdateData->InProgress; }));
    // Adds the alliance operation, so two completed ones are expected at the end.
    ++started;
    // Moves the game's time on by 2000 seconds, a little over 33 minutes, with a step after each
    // second. No rush or complete order is given, so the operations can only finish by time.
    for (int second = 0; second < 2000; ++second) {
        m_game->Live().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
    }
    // All three ids are counted, so the operation that never started must not show as complete
    // either.
    EXPECT_TRUE(PumpUntil([&] {
        return std::ranges::count_if(ids, [&](const auto& id) {
                   return Last<OperationUpdateData>(id)->UpdateData->IsComplete;
               }) == started;
    }));
}

}  // namespace
}  // namespace Brask::DevServer

namespace Brask::DevServer {
namespace {

TEST_F(TaskOrdersTest, RunningOperationsOutliveARestartAndFinishAtTheirTime) {
    Join();
    std::vector<std::string> ids;
    for (const auto& [id, ignored] : Operations()) ids.push_back(id);
    ASSERT_FALSE(ids.empty());
    Order("/brask/player/operations/start", fmt::format(R"({{"OperationId": "{}"}})", ids.front()));
    const auto started = Last<OperationUpdateData>(ids.front());
    // The pointer is tested first because Last may return null.
    ASSERT_TRUE(started && started->UpdateData->InProgress);
    // The player's view of tasks and operations as bytes, kept to compare with the view from the
    // rebuilt world.
    const Bytes before =
        TaskOrders::Snapshot(m_game->Live(), m_session->PlayerId.Str(), "/brask/player/" + m_session->PlayerId.Str());

    // The client goes first, then the server that holds the game's routes, and the game last.
    // Clearing the pointer makes TearDown skip the closed socket.
    m_socket->Close();
    m_socket = nullptr;
    m_server.reset();
    // The save must come before the reset, since the next game has only the folder to restore the
    // world from.
    m_game->Save();
    m_game.reset();
    m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
    const std::string me = m_session->PlayerId.Str();
    EXPECT_EQ(TaskOrders::Snapshot(m_game->Live(), me, "/brask/player/" + me), before)
        << "the same operations, in the same state";
    MessageTypes type{};
    bool complete = false;
    // There is no socket any more, so each pass steps the world by a second and reads the
    // operation's state from a new snapshot. The loop ends at the first complete one, or after
    // 2000 seconds if none comes.
    for (int second = 0; second < 2000 && !complete; ++second) {
        m_game->Live().AdvanceClock(std::chrono::seconds(1));
        m_game->Step();
        const auto message =
            MessageParser::ParseMessage(TaskOrders::Snapshot(m_game->Live(), me, "/brask/player/" + me), type);
        for (const auto& [id, update] : message->EntityUpdates) {
            if (std::string(id) != ids.front()) continue;
            for (const auto& data : update->UpdatedData) {
                if (const auto operation = data.As<OperationUpdateData>()) complete = operation->UpdateData->IsComplete;
            }
        }
    }
    EXPECT_TRUE(complete);
}

}  // namespace
}  // namespace Brask::DevServer

namespace Brask::DevServer {
namespace {

/// The faction's running special project as the player's view carries it: its id, and the player's part in it.
struct PushedProject {
    // Empty if the view carries no matching project; Part is null then.
    std::string Id;
    Ref<PlayerSpecialProjectData> Part;
};

TEST_F(TaskOrdersTest, TheFactionsSpecialProjectCountsMissionsFromThePlayersActionsAndGrantsEachTierOnce) {
    Join("Insurgency");
    const std::string me = m_session->PlayerId.Str();
    // The player's part in the project with the id's prefix: the faction's own, or that of the planet where its new
    // players settle or of its sector.
    const auto projectOf = [&](std::string_view prefix) {
        const auto update = Last<PlayerSpecialProjectUpdateData>(me);
        // The view must hold exactly three projects: the faction's, the planet's and the sector's.
        // Until then the result is empty, which lets PumpUntil poll this safely before the first
        // push.
        if (!update || update->SpecialProjects.size() != 3) return PushedProject{};
        for (const auto& part : update->SpecialProjects) {
            const std::string id = part->SpecialProjectId.ToString().Str();
            if (id.starts_with(prefix)) return PushedProject{id, part};
        }
        return PushedProject{};
    };
    const auto project = [&] { return projectOf("special_project_"); };
    ASSERT_TRUE(PumpUntil([&] { return !project().Id.empty(); })) << "the player takes part at once";
    const std::string id = project().Id;
    // The project itself is pushed as an entity of its own, apart from the player's part in it, so
    // it needs its own wait.
    ASSERT_TRUE(PumpUntil([&] { return Last<FactionSpecialProjectData>(id) != nullptr; }));
    EXPECT_EQ(Last<FactionSpecialProjectData>(id)->Faction, "Insurgency");
    const auto home = m_game->Live().StartingHome("Insurgency");
    ASSERT_TRUE(home);
    const std::string planetProject = projectOf("planet_project_").Id;
    const std::string sectorProject = projectOf("sector_project_").Id;
    ASSERT_TRUE(PumpUntil([&] {
        return Last<PlanetSpecialProjectData>(planetProject) && Last<SectorSpecialProjectData>(sectorProject);
    }));
    const auto planet = Last<PlanetSpecialProjectData>(planetProject);
    EXPECT_EQ(planet->PlanetId.ToString(), home->Id);
    // Template and faction are joined into one string, so a single comparison checks both.
    EXPECT_EQ(planet->PlanetTemplate + " " + planet->Faction, home->Template + " Insurgency");
    const auto sector = Last<SectorSpecialProjectData>(sectorProject);
    EXPECT_EQ(sector->SectorId.ToString(), home->Sector()->Id);
    EXPECT_EQ(sector->SectorTemplate + " " + sector->Faction, home->Sector()->Template + " Insurgency");
    EXPECT_EQ(Last<SpecialProjectSummaryData>(id)->SpecialProjectPoints, 0);
    ASSERT_EQ(project().Part->Missions.Count(), 2);
    // Missions are keyed by the id of their job, and that job is pushed separately under the same
    // id.
    for (const auto& [job, info] : project().Part->Missions) {
        EXPECT_TRUE(Last<JobUpdateData>(job.ToString().Str())) << "each mission is a job of the player's own";
    }

    // An operation completed is one round of the operations mission: its points go to the player and the project,
    // and the first prize track tier (100 points) is granted.
    std::string patrol = Operations().begin()->first;
    const auto body = [](const std::string& operation) { return fmt::format(R"({{"OperationId": "{}"}})", operation); };
    Order("/brask/player/operations/start", body(patrol));
    Order("/brask/player/operations/rush", body(patrol));
    Order("/brask/player/operations/complete", body(patrol));
    // Read after the operation was completed and before the step that grants the tiers, so the
    // operation's own reward does not enter the difference.
    const int64_t credits = Count("credits");
    m_game->Step();
    // Part is null while no project is found, so it is tested before its points are read.
    ASSERT_TRUE(PumpUntil([&] { return project().Part && project().Part->PointsEarned == 100; }));
    EXPECT_TRUE(PumpUntil([&] { return Last<SpecialProjectSummaryData>(id)->SpecialProjectPoints == 100; }));
    // Each of the three projects grants 1000 credits for its first tier, 3000 together.
    EXPECT_EQ(Count("credits"), credits + 3000) << "the first tier of each of the three projects";
    // Summed over both missions, so a total of 1 shows that the operation advanced one of them and
    // left the other alone.
    int32_t rounds = 0;
    for (const auto& [job, info] : project().Part->Missions) rounds += info->TimesCompleted;
    EXPECT_EQ(rounds, 1);
    // The points still stand at the tier's threshold, yet another step must not pay again.
    m_game->Step();
    EXPECT_EQ(Count("credits"), credits + 3000) << "a tier is granted once";

    // The dialog is marked seen; a project that is not the player's is refused.
    EXPECT_FALSE(project().Part->DialogViewed);
    Order("/brask/player/specialproject/" + id + "/dialogViewed", "");
    EXPECT_TRUE(PumpUntil([&] { return project().Part->DialogViewed; }));
    const int errors = Errors;
    Order("/brask/player/specialproject/special_project_99/dialogViewed", "");
    EXPECT_EQ(Errors, errors + 1);

    // A Dominion player gets the Dominion project, which the Insurgency player's views do not show.
    m_game->Live().AddPlayer("rival", "Dominion", "Rival", "");
    m_game->Step();
    std::string rivals;
    // Takes a snapshot for each player in turn and keeps the rival's.
    for (const auto& each : m_game->Live().PlayerIds()) {
        const Bytes view = ProjectOrders::Snapshot(m_game->Live(), each, "/brask/player/" + each);
        if (each == "rival") rivals = std::string(AsText(view));
    }
    ASSERT_FALSE(rivals.empty());
    // The player's own project gives a non-empty view, which gives meaning to the empty ones
    // expected below.
    EXPECT_FALSE(ProjectOrders::Snapshot(m_game->Live(), me, "/brask/specialproject/" + id).empty());
    bool hidden = true;
    // Tries the numbers 0 to 3 and passes over the player's own project. A single non-empty view
    // turns hidden false, and it stays false.
    for (int n = 0; n < 4; ++n) {
        const std::string other = fmt::format("special_project_{}", n);
        if (other == id) continue;
        hidden = hidden && ProjectOrders::Snapshot(m_game->Live(), me, "/brask/specialproject/" + other).empty();
    }
    EXPECT_TRUE(hidden) << "another faction's project is not the player's to see";
}

}  // namespace
}  // namespace Brask::DevServer

namespace Brask::DevServer {
namespace {

// A task or operation order that the rules forbid is refused in words and changes neither the operation nor the
// player's history.
TEST_F(TaskOrdersTest, ATaskOrderTheRulesForbidIsRefusedInWordsAndChangesNothing) {
    Join();
    // The id given here is the start of other_operation_0, the operation that a case below tries
    // to start for the wrong player.
    m_game->Live().AddPlayer("other", "Dominion", "Other", "");
    m_game->Live().Stir("other");
    m_game->Step();
    const std::string patrol = Operations().begin()->first;
    // Builds an order that runs later. The id is captured by copy, because the argument may be
    // gone by the time the case is carried out.
    const auto start = [](const std::string& id) {
        return [=](TaskOrders& orders) {
            StartOperationRequestData request;
            request.OperationId = id;
            orders.StartOperation(request);
        };
    };
    // A reference into the live player, so that a case can set the rate to 0. The copy on the next
    // line is what the loop puts back.
    auto& rate = Player()->GetProgressPointRate(ProgressType::Operations)->Rate;
    const auto operationsRate = rate;
    auto rush = Make<RushConsumableData>();
    rush->TimeReduction = 60;
    rush->TimeMultiplier = UnsetFloat;
    // The item is valid for building upgrades only, so using it on an operation must fail on its
    // kind.
    rush->AvailableRushTypes = {RushType::BuildingUpgrade};
    // Each case gives an order, the exact words of its refusal and, if needed, a change to the
    // world to make beforehand. Prepare is null by default and is tested before it is called.
    const struct {
        const char* Name;
        std::function<void(TaskOrders&)> Order;
        std::string Words;
        std::function<void()> Prepare = nullptr;
    } cases[] = {
        {"a history event taken back",
         [](TaskOrders& orders) {
             RecordPlayerHistoryEventRequestData request;
             request.EventId = PlayerHistoryEvent::Tutorial;
             request.SubKey = "dlg_live_02_hangar";
             request.Count = -1;
             orders.RecordEvent(request);
         },
         "A history event cannot be taken back"},
        {"another player's operation", start("other_operation_0"), "The operation \"other_operation_0\" is not yours"},
        {"an operation without a rate", start(patrol), "The player cannot run operations", [&] { rate = 0; }},
        {"an item for other timers",
         [&](TaskOrders& orders) { orders.RushWithItems(RuntimeEntityRef(EntityId(patrol)), *rush, 1); },
         "The item cannot rush an operation"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        if (each.Prepare) each.Prepare();
        std::string words;
        try {
            TaskOrders orders(m_game->Live(), m_session->PlayerId.Str());
            each.Order(orders);
        } catch (const Error& refused) {
            // If nothing is thrown, words stays empty and the comparison below fails, so an order
            // accepted by mistake does not go unnoticed.
            words = refused.what();
        }
        // Restored before any check, so a zero rate cannot be the reason that the next case is
        // refused.
        rate = operationsRate;
        EXPECT_EQ(words, each.Words);
        // Anything the refused order had changed would be pushed by the flush and received by the
        // wait. Without them the check on the operation could pass on old data.
        m_game->Live().Flush();
        AwaitHandled();
        EXPECT_FALSE(Last<OperationUpdateData>(patrol)->UpdateData->InProgress);
        EXPECT_FALSE(Player()->HasEventHistory(PlayerHistoryEvent::Tutorial, "dlg_live_02_hangar"));
    }
}

}  // namespace
}  // namespace Brask::DevServer

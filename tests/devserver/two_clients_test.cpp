/*
 * Plays two players against one dev server over real HTTP and WebSocket connections, with 200
 * seeded random orders, valid and broken. The clients take turns, and the waiting player's state,
 * read on the server's thread before and after each order, must not differ. REST orders are judged
 * by status and body; orders pushed over the socket have no answer, so the client syncs and then
 * looks for new frames on its error queue. At the end the server is stopped and started on the
 * same folder, and must give back the same state.
 */
#include <gtest/gtest.h>

#include <random>

#include "components/messages.h"
#include "core/crypto.h"
#include "devserver/game/research_orders.h"
#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "engine/net/http.h"
#include "engine/net/web_socket.h"
#include "foundation/persistence/serializer.h"
#include "network/messages/message_parser.h"
#include "support/game/definition_packages.h"
#include "support/pump.h"
#include "support/temp_folder.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {
namespace {

/// One player's client: REST requests over HTTP, and a push connection whose every frame it reads.
class Client {
public:
    Client(const HttpServer& server, Ref<SessionData> session) : m_server(server), Session(std::move(session)) {
        m_socket = Make<Engine::WebSocket>("ws://" + server.Address() + "/websocket");
        m_socket->UpgradeHeaders.AddHeader("Authorization", Session->Id);
        // The handler is set before Open, so that no early frame is missed. It holds this, so a
        // client must stay where it was built: the frames of a copy would still land in the first
        // one.
        m_socket->OnBinary.Add([this](const Bytes& bytes) {
            const Frame frame = Frame::Parse(AsText(bytes));
            try {
                MessageTypes type{};
                // The subscription's entry is made before the message is parsed, so Sync finds its
                // marker even when the frame cannot be read. The error is kept and fails the test
                // at the end.
                Received[frame.Header("subscription")].push_back(
                    MessageParser::ParseMessage(AsBytes(frame.Body), type));
            } catch (const Error& error) {
                Unreadable.push_back(error.what());
            }
        });
        m_socket->Open();
        EXPECT_TRUE(PumpUntil([&] { return m_socket->IsOpen(); }));
    }
    ~Client() { m_socket->Close(); }

    /// The status and body of the answer; 0 when none came.
    std::pair<int, std::string> Ask(Engine::HttpMethod method, const std::string& path, const std::string& body = {}) {
        const auto request = Make<Engine::HttpRequest>(m_server.Url(path), method);
        request->AddHeader("Authorization", Session->Id);
        if (!body.empty()) request->RawData = Bytes(body.begin(), body.end());
        request->Send();
        // The comparison relies on the order of the states: Finished and those after it all end
        // the wait. A request that ends without a response then gives 0.
        EXPECT_TRUE(PumpUntil([&] { return request->State() >= Engine::HttpRequestState::Finished; }));
        const auto& response = request->Response();
        return response ? std::pair{response->StatusCode, std::string(AsText(response->Data))}
                        : std::pair{0, std::string()};
    }
    void Stomp(const std::string& command, const std::string& headers, const std::string& body = {}) {
        // The headers are one or more name:value lines without a last newline, since the blank
        // line after them is where the body starts. A NUL byte ends a STOMP frame, so the body
        // must not hold one.
        m_socket->Send(
            AsBytes(fmt::format("{}\nAuthorization:{}\n{}\n\n{}{}", command, Session->Id, headers, body, '\0')));
    }
    void Subscribe(const std::string& id, const std::string& destination) {
        Stomp("SUBSCRIBE", fmt::format("id:{}\ndestination:{}", id, destination));
    }
    /// Waits until the server has handled all that was sent before: a connection's frames are handled in order.
    void Sync() {
        // Each sync takes a new id, sync0, sync1 and so on: with one used before, the marker would
        // already be in Received and the wait would end at once. These subscriptions are not ended
        // afterwards.
        const std::string marker = fmt::format("sync{}", m_syncs++);
        Subscribe(marker, "/brask/galaxy");
        EXPECT_TRUE(PumpUntil([&] { return Received.contains(marker); }));
    }

    std::map<std::string, std::vector<Ref<UpdateMessage>>> Received;
    std::vector<std::string> Unreadable;
    const HttpServer& m_server;
    Ref<SessionData> Session;

private:
    Ref<Engine::WebSocket> m_socket;
    int m_syncs = 0;
};

// A game and a server that can be stopped and started again over one folder, while the platform
// backend stays. The order of the members matters: they are destroyed in reverse, so the server
// goes before the game whose routes it serves, and the folder goes last.
class TwoClientsTest : public testing::Test {
protected:
    void SetUp() override {
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        Start();
    }
    void Start() {
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_server.emplace();
        // The routes are mounted before the server starts, so that no request meets an empty route
        // table.
        m_game->Mount(m_server->Routes());
        m_server->Start();
    }
    void Stop() {
        // The save runs on the server's thread, where requests are handled, and the server goes
        // before the game because its routes lead into it.
        m_server->Invoke([&] { m_game->Save(); });
        m_server.reset();
        m_game.reset();
    }
    Ref<SessionData> Create(const char* name, const char* secret, const char* faction) {
        const Json request{
            {"DisplayName", name}, {"BraskSecret", secret}, {"Faction", faction}, {"TesselToken", Token}};
        const auto http = Make<Engine::HttpRequest>(m_server->Url("/player/kivo"), Engine::HttpMethod::Post);
        const std::string body = request.dump();
        http->RawData = Bytes(body.begin(), body.end());
        http->Send();
        // This waits until the whole HTTP client is idle, not just this request, so nothing else
        // should be pending while a player is created.
        EXPECT_TRUE(PumpUntil([] { return Engine::HttpClient::Instance().PendingCount() == 0; }));
        return Serializer::Deserialize<Ref<CreateSessionResultData>>(AsText(http->Response()->Data))->Session;
    }
    /// What of the world belongs to the player: its content, its fleets, its research and its mail, read on the
    /// server's thread.
    std::string StateOf(const String& playerId) {
        std::string state;
        // The lambda fills a local by reference, so the code counts on Invoke returning only after
        // it has run.
        m_server->Invoke([&] {
            Json fleets = Json::array();
            for (const auto& fleet : m_game->Live().Galaxy()->Fleets) {
                if (fleet->OwnerId == playerId) fleets.push_back(ToJson(fleet));
            }
            Json mail = Json::array();
            for (const auto& each : m_game->Mail().Of(playerId.Str())) {
                mail.push_back({each.Id, each.Read, each.Saved, each.ReceivedByClient, each.Gifts});
            }
            const Bytes research =
                ResearchOrders::Snapshot(m_game->Live(), playerId.Str(), "/brask/player/" + playerId.Str());
            state = PrintJson(Json{{"player", ToJson(m_game->Live().FindPlayer(playerId.Str()))},
                                   {"fleets", fleets},
                                   {"research", ToHex(research).Str()},
                                   {"mail", mail}})
                        .Str();
        });
        return state;
    }

    static inline const std::string Token = std::string(64, 'a');
    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    std::optional<HttpServer> m_server;
};

/// The ids that an order may name: both players' entities, and some that name nothing.
struct Names {
    // The lists of both players' ids start with entries that name nothing, so they are not empty
    // when an index is taken modulo their size.
    std::vector<std::string> Nodes{"no_such_node", "../../etc"}, Fleets{"no_such_fleet"}, Buildings{"no_such_building"},
        Commanders{"nobody"}, Mail{"no_such_mail"}, Players{"nobody"};
    /// The acting player's own, which most orders name.
    std::vector<std::string> OwnFleets, OwnBuildings, OwnCommanders, OwnMail;
    std::string OwnFighter;
};

TEST_F(TwoClientsTest, RandomValidAndInvalidActionsLeaveTheServerUpAnswerWellAndNeverTouchTheOtherPlayer) {
    Client clients[] = {{*m_server, Create("Kestrel", "one", "Dominion")},
                        {*m_server, Create("Corsair", "two", "Insurgency")}};
    for (Client& client : clients) {
        for (const auto& [id, destination] : std::vector<std::pair<std::string, std::string>>{
                 {"errors", "/user/queue/errors"},
                 {"me", "/brask/player/" + client.Session->PlayerId.Str()},
                 {"mail", "/brask/mailbox/" + client.Session->PlayerId.Str()},
                 {"galaxy", "/brask/galaxy"}}) {
            client.Subscribe(id, destination);
        }
        client.Sync();
    }
    // The fixed seed gives the same numbers in each run. Where the arguments of one call draw
    // several, their order is the compiler's choice.
    std::mt19937 random(24);
    const auto pick = [&](const std::vector<std::string>& list) { return list.at(random() % list.size()); };
    /// Mostly the player's own, else anybody's or nobody's.
    const auto choose = [&](const std::vector<std::string>& own, const std::vector<std::string>& all) {
        // Remainders 1 and 2 take an own id. A remainder of 0, or a player who owns none, falls
        // back to the full list, which holds the own ids too.
        return !own.empty() && random() % 3 ? pick(own) : pick(all);
    };
    const char* units[] = {"ship_dominion_starfighter", "ship_insurgent_starfighter", "ship_dominion_miner", "nothing"};
    const char* sends[] = {"/brask/player/building/upgrade", "/brask/player/building/upgrade/rush",
                           "/brask/player/unit/train",       "/brask/player/unit/rush",
                           "/brask/player/summaries",        "/brask/player/no_such_order"};
    int carriedOut = 0, refused = 0;
    std::map<int, int> statuses;

    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        Client& actor = clients[i % 2];
        const String bystander = clients[1 - i % 2].Session->PlayerId;
        Names names;
        // The names are gathered anew each round, because what the players own changes with their
        // orders and with time.
        m_server->Invoke([&] {
            for (const auto& sector : m_game->Live().Galaxy()->Sectors) {
                for (const auto& node : sector->SpaceNodes) names.Nodes.push_back(node->Id.Str());
            }
            for (const Client& client : clients) {
                const std::string id = client.Session->PlayerId.Str();
                names.Players.push_back(id);
                const auto player = m_game->Live().FindPlayer(id);
                if (!player) continue;
                // The actor is recognised by address, so the loop has to go over references: a
                // copied client would equal neither.
                const bool own = &client == &actor;
                const auto add = [own](std::vector<std::string>& all, std::vector<std::string>& mine,
                                       std::string name) {
                    if (own) mine.push_back(name);
                    all.push_back(std::move(name));
                };
                for (const auto& fleet : player->ActiveFleets) add(names.Fleets, names.OwnFleets, fleet->Id.Str());
                for (const auto& building : player->Buildings)
                    add(names.Buildings, names.OwnBuildings, building->Id.Str());
                for (const auto& commander : player->Commanders) {
                    add(names.Commanders, names.OwnCommanders, commander->Id.Str());
                }
                for (const auto& mail : m_game->Mail().Of(id)) add(names.Mail, names.OwnMail, mail.Id);
                if (own) {
                    names.OwnFighter =
                        player->Faction == "Dominion" ? "ship_dominion_starfighter" : "ship_insurgent_starfighter";
                }
            }
        });
        const std::string before = StateOf(bystander);
        const std::string fleet = choose(names.OwnFleets, names.Fleets), node = pick(names.Nodes),
                          mail = choose(names.OwnMail, names.Mail);
        std::optional<std::pair<int, std::string>> answer;
        // Counted before the order, so that only the error frames after this index are put down to
        // it.
        const size_t errorsBefore = actor.Received["errors"].size();
        bool sent = false;
        using enum Engine::HttpMethod;
        // Launches take two numbers of the sixteen and so come up twice as often as most orders;
        // 10 and 11 fall to the default. Each branch sets either answer or sent: one that set
        // neither would go unjudged.
        switch (random() % 16) {
            case 0:
            case 1: {
                // The unit count runs from -2 to 11. The cast comes before the subtraction because
                // the generator's numbers are unsigned, and 0 - 2 would wrap round to a huge
                // count.
                const std::string body = fmt::format(
                    R"({{"CommanderId": "{}", "AutoReturn": false, "Units": {{"{}": {}}}}})",
                    choose(names.OwnCommanders, names.Commanders),
                    random() % 3 ? names.OwnFighter.c_str() : units[random() % 4], static_cast<int>(random() % 14) - 2);
                answer = actor.Ask(Put, "/fleet/v2/launch/" + node, random() % 10 ? body : "{\"Units\": 3");
                break;
            }
            case 2: answer = actor.Ask(Post, "/fleet/v2/send/" + fleet + "/" + node); break;
            case 3: answer = actor.Ask(Post, "/fleet/v2/redirect/" + fleet + "/" + node); break;
            case 4: answer = actor.Ask(Put, random() % 2 ? "/fleet/recall/" + fleet : "/fleet/rush/" + fleet); break;
            case 5: answer = actor.Ask(Post, "/mailbox/claimGifts/" + mail); break;
            case 6: {
                const std::string paths[] = {"/player/summariesV2",
                                             "/sector/" + pick(names.Nodes) + "/pve/getFleetStats",
                                             "/sector/sec_velmora/pve/getFleetStats", "/no/such/route"};
                const std::string body = fmt::format(R"({{"PlayerIds": ["{}", 3]}})", pick(names.Players));
                const std::string& path = paths[random() % 4];
                // Only the first path is posted to, the others are read with GET. One body in four
                // is a lone bracket, and even the whole ones mix a string and a number in one
                // list.
                answer = actor.Ask(path == paths[0] ? Post : Get, path, random() % 4 ? body : "[");
                break;
            }
            case 7: {
                const std::string actions[] = {"delete/" + mail,
                                               "read/" + mail + "/True",
                                               "saved/" + mail + "/True",
                                               "received/" + mail + "/False",
                                               "read/" + mail + "/Perhaps",
                                               "nothing"};
                actor.Stomp("SEND", "destination:/brask/mailbox/" + actions[random() % 6]);
                sent = true;
                break;
            }
            case 8:
                // Another player's views, or none: they stay closed, and the answer is still a frame.
                actor.Subscribe(fmt::format("look{}", i), random() % 2 ? "/brask/player/" + bystander.Str()
                                                                       : "/brask/mailbox/" + bystander.Str());
                sent = true;
                break;
            case 9:
                // An unknown command, with a body that is not UTF-8: the byte 0xff does not occur
                // in it.
                actor.Stomp("GARBAGE", "destination:/brask/player/unit/train", "\xff\xfe{");
                sent = true;
                break;
            case 12: {
                // fmt writes a bool as true or false, which is valid JSON as it stands. Instant is
                // true one time in three.
                const std::string body = fmt::format(
                    R"({{"ResearchBuildingId": "{}", "ResearchItemTableName": "{}", "ResearchItemName": "{}", "Instant": {}}})",
                    choose(names.OwnBuildings, names.Buildings), random() % 4 ? "rtb_fleet_doctrine" : "rtb_nothing",
                    random() % 3 ? "rit_hull_plating" : "rit_drive_tuning", random() % 3 == 0);
                actor.Stomp("SEND",
                            fmt::format("destination:/brask/player/research/{}\ncontent-type:application/json",
                                        random() % 3 ? "start" : "rush"),
                            random() % 8 ? body : "{\"ResearchBuildingId\": [");
                sent = true;
                break;
            }
            case 13: {
                const char* materials[] = {"material_alloy_common", "material_alloy_rare", "material_circuit_common",
                                           "credits"};
                // The amounts run from -1 to 2 and from 0 to 2, and both items come from the same
                // list, so a craft may name one item twice or ask for none of it.
                const std::string body = fmt::format(
                    R"({{"Materials": [{{"Item": "{}", "Amount": {}}}, {{"Item": "{}", "Amount": {}}}], "Modifications": []}})",
                    materials[random() % 4], static_cast<int>(random() % 4) - 1, materials[random() % 4],
                    static_cast<int>(random() % 3));
                const char* blueprints[] = {"bp_cannon", "bp_plating_elite", "material_alloy_rare", "nothing"};
                answer = actor.Ask(
                    Post, fmt::format("/player/craft/{}{}", random() % 2 ? "preview/" : "", blueprints[random() % 4]),
                    random() % 8 ? body : "{\"Materials\": 5}");
                break;
            }
            case 14: {
                const char* mods[] = {"mod_plating_common", "mod_cannon_rare", "credits", "nothing"};
                answer = actor.Ask(
                    Post, fmt::format("/player/commander/{}/mods/{}/{}", choose(names.OwnCommanders, names.Commanders),
                                      mods[random() % 4], random() % 2 ? "equip" : "unequip"));
                break;
            }
            case 15: {
                // One draw settles the consumable, the target's type and the list its id comes
                // from. Drawn apart, they would often contradict each other and few of these
                // orders could be valid.
                const bool onBuilding = random() % 2;
                const Json body{{"Consumable", onBuilding ? "con_rush_1m" : "con_commander_reset_skills"},
                                {"TargetEntityType", onBuilding ? "Building" : "Commander"},
                                {"TargetEntityId", onBuilding ? choose(names.OwnBuildings, names.Buildings)
                                                              : choose(names.OwnCommanders, names.Commanders)},
                                {"Quantity", static_cast<int>(random() % 3)}};
                answer = actor.Ask(Post, "/player/useConsumable", body.dump());
                break;
            }
            default: {
                // One body serves all the destinations in sends, with fields for buildings, units
                // and summaries side by side. The building is drawn from both players' alike, not
                // mostly from the actor's, so the bystander's are often named. The count runs from
                // -1 to 4.
                const std::string body = fmt::format(
                    R"({{"BuildingId": "{}", "Instant": {}, "Unit": "{}", "Count": {}, "PlayerIds": ["{}"]}})",
                    pick(names.Buildings), random() % 4 == 0, units[random() % 4], static_cast<int>(random() % 6) - 1,
                    pick(names.Players));
                actor.Stomp("SEND", fmt::format("destination:{}\ncontent-type:application/json", sends[random() % 6]),
                            random() % 8 ? body : "not json");
                sent = true;
                break;
            }
        }
        if (answer) {
            const auto& [status, body] = *answer;
            ++statuses[status];
            // Any other status fails the test, a 500 as well as the 0 that Ask gives when no
            // answer came.
            EXPECT_TRUE(status == 200 || status == 400 || status == 403 || status == 501) << status << " " << body;
            if (status == 200) {
                EXPECT_TRUE(TryParseJson(body).has_value()) << body;
                ++carriedOut;
            } else {
                EXPECT_FALSE(body.empty()) << "a refusal says why";
                ++refused;
            }
        }
        if (sent) {
            // After the sync, the errors that this order caused have arrived. Without it, a
            // refusal still on its way would count as carried out here and be put down to a later
            // order.
            actor.Sync();
            const auto& errors = actor.Received["errors"];
            for (size_t e = errorsBefore; e < errors.size(); ++e) {
                EXPECT_TRUE(errors[e]->IsError()) << "an error channel frame is an error record";
            }
            // The conditional picks the counter to raise: with 4 error frames before and 5 now, it
            // is refused. Carried out means here only that no error came.
            ++(errors.size() > errorsBefore ? refused : carriedOut);
        }
        EXPECT_EQ(StateOf(bystander), before) << "the other player's world";
        // The clock moves by 0 to 39 seconds, and only after the comparison, since work that falls
        // due may rightly change the bystander's state. It also lets later rounds meet a world
        // that has moved on.
        m_server->Invoke([&] {
            m_game->Live().AdvanceClock(std::chrono::seconds(random() % 40));
            m_game->Step();
        });
    }
    for (const Client& client : clients) {
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(client.Unreadable.empty()) << client.Unreadable.front();
        for (const auto& [subscription, frames] : client.Received) {
            // These are the subscriptions to the other player's views. Frames may arrive on them,
            // but none may carry an entity.
            if (subscription.starts_with("look")) {
                for (const auto& frame : frames) EXPECT_TRUE(frame->EntityUpdates.IsEmpty()) << subscription;
            }
        }
    }
    // These bounds guard the test itself: if nearly all orders were refused, the bystander's state
    // would stay the same without proving much.
    EXPECT_GE(carriedOut, 20) << "many of the orders are valid ones";
    EXPECT_GE(refused, 20) << "and many are not";

    // Still up, and its world still reads back.
    EXPECT_EQ(clients[0].Ask(Engine::HttpMethod::Get, "/health").first, 200);
    // Read after the last order and the last move of the clock, so that the restart is all that
    // lies between the two states. The clients send nothing afterwards, as their sockets belong to
    // the server that is stopped here; only the player's id is still used.
    const std::string kept = StateOf(clients[0].Session->PlayerId);
    Stop();
    Start();
    EXPECT_EQ(StateOf(clients[0].Session->PlayerId), kept);
}

}  // namespace
}  // namespace Brask::DevServer

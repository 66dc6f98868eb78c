#include <gmock/gmock.h>

#include "devserver/game/alliance_orders.h"
#include "devserver/game/chat_orders.h"
#include "devserver/game/fleet_orders.h"
#include "support/temp_folder.h"

#include "player_fixture.h"
#include "push_client.h"

namespace Brask::DevServer {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// The one-on-one rooms of three players: "ann" and "bob" of the first faction, "cy" of the other.
class OneOnOneRooms : public testing::Test {
protected:
    std::unique_ptr<GameChat> Open() {
        return std::make_unique<GameChat>(
            m_store, m_folder / "mutes.json", m_folder / "rooms.json", m_schema, m_broker,
            [this](const std::string& id, const std::string&, const std::vector<std::string>& personas) {
                Channels.push_back(fmt::format("{} {}", id, fmt::join(personas, " ")));
            });
    }
    /// Leaves the room; each player's persona is "p-" and its id.
    void Leave(const Player& player, const std::string& roomId) {
        m_chat->Leave(player, roomId, [](const std::string& playerId) { return "p-" + playerId; });
    }
    /// "room unseen" for each room that the player's list shows, "!" marking a member of the other faction.
    std::vector<std::string> RoomsOf(const Player& player) const {
        std::vector<std::string> rooms;
        const auto names = m_chat->RoomNames(player);
        for (const auto& entry : names->RoomIds) {
            if (entry->RoomType == "Custom") rooms.push_back(entry->RoomName.Str());
        }
        return rooms;
    }
    Json ListOf(const Player& player) const {
        return m_chat->RecordsOf(player.Id, player.Faction).at(0).Content.at("custom_chat_room_list");
    }

    TempFolder m_folder;
    Schema m_schema;
    Store m_store{m_folder / "store.db"};
    Players m_players{m_store, m_folder / "players.json"};
    PushBroker m_broker{m_schema, m_players};
    std::vector<std::string> Channels;
    std::unique_ptr<GameChat> m_chat = Open();
    Player m_ann{.Id = "ann", .Faction = "Dominion", .PersonaId = "p-ann"};
    Player m_bob{.Id = "bob", .Faction = "Dominion", .PersonaId = "p-bob"};
    Player m_cy{.Id = "cy", .Faction = "Insurgency", .PersonaId = "p-cy"};
};

TEST_F(OneOnOneRooms, ARequestOpensOneChannelForBothAndAskingAgainOpensNoSecond) {
    EXPECT_EQ(m_chat->OpenOneOnOne(m_bob, m_ann, 1000), "Success");
    EXPECT_EQ(m_chat->OpenOneOnOne(m_ann, m_bob, 2000), "Success");
    EXPECT_THAT(Channels, ElementsAre("pair:ann:bob p-bob p-ann"));
    EXPECT_THAT(RoomsOf(m_ann), ElementsAre("pair:ann:bob"));
    EXPECT_THAT(RoomsOf(m_bob), ElementsAre("pair:ann:bob"));
    // The one who was asked has not seen the room yet; the time is the first request's.
    const Json room = ListOf(m_ann).at(0);
    EXPECT_TRUE(room.at("unseen").get<bool>());
    EXPECT_FALSE(ListOf(m_bob).at(0).at("unseen").get<bool>());
    EXPECT_EQ(room.at("creation_time"), 1000);
    EXPECT_EQ(room.at("channel_id"), "pair:ann:bob");
    EXPECT_FALSE(room.at("has_opposite_faction_member").get<bool>());
    EXPECT_EQ(m_chat->OpenOneOnOne(m_ann, m_cy, 3000), "Success");
    EXPECT_TRUE(ListOf(m_cy).at(0).at("has_opposite_faction_member").get<bool>());
}

TEST_F(OneOnOneRooms, AMutedPlayerGetsNoRoomAndNobodyGetsARoomWithHimself) {
    m_chat->Mute("ann", "bob");
    EXPECT_EQ(m_chat->OpenOneOnOne(m_bob, m_ann, 1000), "MutedByPlayer");
    EXPECT_THAT(Channels, IsEmpty());
    EXPECT_THAT(RoomsOf(m_bob), IsEmpty());
    // Muting goes one way: ann may still write to bob.
    EXPECT_EQ(m_chat->OpenOneOnOne(m_ann, m_bob, 1000), "Success");
    EXPECT_THROW(m_chat->OpenOneOnOne(m_ann, m_ann, 1000), RefusedOrder);
}

// A player mutes others, never itself or nobody, and at most five hundred of them; muting one already muted changes
// nothing, also at the limit. A refused mute leaves the list as it was.
TEST_F(OneOnOneRooms, AMuteOfItselfOfNobodyOrPastTheMostIsRefusedInWords) {
    const auto refusal = [&](const std::string& muted) {
        try {
            m_chat->Mute("ann", muted);
        } catch (const RefusedOrder& refused) {
            return std::string(refused.what());
        }
        return std::string();
    };
    EXPECT_EQ(refusal("ann"), "A player cannot mute itself or nobody");
    EXPECT_EQ(refusal(""), "A player cannot mute itself or nobody");
    EXPECT_THAT(m_chat->MutedBy("ann"), IsEmpty());
    for (int i = 0; i < 500; ++i) ASSERT_EQ(refusal(fmt::format("p{}", i)), "") << i;
    EXPECT_EQ(refusal("one_more"), "At most 500 players can be muted");
    EXPECT_EQ(refusal("p7"), "") << "one already muted";
    EXPECT_EQ(m_chat->MutedBy("ann").size(), 500u);
    EXPECT_THAT(m_chat->MutedBy("ann"), testing::Not(testing::Contains("one_more")));
}

TEST_F(OneOnOneRooms, SeeingAndLeavingChangeOnlyTheOwnListAndSurviveARestart) {
    m_chat->OpenOneOnOne(m_bob, m_ann, 1000);
    m_chat->MarkSeen(m_ann, "pair:ann:bob");
    EXPECT_FALSE(ListOf(m_ann).at(0).at("unseen").get<bool>());
    Leave(m_bob, "pair:ann:bob");
    m_chat = Open();
    EXPECT_THAT(RoomsOf(m_bob), IsEmpty());
    EXPECT_THAT(RoomsOf(m_ann), ElementsAre("pair:ann:bob"));
    EXPECT_FALSE(ListOf(m_ann).at(0).at("unseen").get<bool>());
    // Asking again brings the room back, with its history's channel.
    m_chat->OpenOneOnOne(m_bob, m_ann, 5000);
    EXPECT_THAT(RoomsOf(m_bob), ElementsAre("pair:ann:bob"));
    EXPECT_EQ(ListOf(m_bob).at(0).at("creation_time"), 1000);
    // The one who leaves is out of the room's channel, and back in it with the room.
    EXPECT_THAT(Channels, ElementsAre("pair:ann:bob p-bob p-ann", "pair:ann:bob p-ann", "pair:ann:bob p-bob p-ann"));
}

// An order that the store cannot write, wherever its writes fail, is not kept: the rooms and the mutes are as they
// were, in memory and in the store, and the order goes through when it is sent again, and stays after a restart.
TEST_F(OneOnOneRooms, AnOrderThatCannotBeWrittenIsNotKeptAndItsRetryIs) {
    struct Room {
        ~Room() { Store::FailWritesAfter(std::nullopt); }
    } roomAgain;
    const std::pair<const char*, std::function<void()>> orders[] = {
        {"open", [&] { m_chat->OpenOneOnOne(m_bob, m_ann, 1000); }},
        {"see", [&] { m_chat->MarkSeen(m_ann, "pair:ann:bob"); }},
        {"leave", [&] { Leave(m_bob, "pair:ann:bob"); }},
        {"open again", [&] { m_chat->OpenOneOnOne(m_bob, m_ann, 2000); }},
        {"mute", [&] { m_chat->Mute("ann", "bob"); }},
        {"unmute", [&] { m_chat->Unmute("ann", "bob"); }},
        {"leave too", [&] { Leave(m_ann, "pair:ann:bob"); }},
        {"leave last", [&] { Leave(m_bob, "pair:ann:bob"); }},
    };
    const auto state = [](const GameChat& chat) {
        return Json{chat.MutedBy("ann"), chat.RecordsOf("ann", "Dominion").at(0).Content,
                    chat.RecordsOf("bob", "Dominion").at(0).Content};
    };
    for (const auto& [name, order] : orders) {
        SCOPED_TRACE(name);
        const Json was = state(*m_chat);
        int failed = 0;
        for (int64_t writes = 0;; ++writes) {
            ASSERT_LT(writes, 20) << "the order never got through";
            Store::FailWritesAfter(writes);
            try {
                order();
                Store::FailWritesAfter(std::nullopt);
                break;
            } catch (const StoreUnavailable&) {
                Store::FailWritesAfter(std::nullopt);
                ++failed;
            }
            EXPECT_EQ(state(*m_chat), was) << "after " << writes << " writes";
            EXPECT_EQ(state(*Open()), was) << "in the store, after " << writes << " writes";
        }
        EXPECT_GT(failed, 0);
        const Json now = state(*m_chat);
        EXPECT_NE(now, was);
        m_chat = Open();
        EXPECT_EQ(state(*m_chat), now) << "after a restart";
    }
}

// Each room and each player's mutes is a row of its own: an order on one room, or one player's mute, writes that row
// and the small record of the rest, not every room or every player's mutes.
TEST_F(OneOnOneRooms, AnOrderOnOneRoomOrOnePlayersMutesWritesThatRowAlone) {
    m_chat->OpenOneOnOne(m_bob, m_ann, 1000);
    m_chat->OpenOneOnOne(m_cy, m_ann, 1000);
    m_chat->Mute("cy", "bob");
    std::set<std::string> written;
    m_store.Offered = [&](std::string_view name, bool wrote) {
        if (wrote) written.emplace(name);
    };
    m_chat->MarkSeen(m_ann, "pair:ann:bob");
    m_chat->Mute("ann", "cy");
    m_store.Offered = nullptr;
    EXPECT_THAT(written, ElementsAre("doc/mutes.json/muted/ann", "doc/rooms.json/rooms/pair:ann:bob"));
    m_chat = Open();
    EXPECT_THAT(m_chat->MutedBy("ann"), ElementsAre("cy"));
    EXPECT_THAT(m_chat->MutedBy("cy"), ElementsAre("bob"));
    EXPECT_THAT(RoomsOf(m_ann), testing::UnorderedElementsAre("pair:ann:bob", "pair:ann:cy"));
}

// A player's bound counts the rooms it opened: a hundred others who open rooms with "ann" leave her all her own.
TEST_F(OneOnOneRooms, RoomsThatOthersOpenWithAPlayerTakeNoneOfItsPlaces) {
    const auto someone = [](int i) {
        const std::string id = "p" + std::to_string(i);
        return Player{.Id = id, .Faction = "Dominion", .PersonaId = "p-" + id};
    };
    for (int i = 0; i < 100; ++i) ASSERT_EQ(m_chat->OpenOneOnOne(someone(i), m_ann, 1000), "Success");
    EXPECT_EQ(m_chat->OpenOneOnOne(m_ann, m_bob, 1000), "Success");
    for (int i = 100; i < 199; ++i) ASSERT_EQ(m_chat->OpenOneOnOne(m_ann, someone(i), 1000), "Success");
    EXPECT_THROW(m_chat->OpenOneOnOne(m_ann, m_cy, 1000), RefusedOrder) << "her own hundred are the bound";
    EXPECT_EQ(m_chat->OpenOneOnOne(m_ann, someone(0), 1000), "Success") << "a room open already is no new one";
    // A room that she left is hers still, to open again; once both left, it is gone and makes room.
    for (int i = 100; i < 199; ++i) Leave(m_ann, fmt::format("pair:ann:p{}", i));
    Leave(m_ann, "pair:ann:bob");
    EXPECT_THROW(m_chat->OpenOneOnOne(m_ann, m_cy, 1000), RefusedOrder) << "the rooms she left count";
    EXPECT_EQ(m_chat->OpenOneOnOne(m_ann, m_bob, 1000), "Success") << "a room she left is no new one";
    Leave(m_ann, "pair:ann:bob");
    Leave(m_bob, "pair:ann:bob");
    EXPECT_THAT(RoomsOf(m_bob), IsEmpty());
    EXPECT_EQ(m_chat->OpenOneOnOne(m_ann, m_cy, 1000), "Success") << "one that both left makes room";
    m_chat = Open();
    EXPECT_THROW(m_chat->OpenOneOnOne(m_ann, m_bob, 1000), RefusedOrder) << "after a restart too";
}

TEST_F(OneOnOneRooms, OrdersOnARoomOfOthersOrOfNoOneAreRefused) {
    m_chat->OpenOneOnOne(m_bob, m_ann, 1000);
    EXPECT_THROW(Leave(m_cy, "pair:ann:bob"), RefusedOrder);
    EXPECT_THROW(m_chat->MarkSeen(m_ann, "pair:ann:nobody"), RefusedOrder);
    EXPECT_THAT(RoomsOf(m_bob), ElementsAre("pair:ann:bob"));
}

/// The rooms of alliances and coalitions: "ANNS" of "ann" and "al", "BOBS" of "bob", and "CYCY" of "cy".
class GroupRooms : public testing::Test {
protected:
    GroupRooms() {
        for (const auto& [id, members] : std::vector<std::pair<std::string, std::vector<std::string>>>{
                 {"ANNS", {"ann", "al"}}, {"BOBS", {"bob"}}, {"CYCY", {"cy"}}}) {
            m_book.All()[id] = AllianceRecord{.Id = id, .Name = id, .Members = members};
        }
    }
    void OpenRooms(int64_t now) {
        m_chat.OpenGroupRooms(m_book, [](const std::string& playerId) { return "p-" + playerId; }, now);
    }
    /// The alliance's room and its coalition's, as its view names them: "alliance | coalition".
    std::string RoomsOf(const std::string& allianceId) const {
        const Json ids = m_chat.AllianceRoomsOf(allianceId).Content.at("chat_rooms");
        return ids.at("alliance_chat_room_id").get<std::string>() + " | " +
               ids.at("coalition_chat_room_id").get<std::string>();
    }

    TempFolder m_folder;
    Schema m_schema;
    Store m_store{m_folder / "store.db"};
    Players m_players{m_store, m_folder / "players.json"};
    PushBroker m_broker{m_schema, m_players};
    AllianceBook m_book{m_store, m_folder / "alliances.json"};
    /// Each channel that was opened or changed, with its members.
    std::vector<std::string> Channels;
    GameChat m_chat{m_store,
                    m_folder / "mutes.json",
                    m_folder / "rooms.json",
                    m_schema,
                    m_broker,
                    [this](const std::string& id, const std::string&, const std::vector<std::string>& personas) {
                        Channels.push_back(fmt::format("{} {}", id, fmt::join(personas, " ")));
                    }};
};

TEST_F(GroupRooms, EachAllianceAndEachCoalitionHasARoomOfItsMembersAndAChangeReachesOnlyTheRoomsItChanges) {
    OpenRooms(1000);
    EXPECT_THAT(Channels, ElementsAre("alliance:ANNS p-al p-ann", "alliance:BOBS p-bob", "alliance:CYCY p-cy"));
    EXPECT_EQ(RoomsOf("ANNS"), "alliance:ANNS | ");
    EXPECT_EQ(RoomsOf("GONE"), " | ");
    Channels.clear();
    OpenRooms(2000);
    EXPECT_THAT(Channels, IsEmpty()) << "nothing changed";

    // BOBS pledges to ANNS, and CYCY to BOBS: one coalition of the three under ANNS. Al leaves ANNS.
    m_book.Find("BOBS")->Patron = "ANNS";
    m_book.Find("CYCY")->Patron = "BOBS";
    std::erase(m_book.Find("ANNS")->Members, "al");
    OpenRooms(3000);
    EXPECT_THAT(Channels, ElementsAre("alliance:ANNS p-ann", "coalition:ANNS p-ann p-bob p-cy"));
    for (const char* alliance : {"ANNS", "BOBS", "CYCY"})
        EXPECT_THAT(RoomsOf(alliance), testing::EndsWith(" | coalition:ANNS")) << alliance;
    const Json rooms = m_chat.AllianceRoomsOf("CYCY").Content.at("chat_rooms");
    EXPECT_EQ(rooms.at("alliance_chat_room_creation_time"), 1000);
    EXPECT_EQ(rooms.at("coalition_chat_room_creation_time"), 3000);

    // BOBS withdraws and takes CYCY along into a coalition of its own; ANNS is disbanded, and its rooms let nobody in.
    Channels.clear();
    m_book.Find("BOBS")->Patron.clear();
    m_book.All().erase("ANNS");
    OpenRooms(4000);
    EXPECT_THAT(Channels, ElementsAre("coalition:BOBS p-bob p-cy", "alliance:ANNS ", "coalition:ANNS "));
    EXPECT_EQ(RoomsOf("ANNS"), " | ");
    EXPECT_EQ(RoomsOf("CYCY"), "alliance:CYCY | coalition:BOBS");

    // The rooms are kept across a restart: nothing is opened again.
    Channels.clear();
    GameChat restarted{
        m_store,
        m_folder / "mutes.json",
        m_folder / "rooms.json",
        m_schema,
        m_broker,
        [this](const std::string& id, const std::string&, const std::vector<std::string>&) { Channels.push_back(id); }};
    restarted.OpenGroupRooms(m_book, [](const std::string& playerId) { return "p-" + playerId; }, 5000);
    EXPECT_THAT(Channels, IsEmpty());
    EXPECT_THAT(restarted.RoomNames(Player{.Id = "cy", .Faction = "Dominion"})->RoomIds, testing::SizeIs(3));
}

/// The same through the server's operations, with the platform's channel that carries the lines.
class OneOnOneOperations : public DevServerPlayerTest {};

TEST_F(OneOnOneOperations, TheRequestAnswersItsStatusAndBothPlayersCanWriteInTheChannel) {
    const auto request = Make<CreateAccountRequestData>();
    request->DisplayName = "Bob";
    request->BraskSecret = "two";
    request->Faction = "Insurgency";
    request->TesselToken = std::string(64, 'c');
    const Response created =
        m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
    const auto bob = Serializer::Deserialize<Ref<CreateSessionResultData>>(created.Body)->Session;
    const auto ask = [&](const Ref<SessionData>& session, const std::string& path) {
        return m_server->Routes().Answer({"GET", path, {{"Authorization", session->Id.Str()}}, "", {}});
    };
    const Response opened = ask(m_session, "/chat/customChatRoom/" + bob->PlayerId.Str());
    ASSERT_EQ(opened.Status, 200) << opened.Body;
    EXPECT_EQ(Serializer::Deserialize<Ref<Create1on1ChatResultData>>(opened.Body)->Create1on1ChatResultStatus,
              Create1on1ChatResultData::Create1on1ChatResultStatusEnum::Success);
    EXPECT_EQ(ask(m_session, "/chat/customChatRoom/" + m_session->PlayerId.Str()).Status, 400);
    // An order that names no player of the server is refused in words: a room, a mute or an unmute of nobody.
    for (const auto& [method, target] :
         {std::pair{"GET", "/chat/customChatRoom/nobody"}, std::pair{"PUT", "/chat/mute/nobody"},
          std::pair{"PUT", "/chat/unmute/nobody"}}) {
        const Response refused =
            m_server->Routes().Answer({method, target, {{"Authorization", m_session->Id.Str()}}, "{}", {}});
        EXPECT_EQ(refused.Status, 400) << target;
        EXPECT_EQ(refused.Body, "There is no player \"nobody\"") << target;
    }

    const auto rooms = Serializer::Deserialize<Ref<GetChatRoomsResultData>>(ask(bob, "/chat/rooms").Body);
    ASSERT_EQ(rooms->RoomIds.size(), 2u);
    const std::string channel = rooms->RoomIds[1]->RoomName.Str();
    for (const std::string& token : {Token, std::string(64, 'c')}) {
        const auto answer =
            m_platform.Handle("POST", "/platform/chat/send",
                              PrintJson(Json{{"token", token}, {"channel", channel}, {"text", "hi"}}).Str());
        EXPECT_EQ(answer.Status, 200) << answer.Body;
    }
}

// A player who leaves a one-on-one room is out of its channel: it reads none of its lines and hears of none that the
// other sends, until it opens the room again.
TEST_F(OneOnOneOperations, APlayerWhoLeftARoomGetsNoneOfItsLinesUntilItOpensItAgain) {
    const std::string bobToken(64, 'c');
    const auto request = Make<CreateAccountRequestData>();
    request->DisplayName = "Bob";
    request->BraskSecret = "two";
    request->Faction = "Dominion";
    request->TesselToken = bobToken;
    const auto bob =
        Serializer::Deserialize<Ref<CreateSessionResultData>>(
            m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}}).Body)
            ->Session;
    const auto open = [&](const Ref<SessionData>& session, const String& other) {
        return m_server->Routes()
            .Answer({"GET", "/chat/customChatRoom/" + other.Str(), {{"Authorization", session->Id.Str()}}, "", {}})
            .Status;
    };
    const auto call = [&](const std::string& token, const std::string& operation, Json arguments) {
        arguments["token"] = token;
        return m_platform.Handle("POST", "/platform/" + operation, PrintJson(arguments).Str());
    };
    ASSERT_EQ(open(m_session, bob->PlayerId), 200);
    const auto rooms = Serializer::Deserialize<Ref<GetChatRoomsResultData>>(
        m_server->Routes().Answer({"GET", "/chat/rooms", {{"Authorization", bob->Id.Str()}}, "", {}}).Body);
    ASSERT_EQ(rooms->RoomIds.size(), 2u);
    const std::string room = rooms->RoomIds[1]->RoomName.Str();
    const auto readable = [&](const std::string& token) {
        return call(token, "chat/history", {{"channel", room}, {"count", 10}}).Status == 200;
    };
    ASSERT_TRUE(readable(bobToken));

    PushClient client(*m_server, bob->Id);
    client.SendBody("/brask/chat/leave/" + room, "");
    client.AwaitHandled();
    const Json position = ParseJson(call(bobToken, "position", Json::object()).Body).at("position");
    ASSERT_EQ(call(Token, "chat/send", {{"channel", room}, {"text", "still there?"}}).Status, 200);
    EXPECT_FALSE(readable(bobToken));
    EXPECT_EQ(call(bobToken, "chat/send", {{"channel", room}, {"text", "x"}}).Status, 403);
    EXPECT_EQ(ParseJson(call(bobToken, "events", {{"position", position}, {"topic", "chat"}}).Body).at("events"),
              Json::array());
    EXPECT_TRUE(readable(Token)) << "the one who stays keeps the room";

    ASSERT_EQ(open(bob, m_session->PlayerId), 200);
    EXPECT_TRUE(readable(bobToken));
}

// Any 64-hex token is a caller of the platform, and a caller with no player in the game joins no world room and opens
// no chat: ten made-up callers that try 64 rooms each hold none, and take nothing from the players, who join their
// faction's room (and only that one), open a one-on-one room and found an alliance with its room as before. An
// anonymous player, whose token no account backs, plays as any other.
TEST_F(OneOnOneOperations, MadeUpCallersJoinNoWorldRoomAndTakeNothingFromThePlayers) {
    const auto call = [&](const std::string& token, const std::string& operation, Json arguments) {
        arguments["token"] = token;
        return m_platform.Handle("POST", "/platform/" + operation, PrintJson(arguments).Str());
    };
    for (int caller = 0; caller < 10; ++caller) {
        const std::string token = fmt::format("{:064x}", 0xabc000 + caller);
        for (int room = 0; room < 64; ++room) {
            const auto name = room == 0 ? std::string("Dominion") : fmt::format("room {}", room);
            const auto joined = call(token, "chat/joinWorld", {{"name", name}});
            ASSERT_EQ(joined.Status, 403) << joined.Body;
            EXPECT_EQ(ParseJson(joined.Body).at("reason"), "Only a player of the game joins a world room.");
        }
        EXPECT_EQ(call(token, "chat/invite", {{"members", {"123"}}}).Status, 403);
        EXPECT_EQ(ParseJson(call(token, "chat/channels", Json::object()).Body).at("channels"), Json::array());
    }

    const auto refused = call(Token, "chat/joinWorld", {{"name", "Insurgency"}});
    EXPECT_EQ(refused.Status, 403) << "the other faction's room";
    EXPECT_EQ(ParseJson(refused.Body).at("reason"), "The player's faction does not talk in that world room.");
    const auto joined = call(Token, "chat/joinWorld", {{"name", "Dominion"}});
    ASSERT_EQ(joined.Status, 200) << joined.Body;
    EXPECT_EQ(ParseJson(joined.Body).at("channel").at("id"), "world:Dominion");

    const auto request = Make<CreateAccountRequestData>();
    request->DisplayName = "Bob";
    request->BraskSecret = "two";
    request->Faction = "Dominion";
    request->TesselToken = std::string(64, 'c');
    const Response created =
        m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
    const auto bob = Serializer::Deserialize<Ref<CreateSessionResultData>>(created.Body)->Session;
    const auto ask = [&](const std::string& method, const std::string& path, std::string body = "") {
        return m_server->Routes().Answer({method, path, {{"Authorization", m_session->Id.Str()}}, std::move(body), {}});
    };
    const Response opened = ask("GET", "/chat/customChatRoom/" + bob->PlayerId.Str());
    ASSERT_EQ(opened.Status, 200) << opened.Body;
    EXPECT_EQ(ParseJson(opened.Body).at("Create1on1ChatResultStatus"), "Success");
    const Response founded = ask("PUT", "/alliance/v2/create", R"({"DisplayName": "KEST", "Description": "x"})");
    ASSERT_EQ(founded.Status, 200) << founded.Body;
    EXPECT_EQ(ParseJson(founded.Body).at("AllianceCreationOutcome"), "Success");
    const Json channels = ParseJson(call(Token, "chat/channels", Json::object()).Body).at("channels");
    std::vector<std::string> ids;
    for (const Json& channel : channels) {
        const auto id = channel.at("id").get<std::string>();
        ids.push_back(id.substr(0, id.find(':')));
    }
    EXPECT_THAT(ids, testing::UnorderedElementsAre("world", "pair", "alliance"));
}

}  // namespace
}  // namespace Brask::DevServer

// What one caller can take from the others: places in the chats, the event feeds, the server's time on a held poll
// or a repeated id, and the cost of the friend lists.

#include <gmock/gmock.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#endif
#endif
#ifndef __has_feature
#define __has_feature(feature) 0
#endif

#include "devserver/game/push_broker.h"
#include "devserver/platform/friendships.h"
#include "devserver/platform_backend.h"
#include "devserver/router.h"
#include "player_fixture.h"
#include "support/temp_folder.h"
#include "tessel/platform_protocol.h"

namespace Brask::DevServer {
namespace {

/// The allocations that this thread makes during some work: what the work costs, counted rather than timed. Without
/// the address sanitizer they are not seen, and it counts none.
int CountAllocations(const std::function<void()>& work) {
    static thread_local int count = 0;
#if __has_feature(address_sanitizer)
    [[maybe_unused]] static const int hooks = __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, size_t) { ++count; }, [](const volatile void*) {});
#endif
    count = 0;
    work();
    return count;
}

std::string TokenOf(int player) {
    return fmt::format("{:064x}", player + 1);
}
std::string PersonaOf(int player) {
    return Tessel::Platform::PersonaIdOfToken(TokenOf(player)).Str();
}

/// A platform that serves a game whose players are the personas of the first hundred tokens.
class ServedPlatformTest : public testing::Test {
protected:
    ServedPlatformTest() { Serve(); }

    void Serve() {
        m_platform.emplace(m_folder.Root(), nullptr);
        std::set<std::string> players;
        for (int player = 0; player < 100; ++player) players.insert(PersonaOf(player));
        m_platform->SetWorldRoomOf([players](const std::string& personaId) -> std::optional<std::string> {
            return players.contains(personaId) ? std::optional<std::string>("Dominion") : std::nullopt;
        });
    }
    PlatformBackend::Answer Call(int player, const std::string& operation, Json arguments) {
        arguments["token"] = TokenOf(player);
        return m_platform->Handle("POST", "/platform/" + operation, PrintJson(arguments).Str());
    }
    int Invite(int player, const std::vector<int>& others) {
        Json members = Json::array();
        for (const int other : others) members.push_back(PersonaOf(other));
        return Call(player, "chat/invite", {{"members", std::move(members)}}).Status;
    }
    /// The invitations that the player is in.
    std::set<std::string> InvitationsOf(int player) {
        std::set<std::string> ids;
        const Json channels = ParseJson(Call(player, "chat/channels", {}).Body).at("channels");
        for (const Json& channel : channels) {
            if (channel.at("id").get<std::string>().starts_with("invite:")) ids.insert(channel.at("id"));
        }
        return ids;
    }

    TempFolder m_folder;
    std::optional<PlatformBackend> m_platform;
};

// An invitation counts against its opener for as long as it is kept, whether or not the opener left it, so that
// opening, filling and leaving chats cannot grow the store without bound. Serving a game, only players are named.
// A player who left a chat stays out when somebody else sends the same invitation again, after a restart too, and
// comes back only by sending it itself.
TEST_F(ServedPlatformTest, AnInvitationCountsAgainstItsOpenerAndALeaveStaysLeft) {
    EXPECT_EQ(Call(0, "chat/invite", {{"members", {"made-up"}}}).Status, 404);
    std::string first;
    for (int chat = 0; chat < 64; ++chat) {
        ASSERT_EQ(Invite(0, {chat + 1}), 200) << chat;
        const auto opened = InvitationsOf(0);
        ASSERT_EQ(opened.size(), 1u);
        if (chat == 0) first = *opened.begin();
        ASSERT_EQ(Call(0, "chat/leave", {{"channel", *opened.begin()}}).Status, 200);
    }
    EXPECT_EQ(Invite(0, {70}), 429) << "the chats it left still count";
    EXPECT_EQ(Invite(0, {1}), 200) << "sending its own invitation again takes no new place";
    EXPECT_EQ(InvitationsOf(0), std::set<std::string>{first}) << "and brings the opener back";

    ASSERT_EQ(Invite(80, {81, 82}), 200);
    const auto shared = InvitationsOf(81);
    ASSERT_EQ(shared.size(), 1u);
    ASSERT_EQ(Call(81, "chat/leave", {{"channel", *shared.begin()}}).Status, 200);
    const Json position = ParseJson(Call(81, "position", {}).Body).at("position");
    Serve();
    EXPECT_EQ(Invite(80, {81, 82}), 200);
    EXPECT_EQ(Invite(82, {80, 81}), 200);
    EXPECT_THAT(InvitationsOf(81), testing::IsEmpty()) << "the leave stays";
    EXPECT_EQ(InvitationsOf(82), shared);
    const auto news = Call(81, "events", {{"topic", "chat"}, {"position", position}});
    EXPECT_EQ(news.Status, 410) << "a new run";
    EXPECT_EQ(Invite(81, {80, 82}), 200);
    EXPECT_EQ(InvitationsOf(81), shared) << "its own invitation brings it back";
}

int StatusOfPoll(Platform::EventLog& log, const std::string& personaId, const Json& position,
                 size_t* events = nullptr) {
    try {
        const Json answer = log.Since(position, "friends", personaId);
        if (events) *events = answer.at("events").size();
        return 200;
    } catch (const Platform::Refusal& refusal) {
        return refusal.Status;
    }
}

// The feeds that hold events are bounded, and a newcomer's takes the place of the one polled least recently: sign-ups
// cannot take every feed, and a persona is refused only for the events of its own that are gone.
// A platform call that cannot be served is refused with its status and reason, and an account's refusal with the
// identity service's code, as the client's stand-in reads them.
TEST_F(ServedPlatformTest, APlatformCallThatCannotBeServedIsRefusedWithItsReason) {
    const struct {
        const char* Operation;
        Json Arguments;
        int Status;
        const char* Reason;
        std::optional<int> Code = std::nullopt;
    } cases[] = {
        {"nowhere", Json::object(), 404, "There is no such operation."},
        {"friends/list", {{"list", "nowhere"}, {"start", 0}, {"count", 10}}, 400, "There is no such list."},
        {"account/requestCode",
         {{"email", "kestrel@example.com"}, {"birthdate", "soon"}},
         400,
         "The birth date is not a date.",
         302},
        {"events", Json::object(), 400, "The request is malformed."},
        {"position", {{"token", ""}}, 401, "The access token is not valid."},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Operation);
        Json arguments = each.Arguments;
        if (!arguments.contains("token")) arguments["token"] = TokenOf(1);
        const auto answer = m_platform->Handle("POST", std::string("/platform/") + each.Operation, arguments.dump());
        EXPECT_EQ(answer.Status, each.Status);
        const Json body = ParseJson(answer.Body);
        EXPECT_EQ(body.value("reason", ""), each.Reason);
        EXPECT_EQ(body.contains("code") ? std::optional<int>(body.at("code")) : std::nullopt, each.Code);
    }
}

TEST(EventFeedsTest, ANewcomerTakesThePlaceOfTheFeedPolledLeastRecently) {
    Platform::EventLog log;
    const Json start = log.Position();
    constexpr int Feeds = 5000;
    for (int i = 0; i < Feeds; ++i) log.Add("friends", {"p" + std::to_string(i)}, {{"n", i}});
    size_t events = 0;
    ASSERT_EQ(StatusOfPoll(log, "p0", start, &events), 200);
    EXPECT_EQ(events, 1u);

    log.Add("friends", {"newcomer"}, {{"n", Feeds}});
    const struct {
        const char* Persona;
        int Status;
        size_t Events;
    } cases[] = {
        {"newcomer", 200, 1}, {"nobody", 200, 0},  // never had an event, so missed none
        {"p0", 200, 1},                            // polled since it was made
        {"p2", 200, 1},       {"p1", 410, 0},      // polled least recently: its place went to the newcomer
    };
    for (const auto& each : cases) {
        events = 0;
        EXPECT_EQ(StatusOfPoll(log, each.Persona, start, &events), each.Status) << each.Persona;
        EXPECT_EQ(events, each.Events) << each.Persona;
    }
    const Json now = log.Position();
    EXPECT_EQ(StatusOfPoll(log, "p1", now), 200) << "a fresh position serves again";
    log.Add("friends", {"p1"}, {{"n", Feeds + 1}});
    EXPECT_EQ(StatusOfPoll(log, "p1", now, &events), 200);
    EXPECT_EQ(events, 1u) << "its events are kept again from then on";
    EXPECT_EQ(StatusOfPoll(log, "p3", start), 410) << "and took the place of the next least recently polled";
    EXPECT_EQ(StatusOfPoll(log, "p2", start), 200);
}

// A call's body is read once: a held poll is asked again as it was read, whatever its body held, and a call past a
// small size is refused before it is read.
TEST_F(ServedPlatformTest, AHeldPollIsAskedAgainAsItWasReadAndALargeCallIsRefused) {
    Router router;
    m_platform->Mount(router);
    const auto poll = [&](Json padding) {
        const Json position = ParseJson(Call(1, "position", {}).Body).at("position");
        const Json arguments{
            {"token", TokenOf(1)}, {"topic", "friends"}, {"position", position}, {"wait", 5000}, {"pad", padding}};
        return router.Answer({"POST", "/platform/events", {}, PrintJson(arguments).Str(), {}});
    };
    const Response large = poll(std::string(70 << 10, 'x'));
    EXPECT_EQ(large.Status, 413);
    EXPECT_EQ(ParseJson(large.Body).value("reason", ""), "The call is too large.");
    EXPECT_FALSE(large.Awaited) << "it is not held";

    // Eight thousand texts, each of which a reading makes once.
    Response held = poll(Json(std::vector<std::string>(8000, "x")));
    ASSERT_EQ(held.Status, 200) << held.Body;
    ASSERT_TRUE(held.Awaited);
    std::optional<Response> asked;
    const int allocations = CountAllocations([&] { asked = held.Awaited(); });
    EXPECT_FALSE(asked) << "nothing came yet";
    EXPECT_LT(allocations, 1000) << "the body is not read again";
    ASSERT_EQ(Call(2, "friends/change", {{"action", "invite"}, {"other", PersonaOf(1)}}).Status, 200);
    asked = held.Awaited();
    ASSERT_TRUE(asked);
    EXPECT_EQ(ParseJson(asked->Body).at("events").size(), 1u) << asked->Body;
}

/// A socket as the broker sees it, recording what it is told.
class RecordingSocket final : public SocketSession {
public:
    explicit RecordingSocket(std::string sessionId) { m_upgrade.Headers = {{"Authorization", std::move(sessionId)}}; }

    const Request& UpgradeRequest() const override { return m_upgrade; }
    void SendBinary(std::string data) override { Sent.push_back(Frame::Parse(data)); }
    void SendText(std::string text) override { Sent.push_back(Frame::Parse(text)); }
    void Close(uint16_t, std::string) override {}
    void Drop() override {}

    std::vector<Frame> Sent;

private:
    Request m_upgrade;
};

using SummaryFrameTest = DevServerPlayerTest;

// The summaries that a player asks for by frame answer each id once, as the list routes do, and a list past their
// bound gets an error frame: one frame cannot make an answer many times its own size.
TEST_F(SummaryFrameTest, EachIdIsAnsweredOnceAndAListPastTheBoundGetsAnError) {
    const std::string session = m_session->Id.Str(), player = m_session->PlayerId.Str();
    const auto socket = std::make_shared<RecordingSocket>(session);
    const SocketHandlers handlers = m_game->Broker().Handlers();
    const auto summaries = [&](size_t copies) {
        const Json ids(std::vector<std::string>(copies, player));
        const std::string body = PrintJson(Json{{"PlayerIds", ids}}).Str();
        handlers.OnMessage(socket,
                           "SEND\nAuthorization:" + session + "\ndestination:/brask/player/summaries\n\n" + body + '\0',
                           false);
    };
    m_server->Invoke([&] {
        handlers.OnOpen(socket);
        handlers.OnMessage(
            socket,
            "SUBSCRIBE\nAuthorization:" + session + "\nid:me\ndestination:/brask/player/" + player + "\n\n" + '\0',
            false);
        socket->Sent.clear();
        for (const size_t copies : {1, 1000, 1001}) summaries(copies);
        handlers.OnClosed(socket, 1000);
    });
    std::vector<size_t> batches;
    std::vector<std::string> errors;
    for (const Frame& frame : socket->Sent) {
        if (frame.Header("subscription") == "me") batches.push_back(frame.Body.size());
        if (frame.Header("subscription") == "errors") errors.push_back(frame.Body);
    }
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1], batches[0]) << "a thousand copies of one id are answered as one";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::HasSubstr("A list asks for at most 1000 ids, not 1001"));
}

/// The rows of `count` links of a platform on its own, of callers who block 400 others each.
void KeepLinks(Store& store, int count) {
    Store::Transaction transaction(store);
    for (int link = 0; link < count; ++link) {
        const Json pair = Json::array({fmt::format("a{}", link / 400), fmt::format("b{}", link % 400)});
        store.Put("doc/friends.json/blockedLinks/" + PrintJson(pair).Str(), pair);
    }
    transaction.Commit();
}

// The links are kept by key: a change finds and writes its own, and copies none of the others, so that it costs as
// much among four thousand links as among four hundred; and a caller's list is its own links.
TEST(FriendLinksScaleTest, AChangeCostsTheSameHoweverManyLinksThereAre) {
    const auto allocationsOfAChange = [](int links) {
        TempFolder folder;
        Store store(folder / "store.db");
        KeepLinks(store, links);
        Platform::Accounts accounts(store, folder / "accounts.json", nullptr);
        Platform::EventLog events;
        Platform::Friendships friends(store, folder / "friends.json", accounts, events);
        const Json block{{"action", "block"}, {"other", "b0"}};
        const int allocations = CountAllocations([&] { friends.Change({"z", block}); });
        const Json list{{"list", "blocked"}, {"start", 0}, {"count", 0}};
        EXPECT_EQ(friends.List({"a0", list}).at("total"), 400) << links;
        EXPECT_EQ(friends.List({"z", list}).at("total"), 1) << links;
        return allocations;
    };
    const int few = allocationsOfAChange(400);
    EXPECT_LT(allocationsOfAChange(4000), few + 200) << few;
}

}  // namespace
}  // namespace Brask::DevServer

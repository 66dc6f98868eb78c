/*
 * Drives the chat service against a development server and its platform backend, and checks the
 * message lists, channels, mute list and listener calls that result. A test typically joins the
 * world room, causes something through the service or on the server, and steps until Await sees
 * the outcome. Listener calls gather in Heard, and Take empties it, so where Take stands decides
 * which calls a later check counts. Failures are switched on and off by path between steps, and so
 * apply to the requests made after that point. What the server's thread reads is changed inside
 * m_server.Invoke.
 */
#include "core/clock.h"
#include "engine/net/http.h"
#include "social_fixture.h"

namespace Brask {
namespace {

using testing::ElementsAre;

class ChatServiceTest : public SocialFixture {
protected:
    /// Gives the local player a mute list, and has the server answer mute requests as told.
    void PrepareMutes() {
        m_services->EntityManager()->GetOrCreateEntity(Ada.PlayerId)->AddData<MuteListData>();
        for (const char* verb : {"mute", "unmute"}) {
            // Doubled braces come out of the formatting as single ones, so "mute" gives the route
            // "/chat/mute/{player}".
            Route(fmt::format("/chat/{}/{{player}}", verb).c_str(), [this](const DevServer::Request&) {
                // The answer is put together at each request, so changing m_muteAnswer changes
                // later replies without a new route.
                return DevServer::Response::Json(fmt::format(R"({{"MutePlayerResultStatus": "{}"}})", m_muteAnswer));
            });
        }
        // Mute changes go into the same record as the other listener calls, so one check covers
        // their number and order.
        Chat->AddMuteListChangedListener([this](const EntityId& player, const Ref<MuteListData>&) {
            Heard->Heard.push_back("mute list " + player.Id());
        });
    }
    // Needs PrepareMutes first: the entity and its mute list are used without a null check. The
    // list is returned by value, so a result does not follow later changes.
    std::vector<RuntimeEntityRef> MutedList() const {
        return m_services->EntityManager()->GetEntity(Ada.PlayerId)->Current<MuteListData>()->MutedList;
    }

    std::string m_muteAnswer = "Success";  ///< Read on the server's thread, while the test waits.
};

TEST_F(ChatServiceTest, MessagesCarryTheNamesOfTheirOwnAuthors) {
    // Cy has no player, and is asked about first: an answer matched by position would give Cy the name of Bob.
    SayWithoutPlayer(Cy, "first");
    Say(Bob, "second");
    const ChatChannel room = JoinWorld();
    const auto history = History(room);
    EXPECT_THAT(Lines(history), ElementsAre(": first", "Bob: second"));
    EXPECT_EQ(history[1]->PlayerId, Bob.PlayerId.Id());
    EXPECT_EQ(history[1]->PersonaId, Bob.PersonaId);
    EXPECT_EQ(history[0]->PlayerId, "");
    // The platform counts whole seconds and the record milliseconds, so the time lies within a
    // minute of now and is a multiple of 1000.
    EXPECT_NEAR(static_cast<double>(history[1]->TimeStamp), Clock::UtcNow().ToUnixSeconds() * 1000.0, 60'000);
    EXPECT_EQ(history[1]->TimeStamp % 1000, 0);

    // Live messages come after the page, each told once its author is known, or known to be nobody.
    SayWithoutPlayer(Cy, "third");
    // The fourth line waits until the third has been told. Nothing is taken from the record in
    // between, so the fourth brings it to two entries.
    ASSERT_TRUE(Await([&] { return Contains(Heard->Heard, "updated Dominion"); }));
    Say(Bob, "fourth");
    ASSERT_TRUE(Await([&] { return Heard->Heard.size() == 2; }));
    EXPECT_THAT(Lines(Chat->GetMessageList(room)->Messages),
                ElementsAre(": first", "Bob: second", ": third", "Bob: fourth"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ChatServiceTest, SentMessagesComeBackWithTheSendersName) {
    const ChatChannel room = JoinWorld();
    Chat->SendMessage(room.Id, "hello");
    // Two calls are awaited, one for the sending and one for the list that the line arrives in.
    // Their order is left open.
    ASSERT_TRUE(Await([&] { return Heard->Heard.size() == 2; }));
    EXPECT_THAT(Heard->Take(), testing::UnorderedElementsAre("sent", "updated Dominion"));
    EXPECT_THAT(Lines(Chat->GetMessageList(room)->Messages), ElementsAre("Ada: hello"));
    // An unknown channel throws from the call itself, and does not go through the listeners as a
    // refused send does.
    EXPECT_THROW(Chat->SendMessage("nowhere", "hello"), KeyNotFoundError);
    EXPECT_THROW(Chat->FetchMessageHistory("nowhere", 1), KeyNotFoundError);
}

TEST_F(ChatServiceTest, AWorldRoomIsAskedForOnceAndARefusalSaysWhy) {
    const ChatChannel room = JoinWorld();
    std::optional<ChatChannel> again;
    // Joining is refused from here on, so the second look-up can succeed only from the channels
    // the service already holds.
    SetFailing("/platform/chat/joinWorld");
    Chat->FindWorldChatRoom("Dominion", [&](const ChatChannel& found, const Ref<ChatError>& error) {
        EXPECT_FALSE(error);
        again = found;
    });
    // There is no Await before this: the callback must have run inside the call.
    ASSERT_TRUE(again) << "a room already listed is found at once, without asking the SDK";
    EXPECT_EQ(again->Id, room.Id);

    // The outer optional tells whether an answer came, the inner reference whether it was an
    // error. A single reference could not tell "no answer yet" from "answered without error".
    std::optional<Ref<ChatError>> refusal;
    Chat->FindWorldChatRoom("Insurgency", [&](const ChatChannel& found, const Ref<ChatError>& error) {
        EXPECT_TRUE(found.Id.IsNull());
        refusal = error;
    });
    ASSERT_TRUE(Await([&] { return refusal.has_value(); }));
    EXPECT_TRUE(*refusal);
    ChatChannel listed;
    EXPECT_FALSE(Chat->FindChannelWithName("Insurgency", listed));
}

// A one-on-one room that the server refuses still answers, with nothing, so that the player may ask again.
TEST_F(ChatServiceTest, AOneOnOneRoomThatIsRefusedAnswersWithNothingAndCanBeAskedForAgain) {
    const std::string path = "/chat/customChatRoom/" + Bob.PlayerId.Id().Str();
    // Holds one entry for each answer, false for a null result. Its size tells the waits apart:
    // one after the refusal, two after the second request. A service that still held the first
    // request as pending would never reach two.
    std::vector<bool> answers;
    const auto ask = [&] {
        Chat->Create1on1ChatRoom(Bob.PlayerId.Id(), [&](const Ref<Create1on1ChatResultData>& result) {
            answers.push_back(result != nullptr);
        });
    };
    SetFailing(path.c_str());
    ask();
    ASSERT_TRUE(Await([&] { return answers.size() == 1; }));
    SetFailing(path.c_str(), false);
    ask();
    ASSERT_TRUE(Await([&] { return answers.size() == 2; }));
    EXPECT_THAT(answers, ElementsAre(false, true));
}

TEST_F(ChatServiceTest, WhatTheChatCannotDoIsToldToItsListeners) {
    const ChatChannel room = JoinWorld();
    SetFailing("/platform/chat/send");
    Chat->SendMessage(room.Id, "lost");
    ASSERT_TRUE(Await([&] { return !Heard->Heard.empty(); }));
    // The listener is given the text that was not sent, so the player's words are not lost with
    // the failure.
    EXPECT_THAT(Heard->Take(), ElementsAre("not sent: lost"));

    SetFailing("/platform/chat/channels");
    bool isListed = false;
    Chat->FetchChannelList([&] { isListed = true; });
    ASSERT_TRUE(Await([&] { return !Heard->Heard.empty(); }));
    EXPECT_THAT(Heard->Take(), ElementsAre("channel list failed"));
    // The success callback must not run, and there is nothing to wait for in that case, so a few
    // more frames give a late one time to show.
    StepFrames(5, 0);
    EXPECT_FALSE(isListed);
    ChatChannel kept;
    EXPECT_TRUE(Chat->FindChannelWithId(room.Id, kept)) << "the channels stay as they were";
}

TEST_F(ChatServiceTest, AFailedConnectionIsToldAndLeavesTheChatAsItWas) {
    // Registered by hand before the first Connect, so that the listener hears that very attempt
    // fail.
    Chat->RegisterChatServiceListener(Heard);
    SetFailing("/platform/chat/channels");
    Chat->Connect();
    ASSERT_TRUE(Await([&] { return !Heard->Heard.empty(); }));
    EXPECT_THAT(Heard->Take(), ElementsAre("connection failed"));
    EXPECT_FALSE(Chat->IsConnected());

    SetFailing("/platform/chat/channels", false);
    // Joining connects the chat on the way, so the failing Connect below comes on top of a working
    // connection.
    const ChatChannel room = JoinWorld();
    SetFailing("/platform/chat/channels");
    Chat->Connect();
    ASSERT_TRUE(Await([&] { return !Heard->Heard.empty(); }));
    EXPECT_THAT(Heard->Take(), ElementsAre("connection failed"));
    EXPECT_TRUE(Chat->IsConnected()) << "the connection it had stays";
    ChatChannel kept;
    EXPECT_TRUE(Chat->FindChannelWithId(room.Id, kept));

    // The platform's word that the connection broke; the desktop's messaging never says it.
    Chat->OnConnectionError(Make<TesselBridge_Error>(TesselBridge_Error::Code::NETWORK_CONNECTION_ERROR, "lost"));
    EXPECT_THAT(Heard->Take(), ElementsAre("connection failed"));
    EXPECT_FALSE(Chat->IsConnected());
}

// A feed of events that the platform drops (a flood of lines came faster than it keeps them) is told as a
// disconnection, and the chat takes its connection up again by itself: the room is listed again and heard live once
// subscribed. One that the platform refuses again at once stays offline.
TEST_F(ChatServiceTest, ADroppedFeedIsToldAndTakenUpAgain) {
    const ChatChannel room = JoinWorld();
    // Bob joins explicitly, since the lines below go straight to the platform and not through Say.
    Act(Bob, "chat/joinWorld", {{"name", "Dominion"}});
    // All 250 lines are sent in one call on the server's thread, so that they pile up faster than
    // the chat's polls fetch them.
    m_server.Invoke([&] {
        for (int i = 0; i < 250; ++i) {
            const Json line{{"token", Bob.Token}, {"channel", room.Id.Str()}, {"text", fmt::format("line {}", i)}};
            // A fatal assertion returns from the lambda only, so after a refused line the test
            // goes on to the waits below.
            ASSERT_EQ(m_platform.Handle("POST", "/platform/chat/send", PrintJson(line).Str()).Status, 200);
        }
    });
    ASSERT_TRUE(Await([&] { return Contains(Heard->Heard, "connected"); }));
    // Some of the flood may be heard before the feed is dropped, so further entries are allowed
    // beside these two.
    EXPECT_THAT(Heard->Take(), testing::IsSupersetOf({"disconnected", "connected"}));
    EXPECT_TRUE(Chat->IsConnected());
    ChatChannel found;
    EXPECT_TRUE(Chat->FindChannelWithId(room.Id, found)) << "the rooms are listed again";
    Chat->SubscribeToChannel(room.Id, nullptr);
    // Bob speaks only once the subscription is confirmed, so that his line has to arrive live.
    ASSERT_TRUE(Await([&] { return Contains(Heard->Heard, "subscribed Dominion"); }));
    Say(Bob, "back");
    ASSERT_TRUE(Await([&] { return Contains(Heard->Heard, "updated Dominion"); }));
    EXPECT_EQ(Lines(Chat->GetMessageList(room)->Messages).back(), "Bob: back");

    // Nothing is heard between a taking up and a second loss: the chat stays offline.
    SetFailing("/platform/events");
    Heard->Take();
    Say(Bob, "ends the poll that the server holds");
    ASSERT_TRUE(Await([&] { return Contains(Heard->Heard, "connected"); })) << "taken up again";
    Say(Bob, "and this one");
    ASSERT_TRUE(Await([&] { return !Chat->IsConnected(); }));
    // Waits out calls already under way, so that a second attempt to reconnect would show in the
    // checks below.
    AwaitEarlierPlatformCalls();
    EXPECT_FALSE(Chat->IsConnected());
    EXPECT_THAT(Heard->Take(), ElementsAre("disconnected", "connected", "disconnected"));
}

TEST_F(ChatServiceTest, ChannelsAreLeftAndListedAgain) {
    const ChatChannel room = JoinWorld();
    bool isLeft = false;
    // Set only when the error is null, so a refused leave would let the wait run out.
    Chat->UnsubscribeFromChannel(room.Id, [&](const Ref<ChatError>& error) { isLeft = !error; });
    ASSERT_TRUE(Await([&] { return isLeft; }));
    // The service knows no such channel, yet a listener may be registered for it. Leaving it is
    // told within the call, as the Take below follows without a wait.
    Chat->RegisterChatChannelListener({"elsewhere", ""}, Heard);
    Chat->UnsubscribeFromChannel("elsewhere");
    EXPECT_THAT(Heard->Take(), ElementsAre("unsubscribed Dominion", "unsubscribed "));
    bool isAnswered = false;
    Chat->UnsubscribeFromChannel("elsewhere", [&](const Ref<ChatError>&) { isAnswered = true; });
    EXPECT_THAT(Heard->Take(), ElementsAre("unsubscribed "));
    EXPECT_FALSE(isAnswered) << "an unknown channel tells only its listeners";
    Say(Bob, "unheard");
    // A line that must not arrive gives nothing to wait for, so thirty frames are allowed to pass
    // instead.
    StepFrames(30, 0);
    EXPECT_TRUE(Chat->GetMessageList(room)->Messages.empty());

    bool isListed = false;
    Chat->FetchChannelList([&] { isListed = true; });
    ASSERT_TRUE(Await([&] { return isListed; }));
    ChatChannel found;
    EXPECT_TRUE(Chat->FindChannelWithId(room.Id, found));
    EXPECT_EQ(found.Name, "Dominion");
    // A failed look-up also clears its result: found held the Dominion room, and its id is null
    // afterwards. The message list of such a channel is empty, and may still be dereferenced.
    EXPECT_FALSE(Chat->FindChannelWithName("Alliance", found));
    EXPECT_TRUE(found.Id.IsNull());
    EXPECT_TRUE(Chat->GetMessageList(found)->Messages.empty());

    bool isSet = false;
    // The two preferences are read only after the success callback, since they change once the
    // platform has agreed.
    Chat->SetChatLanguage(Language::French, true, [&] { isSet = true; }, nullptr);
    ASSERT_TRUE(Await([&] { return isSet; }));
    const auto preferences = m_services->GetProvider<IUserPreferenceService>();
    EXPECT_EQ(preferences->ChatTranslationLanguage, Language::French);
    EXPECT_TRUE(preferences->AutoTranslateChat);
}

// A platform that refuses the chat's translation settings still lets the chat connect, with its channels; the player's
// language preferences stay as they were, and whoever asked hears why.
TEST_F(ChatServiceTest, ARefusedTranslationStillConnectsAndLeavesTheLanguagePreferences) {
    const ChatChannel room = JoinWorld();
    const auto preferences = m_services->GetProvider<IUserPreferenceService>();
    // Both values differ from the German and false asked for below, so a preference written too
    // early would show.
    preferences->ChatTranslationLanguage = Language::French;
    preferences->AutoTranslateChat = true;
    // The current settings are copied and set again whole, so that only this one refusal changes.
    auto settings = Tessel::Settings::Current();
    settings.RefuseAutoTranslate = true;
    Tessel::Settings::Set(settings);

    Chat->Disconnect();
    ASSERT_TRUE(Await([&] { return !Chat->IsConnected(); }));
    // Drops what the disconnection told, so that the "connected" awaited next belongs to the new
    // Connect.
    Heard->Take();
    Chat->Connect();
    ASSERT_TRUE(Await([&] { return Contains(Heard->Heard, "connected"); }));
    ChatChannel found;
    EXPECT_TRUE(Chat->FindChannelWithId(room.Id, found)) << "the channel list is set";

    Ref<ChatError> refusal;
    bool isSet = false;
    Chat->SetChatLanguage(
        Language::German, false, [&] { isSet = true; }, [&](const Ref<ChatError>& error) { refusal = error; });
    ASSERT_TRUE(Await([&] { return refusal != nullptr; }));
    EXPECT_FALSE(isSet);
    EXPECT_EQ(preferences->ChatTranslationLanguage, Language::French);
    EXPECT_TRUE(preferences->AutoTranslateChat);
}

// A subscription that the platform refuses tells its caller why, and the channel's listeners hear of no subscription.
TEST_F(ChatServiceTest, ARefusedSubscriptionTellsItsCallerAndNoListener) {
    const ChatChannel room = JoinWorld();
    bool isLeft = false;
    // Joining has already subscribed to the room, so it is left first to make the next
    // subscription a real one.
    Chat->UnsubscribeFromChannel(room.Id, [&](const Ref<ChatError>& error) { isLeft = !error; });
    ASSERT_TRUE(Await([&] { return isLeft; }));
    Heard->Take();
    // Subscribing reads the room's history, so refusing that route refuses the subscription.
    SetFailing("/platform/chat/history");
    std::optional<Ref<ChatError>> answer;
    Chat->SubscribeToChannel(room.Id, [&](const Ref<ChatError>& error) { answer = error; });
    ASSERT_TRUE(Await([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer) << "a refusal, with its reason";
    StepFrames(5, 0);
    EXPECT_THAT(Heard->Take(), testing::IsEmpty());

    SetFailing("/platform/chat/history", false);
    // The answer still holds the first refusal at this point, so the last check passes only if
    // this call has replaced it with a null error.
    Chat->SubscribeToChannel(room.Id, [&](const Ref<ChatError>& error) { answer = error; });
    ASSERT_TRUE(Await([&] { return Contains(Heard->Heard, "subscribed Dominion"); }));
    EXPECT_FALSE(*answer);
}

TEST_F(ChatServiceTest, AFailedHistoryKeepsWhatIsShown) {
    Say(Bob, "kept");
    const ChatChannel room = JoinWorld();
    History(room);
    // Taken before the failure and compared after it, so both the list that is handed out and the
    // lines in it must be unchanged.
    const auto shown = Chat->GetMessageList(room);
    SetFailing("/platform/chat/history");
    Chat->FetchMessageHistory(room.Id, 100);
    // A failed fetch tells the listeners of an update too, which is what ends this wait.
    ASSERT_TRUE(Await([&] { return Contains(Heard->Heard, "updated Dominion"); }));
    EXPECT_EQ(Chat->GetMessageList(room), shown);
    EXPECT_THAT(Lines(shown->Messages), ElementsAre("Bob: kept"));
}

TEST_F(ChatServiceTest, ReconnectingDoublesNothing) {
    ChatChannel room = JoinWorld();
    int invitations = 0;
    // Counts instead of setting a flag: a handler registered once for each Connect would bring the
    // count to two.
    Chat->OnChatRoomAdded = [&](const ChatChannel&) { ++invitations; };
    Chat->Connect();  // A second connect while connected, as when the game's socket opens again.
    ASSERT_TRUE(Await([&] { return Contains(Heard->Heard, "connected"); }));
    m_server.Invoke([&] { m_platform.SetChannel("alliance", "Alliance", {Ada.PersonaId, Bob.PersonaId}); });
    ASSERT_TRUE(Await([&] { return invitations > 0; }));
    // The wait above ends at the first invitation. These frames leave time for a doubled one.
    StepFrames(20, 0);
    EXPECT_EQ(invitations, 1);

    Chat->Disconnect();
    ASSERT_TRUE(Await([&] { return !Chat->IsConnected(); }));
    EXPECT_TRUE(Chat->Channels().empty());
    Heard->Take();
    // Disconnecting emptied the channel list, so the room is joined anew and its record replaces
    // the old one.
    room = JoinWorld();
    Chat->SubscribeToChannel(room.Id, nullptr);  // And subscribed twice.
    Say(Bob, "once");
    ASSERT_TRUE(Await([&] { return Contains(Heard->Heard, "updated Dominion"); }));
    StepFrames(20, 0);
    std::vector<String> names;
    for (const ChatChannel& channel : Chat->Channels()) names.push_back(channel.Name);
    // Alliance is back without a new invitation, as Ada is still a member on the platform. Each
    // room must appear once.
    EXPECT_THAT(names, testing::UnorderedElementsAre("Dominion", "Alliance"));
    EXPECT_THAT(Lines(Chat->GetMessageList(room)->Messages), ElementsAre("Bob: once"));
    // Fetching the history brings a line that was already heard live, and it must be merged, not
    // appended.
    EXPECT_THAT(Lines(History(room)), ElementsAre("Bob: once"));
}

// A chat that a player starts with others is one channel for that set of players, whoever of them starts it, and it
// reaches each of the others as an invitation.
TEST_F(ChatServiceTest, AChatStartedWithOthersIsOneChannelForThemAllAndReachesTheOthersAsAnInvitation) {
    JoinWorld();
    const Person eve = Join("Eve", Tessel::Platform::NewToken().Str());
    std::vector<String> added;
    Chat->OnChatRoomAdded = [&](const ChatChannel& channel) { added.push_back(channel.Id); };
    Act(Bob, "chat/invite", {{"members", {Ada.PersonaId.Str(), eve.PersonaId.Str()}}});
    ASSERT_TRUE(Await([&] { return !added.empty(); }));
    // Whoever starts a chat is not named among its members but belongs to it: Bob naming Ada and
    // Eve, and Ada naming Bob and Eve, both give the set of Ada, Bob and Eve, and so one channel.
    Chat->InitiateChat({Bob.PersonaId, eve.PersonaId});
    StepFrames(20, 0);
    EXPECT_EQ(added.size(), 1u) << "the same three players have one chat";
    // Asks the platform itself for a person's channels and keeps the ids that begin with
    // "invite:", which leaves out rooms such as the world room.
    const auto invitesOf = [&](const Person& who) {
        std::vector<std::string> ids;
        const Json listed = Act(who, "chat/channels", Json::object());
        for (const Json& channel : listed.at("channels")) {
            if (channel.at("id").get<std::string>().starts_with("invite:")) ids.push_back(channel.at("id"));
        }
        return ids;
    };
    EXPECT_THAT(invitesOf(eve), ElementsAre(added.front().Str()));
    EXPECT_THAT(invitesOf(Bob), ElementsAre(added.front().Str()));

    // Bob sends each of these. Naming only himself leaves him as alone as naming nobody, so both
    // get the same refusal.
    const struct {
        Json Members;
        const char* Refusal;
    } refused[] = {
        {Json::array(), "A chat needs somebody else."},
        {Json::array({Bob.PersonaId.Str()}), "A chat needs somebody else."},
        {[] {
             Json many = Json::array();
             // Fifty others and Bob himself make 51 players, one over the limit.
             for (int i = 0; i < 50; ++i) many.push_back(fmt::format("persona-{}", i));
             return many;
         }(),
         "A chat takes at most 50 players."},
    };
    for (const auto& each : refused) {
        DevServer::PlatformBackend::Answer answer;
        const Json arguments{{"token", Bob.Token}, {"members", each.Members}};
        m_server.Invoke(
            [&] { answer = m_platform.Handle("POST", "/platform/chat/invite", PrintJson(arguments).Str()); });
        EXPECT_EQ(answer.Status, 400) << each.Members.size();
        EXPECT_THAT(answer.Body, testing::HasSubstr(each.Refusal)) << each.Members.size();
    }
    // Serving a game, a chat is among its players: Cy has a platform account and no player.
    DevServer::PlatformBackend::Answer stranger;
    const Json withCy{{"token", Bob.Token}, {"members", {Ada.PersonaId.Str(), Cy.PersonaId.Str()}}};
    m_server.Invoke([&] { stranger = m_platform.Handle("POST", "/platform/chat/invite", PrintJson(withCy).Str()); });
    EXPECT_EQ(stranger.Status, 404);
    EXPECT_THAT(stranger.Body, testing::HasSubstr("A member of the chat is no player."));
    EXPECT_THAT(invitesOf(Bob), ElementsAre(added.front().Str())) << "a refused chat is no channel";
}

TEST_F(ChatServiceTest, AMuteHoldsOnlyWhileTheServerAgrees) {
    PrepareMutes();
    const RuntimeEntityRef bo(Bob.PlayerId);
    Chat->MutePlayer(Bob.PersonaId, bo);
    EXPECT_THAT(MutedList(), ElementsAre(bo));  // At once, before the server answers.
    // The block reaches the platform in its own time, so each try asks for the blocked list again
    // before looking at it.
    ASSERT_TRUE(Await([&] {
        Friends->RefreshBlockedPlayers(nullptr, nullptr);
        return !Friends->GetBlockedList().empty();
    }));
    EXPECT_EQ(Friends->GetBlockedList()[0]->PersonaId, Bob.PersonaId);
    // One entry only: the list changed when the mute was asked for, and the server's agreement
    // changes nothing more.
    EXPECT_THAT(Heard->Take(), ElementsAre("mute list " + Bob.PlayerId.Id()));

    m_server.Invoke([&] { m_muteAnswer = "Error"; });
    Chat->UnmutePlayer(bo);
    EXPECT_TRUE(MutedList().empty());
    // The player leaves the list at once and returns when the server answers "Error", which is why
    // two mute list entries follow.
    ASSERT_TRUE(Await([&] { return !MutedList().empty(); }));
    EXPECT_THAT(Heard->Take(), ElementsAre("mute list " + Bob.PlayerId.Id(), "mute list " + Bob.PlayerId.Id()));

    // Here the request itself fails, where before it was answered with an error. The outcome must
    // be the same: off the list, back on it, two entries.
    SetFailing(("/chat/unmute/" + Bob.PlayerId.Id()).CStr());
    Chat->UnmutePlayer(bo);
    ASSERT_TRUE(Await([&] { return Heard->Heard.size() == 2; }));
    EXPECT_THAT(MutedList(), ElementsAre(bo));

    // A refused mute of somebody muted already takes nobody off the list.
    m_server.Invoke([&] { m_muteAnswer = "Error"; });
    Chat->MutePlayer(Bob.PersonaId, bo);
    // The request gets a few frames to start, as a count of zero pending requests would otherwise
    // also be true before it was sent. The list is not expected to change, so it offers nothing to
    // wait for.
    StepFrames(3, 0);
    ASSERT_TRUE(Await([] { return Engine::HttpClient::Instance().PendingCount() == 0; })) << "the refusal has come";
    EXPECT_THAT(MutedList(), ElementsAre(bo));

    // An unmute the server agrees to lifts the block of the player's persona, which the chat looks up.
    m_server.Invoke([&] { m_muteAnswer = "Success"; });
    SetFailing(("/chat/unmute/" + Bob.PlayerId.Id()).CStr(), false);
    Chat->UnmutePlayer(bo);
    EXPECT_TRUE(MutedList().empty());
    // Muting had blocked the persona on the platform as well, so the blocked list is fetched again
    // and again until it is empty.
    EXPECT_TRUE(Await([&] {
        Friends->RefreshBlockedPlayers(nullptr, nullptr);
        return Friends->GetBlockedList().empty();
    }));
}

}  // namespace
}  // namespace Brask

#include "sdk_bridge/native_library.h"
#include "social_fixture.h"
#include "support/packed_content.h"
#include "tessel/native_objects.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

class FriendServiceTest : public SocialFixture {
protected:
    void SetUp() override {
        SocialFixture::SetUp();
        Friends->RegisterFriendServiceListener(Heard);
        Friends->Connect();
        ASSERT_TRUE(Await([&] { return Friends->IsConnected(); }));
        Heard->Take();
    }

    /// Runs an operation of the service, and waits for its outcome.
    String Run(const std::function<void(Action, IFriendService::ErrorCallback)>& operation) {
        std::optional<String> outcome;
        operation([&] { outcome = "done"; }, [&](const Ref<FriendsError>& error) { outcome = error->Description; });
        EXPECT_TRUE(Await([&] { return outcome.has_value(); }));
        return outcome.value_or("no answer");
    }
    String Refresh() {
        return Run([&](auto success, auto error) { Friends->RefreshFriends(success, error); });
    }

    static std::vector<String> Names(const IFriendService::FriendList& list) {
        std::vector<String> names;
        for (const auto& entry : list) names.push_back(entry->DisplayName);
        return names;
    }
};

TEST_F(FriendServiceTest, FriendsGetTheirOwnPlayersAndGalaxies) {
    // Cy has no player: an answer matched by position rather than by persona would give one of them the other's player.
    // The platform lists a player's links in an order of its own, so each is found by its name.
    const auto named = [](const IFriendService::FriendList& list, const char* name) {
        const auto found = std::ranges::find(list, String(name), [](const auto& entry) { return entry->DisplayName; });
        return found != list.end() ? *found : nullptr;
    };
    Befriend(Cy, "invite");
    Befriend(Bob, "invite");
    ASSERT_TRUE(Await([&] { return Heard->Heard.size() == 2; }));
    EXPECT_THAT(Heard->Take(), ElementsAre("invited", "invited"));
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->RefreshInvites(success, error); }), "done");
    EXPECT_THAT(Names(Friends->GetFriendInvites()), UnorderedElementsAre("Cy", "Bob"));
    ASSERT_TRUE(named(Friends->GetFriendInvites(), "Cy") && named(Friends->GetFriendInvites(), "Bob"));
    EXPECT_EQ(named(Friends->GetFriendInvites(), "Cy")->PlayerId, EntityId::Empty);
    EXPECT_EQ(named(Friends->GetFriendInvites(), "Bob")->PlayerId, Bob.PlayerId);
    EXPECT_TRUE(Friends->IsPendingIncomingInvite(Bob.PlayerId));
    EXPECT_FALSE(Friends->IsPendingIncomingInvite(EntityId::Empty));

    for (const Person* other : {&Cy, &Bob}) {
        EXPECT_EQ(Run([&](auto success, auto error) { Friends->AcceptInvitation(other->PersonaId, success, error); }),
                  "done");
    }
    EXPECT_TRUE(Friends->GetFriendInvites().empty());
    EXPECT_THAT(Names(Friends->GetFriends()), UnorderedElementsAre("Cy", "Bob"));
    const auto cy = named(Friends->GetFriends(), "Cy");
    const auto bo = named(Friends->GetFriends(), "Bob");
    ASSERT_TRUE(cy && bo);
    EXPECT_EQ(bo->PlayerId, Bob.PlayerId);
    EXPECT_FALSE(bo->GalaxyId.IsNullOrEmpty());
    EXPECT_EQ(cy->PlayerId, EntityId::Empty);
    EXPECT_TRUE(cy->GalaxyId.IsNullOrEmpty());
    EXPECT_TRUE(Friends->IsFriend(Bob.PlayerId));
    EXPECT_TRUE(Friends->IsFriend(Cy.PersonaId));
    EXPECT_FALSE(Friends->IsFriend(EntityId::Empty));

    Heard->Take();
    Befriend(Cy, "remove");
    EXPECT_EQ(Refresh(), "done");
    EXPECT_THAT(Names(Friends->GetFriends()), ElementsAre("Bob"));
    EXPECT_THAT(Heard->Take(), testing::Contains("friends updated"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(FriendServiceTest, AFailedGalaxyLookUpStillEndsTheRefresh) {
    Befriend(Bob, "invite");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->RefreshInvites(success, error); }), "done");
    SetFailing("/player/getPlayersFromPersonaIds");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->AcceptInvitation(Bob.PersonaId, success, error); }), "done");
    EXPECT_THAT(Names(Friends->GetFriends()), ElementsAre("Bob"));
    EXPECT_EQ(Friends->GetFriends()[0]->PlayerId, Bob.PlayerId);  // Learned with the invitation.
    EXPECT_TRUE(Friends->GetFriends()[0]->GalaxyId.IsNullOrEmpty());
}

TEST_F(FriendServiceTest, ALateAnswerBringsNoDeletedFriendBack) {
    Befriend(Bob, "invite");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->AcceptInvitation(Bob.PersonaId, success, error); }), "done");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->DeleteFriend(Bob.PersonaId, success, error); }), "done");
    EXPECT_TRUE(Friends->GetFriends().empty());

    // The answer of a look-up that was asked while Bob was a friend.
    bool isDone = false;
    Friends->GetGalaxyIdsFromPersonaIds({Bob.PersonaId}, [&] { isDone = true; });
    ASSERT_TRUE(Await([&] { return isDone; }));
    EXPECT_TRUE(Friends->GetFriends().empty());
    EXPECT_FALSE(Friends->IsFriend(Bob.PersonaId));
}

TEST_F(FriendServiceTest, InvitationsAndRefusalsReachTheirLists) {
    // The platform refuses to accept an invitation that is not there; the list is fetched again.
    Befriend(Cy, "invite");
    EXPECT_NE(Run([&](auto success, auto error) { Friends->AcceptInvitation("nobody", success, error); }), "done");
    EXPECT_TRUE(Await([&] { return Friends->IsPendingIncomingInvite(Cy.PersonaId); }));
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->DeclineInvitation(Cy.PersonaId, success, error); }), "done");

    Befriend(Bob, "invite");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->RefreshInvites(success, error); }), "done");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->DeclineInvitation(Bob.PersonaId, success, error); }),
              "done");
    EXPECT_TRUE(Friends->GetFriendInvites().empty());

    EXPECT_FALSE(Friends->IsPendingOutgoingInvite(Bob.PlayerId) || Friends->IsPendingOutgoingInvite(Bob.PersonaId))
        << "a declined invitation is no invitation of one's own";
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->SendInvitation(Bob.PersonaId, success, error); }), "done");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->SendInvitation(Cy.PersonaId, success, error); }), "done");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->SendInvitation(Bob.PersonaId, success, error); }), "done");
    std::vector<String> outgoing;
    for (const auto& entry : Friends->GetOutgoingFriendInvites()) outgoing.push_back(entry->PersonaId);
    EXPECT_THAT(outgoing, ElementsAre(Cy.PersonaId, Bob.PersonaId));
    EXPECT_TRUE(Friends->IsPendingOutgoingInvite(Bob.PlayerId));
    EXPECT_TRUE(Friends->IsPendingOutgoingInvite(Cy.PersonaId));
    EXPECT_FALSE(Friends->IsPendingOutgoingInvite(EntityId::Empty)) << "Cy has no player";
    EXPECT_FALSE(Friends->IsPendingIncomingInvite(Bob.PersonaId)) << "sent, not received";
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->CancelOutboundInvitation(Cy.PersonaId, success, error); }),
              "done");
    EXPECT_FALSE(Friends->IsPendingOutgoingInvite(Cy.PersonaId)) << "withdrawn";
    EXPECT_TRUE(Friends->IsPendingOutgoingInvite(Bob.PersonaId));
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->RefreshOutgoingInvites(success, error); }), "done");
    EXPECT_THAT(Names(Friends->GetOutgoingFriendInvites()), ElementsAre("Bob")) << "the platform forgot Cy's too";
}

TEST_F(FriendServiceTest, NotificationsComeOnceAfterAReconnect) {
    Friends->Disconnect();
    EXPECT_FALSE(Friends->IsConnected());
    Friends->Connect();
    ASSERT_TRUE(Await([&] { return Friends->IsConnected(); }));
    Friends->Connect();
    ASSERT_TRUE(Await([&] { return Heard->Heard.size() == 2; }));
    Heard->Take();
    Befriend(Bob, "invite");
    ASSERT_TRUE(Await([&] { return !Heard->Heard.empty(); }));
    StepFrames(30, 0);
    EXPECT_THAT(Heard->Take(), ElementsAre("invited"));
}

// A connection that the platform loses, its feed of notifications refused poll after poll, is told as going offline,
// and taken up again once; refused again before anything is heard, it stays offline.
TEST_F(FriendServiceTest, AConnectionThatThePlatformLosesIsToldAsGoingOfflineAndTakenUpAgainOnce) {
    SetFailing("/platform/events");
    Befriend(Bob, "invite");  // ends the poll that the server holds
    ASSERT_TRUE(Await([&] { return !Friends->IsConnected(); })) << "the feed is lost";
    EXPECT_THAT(Heard->Take(), ElementsAre("offline")) << "and the invitation with it";
    ASSERT_TRUE(Await([&] { return Friends->IsConnected(); })) << "taken up again";
    Befriend(Bob, "cancel");
    Befriend(Bob, "invite");  // ends the next poll
    ASSERT_TRUE(Await([&] { return !Friends->IsConnected(); }));
    AwaitEarlierPlatformCalls();
    EXPECT_FALSE(Friends->IsConnected());
    EXPECT_THAT(Heard->Take(), ElementsAre("online", "offline"));
}

// A feed that the platform drops, since more came for the player than it keeps between two polls, is taken up again,
// and notifications reach the listeners as before.
TEST_F(FriendServiceTest, ADroppedFeedIsTakenUpAgainAndHeardAsBefore) {
    m_server.Invoke([&] {
        for (int i = 0; i < 250; ++i) {
            for (const char* action : {"invite", "cancel"}) {
                const Json change{{"token", Bob.Token}, {"action", action}, {"other", Ada.PersonaId.Str()}};
                ASSERT_EQ(m_platform.Handle("POST", "/platform/friends/change", PrintJson(change).Str()).Status, 200);
            }
        }
    });
    ASSERT_TRUE(Await([&] { return Heard->Heard.size() >= 2; }));
    EXPECT_THAT(Heard->Take(), ElementsAre("offline", "online"));
    Befriend(Bob, "invite");
    ASSERT_TRUE(Await([&] { return !Heard->Heard.empty(); }));
    EXPECT_THAT(Heard->Take(), ElementsAre("invited"));
}

// Every kind of friends notification reaches the listeners as its own call, and one of no kind reaches nobody.
TEST_F(FriendServiceTest, EachKindOfNotificationIsToldAsItselfAndAnUndefinedOneNotAtAll) {
    using namespace Tessel::Entries;
    static Tessel::Callback<Tessel::NativeFriendsNotification> notify = nullptr;
    static Tessel::CallbackData data = nullptr;
    Friends->Disconnect();
    NativeLibrary::Replace(TesselBridge_FriendsNotificationService_addFriendsNotificationListener,
                           reinterpret_cast<void*>(+[](Tessel::Callback<Tessel::NativeFriendsNotification> fn,
                                                       Tessel::CallbackData callbackData) {
                               notify = fn;
                               data = callbackData;
                               return Tessel::NewToken();
                           }));
    Friends->Connect();
    const bool isConnected = Await([&] { return Friends->IsConnected(); });
    NativeLibrary::Replace(TesselBridge_FriendsNotificationService_addFriendsNotificationListener, nullptr);
    ASSERT_TRUE(isConnected);
    Heard->Take();

    const std::pair<int32_t, std::vector<String>> cases[] = {
        {0, {"invited"}}, {1, {"accepted"}}, {2, {"declined"}}, {3, {"deleted"}}, {4, {}}, {9, {}},
    };
    for (const auto& [type, told] : cases) {
        notify({"persona", "Someone", type}, data);
        StepFrames(2, 0);
        EXPECT_EQ(Heard->Take(), told) << type;
    }
    EXPECT_TRUE(Friends->GetFriends().empty() && Friends->GetFriendInvites().empty()) << "no list changes";
}

// Accepting the invitation of somebody whom the list still holds as a friend tells the list at once, without asking
// the platform for it.
TEST_F(FriendServiceTest, AcceptingSomebodyWhoIsAFriendAlreadyFetchesNothing) {
    Befriend(Bob, "invite");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->AcceptInvitation(Bob.PersonaId, success, error); }), "done");
    ASSERT_TRUE(Friends->IsFriend(Bob.PersonaId));
    // Bob leaves and invites again, and the list has not been fetched since.
    Befriend(Bob, "remove");
    Befriend(Bob, "invite");
    ASSERT_TRUE(Await([&] { return Contains(Heard->Heard, "invited"); }));
    Heard->Take();

    EXPECT_EQ(Run([&](auto success, auto error) { Friends->AcceptInvitation(Bob.PersonaId, success, error); }), "done");
    EXPECT_THAT(Heard->Take(), ElementsAre("friends updated", "invites updated"));
}

// A refresh that the platform refuses keeps the list, and says why: the friend list in the game's words, the
// invitations in the platform's.
TEST_F(FriendServiceTest, ARefusedRefreshKeepsTheListAndSaysWhy) {
    const auto content = PackedContent::FromFiles(
        {{"texts/en-US/bootstrap.yaml", R"(txt_err_friends_description: "Friends said {0}.")"}});
    const auto texts = m_services->GetProvider<ILocalizationService>();
    texts->SetCurrentLanguage(Language::English);
    ASSERT_TRUE(Await([&] { return texts->IsReady(); }));
    Befriend(Bob, "invite");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->AcceptInvitation(Bob.PersonaId, success, error); }), "done");
    SetFailing("/platform/friends/list");
    const String friends = Refresh();
    const String invites = Run([&](auto success, auto error) { Friends->RefreshInvites(success, error); });
    EXPECT_THAT(Names(Friends->GetFriends()), ElementsAre("Bob"));
    EXPECT_EQ(friends, "Friends said 107.");
    EXPECT_EQ(invites, "Friends2Error(107):  Cause: null");

    // So does the list of the blocked.
    SetFailing("/platform/friends/list", false);
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->BlockUser(Cy.PersonaId, success, error); }), "done");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->RefreshBlockedPlayers(success, error); }), "done");
    SetFailing("/platform/friends/list");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->RefreshBlockedPlayers(success, error); }),
              "Friends2Error(107):  Cause: null");
    ASSERT_EQ(Friends->GetBlockedList().size(), 1u);
    EXPECT_EQ(Friends->GetBlockedList()[0]->PersonaId, Cy.PersonaId);
}

// The invitations come a page of ten at a time, and only the first page is read.
TEST_F(FriendServiceTest, OnlyTheFirstTenInvitationsAreRead) {
    for (int i = 0; i < 11; ++i) {
        // Each with an account of the platform, as Cy: a made-up caller makes no invitation.
        Person other;
        other.Token = Tessel::Platform::NewToken().Str();
        other.PersonaId = Tessel::Platform::PersonaIdOfToken(other.Token);
        m_server.Invoke([&] { m_platform.SetDisplayName(other.PersonaId, fmt::format("Guest {}", i)); });
        Befriend(other, "invite");
    }
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->RefreshInvites(success, error); }), "done");
    EXPECT_EQ(Friends->GetFriendInvites().size(), 10u);
}

}  // namespace
}  // namespace Brask

#include "social_fixture.h"

namespace Brask {
namespace {

using testing::ElementsAre;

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
    // Cy has no player, and is listed first: an answer matched by position would give Cy the player of Bob.
    Befriend(Cy, "invite");
    Befriend(Bob, "invite");
    ASSERT_TRUE(Await([&] { return Heard->Heard.size() == 2; }));
    EXPECT_THAT(Heard->Take(), ElementsAre("invited", "invited"));
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->RefreshInvites(success, error); }), "done");
    EXPECT_THAT(Names(Friends->GetFriendInvites()), ElementsAre("Cy", "Bob"));
    EXPECT_EQ(Friends->GetFriendInvites()[0]->PlayerId, EntityId::Empty);
    EXPECT_TRUE(Friends->IsPendingIncomingInvite(Bob.PlayerId));
    EXPECT_FALSE(Friends->IsPendingIncomingInvite(EntityId::Empty));

    for (const Person* other : {&Cy, &Bob}) {
        EXPECT_EQ(Run([&](auto success, auto error) { Friends->AcceptInvitation(other->PersonaId, success, error); }),
                  "done");
    }
    EXPECT_TRUE(Friends->GetFriendInvites().empty());
    EXPECT_THAT(Names(Friends->GetFriends()), ElementsAre("Cy", "Bob"));
    const auto& cy = Friends->GetFriends()[0];
    const auto& bo = Friends->GetFriends()[1];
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
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->DeclineInvitation(Bob.PersonaId, success, error); }), "done");
    EXPECT_TRUE(Friends->GetFriendInvites().empty());

    EXPECT_EQ(Run([&](auto success, auto error) { Friends->SendInvitation(Bob.PersonaId, success, error); }), "done");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->SendInvitation(Cy.PersonaId, success, error); }), "done");
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->SendInvitation(Bob.PersonaId, success, error); }), "done");
    std::vector<String> outgoing;
    for (const auto& entry : Friends->GetOutgoingFriendInvites()) outgoing.push_back(entry->PersonaId);
    EXPECT_THAT(outgoing, ElementsAre(Cy.PersonaId, Bob.PersonaId));
    EXPECT_TRUE(Friends->IsPendingOutgoingInvite(Bob.PlayerId));
    EXPECT_EQ(Run([&](auto success, auto error) { Friends->RefreshOutgoingInvites(success, error); }), "done");
    EXPECT_THAT(Names(Friends->GetOutgoingFriendInvites()), testing::UnorderedElementsAre("Bob", "Cy"));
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

}  // namespace
}  // namespace Brask

/*
 * Puts alliance, coalition and leadership orders to a running dev server game and checks their
 * outcomes, the stored rows, the mails and the pushed views. Orders arrive in two ways: Call sends
 * a request through the server's routes as the signed-in player, and AlliancesOf gives the orders
 * of any player directly. Both act on the same game, so the tests read the results back from its
 * alliance book, its live world and its mailboxes. Once a push client is connected, direct orders
 * run inside the server's Invoke, and the test pumps until the messages arrive. What was saved is
 * checked by opening the store a second time or by starting the game again.
 */
#include <gmock/gmock.h>

#include <functional>
#include <map>

#include "components/messages/governance.h"
#include "components/messages/players.h"
#include "devserver/game/event_orders.h"
#include "devserver/game/governance_mails.h"
#include "devserver/game/views.h"
#include "devserver/player_fixture.h"
#include "devserver/push_client.h"
#include "network/messages/message_parser.h"
#include "server_api/endpoints/alliance_endpoint.h"
#include "server_api/endpoints/galaxy_endpoint.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/endpoints/player_mail_endpoint.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"

namespace Brask::DevServer {
namespace {

/// The dev server's player "Kestrel" and three more players of the world, who act through their own orders.
class AllianceOrdersTest : public DevServerPlayerTest {
protected:
    void SetUp() override {
        // The base comes first because it prepares the game used on the next line. The three
        // players share the faction of the signed-in player; without that, applications and
        // pledges between their alliances would be refused.
        DevServerPlayerTest::SetUp();
        for (const char* other : {"b", "c", "d"}) m_game->Live().AddPlayer(other, "Dominion", other, "");
    }
    Response Call(std::string method, std::string target, std::string body = "{}") {
        // The request is answered in process by the routes. The session's id goes in as the
        // authorization, so whatever is called here is done as the signed-in player; other players
        // need AlliancesOf or a session of their own.
        return m_server->Routes().Answer(
            {std::move(method), std::move(target), {{"Authorization", m_session->Id.Str()}}, std::move(body), {}});
    }
    std::string Me() const { return m_session->PlayerId.Str(); }
    /// Founds an alliance of that name led by the player, and gives its id.
    std::string Found(const std::string& player, const char* name) {
        CreateAllianceRequestData request;
        request.DisplayName = name;
        request.Description = "For tests";
        // A function that returns a value cannot use ASSERT, so a refused founding is recorded as
        // a failure and the test goes on.
        EXPECT_EQ(m_game->AlliancesOf(player).Create(request)->AllianceCreationOutcome,
                  AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
        // The id is found by looking for the name in the book, and the first match is taken, so
        // each test has to give its alliances different names. Without a match the id is empty.
        for (const auto& [id, alliance] : m_game->Alliances().All()) {
            if (alliance.Name == name) return id;
        }
        return {};
    }
};

// Reading and acting are checked apart: first what an outsider may read of an alliance, then what
// an ordinary member may do in it.
TEST_F(AllianceOrdersTest, OnlyMembersSeeTheirAllianceAndOnlyTheLeaderActsForIt) {
    const std::string mine = Found(Me(), "KEST");
    const std::string theirs = Found("b", "BBBB");
    // The player already leads "KEST", so the request itself is fine and answers 200, with the
    // refusal inside the body. The reads of another alliance's applicants below are refused by
    // status instead.
    const Response created = Call("PUT", "/alliance/v2/create", R"({"DisplayName": "KEST", "Description": "x"})");
    ASSERT_EQ(created.Status, 200) << created.Body;
    EXPECT_EQ(ParseJson(created.Body).at("AllianceCreationOutcome"), "PlayerAlreadyInSomeAlliance");

    EXPECT_EQ(Call("GET", "/alliance/applications/" + theirs + "/0").Status, 403) << "another alliance's applicants";
    EXPECT_EQ(Call("GET", "/coalition/applications/" + theirs + "/0").Status, 403);
    EXPECT_EQ(Call("GET", "/alliance/applications/" + mine + "/0").Status, 200);
    // A second book is opened on the saved files, so the views below rest on the memberships that
    // were written to disk and not on the running game's memory.
    Store store(m_folder / "game" / "store.db");
    AllianceBook saved(store, m_folder / "game" / "alliances.json");
    Schema schema;
    const auto view = [&](const std::string& id) {
        // Me() is the viewer here: the same viewer gets nothing for one id and a view for the
        // other, so membership alone makes the difference.
        return AllianceOrders::Snapshot(saved, m_game->Live(), m_game->Broker(), schema, Me(),
                                        "/brask/alliance/v2/" + id);
    };
    EXPECT_FALSE(view(theirs)) << "the view of an alliance is for its members";
    EXPECT_TRUE(view(mine));

    // A member who does not lead kicks, promotes and updates nothing.
    EXPECT_EQ(m_game->AlliancesOf("c").Apply(mine)->SubmitResult, AllianceOperationStatus::Success);
    // The approval goes through the route and is therefore given by the leader. It makes "c" a
    // member, which the refusals below depend on.
    EXPECT_EQ(ParseJson(Call("PUT", "/alliance/applications/approve/c").Body).at("ApprovalResult"), "Success");
    auto member = m_game->AlliancesOf("c");
    EXPECT_EQ(member.Kick(Me())->AllianceKickOutcome,
              AllianceKickResultData::AllianceKickOutcomeEnum::MissingPermission);
    // "c" names itself here, so a member cannot take the lead by its own order.
    EXPECT_EQ(member.Promote("c")->PromotionResult,
              AlliancePromoteResultData::PromotionResultEnum::PlayerNotAuthorized);
    EXPECT_EQ(member.Update(mine, UpdateAllianceRequestData())->UpdateAllianceOutcome,
              UpdateAllianceResultData::UpdateAllianceOutcomeEnum::NotLeader);
    // Leaving is refused to the leader while "c" is still a member.
    EXPECT_EQ(ParseJson(Call("PUT", "/alliance/v2/leave").Body).at("AllianceLeaveOutcome"), "PlayerIsAnAllianceLeader");
    // After all the refusals "c" is still a member of the alliance it had joined.
    EXPECT_EQ(m_game->Live().FindPlayer("c")->Alliance, String(mine));
}

// Each membership order answers every refusal by its own outcome, and a refused order changes no alliance and no
// player's membership; an order about an alliance that does not exist is refused in words.
TEST_F(AllianceOrdersTest, AMembershipOrderThatIsRefusedAnswersWhyAndChangesNothing) {
    // The alliances each stand for one reason to refuse: "KEST" for a player who already has one,
    // "BBBB" for a full one, "DDDD" for a closed one and "INSG" for another faction.
    const std::string mine = Found(Me(), "KEST");
    const std::string full = Found("b", "BBBB");
    const std::string closed = Found("d", "DDDD");
    // The status is set straight in the book's record. It bars joining but not applying: "e"
    // applies to this alliance below and succeeds.
    m_game->Alliances().Find(closed)->MembershipStatus = AllianceMembershipStatus::Closed;
    m_game->Live().AddPlayer("ins", "Insurgency", "ins", "");
    const std::string foreign = Found("ins", "INSG");
    for (const char* player : {"c", "e", "f", "m"}) m_game->Live().AddPlayer(player, "Dominion", player, "");
    // "m" is the member who does not lead, needed for the refused disband. "c" stays without an
    // alliance, and "f" founds the fourth one later.
    ASSERT_EQ(m_game->AlliancesOf("m").Join(mine)->AllianceJoinOutcome,
              AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
    // The count starts at 1 because the founder already holds a place: 29 joins and the leader
    // make 30 members, after which "c" is told that the alliance is full.
    for (int i = 1; i < 30; ++i) {
        const std::string member = fmt::format("member{}", i);
        m_game->Live().AddPlayer(member, "Dominion", member, "");
        ASSERT_EQ(m_game->AlliancesOf(member).Join(full)->AllianceJoinOutcome,
                  AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
    }
    // "e" has as many applications open as a player may.
    for (const auto& to : {mine, full, closed})
        ASSERT_EQ(m_game->AlliancesOf("e").Apply(to)->SubmitResult, AllianceOperationStatus::Success);
    // It is founded after the applications of "e" and is open, of the same faction and nearly
    // empty, so that the limit on applications is the one reason left to refuse "e" there.
    const std::string fourth = Found("f", "FFFF");

    // Gives everything a membership order could change as rows of text: leader, members and
    // applicants of each alliance, then the alliance of four players. A failed comparison then
    // shows the row that differs.
    const auto state = [&] {
        std::vector<std::string> rows;
        for (const auto& [id, alliance] : m_game->Alliances().All()) {
            rows.push_back(fmt::format("{} {} [{}] [{}]", id, alliance.Leader, fmt::join(alliance.Members, ","),
                                       fmt::join(alliance.Applicants, ",")));
        }
        // FindPlayer's result is used without a check, so the list may name only players who
        // exist; "ghost" must stay out of it.
        for (const std::string& player : {std::string("c"), std::string("e"), std::string("m"), Me()})
            rows.push_back(player + " in " + m_game->Live().FindPlayer(player)->Alliance.Str());
        return rows;
    };
    const auto by = [&](const std::string& player) { return m_game->AlliancesOf(player); };
    // The orders answer with different enums, and some refuse by throwing, so each case is reduced
    // to text. The cases share one game and run in order, each relying on the one before to have
    // changed nothing. "apply twice" comes from "e", who is at the limit too, so its answer shows
    // that a duplicate is reported ahead of the limit.
    const struct {
        const char* Order;
        std::function<String()> Run;
        const char* Answer;
    } cases[] = {
        {"of nobody", [&] { return EnumName(by("ghost").Leave()->AllianceLeaveOutcome); },
         "The player has no place in the galaxy"},
        {"join while in one", [&] { return EnumName(by(Me()).Join(fourth)->AllianceJoinOutcome); },
         "PlayerAlreadyInSomeAlliance"},
        {"join a full one", [&] { return EnumName(by("c").Join(full)->AllianceJoinOutcome); }, "AllianceFull"},
        {"join a closed one", [&] { return EnumName(by("c").Join(closed)->AllianceJoinOutcome); },
         "CannotJoinClosedAlliance"},
        {"join another faction's", [&] { return EnumName(by("c").Join(foreign)->AllianceJoinOutcome); },
         "CannotJoinClosedAlliance"},
        {"join none", [&] { return EnumName(by("c").Join("nowhere")->AllianceJoinOutcome); },
         "There is no alliance \"nowhere\""},
        {"leave none", [&] { return EnumName(by("c").Leave()->AllianceLeaveOutcome); }, "PlayerNotInAlliance"},
        {"disband none", [&] { return EnumName(by("c").Disband()->AllianceDisbandOutcome); }, "NotInAlliance"},
        {"disband as a member", [&] { return EnumName(by("m").Disband()->AllianceDisbandOutcome); },
         "NotAllianceLeader"},
        {"promote without one", [&] { return EnumName(by("c").Promote("m")->PromotionResult); },
         "PlayerDoesNotHaveAlliance"},
        {"promote an outsider", [&] { return EnumName(by(Me()).Promote("c")->PromotionResult); },
         "TargetNotInAlliance"},
        {"promote oneself", [&] { return EnumName(by(Me()).Promote(Me())->PromotionResult); }, "TargetNotInAlliance"},
        {"apply to none", [&] { return EnumName(by("c").Apply("nowhere")->SubmitResult); }, "InvalidAlliance"},
        {"apply while in one", [&] { return EnumName(by(Me()).Apply(fourth)->SubmitResult); },
         "PlayerAlreadyInAlliance"},
        {"apply to another faction's", [&] { return EnumName(by("c").Apply(foreign)->SubmitResult); },
         "InvalidFaction"},
        {"apply twice", [&] { return EnumName(by("e").Apply(closed)->SubmitResult); }, "DuplicateApplication"},
        {"apply once too often", [&] { return EnumName(by("e").Apply(fourth)->SubmitResult); },
         "ApplicationLimitExceeded"},
    };
    // The rows are taken anew for each case, so a change is reported under the order that made it
    // and not under a later one.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Order);
        const auto before = state();
        String answer;
        try {
            answer = each.Run();
        } catch (const RefusedOrder& refused) {
            answer = refused.what();
        }
        EXPECT_EQ(answer, each.Answer);
        EXPECT_EQ(state(), before);
    }
}

// A request that the alliance orders cannot read is refused in words, and founds nothing.
TEST_F(AllianceOrdersTest, AnAllianceRequestThatCannotBeReadIsRefusedInWords) {
    const std::string mine = Found(Me(), "KEST");
    // The first row sends a JSON null where the order needs a record. The others vary the start
    // index: it must be a number as a whole and not negative, so "2x" is refused although it
    // begins with a digit.
    const struct {
        const char* Method;
        std::string Target, Body;
        const char* Words;
    } cases[] = {
        {"GET", "/alliance/updateAlliance/" + mine, "null", "The order needs its request record"},
        {"GET", "/alliance/applications/" + mine + "/x", "{}", "\"x\" is no start index"},
        {"GET", "/alliance/applications/" + mine + "/-1", "{}", "\"-1\" is no start index"},
        {"GET", "/alliance/applications/" + mine + "/2x", "{}", "\"2x\" is no start index"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Target);
        const Response refused = Call(each.Method, each.Target, each.Body);
        EXPECT_EQ(refused.Status, 400);
        EXPECT_THAT(refused.Body, testing::HasSubstr(each.Words));
    }
    // This is the description that Found gave the alliance, so the unreadable update has not
    // touched it.
    EXPECT_EQ(m_game->Alliances().Find(mine)->Description, "For tests");
}

// Each coalition order that is refused answers why, and leaves every alliance's patron and applications as they were.
TEST_F(AllianceOrdersTest, ACoalitionOrderThatIsRefusedAnswersWhyAndChangesNothing) {
    // "KEST" will be full of vassals, "BBBB" full of applications, "CCCC" closed to vassals and
    // "INSG" in another faction, so that each refusal has an alliance to come from.
    const std::string k = Found(Me(), "KEST");
    const std::string b = Found("b", "BBBB");
    const std::string closed = Found("c", "CCCC");
    m_game->Alliances().Find(closed)->CoalitionStatus = CoalitionMembershipStatus::Closed;
    m_game->Live().AddPlayer("ins", "Insurgency", "ins", "");
    const std::string foreign = Found("ins", "INSG");
    m_game->Live().AddPlayer("m", "Dominion", "m", "");
    // "m" belongs to "KEST" without leading it, and stands for the members who may give no
    // coalition order.
    ASSERT_EQ(m_game->AlliancesOf("m").Join(k)->AllianceJoinOutcome,
              AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
    // "KEST" has as many vassals as an alliance may; "BBBB" as many applications to be its vassal as it may hold.
    std::vector<std::string> vassals;
    // Pledges are made by leaders, so each vassal needs a player with an alliance of its own. The
    // fourth pledge fills the last place of "KEST".
    for (int i = 0; i < 4; ++i) {
        const std::string leader = fmt::format("v{}", i);
        m_game->Live().AddPlayer(leader, "Dominion", leader, "");
        vassals.push_back(Found(leader, fmt::format("VAS{}", i).c_str()));
        ASSERT_EQ(m_game->AlliancesOf(leader).Pledge(k)->Status, AllianceOperationStatus::Success);
    }
    // These ten only apply and are not approved: they fill the list of applications of "BBBB" but
    // take none of its places for vassals.
    for (int i = 0; i < 10; ++i) {
        const std::string leader = fmt::format("a{}", i);
        m_game->Live().AddPlayer(leader, "Dominion", leader, "");
        Found(leader, fmt::format("APP{}", i).c_str());
        ASSERT_EQ(m_game->AlliancesOf(leader).ApplyAsVassal(b)->SubmitResult, AllianceOperationStatus::Success);
    }
    m_game->Live().AddPlayer("w", "Dominion", "w", "");
    // "WAIT" is refused by both alliances here, so it still has no application anywhere when the
    // next one is written in by hand.
    const std::string waiting = Found("w", "WAIT");
    ASSERT_EQ(m_game->AlliancesOf("w").ApplyAsVassal(k)->SubmitResult, AllianceOperationStatus::SupportFull);
    ASSERT_EQ(m_game->AlliancesOf("w").ApplyAsVassal(closed)->SubmitResult,
              AllianceOperationStatus::ApplicationsNotAllowed);
    // The order would refuse an application to a closed alliance, so it is put straight into the
    // record. The case "apply twice" needs it, and its answer shows that a duplicate is reported
    // ahead of the closed status.
    m_game->Alliances().Find(closed)->VassalApplicants.push_back(waiting);

    // Patron and vassal applicants are what coalition orders write, so the rows hold these two per
    // alliance.
    const auto state = [&] {
        std::vector<std::string> rows;
        for (const auto& [id, alliance] : m_game->Alliances().All())
            rows.push_back(fmt::format("{} <{}> [{}]", id, alliance.Patron, fmt::join(alliance.VassalApplicants, ",")));
        return rows;
    };
    const auto by = [&](const std::string& player) { return m_game->AlliancesOf(player); };
    // These orders all answer with the same enum, so the answers are compared directly, without
    // the detour through text. Kicking an alliance that does not exist answers the same as kicking
    // another's vassal: not authorized.
    const struct {
        const char* Order;
        std::function<AllianceOperationStatus()> Run;
        AllianceOperationStatus Answer;
    } cases[] = {
        {"pledge as a member", [&] { return by("m").Pledge(b)->Status; }, AllianceOperationStatus::PlayerNotAuthorized},
        {"pledge to none", [&] { return by("b").Pledge("nowhere")->Status; }, AllianceOperationStatus::InvalidAlliance},
        {"pledge to another faction", [&] { return by("b").Pledge(foreign)->Status; },
         AllianceOperationStatus::InvalidFaction},
        {"pledge to a full one", [&] { return by("b").Pledge(k)->Status; }, AllianceOperationStatus::SupportFull},
        {"withdraw as a member", [&] { return by("m").Withdraw()->Status; },
         AllianceOperationStatus::PlayerNotAuthorized},
        {"withdraw unpledged", [&] { return by("b").Withdraw()->Status; }, AllianceOperationStatus::InvalidCoalition},
        {"kick as a member", [&] { return by("m").KickVassal(vassals[0])->Status; },
         AllianceOperationStatus::PlayerNotAuthorized},
        {"kick another's vassal", [&] { return by("b").KickVassal(vassals[0])->Status; },
         AllianceOperationStatus::PlayerNotAuthorized},
        {"kick none", [&] { return by(Me()).KickVassal("nowhere")->Status; },
         AllianceOperationStatus::PlayerNotAuthorized},
        {"apply as a member", [&] { return by("m").ApplyAsVassal(b)->SubmitResult; },
         AllianceOperationStatus::PlayerNotAuthorized},
        {"apply to none", [&] { return by("w").ApplyAsVassal("nowhere")->SubmitResult; },
         AllianceOperationStatus::InvalidAlliance},
        {"apply twice", [&] { return by("w").ApplyAsVassal(closed)->SubmitResult; },
         AllianceOperationStatus::DuplicateApplication},
        {"apply to a closed one", [&] { return by("b").ApplyAsVassal(closed)->SubmitResult; },
         AllianceOperationStatus::ApplicationsNotAllowed},
        {"apply once too often", [&] { return by("w").ApplyAsVassal(b)->SubmitResult; },
         AllianceOperationStatus::ApplicationLimitExceeded},
        {"apply to a full one", [&] { return by("b").ApplyAsVassal(k)->SubmitResult; },
         AllianceOperationStatus::SupportFull},
        {"apply to another faction", [&] { return by("b").ApplyAsVassal(foreign)->SubmitResult; },
         AllianceOperationStatus::InvalidFaction},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Order);
        // The state is read just before the order, so that a change made by one case cannot be
        // blamed on the next.
        const auto before = state();
        EXPECT_EQ(each.Run(), each.Answer);
        EXPECT_EQ(state(), before);
    }
    // Reading the applications of an unknown alliance is refused with a status and words, whereas
    // pledging or applying to one answers InvalidAlliance.
    const Response refused = Call("GET", "/coalition/applications/nowhere/0");
    EXPECT_EQ(refused.Status, 400);
    EXPECT_THAT(refused.Body, testing::HasSubstr("There is no alliance \"nowhere\""));
}

// Only an alliance's leader reviews its applications, and an approval takes the applicant in only while the
// application stands, the applicant is in no alliance and the alliance has room: a refusal changes nothing. An
// approval drops the applicant's other applications; a rejection drops that application alone.
TEST_F(AllianceOrdersTest, AReviewTakesAnApplicantInOnlyFromTheLeaderAndWhileTheAllianceHasRoom) {
    using enum AllianceOperationStatus;
    const std::string mine = Found(Me(), "KEST");
    const std::string theirs = Found("b", "BBBB");
    // Returns a copy of the record, so that one taken before an order can be compared with one
    // taken after it. The id must exist, as the result of Find is dereferenced unchecked.
    const auto alliance = [&](const std::string& id) { return *m_game->Alliances().Find(id); };
    // "c" applies to both alliances, so that the approval by one can be seen to drop the
    // application to the other.
    for (const auto& to : {mine, theirs}) EXPECT_EQ(m_game->AlliancesOf("c").Apply(to)->SubmitResult, Success);
    EXPECT_EQ(m_game->AlliancesOf("d").Join(mine)->AllianceJoinOutcome,
              AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
    // An application kept from before its applicant founded an alliance of its own.
    m_game->Alliances().Find(mine)->Applicants.push_back("b");

    // A range-for over a braced list needs elements of one named type, which is why the rows are
    // not plain braces.
    struct Refusal {
        std::string Reviewer;
        const char* Applicant;
        bool Approve;
        AllianceOperationStatus Outcome;
    };
    // Approving and rejecting are both tried by a mere member and for a missing application, since
    // each way of reviewing has to make these checks. The last row reviews "b", whose application
    // is there but who leads another alliance.
    for (const auto& [reviewer, applicant, approve, outcome] : {
             Refusal{"d", "c", true, PlayerNotAuthorized},  // a member who does not lead
             Refusal{"d", "c", false, PlayerNotAuthorized},
             Refusal{"c", "c", true, PlayerNotAuthorized},  // the applicant, in no alliance
             Refusal{Me(), "e", true, ApplicationNotFound},
             Refusal{Me(), "e", false, ApplicationNotFound},
             Refusal{Me(), "b", true, PlayerAlreadyInAlliance},
         }) {
        SCOPED_TRACE(fmt::format("{} reviews {}", reviewer, applicant));
        // A copy from before the review; a reference into the book would change along with it and
        // prove nothing.
        const AllianceRecord before = alliance(mine);
        EXPECT_EQ(m_game->AlliancesOf(reviewer).Review(applicant, approve)->ApprovalResult, outcome);
        EXPECT_EQ(alliance(mine).Members, before.Members);
        EXPECT_EQ(alliance(mine).Applicants, before.Applicants);
    }
    // The refused approval has not moved "b" out of the alliance it founded.
    EXPECT_EQ(m_game->Live().FindPlayer("b")->Alliance, String(theirs));

    // The starter content lets thirty players into an alliance: the last place is taken, and then there is none.
    for (int i = CountOf(alliance(mine).Members); i < 29; ++i) {
        const std::string member = fmt::format("member{}", i);
        m_game->Live().AddPlayer(member, "Dominion", member, "");
        ASSERT_EQ(m_game->AlliancesOf(member).Join(mine)->AllianceJoinOutcome,
                  AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
    }
    // "c" takes the thirtieth place, so an approval still works when exactly one place is left.
    EXPECT_EQ(m_game->AlliancesOf(Me()).Review("c", true)->ApprovalResult, Success);
    EXPECT_EQ(alliance(mine).Members.size(), 30u);
    EXPECT_EQ(m_game->Live().FindPlayer("c")->Alliance, String(mine));
    EXPECT_THAT(alliance(theirs).Applicants, testing::Not(testing::Contains("c"))) << "its other application";

    m_game->Live().AddPlayer("f", "Dominion", "f", "");
    // Applying to a full alliance is allowed; the room is checked when the application is
    // approved.
    for (const auto& to : {mine, theirs}) EXPECT_EQ(m_game->AlliancesOf("f").Apply(to)->SubmitResult, Success);
    EXPECT_EQ(m_game->AlliancesOf(Me()).Review("f", true)->ApprovalResult, AllianceFull);
    EXPECT_EQ(alliance(mine).Members.size(), 30u);
    // A refused approval must not leave the player half in: the member count, the player's own
    // alliance and the application are each checked.
    EXPECT_TRUE(m_game->Live().FindPlayer("f")->Alliance.IsNullOrEmpty());
    EXPECT_THAT(alliance(mine).Applicants, testing::Contains("f")) << "the application waits for a place";

    // The same application can still be rejected after its approval was refused, and this needs no
    // free place.
    EXPECT_EQ(m_game->AlliancesOf(Me()).Review("f", false)->ApprovalResult, Success);
    EXPECT_THAT(alliance(mine).Applicants, testing::Not(testing::Contains("f")));
    EXPECT_THAT(alliance(theirs).Applicants, testing::Contains("f")) << "the application elsewhere stands";
    EXPECT_TRUE(m_game->Live().FindPlayer("f")->Alliance.IsNullOrEmpty());
}

// Each alliance is a row of its own: an application to one writes that alliance's row, not every alliance; and the
// alliances are read back from their rows.
TEST_F(AllianceOrdersTest, AChangeToOneAllianceWritesThatAlliancesRowAlone) {
    const std::string mine = Found(Me(), "KEST");
    Found("b", "BBBB");
    std::set<std::string> written;
    // The hook is told the name of each record and whether it was written. The prefix takes in the
    // rows "alliance/<id>" as well as the book's own record "alliances.json", which is removed
    // again below.
    m_game->Storage().Offered = [&](std::string_view name, bool wrote) {
        if (wrote && name.starts_with("alliance")) written.emplace(name);
    };
    EXPECT_EQ(m_game->AlliancesOf("c").Apply(mine)->SubmitResult, AllianceOperationStatus::Success);
    // The hook refers to the local set, so it is taken off as soon as the order is done.
    m_game->Storage().Offered = nullptr;
    // The book's own record counts the pushed views.
    written.erase("alliances.json");
    // With two alliances in the book, a second name here would mean that the order also wrote the
    // row of an alliance it does not concern.
    EXPECT_THAT(written, testing::ElementsAre("alliance/" + mine));

    // A fresh store and book on the same files show that the single row is enough to read the
    // application back.
    Store store(m_folder / "game" / "store.db");
    const AllianceBook saved(store, m_folder / "game" / "alliances.json");
    ASSERT_EQ(saved.All().size(), 2u);
    EXPECT_EQ(saved.Find(mine)->Applicants, std::vector<std::string>{"c"});
}

// An alliance order that fails on its way, wherever its writes fail (the book's, the rooms' of the chat, the
// world's), is answered in the server's words and leaves nothing of itself, in memory or in the store: the founder is
// in no alliance and founds it at the next try, with its room.
TEST_F(AllianceOrdersTest, AnAllianceOrderThatFailsLeavesNothingOfItself) {
    // The write limit is static and would outlast this test. The destructor lifts it on every way
    // out, also when a failed ASSERT returns early.
    struct Room {
        ~Room() { Store::FailWritesAfter(std::nullopt); }
    } roomAgain;
    const std::string body = R"({"DisplayName": "KEST", "Description": "x"})";
    int failed = 0;
    // Each pass lets one more write through than the last: with 0 the first write fails, with 1
    // the second, and so on until the order has all the writes it needs. Every place where it can
    // fail is thus tried once, without naming any.
    for (int64_t writes = 0;; ++writes) {
        SCOPED_TRACE(writes);
        // Ends the test if the order keeps failing, as the loop has no other limit.
        ASSERT_LT(writes, 200) << "the order never got through";
        // The limit covers the request alone and is lifted before the checks, which open the store
        // themselves.
        Store::FailWritesAfter(writes);
        const Response created = Call("PUT", "/alliance/v2/create", body);
        Store::FailWritesAfter(std::nullopt);
        // The first pass whose limit covers all the writes ends the loop; it is also the retry
        // after the last failure, made in the same game.
        if (created.Status == 200) {
            EXPECT_EQ(ParseJson(created.Body).at("AllianceCreationOutcome"), "Success");
            break;
        }
        ++failed;
        EXPECT_EQ(created.Status, 503) << created.Body;
        EXPECT_THAT(created.Body, testing::HasSubstr("The server cannot save now: the disk is full"));
        // Three places are checked after each failure: the book in memory, the player in the
        // world, and the alliance rows read through a newly opened store.
        EXPECT_TRUE(m_game->Alliances().All().empty());
        EXPECT_EQ(m_game->Live().FindPlayer(Me())->Alliance, "");
        EXPECT_TRUE(Store(m_folder / "game" / "store.db").All("alliance/").empty());
    }
    // More than two failures means that the order makes at least three writes, so that it really
    // was stopped part of the way and not just at its start.
    EXPECT_GT(failed, 2) << "the writes failed at more than one place";
    ASSERT_EQ(m_game->Alliances().All().size(), 1u);
    // There is exactly one alliance, as just asserted, so the first entry is the one founded at
    // the last try; none of the failed tries has left another.
    const std::string id = m_game->Alliances().All().begin()->first;
    EXPECT_EQ(m_game->Live().FindPlayer(Me())->Alliance, id);
    // The chat room belongs to the same order: its id is made from the alliance's id, so it must
    // name the alliance that was kept.
    EXPECT_EQ(m_game->Alliances().ChatRoomsOf(id).Content.at("chat_rooms").at("alliance_chat_room_id"),
              "alliance:" + id);
    EXPECT_EQ(Store(m_folder / "game" / "store.db").All("alliance/").size(), 1u);
}

// A disband that fails on its way is undone, and its retry, which succeeds, leaves the alliance in no row of the store:
// a restart brings it back nowhere.
TEST_F(AllianceOrdersTest, ADisbandThatFailsIsUndoneAndItsRetryLeavesNoRowOfIt) {
    // Lifts the write limit however the test ends, so that a failed assertion does not leave later
    // tests unable to save.
    struct Room {
        ~Room() { Store::FailWritesAfter(std::nullopt); }
    } roomAgain;
    const std::string mine = Found(Me(), "KEST");
    int failed = 0;
    // The alliance is founded once, before the loop, and each failed disband has to restore it in
    // full, or the next pass would have nothing left to disband.
    for (int64_t writes = 0;; ++writes) {
        SCOPED_TRACE(writes);
        ASSERT_LT(writes, 200) << "the order never got through";
        Store::FailWritesAfter(writes);
        const Response disbanded = Call("PUT", "/alliance/v2/disband");
        Store::FailWritesAfter(std::nullopt);
        if (disbanded.Status == 200) {
            EXPECT_EQ(ParseJson(disbanded.Body).at("AllianceDisbandOutcome"), "Success");
            break;
        }
        ++failed;
        EXPECT_EQ(disbanded.Status, 503) << disbanded.Body;
        // Both sides are checked: the alliance is still in the book, and its leader still belongs
        // to it.
        EXPECT_TRUE(m_game->Alliances().Find(mine));
        EXPECT_EQ(m_game->Live().FindPlayer(Me())->Alliance, mine);
    }
    // At least two different writes have failed, so one of the failures came after a write of the
    // order had already gone through.
    EXPECT_GT(failed, 1);
    EXPECT_TRUE(m_game->Alliances().All().empty());
    EXPECT_TRUE(Store(m_folder / "game" / "store.db").All("alliance/").empty());
    // The restart builds the game again from what was saved; a row left behind would bring the
    // alliance back here.
    Restart();
    EXPECT_TRUE(m_game->Alliances().All().empty());
}

// The views that carry what only their players may see, an alliance's (both of its forms), a player's own and a
// player's mailbox, tell another player who subscribes to them nothing, neither at once nor as they change, while
// their own player hears every change.
TEST_F(AllianceOrdersTest, AnOutsiderWhoSubscribesToAPrivateViewHearsNothingOfIt) {
    const std::string mine = Found(Me(), "KEST");
    // The outsider needs a session of its own to open a push client, so a second account is made
    // through the route that creates players; the session is taken from its answer.
    const auto account = Make<CreateAccountRequestData>();
    account->DisplayName = "Bob";
    account->BraskSecret = "two";
    account->Faction = "Dominion";
    account->TesselToken = std::string(64, 'c');
    const auto bob =
        Serializer::Deserialize<Ref<CreateSessionResultData>>(
            m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(account).Str(), {}}).Body)
            ->Session;
    ASSERT_TRUE(bob);
    // The keys serve as subscription ids for both clients, so the same key finds the messages of
    // the same view on either side.
    const std::map<std::string, std::string> views{
        {"v1", ViewOf(AllianceEndpoint::SubscribeToAlliance, mine)},
        {"v2", ViewOf(AllianceEndpoint::SubscribeToAllianceV2, mine)},
        {"own", ViewOf(PlayerEndpoint::SubscribeToPlayer, Me())},
        {"mail", ViewOf(PlayerMailEndpoint::SubscribeToPlayerMail, Me())},
    };
    // Both clients subscribe to the same four views, and the session each one is opened with is
    // all that differs.
    PushClient member(*m_server, m_session->Id);
    PushClient outsider(*m_server, bob->Id);
    for (const auto& [id, destination] : views) {
        member.Subscribe(id, destination);
        // The outsider's subscription is answered, but with no entities in it. This empty answer
        // is the one message counted at the end.
        EXPECT_TRUE(outsider.Subscribe(id, destination).EntityUpdates.empty()) << destination;
    }

    // The alliance's description changes, a mail comes, and the player mutes Bob: each view of the player changes.
    m_server->Invoke([&] {
        // One change for each kind of view: the update reaches both forms of the alliance's view,
        // and the mail reaches the mailbox.
        UpdateAllianceRequestData update;
        update.Description = "Changed";
        EXPECT_EQ(m_game->AlliancesOf(Me()).Update(mine, update)->UpdateAllianceOutcome,
                  UpdateAllianceResultData::UpdateAllianceOutcomeEnum::Success);
        Mail mail;
        mail.Type = "SimpleMail";
        mail.Content["SimpleMail"] = {{"body", "Hello"}};
        m_game->Mail().Send(Me(), std::move(mail));
    });
    // The mute is a request of the member's own and changes the player's view, the last of the
    // four.
    EXPECT_EQ(
        m_server->Routes()
            .Answer({"PUT", "/chat/mute/" + bob->PlayerId.Str(), {{"Authorization", m_session->Id.Str()}}, "{}", {}})
            .Status,
        200);
    for (const auto& [id, destination] : views) {
        // The first message answers the subscription, so a second one is needed to show that the
        // change was heard. More are allowed, as the number of pushes is not the point here.
        EXPECT_TRUE(PumpUntil([&] { return member.Received[id].size() >= 2; }))
            << "the member hears of " << destination;
    }
    // What is pushed after the changes arrives after them.
    outsider.Subscribe("later", ViewOf(GalaxyEndpoint::SubscribeToGalaxy));
    // That nothing came proves little by itself, as a message might still be on its way. The
    // answer to the later subscription has arrived by now, and a push from before it would have
    // come first.
    for (const auto& [id, destination] : views) EXPECT_EQ(outsider.Received[id].size(), 1u) << destination;
}

// A player's alliance is part of their details: when it changes, the others are told whose details changed, so that a
// chat room that holds that player reads their summary again; the summary, with the new alliance, comes first, so that
// the change never lands on an entity without one. The player hears of their own through their summary.
TEST_F(AllianceOrdersTest, JoiningOrLeavingAnAllianceTellsTheOtherPlayersWhoseDetailsChanged) {
    PushClient client(*m_server, m_session->Id);
    client.Subscribe("own", ViewOf(PlayerEndpoint::SubscribeToPlayer, Me()));
    // Each change with the alliance of the summary that the entity held when it came ("-" for none, "?" for no
    // summary).
    const auto changed = [&] {
        // The whole history is replayed at each call, so the result grows as messages arrive and
        // can be polled while pumping.
        std::vector<std::string> changes;
        // Holds the alliance of the latest summary per entity. It is filled in the order of
        // arrival, so a change that comes ahead of its summary finds no entry and shows as "?".
        std::map<std::string, std::string> alliances;
        for (const auto& message : client.Received["own"]) {
            for (const auto& [id, update] : message->EntityUpdates) {
                for (const auto& data : update->UpdatedData) {
                    if (const auto summary = data.As<PlayerSummaryData>()) {
                        const String alliance = summary->Contents ? summary->Contents->AllianceId : String();
                        alliances[std::string(id)] = alliance.IsNullOrEmpty() ? "-" : alliance.Str();
                    }
                    if (const auto details = data.As<PlayerDetailsChangeData>()) {
                        // The change has to name the player on whose entity it lands.
                        EXPECT_EQ(details->Player.ToString(), String(id));
                        const auto known = alliances.find(std::string(id));
                        changes.push_back(std::string(id) + " " + (known == alliances.end() ? "?" : known->second));
                    }
                }
            }
        }
        return changes;
    };
    std::string bees, kest;
    m_server->Invoke([&] { bees = Found("b", "BEES"); });
    // The first change is awaited before the next orders are given, so the later count of three is
    // reached by those orders.
    ASSERT_TRUE(PumpUntil([&] { return changed().size() == 1; }));
    m_server->Invoke([&] {
        EXPECT_EQ(m_game->AlliancesOf("c").Join(bees)->AllianceJoinOutcome,
                  AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
        // The player's own founding stands between the two orders of "c" on purpose: if it were
        // reported as a change of details, a fourth entry would appear.
        kest = Found(Me(), "KEST");
        EXPECT_EQ(m_game->AlliancesOf("c").Leave()->AllianceLeaveOutcome, AllianceOperationStatus::Success);
    });
    ASSERT_TRUE(PumpUntil([&] { return changed().size() == 3; }));
    // The founding by "b" and the joining by "c" both show the id of "BEES", and the leaving shows
    // "-", so each summary came ahead of its change with the new alliance in it.
    EXPECT_THAT(changed(), testing::ElementsAre("b " + bees, "c " + bees, "c -")) << "not the player's own";
}

// The breakdown is asked for by the signed-in player in each case: once about itself, once about
// another player and once about a player who does not exist.
TEST_F(AllianceOrdersTest, AFactionBoardBreakdownNamesTheLeaderAndTheVassalsOfAnyPlayer) {
    const std::string mine = Found(Me(), "KEST");
    const std::string vassal = Found("c", "CCCC");
    EXPECT_EQ(m_game->AlliancesOf("c").Pledge(mine)->Status, AllianceOperationStatus::Success);
    // Checks the status and reads the record from the body; the callers still have to check that
    // there is one.
    const auto breakdownOf = [&](const std::string& player) {
        const Response answer = Call("GET", "/factionLeadership/leaderboard/breakdown/" + player);
        EXPECT_EQ(answer.Status, 200) << player << ": " << answer.Body;
        return Serializer::Deserialize<Ref<FactionLeadershipEntryBreakdownData>>(answer.Body);
    };
    const auto own = breakdownOf(Me());
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->PlayerIsAllianceLeader);
    EXPECT_EQ(own->PlayerSoloScore, 0) << "nothing contributed yet";
    // The size is asserted before the first vassal is read, since an empty list would make the
    // next line read past its end.
    ASSERT_EQ(CountOf(own->VassalAlliances), 1);
    EXPECT_EQ(own->VassalAlliances[0]->Id, String(vassal));
    // Another player's, as a profile shows it: one without an alliance leads none and has no vassals.
    const auto other = breakdownOf("b");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->PlayerIsAllianceLeader);
    EXPECT_TRUE(other->VassalAlliances.empty());
    // An unknown player is refused, whereas "b", who exists but has no alliance, gets an answer
    // with nothing in it.
    EXPECT_EQ(Call("GET", "/factionLeadership/leaderboard/breakdown/nobody").Status, 400);
}

TEST_F(AllianceOrdersTest, PledgesKeepTheCoalitionATreeWithinItsTiers) {
    // The starter settings allow three tiers and four vassals.
    const std::string a = Found("b", "AAAA");
    const std::string b = Found("c", "BBBB");
    const std::string c = Found("d", "CCCC");
    const std::string k = Found(Me(), "KEST");
    using enum AllianceOperationStatus;
    // These two pledges build a chain of the three tiers allowed: "AAAA" at the top, "BBBB" below
    // it and "CCCC" at the bottom.
    EXPECT_EQ(m_game->AlliancesOf("c").Pledge(a)->Status, Success);
    EXPECT_EQ(m_game->AlliancesOf("d").Pledge(b)->Status, Success);
    // "AAAA" is the root above "CCCC", so pledging to it would close the chain into a ring.
    EXPECT_EQ(m_game->AlliancesOf("b").Pledge(c)->Status, CircularPledge);
    // "KEST" below "CCCC" would be a fourth tier. The next order names the player's own alliance
    // and is refused for that.
    EXPECT_EQ(ParseJson(Call("POST", "/coalition/pledge/" + c).Body).at("Status"), "CoalitionTierFull");
    EXPECT_EQ(ParseJson(Call("POST", "/coalition/pledge/" + k).Body).at("Status"), "CannotPledgeOwn");

    // The question is about the alliance at the bottom, and it is put by a player outside the
    // coalition.
    const auto tree = m_game->AlliancesOf(Me()).Coalition(c, true)->Root;
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->AllianceId, a) << "every alliance answers with its coalition's root";
    // The size is asserted first because the next line indexes into the list.
    ASSERT_EQ(tree->Vassals.size(), 1u);
    EXPECT_EQ(tree->Vassals[0]->Vassals.at(0)->AllianceId, c);
    EXPECT_EQ(m_game->AlliancesOf(Me()).Summary(b)->PledgeTargetAllianceName, "AAAA");
    EXPECT_FALSE(m_game->AlliancesOf(Me()).Coalition(k, false)->Root) << "an alliance alone is in no coalition";

    // The leader removes a vassal; the book keeps it all across a restart.
    EXPECT_EQ(m_game->AlliancesOf("b").KickVassal(b)->Status, Success);
    // The server is taken down before its game is replaced. The new game opens the same folders,
    // so everything checked below was read from disk.
    m_server.reset();
    m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
    EXPECT_EQ(m_game->Alliances().All().size(), 4u);
    EXPECT_EQ(m_game->Alliances().Find(c)->Patron, b);
    EXPECT_TRUE(m_game->Alliances().Find(b)->Patron.empty());
}

// A vassal that pledges to another patron, by its own pledge or by an approved application, leaves the one it had,
// whose members hear that its support was withdrawn; a patron that disbands lets its vassals go, and the book keeps
// them free across a restart.
TEST_F(AllianceOrdersTest, AVassalThatMovesLeavesItsPatronAndADisbandedPatronLetsItsVassalsGo) {
    const std::string k = Found(Me(), "KEST");
    const std::string b = Found("b", "BBBB");
    const std::string c = Found("c", "CCCC");
    const std::string d = Found("d", "DDDD");
    using enum AllianceOperationStatus;
    // Collects the names of the alliances whose support was withdrawn from the player's mails, in
    // the order of the mailbox. Mails of other types are passed over.
    const auto withdrawals = [&](const std::string& player) {
        std::vector<std::string> names;
        for (const auto& mail : m_game->Mail().Of(player)) {
            if (mail.Type == GovernanceMails::SupportWithdrawnType)
                names.push_back(mail.Content.at("AllianceMail").value("name", ""));
        }
        return names;
    };
    // Finds the vassals through the patron that each alliance records, so an alliance that moved
    // can show up under one patron only.
    const auto vassalsOf = [&](const std::string& patron) {
        std::vector<std::string> ids;
        for (const auto& [id, alliance] : m_game->Alliances().All()) {
            if (alliance.Patron == patron) ids.push_back(id);
        }
        return ids;
    };
    ASSERT_EQ(m_game->AlliancesOf("c").Pledge(b)->Status, Success);
    ASSERT_EQ(m_game->AlliancesOf("d").Pledge(b)->Status, Success);
    // "CCCC" still belongs to "BBBB" here and pledges elsewhere without withdrawing first, so the
    // move itself has to end the old pledge and send the mail.
    ASSERT_EQ(m_game->AlliancesOf("c").Pledge(k)->Status, Success);
    EXPECT_THAT(vassalsOf(b), testing::ElementsAre(d));
    EXPECT_THAT(withdrawals("b"), testing::ElementsAre("CCCC"));
    ASSERT_EQ(m_game->AlliancesOf("d").ApplyAsVassal(k)->SubmitResult, Success);
    // The second way to move: the new patron's leader approves, and "DDDD" leaves "BBBB" without
    // giving a further order.
    ASSERT_EQ(m_game->AlliancesOf(Me()).ReviewVassal(d, true)->ApprovalResult, Success);
    EXPECT_THAT(vassalsOf(b), testing::IsEmpty());
    EXPECT_THAT(withdrawals("b"), testing::ElementsAre("CCCC", "DDDD"));
    // The patron that gains the vassals gets no such mail.
    EXPECT_THAT(withdrawals(Me()), testing::IsEmpty());

    ASSERT_EQ(m_game->AlliancesOf(Me()).Disband()->AllianceDisbandOutcome,
              AllianceDisbandResultData::AllianceDisbandOutcomeEnum::Success);
    EXPECT_THAT(vassalsOf(k), testing::IsEmpty());
    Restart();
    // The patron is read from the new game: a pledge to the disbanded alliance left in a row would
    // show here.
    EXPECT_TRUE(m_game->Alliances().Find(c)->Patron.empty());
    EXPECT_TRUE(m_game->Alliances().Find(d)->Patron.empty());
}

// A disbanded alliance is told to whoever it concerns as it goes: its applicants' own views read their applications
// without it, its vassals' views read them free, and its own views delete it. A patron's views hear of a vassal that
// leaves it for another patron too.
TEST_F(AllianceOrdersTest, ADisbandedAllianceIsToldToItsApplicantsItsVassalsAndItsOwnViews) {
    PushClient client(*m_server, m_session->Id);
    client.Subscribe("own", ViewOf(PlayerEndpoint::SubscribeToPlayer, Me()));
    const auto applications = [&] {
        // Gives the count of the last update that carried one, or nothing if none came. The empty
        // value equals neither 0 nor 1, so waiting for 0 cannot succeed just because no message
        // has arrived.
        std::optional<size_t> count;
        for (const auto& message : client.Received["own"]) {
            for (const auto& [id, update] : message->EntityUpdates) {
                for (const auto& data : update->UpdatedData) {
                    if (const auto internals = data.As<PlayerInternalUpdateData>())
                        count = internals->AllianceMembershipApplications.size();
                }
            }
        }
        return count;
    };
    // Declared out here because the orders run inside Invoke and hand their ids out through these
    // variables.
    std::string bees, cees, kest;
    m_server->Invoke([&] {
        bees = Found("b", "BBBB");
        cees = Found("c", "CCCC");
        EXPECT_EQ(m_game->AlliancesOf(Me()).Apply(bees)->SubmitResult, AllianceOperationStatus::Success);
    });
    // The application has to be seen in the view first; otherwise the 0 awaited below could be the
    // count from before it.
    ASSERT_TRUE(PumpUntil([&] { return applications() == 1u; }));
    m_server->Invoke([&] {
        EXPECT_EQ(m_game->AlliancesOf("b").Disband()->AllianceDisbandOutcome,
                  AllianceDisbandResultData::AllianceDisbandOutcomeEnum::Success);
    });
    // The player gives no order here: the disband by "b" alone has to change the applicant's own
    // view.
    EXPECT_TRUE(PumpUntil([&] { return applications() == 0u; })) << "the applicant hears it is gone";

    m_server->Invoke([&] { kest = Found(Me(), "KEST"); });
    client.Subscribe("v2", ViewOf(AllianceEndpoint::SubscribeToAllianceV2, kest));
    m_server->Invoke(
        [&] { EXPECT_EQ(m_game->AlliancesOf(Me()).Pledge(cees)->Status, AllianceOperationStatus::Success); });
    // Two messages: the answer to the subscription and the push for the pledge.
    ASSERT_TRUE(PumpUntil([&] { return client.Received["v2"].size() == 2; }));
    m_server->Invoke([&] {
        EXPECT_EQ(m_game->AlliancesOf("c").Disband()->AllianceDisbandOutcome,
                  AllianceDisbandResultData::AllianceDisbandOutcomeEnum::Success);
    });
    EXPECT_TRUE(PumpUntil([&] { return client.Received["v2"].size() == 3; })) << "the vassal hears it is free";

    // A vassal that leaves it for another patron, by a pledge or by an approved application, tells it so.
    std::string dees, bees2;
    using enum AllianceOperationStatus;
    // The steps run in this order, and each starts from what the one before left: "DDDD" goes to
    // "KEST", to "BBB2", back to "KEST", and away again through an approved application.
    const struct {
        const char* Step;
        std::function<void()> Run;
    } steps[] = {
        {"found two more",
         [&] {
             // "b" and "d" lead nothing at this point, as "b" has disbanded its first alliance, so
             // both may found one. The foundings push nothing to the view of "KEST"; the pledge
             // gives this step its one message.
             dees = Found("d", "DDDD");
             bees2 = Found("b", "BBB2");
             EXPECT_EQ(m_game->AlliancesOf("d").Pledge(kest)->Status, Success);
         }},
        {"pledge elsewhere", [&] { EXPECT_EQ(m_game->AlliancesOf("d").Pledge(bees2)->Status, Success); }},
        {"pledge back", [&] { EXPECT_EQ(m_game->AlliancesOf("d").Pledge(kest)->Status, Success); }},
        {"apply elsewhere", [&] { EXPECT_EQ(m_game->AlliancesOf("d").ApplyAsVassal(bees2)->SubmitResult, Success); }},
        {"approved elsewhere",
         [&] { EXPECT_EQ(m_game->AlliancesOf("b").ReviewVassal(dees, true)->ApprovalResult, Success); }},
    };
    for (const auto& each : steps) {
        SCOPED_TRACE(each.Step);
        // The count is taken before the step runs, so that its message is counted whenever it
        // arrives.
        const size_t before = client.Received["v2"].size();
        m_server->Invoke(each.Run);
        EXPECT_TRUE(PumpUntil([&] { return client.Received["v2"].size() == before + 1; }));
    }

    m_server->Invoke([&] {
        EXPECT_EQ(m_game->AlliancesOf(Me()).Disband()->AllianceDisbandOutcome,
                  AllianceDisbandResultData::AllianceDisbandOutcomeEnum::Success);
    });
    // Three messages came before the steps, five came with them, and the ninth is the one for the
    // disband.
    ASSERT_TRUE(PumpUntil([&] { return client.Received["v2"].size() == 9; }));
    std::vector<std::string> deleted;
    // Only the last message is looked at: it must mark the alliance for deletion, and no other
    // entity.
    for (const auto& [id, update] : client.Received["v2"].back()->EntityUpdates) {
        if (update->MarkForDelete) deleted.emplace_back(id);
    }
    EXPECT_THAT(deleted, testing::ElementsAre(kest));
}

// Follows an application to become a vassal from its filing to its review, through the routes for
// the alliance of the signed-in player and directly for the others.
TEST_F(AllianceOrdersTest, ALeaderApprovesOrDeclinesEachApplicationToPledgeOnceAndTheTiersStillHold) {
    const std::string k = Found(Me(), "KEST");
    const std::string b = Found("b", "BBBB");
    const std::string c = Found("c", "CCCC");
    using enum AllianceOperationStatus;
    // The route takes the verb and the applicant's id and acts for the alliance that the signed-in
    // player leads, "KEST".
    const auto review = [&](const char* verb, const std::string& id) {
        return ParseJson(Call("PUT", "/coalition/applications/" + std::string(verb) + "/" + id).Body)
            .at("ApprovalResult");
    };
    // Lists the waiting applicants as the leader reads them, from start index 0 and in the order
    // in which they applied.
    const auto applicants = [&] {
        std::vector<std::string> ids;
        const Json view = ParseJson(Call("GET", "/coalition/applications/" + k + "/0").Body);
        for (const auto& each : view.at("Applications")) ids.push_back(each.at("AllianceId"));
        return ids;
    };
    EXPECT_EQ(review("approve", b), "ApplicationNotFound");
    ASSERT_EQ(m_game->AlliancesOf("b").ApplyAsVassal(k)->SubmitResult, Success);
    ASSERT_EQ(m_game->AlliancesOf("c").ApplyAsVassal(k)->SubmitResult, Success);
    EXPECT_THAT(applicants(), testing::ElementsAre(b, c));
    // "d" founds an alliance only later, so at this point it has none to review for.
    EXPECT_EQ(m_game->AlliancesOf("d").ReviewVassal(b, true)->ApprovalResult, PlayerNotAuthorized) << "leads none";

    // Declining leaves "CCCC" without a patron, and the application of "BBBB" is still there to
    // approve.
    EXPECT_EQ(review("decline", c), "Success");
    EXPECT_TRUE(m_game->Alliances().Find(c)->Patron.empty());
    EXPECT_EQ(review("approve", b), "Success");
    EXPECT_EQ(m_game->Alliances().Find(b)->Patron, k);
    EXPECT_THAT(applicants(), testing::IsEmpty());
    EXPECT_EQ(review("approve", b), "ApplicationNotFound") << "each application is reviewed once";

    // "CCCC" applies to "BBBB" in the second tier of three, and then takes a vassal of its own: its coalition would
    // reach a fourth tier, so the approval is refused and the application waits.
    ASSERT_EQ(m_game->AlliancesOf("c").ApplyAsVassal(b)->SubmitResult, Success);
    const std::string d = Found("d", "DDDD");
    // Approving "CCCC" would now bring "DDDD" along: "KEST", "BBBB", "CCCC" and "DDDD" would make
    // four tiers where three are allowed. The tiers are therefore checked at the approval and not
    // just when the application is made.
    ASSERT_EQ(m_game->AlliancesOf("d").Pledge(c)->Status, Success);
    EXPECT_EQ(m_game->AlliancesOf("b").ReviewVassal(c, true)->ApprovalResult, CoalitionTierFull);
    EXPECT_TRUE(m_game->Alliances().Find(c)->Patron.empty());
    EXPECT_EQ(m_game->AlliancesOf("b").ReviewVassal(c, false)->ApprovalResult, Success) << "still there to decline";
}

// Two readings of the same points are checked: the split between an alliance and everything below
// it, and the board of the whole coalition.
TEST_F(AllianceOrdersTest, ACoalitionsContributionToALeadershipEventIsItsLeadersAndItsVassalsAtAnyDepth) {
    // "KEST" leads; "BBBB" is pledged to it, and "CCCC" to "BBBB".
    const std::string k = Found(Me(), "KEST");
    const std::string b = Found("b", "BBBB");
    const std::string c = Found("c", "CCCC");
    using enum AllianceOperationStatus;
    ASSERT_EQ(m_game->AlliancesOf("b").Pledge(k)->Status, Success);
    ASSERT_EQ(m_game->AlliancesOf("c").Pledge(b)->Status, Success);
    auto& world = m_game->Live();
    // The events are built on the game's own world, so the points given here are the ones that the
    // route reads.
    SectorLeadershipEvents events(world);
    events.StepSchedule();
    const std::string sector = world.Galaxy()->GetSectorByTemplate("sec_aurelon")->Id.Str();
    for (const auto& [player, points] : std::vector<std::pair<std::string, int64_t>>{{Me(), 40}, {"b", 7}, {"c", 5}}) {
        events.Contribute(player, sector, points);
    }

    // The vassals' share reaches down the whole chain: for "KEST" it is 7 from "BBBB" and 5 from
    // "CCCC", 12 in all. "BBBB" has the 5 below it, and "CCCC" has none. An unknown alliance
    // answers with zeros and is not refused.
    const struct {
        std::string Alliance;
        int64_t Leader, Vassals;
    } cases[] = {{k, 40, 12}, {b, 7, 5}, {c, 5, 0}, {"no_such_alliance", 0, 0}};
    for (const auto& each : cases) {
        const auto answer = Call("GET", "/coalition/slecontribution/" + each.Alliance + "/" + sector);
        ASSERT_EQ(answer.Status, 200) << each.Alliance << ": " << answer.Body;
        const Json body = ParseJson(answer.Body);
        EXPECT_EQ(body.at("LeaderContribution"), each.Leader) << each.Alliance;
        EXPECT_EQ(body.at("VassalContribution"), each.Vassals) << each.Alliance;
    }

    // The coalition's board of the event ranks its alliances by their own points, and those of as many by name.
    const std::string d = Found("d", "ADDD");
    ASSERT_EQ(m_game->AlliancesOf("d").Pledge(k)->Status, Success);
    events.Contribute("d", sector, 5);
    // Writes each entry as rank, name and score, so that one comparison covers the order and the
    // figures.
    const auto board = [&](const std::string& alliance) {
        std::vector<std::string> rows;
        const auto answer = m_game->AlliancesOf(Me()).SectorLeaderboard(alliance, sector, "SLE");
        for (const auto& entry : answer->Entries)
            rows.push_back(fmt::format("{} {} {}", entry->Rank, entry->Name, entry->Score));
        return rows;
    };
    // Asked about the vassal at the bottom, the board still shows the whole coalition. Ranks start
    // at 0, and equal points do not share one: "ADDD" is 2 and "CCCC" is 3.
    EXPECT_THAT(board(c), testing::ElementsAre("0 KEST 40", "1 BBBB 7", "2 ADDD 5", "3 CCCC 5"));
    EXPECT_THAT(board("no_such_alliance"), testing::IsEmpty());
}

// The coalition's details give each alliance what its members scored in the faction leadership event, what it is
// attributed with all the alliances below it, and its places among the coalition's alliances in both.
TEST_F(AllianceOrdersTest, ACoalitionsDetailsAttributeEachAllianceItsOwnAndItsVassalsFactionLeadershipPoints) {
    // "KEST" leads; "BBBB" and "DDDD" are pledged to it, and "CCCC" to "BBBB".
    const std::string k = Found(Me(), "KEST");
    const std::string b = Found("b", "BBBB");
    const std::string c = Found("c", "CCCC");
    const std::string d = Found("d", "DDDD");
    using enum AllianceOperationStatus;
    ASSERT_EQ(m_game->AlliancesOf("b").Pledge(k)->Status, Success);
    ASSERT_EQ(m_game->AlliancesOf("c").Pledge(b)->Status, Success);
    ASSERT_EQ(m_game->AlliancesOf("d").Pledge(k)->Status, Success);
    // The game is stepped once before the points are given.
    m_game->Step();
    FactionLeadershipEvent event(m_game->Live());
    for (const auto& [player, points] : std::vector<std::pair<std::string, int64_t>>{{Me(), 40}, {"b", 7}, {"c", 30}}) {
        // Contribute returns the points it counted, so this asserts that none were cut off before
        // the sums below rely on them.
        ASSERT_EQ(event.Contribute(player, points), points) << player;
    }
    // A sector's leadership event is another event: it counts for nothing here.
    auto& world = m_game->Live();
    SectorLeadershipEvents sectors(world);
    sectors.StepSchedule();
    // The 9 points go to "d", who has none in the faction event. If the two events were mixed,
    // "DDDD" would show 9 instead of 0 and "KEST" 86 instead of 77.
    sectors.Contribute("d", world.Galaxy()->GetSectorByTemplate("sec_aurelon")->Id.Str(), 9);

    const auto details = [&](const std::string& target) {
        const Response answer = Call("GET", target);
        EXPECT_EQ(answer.Status, 200) << target << ": " << answer.Body;
        return Serializer::Deserialize<Ref<CoalitionTreeResponseData>>(answer.Body);
    };
    std::map<std::string, Ref<CoalitionContributionSummaryData>> shown;
    // The walk calls itself by name, so it needs a std::function declared with its type; it notes
    // the summary of each node on its way down the tree.
    std::function<void(const Ref<CoalitionTreeNodeData>&)> walk = [&](const Ref<CoalitionTreeNodeData>& node) {
        shown[node->AllianceId.Str()] = node->ContributionSummary;
        for (const auto& vassal : node->Vassals) walk(vassal);
    };
    // One route starts from the player at the root and the other from "CCCC" at the bottom; both
    // must give the same tree with the same figures.
    for (const std::string& target :
         {std::string("/coalition/player/details"), "/coalition/alliance/" + c + "/details"}) {
        // Cleared for each route, so that figures from the first cannot stand in for ones that the
        // second leaves out.
        shown.clear();
        const auto tree = details(target);
        ASSERT_TRUE(tree && tree->Root) << target;
        walk(tree->Root);
        // Attributed points are an alliance's own plus all below it: 40 + 7 + 30 + 0 = 77 for
        // "KEST" and 7 + 30 = 37 for "BBBB". The two rankings differ on purpose: by its own points
        // "CCCC" with 30 is ahead of "BBBB" with 7, but by attributed points "BBBB" with 37 is
        // ahead of "CCCC" with 30.
        const struct {
            std::string Alliance;
            int64_t Solo, Attributed;
            int32_t SoloRank, AttributedRank;
        } cases[] = {{k, 40, 77, 0, 0}, {b, 7, 37, 2, 1}, {c, 30, 30, 1, 2}, {d, 0, 0, 3, 3}};
        // The size is checked first: the lookup below would add an empty entry for a missing
        // alliance, and an alliance too many would otherwise pass unseen.
        ASSERT_EQ(shown.size(), std::size(cases)) << target;
        for (const auto& each : cases) {
            const auto& summary = shown[each.Alliance];
            ASSERT_TRUE(summary) << target << " " << each.Alliance;
            EXPECT_EQ(summary->SoloContribution, each.Solo) << target << " " << each.Alliance;
            EXPECT_EQ(summary->AttributedContribution, each.Attributed) << target << " " << each.Alliance;
            EXPECT_EQ(summary->SoloContributionRank, each.SoloRank) << target << " " << each.Alliance;
            EXPECT_EQ(summary->AttributedContributionRank, each.AttributedRank) << target << " " << each.Alliance;
        }
    }
    // The tree without details carries no figures.
    const auto plain = details("/coalition/player");
    ASSERT_TRUE(plain && plain->Root);
    // The root is there but its summary is null, so whoever reads the plain tree has to allow for
    // that.
    EXPECT_FALSE(plain->Root->ContributionSummary);
}

}  // namespace
}  // namespace Brask::DevServer

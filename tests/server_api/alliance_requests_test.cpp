/*
 * Drives an AllianceRequestsService against the fake network behind m_net and checks which
 * requests leave, which callbacks run and what stays cached. The callbacks write short words into
 * one shared list, so a single joined string shows outcome, order and number of calls at once. A
 * test asks for something, settles the logged request by its index (answer, refusal, timeout or
 * drop), steps frames where delivery may be deferred, then compares the words heard and the
 * request count. Indices follow the order of sending within a test, so adding or moving a call
 * shifts those after it.
 */
#include "app/application_manager.h"
#include "components/instances/coalition_tree_node_data.h"
#include "components/messages.h"
#include "server_api/requests/alliance_requests_service.h"
#include "server_api_fixture.h"

namespace Brask {
namespace {

// The two trees differ in whether the root carries a ContributionSummary; the distinct ids let a
// test tell from the heard word which answer reached a callback.
constexpr auto PlainTree = R"({"Root": {"AllianceId": "plain"}})";
constexpr auto FullTree = R"({"Root": {"AllianceId": "full", "ContributionSummary": {}}})";

class AllianceRequestsTest : public ServerApiFixture {
protected:
    // The application manager has to exist before it can be registered, and it is registered
    // before the service is built from m_services.
    void SetUp() override {
        ApplicationManager::InitializeOnLoadBeforeScene();
        StepFrames(1);
        m_services->Register<IApplicationManager>(ApplicationManager::Instance());
        m_alliances = Make<AllianceRequestsService>(*m_services);
    }

    void AskForTree(const String& id, bool force = false) {
        m_alliances->GetCoalitionSupportTree(id, HearTree(), HearError(), force);
    }
    void AskForFigures(const String& id) {
        m_alliances->GetCoalitionDetailsSupportTree(id, HearTree(), HearError(), false);
    }
    void AskForSummary(const String& id) {
        m_alliances->GetAllianceSummary(id, [this](const auto& summary) { Hear(summary ? summary->Name : "none"); });
    }
    // A null root is heard as "none", which keeps an answer without a tree distinct from a
    // failure, heard as "error".
    AnswerCallback<CoalitionTreeNodeData> HearTree() {
        return [this](const Ref<CoalitionTreeNodeData>& root) { Hear(root ? root->AllianceId : "none"); };
    }
    Action HearError() {
        return [this] { Hear("error"); };
    }
    void Hear(const String& text) { m_heard.push_back(text); }
    /// What the callbacks were told since the last call.
    String Heard() { return Join(" ", std::exchange(m_heard, {})); }
    // Counts what was ever sent, settled or not, so the count taken just before a send is the
    // index of the next request.
    int RequestCount() const { return CountOf(m_net->Log); }

    Ref<AllianceRequestsService> m_alliances;
    std::vector<String> m_heard;
};

TEST_F(AllianceRequestsTest, ReadsOfAFewFramesShareOneRequestAndAllGetAnOutcome) {
    // The repeated a1 must appear once in the body yet still have both its callbacks run.
    for (const char* id : {"a1", "a2", "a1", "a3"}) AskForSummary(id);
    m_alliances->GetAllianceDetails("a1", nullptr, HearError());
    // Reads are held back while frames pass: nothing has left after two, and the third sends the
    // summary batch as request 0 and the details as request 1.
    StepFrames(2);
    EXPECT_EQ(RequestCount(), 0);
    StepFrames(1);
    ASSERT_EQ(RequestCount(), 2);
    EXPECT_EQ(m_net->Log[0].Line, "GET /alliance/summaryList");
    EXPECT_EQ(m_net->Log[0].Body, R"({"AllianceIds":["a1","a2","a3"]})");

    // The entries carry no ids, so they are matched to the requested ids by position: a1 is "one",
    // a2 is "two", and a3, past the end, gets null. Callbacks run grouped by id rather than in
    // call order, hence "one one two none".
    m_net->Answer(0, R"({"Entries": [{"Name": "one"}, {"Name": "two"}]})");
    EXPECT_EQ(Heard(), "one one two none");
    m_net->Refuse(1);
    EXPECT_EQ(Heard(), "error");

    // Disposing before the batch is due discards it, so the count stays at 2 however many frames
    // follow.
    AskForSummary("a4");
    m_alliances->Dispose();
    StepFrames(6);
    EXPECT_EQ(RequestCount(), 2);
}

TEST_F(AllianceRequestsTest, ATreeIsFetchedOnceAndKeptForThirtySeconds) {
    AskForTree("a1");
    AskForTree("a1");
    m_net->Answer(0, PlainTree);
    // The clock advances 29 seconds, just inside the lifetime; the 2 more below make 31 and expire
    // the tree.
    StepFrames(1, 29);
    AskForTree("a1");
    EXPECT_EQ(Heard(), "plain plain plain");
    EXPECT_EQ(RequestCount(), 1);

    StepFrames(1, 2);
    AskForTree("a1");
    // A forced call does not join the plain request just sent for the same id, which is why the
    // count goes from 1 to 3.
    AskForTree("a1", true);
    EXPECT_EQ(RequestCount(), 3);
}

TEST_F(AllianceRequestsTest, ContributionRequestOvertakesAPlainOne) {
    AskForTree("a1");
    AskForFigures("a1");
    // With a request for the figures still pending, the plain answer is not passed on; the plain
    // waiter is served by the fuller answer instead. That answer then also serves both later calls
    // from the cache, giving four times "full".
    m_net->Answer(0, PlainTree);
    EXPECT_EQ(Heard(), "");
    m_net->Answer(1, FullTree);
    AskForTree("a1");
    AskForFigures("a1");
    EXPECT_EQ(Heard(), "full full full full");

    AskForTree("a2");
    AskForFigures("a2");
    // Here the fuller request fails first and takes both waiters with it. The plain answer
    // arriving afterwards has nobody to tell but is still cached, so the next plain call hears
    // "plain" without a new request.
    m_net->Refuse(3);
    m_net->Answer(2, PlainTree);
    AskForTree("a2");
    EXPECT_EQ(Heard(), "error error plain");
}

TEST_F(AllianceRequestsTest, HoweverARequestEndsItsWaitersHearAndTheNextCallAsksAgain) {
    // A tree deeper than any coalition can be is refused as it is read.
    std::string tooDeep = R"({"AllianceId": "last"})";
    // Each pass wraps the previous text as the only vassal of a new node, so the result is
    // MaxDepth + 1 nodes deep, one more than MaxDepth. Doubled braces are literal braces to fmt.
    for (int depth = 0; depth < CoalitionTreeNodeData::MaxDepth; ++depth)
        tooDeep = fmt::format(R"({{"AllianceId": "a{}", "Vassals": [{}]}})", depth, tooDeep);
    tooDeep = fmt::format(R"({{"Root": {}}})", tooDeep);
    // Each row pairs a way to settle request i with the word its waiter must hear. Unreadable
    // answers throw out of Answer and still reach the error callback. The last row resets the
    // cache while the request is in flight: its waiter must be answered all the same.
    const std::pair<std::function<void(int)>, const char*> endings[] = {
        {[&](int i) { m_net->Refuse(i); }, "error"},
        {[&](int i) { m_net->TimeOut(i); }, "error"},
        {[&](int i) { m_net->Drop(i); }, "error"},
        {[&](int i) { EXPECT_ANY_THROW(m_net->Answer(i, "{")); }, "error"},
        {[&](int i) { EXPECT_THROW(m_net->Answer(i, tooDeep), FormatError); }, "error"},
        {[&](int i) { m_net->Answer(i, R"({"Root": null})"); }, "none"},
        {[&](int i) { m_alliances->ResetCoalitionRequestCaching(), m_net->Answer(i, FullTree); }, "full"},
    };
    int index = 0;
    for (const auto& [end, outcome] : endings) {
        AskForFigures("a1");
        // The id is the same in each round, so a new request proves that the previous ending left
        // neither a cached tree nor a pending request to join.
        ASSERT_EQ(RequestCount(), index + 1);
        end(index++);
        StepFrames(2);
        EXPECT_EQ(Heard(), outcome) << index;
    }
    // Of the seven endings only the dropped connection may report the network as down.
    EXPECT_EQ(m_net->NetworkDownCount, 1);
}

// A plain tree that is refused or lost fails only the plain waiters: those waiting for the figures keep waiting for
// their own answer. The next plain call asks again.
TEST_F(AllianceRequestsTest, AFailedPlainTreeFailsItsWaitersAndLeavesThoseOfTheFigures) {
    for (const bool timedOut : {false, true}) {
        SCOPED_TRACE(timedOut ? "timed out" : "refused");
        // The log grows across both rounds, so indices are relative: a round sends four requests,
        // making first 0 and then 4. The id changes too, because the full tree of the first round
        // stays cached.
        const int first = RequestCount();
        const String id = timedOut ? "a2" : "a1";
        AskForTree(id);
        AskForTree(id);
        AskForFigures(id);
        ASSERT_EQ(RequestCount(), first + 2);
        // Request first is shared by the two plain calls, and first + 1 belongs to the figures.
        timedOut ? m_net->TimeOut(first) : m_net->Refuse(first);
        StepFrames(2);
        EXPECT_EQ(Heard(), "error error");
        m_net->Answer(first + 1, FullTree);
        EXPECT_EQ(Heard(), "full");

        const String alone = id + "-alone";
        AskForTree(alone);
        timedOut ? m_net->TimeOut(first + 2) : m_net->Refuse(first + 2);
        StepFrames(2);
        EXPECT_EQ(Heard(), "error");
        AskForTree(alone);
        EXPECT_EQ(RequestCount(), first + 4) << "a failure is not kept";
    }
}

TEST_F(AllianceRequestsTest, LeaderboardsAreCachedByEventType) {
    const auto hear = [this](const auto&) { Hear("board"); };
    m_alliances->GetCoalitionSLELeaderBoard("a1", "s1", hear, HearError(), false);
    m_alliances->GetCoalitionSLELeaderBoard("a1", "s1", hear, HearError(), false);
    m_alliances->GetCoalitionSCELeaderBoard("a1", "s1", hear, HearError(), false);
    EXPECT_EQ(m_net->Log.at(1).Line, "GET /coalition/allianceId/a1/sector/s1/event/SCETotal");
    m_net->Answer(0, "{}");
    // The SLE board is now cached and the SCE one has failed, so of the next two calls only the
    // SCE one sends, as the third request.
    m_net->TimeOut(1);
    m_alliances->GetCoalitionSLELeaderBoard("a1", "s1", hear, HearError(), false);
    m_alliances->GetCoalitionSCELeaderBoard("a1", "s1", hear, HearError(), false);
    EXPECT_EQ(Heard(), "board board error board");
    EXPECT_EQ(RequestCount(), 3);
    m_alliances->ResetCoalitionRequestCaching();
    m_alliances->GetCoalitionSLELeaderBoard("a1", "s1", hear, HearError(), false);
    EXPECT_EQ(RequestCount(), 4) << "a reset forgets the boards";
}

TEST_F(AllianceRequestsTest, ListenersHearOnlyOfAcceptedChanges) {
    // Both listeners are kept in variables because the same objects are handed to the remove calls
    // later.
    const Delegate<void(const String&)> joined = [this](const String& id) { Hear(id); };
    const Action left = [this] { Hear("left"); };
    m_alliances->AddJoinCoalitionListener(joined);
    m_alliances->AddLeaveCoalitionListener(left);
    const auto hear = [this](const auto& result) { Hear(result ? "answer" : "none"); };
    for (int i = 0; i < 3; ++i) m_alliances->SupportAlliance("patron", hear, HearError());
    for (int i = 0; i < 3; ++i) m_alliances->LeaveCoalition(hear);
    // Requests 0 to 2 are the support calls and 3 to 5 the leave calls. An answer with status
    // SupportFull reaches the caller but not the listener; Success reaches the caller first and
    // then the listener, as in "answer patron". LeaveCoalition takes no error callback, so its
    // refusal is heard as "none".
    for (const int first : {0, 3}) {
        m_net->Refuse(first);
        m_net->Answer(first + 1, R"({"Status": "SupportFull"})");
        m_net->Answer(first + 2, R"({"Status": "Success"})");
    }
    EXPECT_EQ(Heard(), "error answer answer patron none answer answer left");

    // Listeners that are removed, as a screen removes its own when it closes, hear no more.
    m_alliances->RemoveJoinCoalitionListener(joined);
    m_alliances->RemoveLeaveCoalitionListener(left);
    m_alliances->SupportAlliance("patron", hear, HearError());
    m_alliances->LeaveCoalition(hear);
    m_net->Answer(6, R"({"Status": "Success"})");
    m_net->Answer(7, R"({"Status": "Success"})");
    EXPECT_EQ(Heard(), "answer answer");
}

// The reviews of a player's or an alliance's application, the application to a coalition and the kick of a vassal each
// go to their own path, and end in the answer or in the error callback; a kick that is answered makes the coalition's
// tree be asked for afresh.
TEST_F(AllianceRequestsTest, EachReviewApplicationAndKickGoesToItsPathAndEndsInOneOfItsCallbacks) {
    const auto answered = [this](const auto& result) { Hear(result ? "answer" : "none"); };
    const RequestCallback failed = [this](const Ref<Engine::HttpRequest>&) { Hear("error"); };
    const struct {
        std::function<void()> send;
        const char* line;
    } requests[] = {
        {[&] { m_alliances->DeclineMembershipApplication("p1", answered, failed); },
         "PUT /alliance/applications/decline/p1"},
        {[&] { m_alliances->ApproveMembershipApplication("p1", answered, failed); },
         "PUT /alliance/applications/approve/p1"},
        {[&] { m_alliances->ApprovePledgeApplication("v1", answered, failed); },
         "PUT /coalition/applications/approve/v1"},
        {[&] { m_alliances->DeclinePledgeApplication("v1", answered, failed); },
         "PUT /coalition/applications/decline/v1"},
        {[&] { m_alliances->SubmitVassalApplication("c1", answered, failed); },
         "PUT /coalition/applications/c1/submit/"},
        {[&] { m_alliances->KickAlliance("v1", answered, HearError()); }, "POST /coalition/kick/v1"},
    };
    for (const auto& request : requests) {
        // Sending the same call again after an answer must produce another request, so these
        // results are not served from a cache.
        for (const bool refused : {false, true}) {
            const int index = RequestCount();
            request.send();
            ASSERT_EQ(RequestCount(), index + 1) << request.line;
            // Only the start of the line is compared, which leaves room for anything that follows
            // the path.
            EXPECT_TRUE(m_net->Log.back().Line.StartsWith(request.line)) << m_net->Log.back().Line;
            refused ? m_net->Refuse(index) : m_net->Answer(index, "{}");
            StepFrames(2);
            EXPECT_EQ(Heard(), refused ? "error" : "answer") << request.line;
        }
    }

    AskForTree("patron");
    m_net->Answer(RequestCount() - 1, PlainTree);
    m_alliances->KickAlliance("v1", answered, HearError());
    m_net->Refuse(RequestCount() - 1);
    AskForTree("patron");
    EXPECT_EQ(Heard(), "plain error plain") << "a refused kick keeps the tree";
    // The kick names v1 while the cached tree was asked for as "patron", so an answered kick drops
    // more than the entry of the kicked alliance.
    m_alliances->KickAlliance("v1", answered, HearError());
    m_net->Answer(RequestCount() - 1, "{}");
    const int before = RequestCount();
    AskForTree("patron");
    EXPECT_EQ(RequestCount(), before + 1) << "the tree without the vassal";
}

TEST_F(AllianceRequestsTest, RecommendationsFillTheTreeCacheBeforeTheirDeferredCallback) {
    // Both lookups run inside the page callback and must be served without a request, which holds
    // only if the cache is filled before the callback runs. "alone" is listed without a tree and
    // is remembered as having none; "vassal" finds the tree of its root, whose Patron links are
    // set although the answer has no such field.
    const auto onPage = [this](const auto&) {
        AskForTree("alone");
        m_alliances->GetCoalitionSupportTree(
            "vassal", [this](const auto& root) { Hear(root->Vassals[0]->Patron->AllianceId); }, nullptr);
    };
    m_alliances->GetRecommendedAlliances(0, onPage, nullptr);
    m_net->Answer(0, R"({"AllianceSummaries": [{"Id": "alone"}],
        "CoalitionTreeResponses": [{"Root": {"AllianceId": "root", "Vassals": [{"AllianceId": "vassal"}]}}]})");
    EXPECT_EQ(Heard(), "");
    // The page callback waits for the next frame, so nothing is heard straight after the answer.
    StepFrames(1);
    EXPECT_EQ(Heard(), "none root");
    EXPECT_EQ(RequestCount(), 1);
}

}  // namespace
}  // namespace Brask

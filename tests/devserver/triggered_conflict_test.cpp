/*
 * Triggers a sector conflict through the debug route, called straight on the server's route table
 * without a socket, then moves the game's clock by hand and checks the phases, the end and the
 * mail that follows. The fixture builds the request, and the tests read the outcome back from the
 * live galaxy and the player's mailbox. Debug operations have to be switched on first, as the
 * route answers 403 without them. Conflict time runs sixty times as fast as the galaxy's, so ten
 * seconds of clock cover a conflict of 600.
 */
#include "devserver/game/conflict_orders.h"
#include "devserver/game/debug_orders.h"
#include "devserver/game/mail_orders.h"
#include "devserver/player_fixture.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"

namespace Brask::DevServer {
namespace {

/// Kestrel of the dev server, on a server that serves the debug operations, and a frontier sector to fight over.
class TriggeredConflictTest : public DevServerPlayerTest {
protected:
    static constexpr const char* Sector = "sec_velmora";

    void SetUp() override {
        DevServerPlayerTest::SetUp();
        m_game->ServesDebugOperations = true;
        // The tests count on time standing still between calls of Advance: the phase's end is
        // compared to the millisecond with a start read before the request.
        m_game->Live().HoldClock();
    }
    // The outer lists go by round, the inner ones hold that round's planets or points: by default
    // the first round has one beachhead with a threshold of 10.
    Response Trigger(const Json& parameters, const Json& beachheads = Json::array({Json::array({"pln_velmora"})}),
                     const Json& thresholds = Json::array({Json::array({10})})) {
        const Json body = {
            {"urlParameters", parameters}, {"beachheadsForRound", beachheads}, {"thresholdsForRounds", thresholds}};
        return m_server->Routes().Answer({"PUT",
                                          std::string("/debug/sector/") + Sector + "/conflict",
                                          {{"Authorization", m_session->Id.Str()}},
                                          body.dump(),
                                          {}});
    }
    /// What the smoke suite's conflict test asks for.
    static Json SmokeParameters() {
        // Numbers are sent as strings. One phase of 595 seconds and a pause of 5 fill the duration
        // of 600 exactly.
        return {{"conflictDurationInSeconds", "600"}, {"phaseCount", "1"},      {"timeBetweenPhasesSeconds", "5"},
                {"phaseDurationSeconds", "595"},      {"minRoundsToPlay", "1"}, {"percentPlanetsToWin", "0.01"}};
    }
    Ref<FTUEConflict> Conflict() {
        // The result is null when the sector is not in the galaxy and also when it has no conflict
        // yet.
        const auto sector = m_game->Live().Galaxy()->GetSectorByTemplate(Sector);
        return sector ? sector->Conflict : nullptr;
    }
    void Advance(std::chrono::milliseconds by) {
        // The clock moves first, so that the step works on the new time. A jump is handled in one
        // step, however long it is.
        m_game->Live().AdvanceClock(by);
        m_game->Step();
    }
    std::vector<Mail> PhaseMails() {
        std::vector<Mail> mails;
        for (const auto& mail : m_game->Mail().Of(m_session->PlayerId.Str())) {
            if (mail.Type == ConflictPhaseMails::MailType) mails.push_back(mail);
        }
        return mails;
    }
};

TEST_F(TriggeredConflictTest, AConflictStartsAtOnceRunsFasterAndEndsWithAnUnreadPhaseMail) {
    const int64_t start = m_game->Live().CurrentTime();
    const Response answer = Trigger(SmokeParameters());
    ASSERT_EQ(answer.Status, 200) << answer.Body;
    const auto conflict = Conflict();
    ASSERT_TRUE(conflict && conflict->Active);
    ASSERT_EQ(conflict->ConflictSchedule->PhaseSchedules.size(), 1u);
    const auto& phase = *conflict->ConflictSchedule->PhaseSchedules[0];
    EXPECT_EQ(phase.BeachheadPlanetUnlockOrder, std::vector<String>{"pln_velmora"});
    EXPECT_EQ(phase.BeachheadPointThrehold, std::vector<int32_t>{10});
    // At sixty to one, 595 seconds are about 9.9 of the galaxy's, so the phase still runs after 7
    // (420 of the conflict) and is over after 10.
    EXPECT_EQ(phase.ScheduledInterval->GalaxyTimeEndDate - start, 595'000 / ConflictOrders::TriggeredTimeScale);
    EXPECT_EQ(conflict->CurrentPhaseIndex, 0);
    EXPECT_TRUE(conflict->CurrentConflictPhaseSummary->CurrentlyActive);
    EXPECT_EQ(Trigger(SmokeParameters()).Status, 400) << "a sector in conflict is not triggered again";

    Advance(std::chrono::seconds(7));
    EXPECT_TRUE(Conflict()->Active) << "its phase still runs";
    EXPECT_TRUE(PhaseMails().empty());
    Advance(std::chrono::seconds(3));
    EXPECT_FALSE(Conflict()->Active) << "600 seconds of the conflict are 10 of the galaxy's";
    // With this further step after the end, the count of one below also shows that the mail is not
    // sent again.
    m_game->Step();
    const auto mails = PhaseMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_FALSE(mails[0].Read);
    const Json& summary = mails[0].Content.at("ConflictPhaseSummaryMail");
    EXPECT_FLOAT_EQ(summary.at("beachheads_percentage_required").get<float>(), 0.01f);
    EXPECT_EQ(summary.at("beachhead_planets"), Json::array({"pln_velmora"}));
    EXPECT_TRUE(summary.at("is_final_round").get<bool>());
}

TEST_F(TriggeredConflictTest, EachPhaseFollowsThePauseAfterThePreviousOne) {
    Json parameters = SmokeParameters();
    parameters["phaseCount"] = "2";
    parameters["phaseDurationSeconds"] = "200";
    parameters["timeBetweenPhasesSeconds"] = "100";
    // The first phase runs from 0 to 200 conflict seconds, the pause to 300 and the second phase
    // to 500.
    ASSERT_EQ(Trigger(parameters, Json::array()).Status, 200);
    Advance(std::chrono::milliseconds(4000));  // 240 seconds: the first phase is over, the pause runs
    EXPECT_EQ(Conflict()->CurrentPhaseIndex, 0);
    Advance(std::chrono::milliseconds(1500));  // 330 seconds
    EXPECT_EQ(Conflict()->CurrentPhaseIndex, 1);
    EXPECT_EQ(Conflict()->CompletedPhaseSummaries.size(), 1u);
    EXPECT_TRUE(Conflict()->Active);
    // The conflict is expected to be over by 540 seconds: it ends with its last phase at 500 and
    // does not wait for the 600 of its duration.
    Advance(std::chrono::milliseconds(3500));  // 540 seconds
    EXPECT_FALSE(Conflict()->Active);
}

TEST_F(TriggeredConflictTest, ParametersThatDoNotMakeAConflictAreRefusedAndStartNothing) {
    const auto without = [](const char* name) {
        Json parameters = SmokeParameters();
        parameters.erase(name);
        return parameters;
    };
    const auto with = [](const char* name, const char* value) {
        Json parameters = SmokeParameters();
        parameters[name] = value;
        return parameters;
    };
    // The lists default to empty, so that a case about one parameter brings no beachheads or
    // thresholds that could be refused as well. The values lie just outside what fits: 2 rounds to
    // play against 1 phase, or 604801 seconds, one more than seven days.
    const struct {
        const char* Why;
        Json Parameters;
        Json Beachheads = Json::array();
        Json Thresholds = Json::array();
        // The words of the refusal, where a case checks them.
        const char* Words = nullptr;
    } cases[] = {
        {"no duration", without("conflictDurationInSeconds")},
        {"no phases", with("phaseCount", "0")},
        {"a phase count that is not a number", with("phaseCount", "one")},
        {"phases longer than the conflict", with("phaseDurationSeconds", "700")},
        {"a share of nothing", with("percentPlanetsToWin", "0")},
        {"a share above all", with("percentPlanetsToWin", "1.5")},
        {"more rounds to play than phases", with("minRoundsToPlay", "2")},
        {"a parameter that no conflict has", with("secondsOfFun", "1")},
        {"a planet of another sector", SmokeParameters(), Json::array({Json::array({"pln_castellan"})})},
        {"more rounds of beachheads than phases", SmokeParameters(),
         Json::array({Json::array({"pln_velmora"}), Json::array({"pln_velmora"})})},
        {"a negative threshold", SmokeParameters(), Json::array(), Json::array({Json::array({-1})})},
        {"thresholds that are not numbers", SmokeParameters(), Json::array(), Json::array({Json::array({"ten"})})},
        {"no share to win", without("percentPlanetsToWin"), Json::array(), Json::array(),
         "The conflict needs \"percentPlanetsToWin\""},
        {"longer than a week", with("conflictDurationInSeconds", "604801"), Json::array(), Json::array(),
         "A triggered conflict lasts a week at most"},
    };
    for (const auto& each : cases) {
        const Response refused = Trigger(each.Parameters, each.Beachheads, each.Thresholds);
        EXPECT_EQ(refused.Status, 400) << each.Why;
        if (each.Words) EXPECT_EQ(refused.Body, each.Words) << each.Why;
        // Checked after each case, because a conflict started by one would make the later ones
        // answer 400 for a sector already in conflict and hide their own reason.
        EXPECT_FALSE(Conflict() && Conflict()->Active) << each.Why;
    }
    // The request is the one that starts a conflict in the first test, so the 403 comes from the
    // switch and not from the parameters.
    m_game->ServesDebugOperations = false;
    EXPECT_EQ(Trigger(SmokeParameters()).Status, 403);
}

}  // namespace
}  // namespace Brask::DevServer

/*
 * Checks the models that show a sector conflict: a single phase, the track of beachheads, the
 * owner of a space node and the conflict as a whole. The tests build schedule and summary records
 * with small helpers, hand them to a model and read its children back by name. Time comes from a
 * clock that moves only when a test sets it, so growing scores, countdowns and expiry can be
 * checked to the exact millisecond. A phase needs its schedule, with the defending faction, before
 * its activity data, because captures and scores are measured against the scheduled thresholds.
 * Most tests update a model directly, while the last one changes the sector's entity and lets the
 * update reach the model from there.
 */
#include "screens/shared/events/conflict_phase_models.h"

#include <cmath>
#include <tuple>

#include "components/definitions.h"
#include "components/messages/stationed_fleets.h"
#include "components/messages/times.h"
#include "foundation/time/i_time_provider.h"
#include "screens/shared/events/sector_conflict_model.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/world/world_fixture.h"
#include "support/game/starter_services.h"

namespace Brask {
namespace {

// A clock that stands still until a test assigns Now, in milliseconds. Models that read it see the
// new value at their next read, with no waiting and no drift between two checks.
class SteppedTime final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return Now; }
    int64_t Now = 0;
};

// Both ends are filled in here, so a test that wants a missing start or end has to null it
// afterwards.
Ref<ScheduledIntervalData> Interval(int64_t start, int64_t end) {
    auto interval = Make<ScheduledIntervalData>();
    interval->UniverseTimeStartDate = Make<NullableDateLongData>();
    interval->UniverseTimeStartDate->MilliTime = start;
    interval->UniverseTimeEndDate = Make<NullableDateLongData>();
    interval->UniverseTimeEndDate->MilliTime = end;
    return interval;
}

// Points and planets are parallel lists: the planet at an index is unlocked at the points of the
// same index. Unless a test gives other times, the phase runs from 0 to 1'000'000 ms.
Ref<ConflictPhaseScheduleData> Schedule(int index, std::vector<int32_t> points, std::vector<String> planets,
                                        int64_t start = 0, int64_t end = 1'000'000) {
    auto schedule = Make<ConflictPhaseScheduleData>();
    schedule->PhaseIndex = index;
    schedule->ScheduledInterval = Interval(start, end);
    // The count has to be taken before the next line moves the points away; afterwards the vector
    // could no longer be relied on to hold them.
    schedule->MaxThresholdUnlocks = CountOf(points);
    schedule->BeachheadPointThresholds = std::move(points);
    schedule->BeachheadPlanetUnlockOrder = std::move(planets);
    return schedule;
}

// Scores are the totals at the moment of the record and rates are points per minute. The captured
// map goes from a planet to the points it was taken at; left out, nothing has been captured in the
// phase.
Ref<ConflictPhaseSummaryData> Summary(bool active, int32_t dominion, int32_t insurgency, float dominionRate,
                                      float insurgencyRate, Map<String, int32_t> captured = {}) {
    auto summary = Make<ConflictPhaseSummaryData>();
    summary->CurrentlyActive = active;
    summary->FactionScores.Set("Dominion", dominion);
    summary->FactionScores.Set("Insurgency", insurgency);
    summary->FactionPointsPerMinute.Set("Dominion", dominionRate);
    summary->FactionPointsPerMinute.Set("Insurgency", insurgencyRate);
    summary->BeachheadsUnlockedInPhase = std::move(captured);
    return summary;
}

// The shared base of these tests: it puts the stepped clock among the services and offers short
// ways to read thresholds and numbers out of a model.
class ConflictModels : public WorldModels {
protected:
    // The clock is registered in the constructor so that it is in place before a test body makes
    // its first model. The member's initializer has already run by then, so m_time is not null
    // here.
    ConflictModels() { m_services->Register<ITimeProvider>(m_time); }

    Ref<ConflictPhaseThresholdModel> Threshold(ModelBase& list, int i) {
        return list.Cast<ListModelCollection>()->Item(i).CastTo<ConflictPhaseThresholdModel>();
    }
    // Writes the list as planet names in order, with "-" for an empty slot, so that one comparison
    // checks the content, the order and the padding together.
    static std::vector<String> Templates(ModelBase& list) {
        std::vector<String> names;
        for (const auto& item : list.Cast<ListModelCollection>()->GetIndexedModels()) {
            const auto threshold = item.CastTo<ConflictPhaseThresholdModel>();
            names.push_back(threshold->IsEmpty() ? String("-") : threshold->PlanetTemplate());
        }
        return names;
    }

    // Reads through the primitive base model, so the caller need not know which kind of primitive
    // stands behind the key. The key must exist, as the result is dereferenced unchecked.
    static int Number(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(key)->AsInt();
    }

    Ref<SteppedTime> m_time = Make<SteppedTime>();
};

// The time is the record's stamp plus the missing points divided by the rate, capped at the end of
// the phase. A rate of zero or less can never reach the threshold, so it gives the phase end as
// well.
TEST_F(ConflictModels, TheTransitionTimeFollowsTheAttackersRateAndNeverPassesThePhaseEnd) {
    struct Case {
        const char* what;
        int32_t score;
        float perMinute;
        int32_t threshold;
        int64_t expected;
    };
    // The stamp is not zero, so a result that left it out would differ from the expected one.
    const int64_t stamp = 10'000;
    const int64_t end = 100'000;
    // For the first case, 50 missing points at 60 a minute take 50'000 ms, which gives 60'000. A
    // score already past the threshold gives a time before the stamp, so there is a cap at the end
    // but none at the start. 1000 points at the same rate would take 1'000'000 ms and are cut to
    // 100'000, and 90 points land on 100'000 exactly.
    const Case cases[] = {
        {"60 points a minute for 50 points", 150, 60.0f, 200, stamp + 50'000},
        {"no growth", 150, 0.0f, 200, end},
        {"falling score", 150, -5.0f, 200, end},
        {"already past the threshold", 250, 60.0f, 200, stamp - 49'999},  // Single precision rounds up.
        {"too slow to make it", 0, 60.0f, 1000, end},
        {"exactly at the end", 0, 60.0f, 90, end},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConflictPhaseModel::CalculateThresholdTransitionTime(stamp, c.score, c.perMinute, c.threshold, end),
                  c.expected)
            << c.what;
    }
}

// Follows one phase from its schedule alone, through its first record, to a later moment without a
// new record.
TEST_F(ConflictModels, APhaseCountsItsCapturesAndMeasuresTheAttackersTowardTheNextBeachhead) {
    auto phase = Make<ConflictPhaseModel>(*m_services, "Phase0");
    phase->UpdatePhaseSchedule(
        *Schedule(1, {100, 200, 300}, {"pln_castellan", "pln_aurelon_prime", "pln_c"}, 5'000, 200'000), "Dominion");
    // The schedule counts phases from zero and the model shows them from one, so index 1 reads as
    // 2.
    EXPECT_EQ(phase->TryGetModel<IntModel>("Phase")->Get(), 2);
    EXPECT_EQ(phase->TryGetModel<IntModel>("ThresholdTotalCount")->Get(), 3);
    EXPECT_EQ(phase->PhaseEndTime(), 200'000);
    EXPECT_EQ(phase->NextPhaseChangeTime(), 5'000);  // Not running yet: it changes when it starts.

    // The clock is set to the record's own timestamp, so no growth has been added yet when the
    // scores and progress are first read.
    m_time->Now = 10'000;
    // The defender is the Dominion, so the Insurgency attacks: 150 points at 60 a minute, one planet taken.
    phase->UpdatePhaseActivityData(*Summary(true, 999, 150, 600.0f, 60.0f, {{"pln_castellan", 100}}), 10'000);
    EXPECT_TRUE(phase->Active());
    // Now that the phase runs, its next change is its end and no longer its start.
    EXPECT_EQ(phase->NextPhaseChangeTime(), 200'000);
    EXPECT_EQ(phase->TryGetModel<IntModel>("ThresholdCompletedCount")->Get(), 1);
    // The thresholds are split by whether the record lists their planet as captured, and both
    // parts keep the order of the schedule.
    EXPECT_EQ(Templates(*Child(*phase, "ThresholdsUnlocked")), (std::vector<String>{"pln_castellan"}));
    EXPECT_EQ(Templates(*Child(*phase, "ThresholdsLocked")), (std::vector<String>{"pln_aurelon_prime", "pln_c"}));

    const auto thresholds = Child(*phase, "Thresholds");
    EXPECT_TRUE(Threshold(*thresholds, 0)->IsComplete());
    EXPECT_TRUE(Threshold(*thresholds, 0)->IsInsurgentOwned());  // Taken from the Dominion by the Insurgency.
    EXPECT_FALSE(Threshold(*thresholds, 1)->IsInsurgentOwned());

    // The current threshold is the first one not yet captured. It is the same model as the entry
    // in the list, not a second one with equal values.
    const auto current = Child(*phase, "CurrentThreshold")->Cast<ConflictPhaseThresholdModel>();
    EXPECT_EQ(current, Threshold(*thresholds, 1));
    EXPECT_FLOAT_EQ(current->PercentComplete(), 0.5f);  // 50 of the 100 points from the last capture.
    // From 150 to 200 points at 60 a minute takes 50'000 ms, counted from the record at 10'000.
    // That is well before the phase end at 200'000, hence the "will capture" text below.
    EXPECT_EQ(phase->TryGetModel<LongModel>("ThresholdTransitionTime")->Get(), 60'000);
    EXPECT_EQ(Text(*phase, "ThresholdTransitionDescription"), "txt_will_capture_next_threshold_cmw");

    // The attackers' score is the Insurgency's, and it grows as time passes without a new record.
    const auto attackers = Child(*phase, "AttackersScore");
    EXPECT_EQ(attackers->Cast<LinearGrowthNumberModel>(),
              Child(*phase, "CommonwealthScore")->Cast<LinearGrowthNumberModel>());
    // Half a minute after the record, the attackers have 150 + 60 / 2 = 180 points and the
    // Dominion 999 + 600 / 2 = 1299. Different rates for the two sides would reveal a mix-up.
    m_time->Now = 40'000;
    EXPECT_FLOAT_EQ(attackers->Cast<LinearGrowthNumberModel>()->CalculateCurrentValue(), 180.0f);
    EXPECT_FLOAT_EQ(Child(*phase, "DominionScore")->Cast<LinearGrowthNumberModel>()->CalculateCurrentValue(), 1299.0f);
    phase->Dispose();
}

// The Insurgency defends here, so the Dominion attacks and its score and rate drive the estimate.
// The record is marked as not active, which stops the growth of the score but not the estimate.
TEST_F(ConflictModels, AnInactivePhaseHoldsItsScoresButStillEstimatesFromTheRate) {
    auto phase = Make<ConflictPhaseModel>(*m_services, "Phase0");
    phase->UpdatePhaseSchedule(*Schedule(0, {100}, {"pln_castellan"}, 0, 500'000), "Insurgency");
    phase->UpdatePhaseActivityData(*Summary(false, 40, 0, 6.0f, 0.0f), 1'000);
    // This is 99 seconds after the record. At 6 points a minute a growing score would read 49.9 by
    // now, so the 40 expected below proves that it is held.
    m_time->Now = 100'000;
    EXPECT_EQ(Child(*phase, "AttackersScore")->Cast<LinearGrowthNumberModel>(),
              Child(*phase, "DominionScore")->Cast<LinearGrowthNumberModel>());
    EXPECT_FLOAT_EQ(Child(*phase, "DominionScore")->Cast<LinearGrowthNumberModel>()->CalculateCurrentValue(), 40.0f);
    // Ten minutes for 60 points would end after the phase, so the phase end stands.
    EXPECT_EQ(phase->TryGetModel<LongModel>("ThresholdTransitionTime")->Get(), 500'000);
    // 60 points at 6 a minute would take until 601'000, past the end at 500'000, so the text says
    // that the threshold will not be taken.
    EXPECT_EQ(Text(*phase, "ThresholdTransitionDescription"), "txt_will_not_capture_next_threshold_dom");
    // The Insurgency defends, so an uncaptured planet is still the Insurgency's.
    EXPECT_TRUE(Threshold(*Child(*phase, "Thresholds"), 0)->IsInsurgentOwned());
    phase->Dispose();
}

// The next threshold's words name the attacking faction and whether it will be taken before the phase ends.
TEST_F(ConflictModels, TheNextThresholdsWordsNameTheAttackerAndWhetherItWillBeTaken) {
    // All four combinations of attacker and outcome are listed, so neither flag can be ignored or
    // swapped unnoticed.
    const struct {
        bool DominionAttacks, WillCapture;
        const char* Text;
    } cases[] = {{true, true, "txt_will_capture_next_threshold_dom"},
                 {true, false, "txt_will_not_capture_next_threshold_dom"},
                 {false, true, "txt_will_capture_next_threshold_cmw"},
                 {false, false, "txt_will_not_capture_next_threshold_cmw"}};
    for (const auto& each : cases) {
        // The function returns a C string, so the characters are compared and not the pointers.
        EXPECT_STREQ(ConflictPhaseModel::GetThresholdTransitionDescription(each.DominionAttacks, each.WillCapture),
                     each.Text);
    }
}

// Covers the spans that leave nothing to divide by: two thresholds with the same points, and a
// phase in which no threshold is left to take.
TEST_F(ConflictModels, ThresholdsOfNoPointsShowNoProgressRatherThanADivisionByZero) {
    auto phase = Make<ConflictPhaseModel>(*m_services, "Phase0");
    phase->UpdatePhaseSchedule(*Schedule(0, {0, 0}, {"pln_castellan", "pln_aurelon_prime"}), "Dominion");
    // The first planet is taken at 0 points, so the second becomes current with a span of 0 - 0. A
    // plain division would give NaN here, and the model has to answer 0 instead.
    phase->UpdatePhaseActivityData(*Summary(true, 0, 0, 0.0f, 0.0f, {{"pln_castellan", 0}}), 0);
    const auto current = Child(*phase, "CurrentThreshold")->Cast<ConflictPhaseThresholdModel>();
    EXPECT_TRUE(std::isfinite(current->PercentComplete()));
    EXPECT_EQ(current->PercentComplete(), 0.0f);

    // Every threshold taken: the last is the current one, measured from zero when it is no higher than the last.
    phase->UpdatePhaseSchedule(*Schedule(0, {100, 80}, {"pln_castellan", "pln_aurelon_prime"}), "Dominion");
    phase->UpdatePhaseActivityData(
        *Summary(true, 0, 40, 0.0f, 0.0f, {{"pln_castellan", 100}, {"pln_aurelon_prime", 80}}), 0);
    // With both planets captured there is no next threshold, so the current one stays on the last
    // entry of the schedule rather than becoming null.
    EXPECT_EQ(Child(*phase, "CurrentThreshold")->Cast<ConflictPhaseThresholdModel>(),
              Threshold(*Child(*phase, "Thresholds"), 1));
    // The expected value is -0.5: the share is not clamped, so a score below the mark it is
    // measured from gives a negative number.
    EXPECT_FLOAT_EQ(Threshold(*Child(*phase, "Thresholds"), 1)->PercentComplete(), (40.0f - 80.0f) / 80.0f);
    phase->Dispose();
}

// The flag is found by going from the local player's deployment to its space node, then to that
// node's template, which is compared with the planet of each threshold.
TEST_F(ConflictModels, OnlyTheBeachheadWhereThePlayersDeploymentStandsIsMarkedAsIts) {
    const EntityId me("me");
    // The local player's id must be known before the phase is updated, because the deployment is
    // looked up on that player's entity.
    m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(me);
    // The node's id differs from its template on purpose of the lookup: the deployment names
    // "node_castellan" while the schedule names "pln_castellan", and only the entity connects the
    // two.
    AddEntity("node_castellan", "pln_castellan", {});
    const auto player = AddEntity(me.Id(), "", {});
    auto phase = Make<ConflictPhaseModel>(*m_services, "Phase0");
    phase->UpdatePhaseSchedule(*Schedule(0, {100, 200}, {"pln_aurelon_prime", "pln_castellan"}), "Dominion");
    // Fetches the thresholds anew at each call, so the flags read are those of the latest update.
    auto stationed = [&] {
        std::vector<bool> flags;
        for (int i = 0; i < 2; ++i)
            flags.push_back(Threshold(*Child(*phase, "Thresholds"), i)->HasPlayersRemoteDeployment());
        return flags;
    };

    auto deployment = Make<RemoteDeploymentData>();
    deployment->SpaceNode = RuntimeEntityRef(EntityId("node_castellan"));
    player->AddData<RemoteDeploymentUpdateData>()->RemoteDeployment = deployment;
    // The entity changes are processed first and the phase is updated after that, so the phase
    // looks at a player who already has the deployment.
    Entities()->Update();
    phase->UpdatePhaseActivityData(*Summary(true, 0, 0, 0.0f, 0.0f), 0);
    EXPECT_EQ(stationed(), (std::vector<bool>{false, true}));

    // Taking the deployment away has to clear the flag at the next phase update; a flag that was
    // only ever set would stay true here.
    player->Modify<RemoteDeploymentUpdateData>()->RemoteDeployment = nullptr;
    Entities()->Update();
    phase->UpdatePhaseActivityData(*Summary(true, 0, 0, 0.0f, 0.0f), 0);
    EXPECT_EQ(stationed(), (std::vector<bool>{false, false}));
    phase->Dispose();
}

// The track is made of the captures of completed phases, then the scheduled beachheads of the
// current phase, then empty slots. Here that is 1 + 2 + 2, which makes the 5 needed to win.
TEST_F(ConflictModels, TheTrackListsPastThenCurrentBeachheadsThenEmptySlotsUpToTheNumberNeeded) {
    auto conflict = Make<ConflictSummaryData>();
    conflict->BeachheadsNeededToWin = 5;
    conflict->CurrentPhaseIndex = 1;
    conflict->CompletedPhaseSummaries = {Summary(false, 0, 0, 0, 0, {{"pln_a", 100}})};
    conflict->CurrentConflictPhaseSummary = Summary(true, 0, 0, 0, 0, {{"pln_b", 50}});
    conflict->ConflictSchedule = Make<ConflictDetailScheduleData>();
    conflict->ConflictSchedule->PhaseSchedules = {Schedule(0, {100}, {"pln_a"}),
                                                  Schedule(1, {50, 150}, {"pln_b", "pln_c"})};
    auto track = Make<ConflictThresholdListModel>(*m_services, "ThresholdsList");
    track->UpdateThresholdList(*conflict);
    const auto list = Child(*track, "Thresholds");
    EXPECT_EQ(Templates(*list), (std::vector<String>{"pln_a", "pln_b", "pln_c", "-", "-"}));
    // A slot of the current phase is complete when the current summary lists its planet as
    // captured. That holds for pln_b but not for pln_c.
    EXPECT_TRUE(Threshold(*list, 1)->IsComplete());
    EXPECT_FALSE(Threshold(*list, 2)->IsComplete());
    EXPECT_EQ(Threshold(*list, 2)->PointThreshold(), 150);

    // Slots are kept by index; a change of points alone does not touch one, a capture does.
    const auto third = Threshold(*list, 2);
    // Only the points change, from 150 to 175, while the planet and its state stay the same. The
    // slot is therefore not rewritten and still shows 150.
    conflict->ConflictSchedule->PhaseSchedules[1]->BeachheadPointThresholds = {50, 175};
    track->UpdateThresholdList(*conflict);
    EXPECT_EQ(Threshold(*list, 2), third);
    EXPECT_EQ(third->PointThreshold(), 150);
    // The capture changes the state of the slot, so it is written again and now picks up the 175
    // as well. The model is the one fetched earlier, so anything holding on to it sees the change.
    conflict->CurrentConflictPhaseSummary->BeachheadsUnlockedInPhase.Set("pln_c", 175);
    track->UpdateThresholdList(*conflict);
    EXPECT_TRUE(third->IsComplete());
    EXPECT_EQ(third->PointThreshold(), 175);

    // The track is cut to the number needed even if more beachheads are known: pln_c drops out
    // although it is captured.
    conflict->BeachheadsNeededToWin = 2;
    track->UpdateThresholdList(*conflict);
    EXPECT_EQ(Templates(*list), (std::vector<String>{"pln_a", "pln_b"}));

    // A beachhead that the conflict lists no more leaves its slot empty again.
    conflict->CurrentConflictPhaseSummary = nullptr;
    conflict->ConflictSchedule->PhaseSchedules.clear();
    // Kept to show below that the slot is emptied in place and not replaced by another model. The
    // first slot survives because it comes from the completed phase's summary, not from the
    // schedules.
    const auto second = Threshold(*list, 1);
    track->UpdateThresholdList(*conflict);
    EXPECT_EQ(Templates(*list), (std::vector<String>{"pln_a", "-"}));
    EXPECT_EQ(Threshold(*list, 1), second);
    EXPECT_FALSE(second->IsComplete());
    EXPECT_EQ(second->PointThreshold(), 0);
    track->Dispose();
}

// The node starts without an owner, takes one from the record, loses it again and finally meets a
// faction name that it does not accept.
TEST_F(ConflictModels, ANodeSummaryNamesItsOwnerAndRefusesAnUnknownFaction) {
    auto node = Make<ConflictSpaceNodeSummaryModel>(*m_services, "node1");
    EXPECT_FALSE(Flag(*node, "DominionOwner"));
    auto summary = Make<ConflictPOISummaryData>();
    summary->SpaceNode = RuntimeEntityRef(EntityId("node1"));
    summary->OwnerFaction = "Insurgency";
    node->UpdateData(*summary);
    EXPECT_EQ(Text(*node, "SpaceNode"), "node1");
    EXPECT_TRUE(Flag(*node, "CommonwealthOwner"));
    EXPECT_FALSE(Flag(*node, "DominionOwner"));
    EXPECT_TRUE(Child(*node, "Faction")->Cast<FactionModel>());
    // A planet nobody has taken yet comes without an owner.
    for (const String& unowned : {String(), String("")}) {
        // Each round gives the node an owner first, so the flag and faction checked afterwards
        // must have been cleared by the second update and cannot be left over from the round
        // before.
        summary->OwnerFaction = "Insurgency";
        node->UpdateData(*summary);
        summary->OwnerFaction = unowned;
        node->UpdateData(*summary);
        EXPECT_FALSE(Flag(*node, "CommonwealthOwner"));
        EXPECT_EQ(Child(*node, "Faction")->Cast<FactionModel>(),
                  m_services->GetProvider<IFactionConfigProviderService>()->None()->Model());
    }
    // An unknown name raises an error instead of passing as a planet without an owner.
    summary->OwnerFaction = "Pirates";
    EXPECT_THROW(node->UpdateData(*summary), Error);
    node->Dispose();
}

// A schedule is valid when it has both ends, its start lies before its end, and the present is
// earlier than the end. A start still in the future does not matter.
TEST_F(ConflictModels, AScheduleIsValidFromBeforeItsStartUntilJustBeforeItsEnd) {
    struct Case {
        int64_t start, end, now;
        bool valid;
    };
    // The end itself is excluded: 199 is valid for 100..200, but 200 is not. The interval 200..200
    // is refused even at 50, before its end, because it has no length.
    for (const auto& c :
         {Case{100, 200, 199, true}, Case{100, 200, 200, false}, Case{200, 200, 50, false}, Case{100, 200, 50, true}}) {
        auto schedule = Make<ConflictDetailScheduleData>();
        schedule->ScheduledInterval = Interval(c.start, c.end);
        EXPECT_EQ(SectorConflictModel::IsValidConflictSchedule(schedule, c.now), c.valid)
            << c.start << ".." << c.end << " at " << c.now;
    }
    EXPECT_FALSE(SectorConflictModel::IsValidConflictSchedule(Make<ConflictDetailScheduleData>(), 0));
    // 150 lies within 100..200, so only the missing end of the interval can make the schedule
    // invalid.
    for (const bool startMissing : {true, false}) {
        auto schedule = Make<ConflictDetailScheduleData>();
        schedule->ScheduledInterval = Interval(100, 200);
        (startMissing ? schedule->ScheduledInterval->UniverseTimeStartDate
                      : schedule->ScheduledInterval->UniverseTimeEndDate) = nullptr;
        EXPECT_FALSE(SectorConflictModel::IsValidConflictSchedule(schedule, 150))
            << (startMissing ? "without a start" : "without an end");
    }
}

// The completed phase was captured by the attackers, yet the phases won and the sudden death
// values stay at their first values, both while the schedule runs and after it is over.
TEST_F(ConflictModels, WhatTheSummaryDoesNotCarryKeepsItsFirstValueAndEachSidesScoreIsItsPhasesWon) {
    auto conflict = Make<ConflictSummaryData>();
    conflict->MessageTimestamp = 1'000;
    conflict->Active = true;
    conflict->DefendingFaction = "Dominion";
    conflict->CurrentPhaseIndex = 1;
    conflict->BeachheadsNeededToWin = 2;
    conflict->ConflictSchedule = Make<ConflictDetailScheduleData>();
    conflict->ConflictSchedule->ScheduledInterval = Interval(0, 900'000);
    conflict->ConflictSchedule->MaximumPhases = 2;
    conflict->ConflictSchedule->PhaseSchedules = {Schedule(0, {100}, {"pln_castellan"}, 0, 400'000),
                                                  Schedule(1, {100}, {"pln_aurelon_prime"}, 500'000, 900'000)};
    conflict->CompletedPhaseSummaries = {Summary(false, 0, 100, 0, 0, {{"pln_castellan", 100}})};
    conflict->CurrentConflictPhaseSummary = Summary(true, 0, 0, 0.0f, 30.0f);
    auto summary = Make<SectorSummaryData>();
    summary->ConflictSummary = conflict;
    const auto sector = AddEntity("sec", "sec_aurelon", {summary});

    struct Case {
        String Faction, Own, Opposing;
    };
    // A player of no faction is treated like one of the Insurgency: the Commonwealth count is the
    // player's own and the Dominion's is the opposing one.
    for (const auto& c : {Case{"Dominion", "DominionPhasesWon", "CommonwealthPhasesWon"},
                          Case{"Insurgency", "CommonwealthPhasesWon", "DominionPhasesWon"},
                          Case{"None", "CommonwealthPhasesWon", "DominionPhasesWon"}}) {
        SCOPED_TRACE(c.Faction);
        // The faction is set before the model is made, since the proxies are checked before any
        // update has run.
        m_player->SetPlayerFaction(c.Faction);
        const auto model = Make<SectorConflictModel>(*m_services, "Conflict");
        EXPECT_EQ(model->TryGetModel<ProxyModel>("PlayerFactionScore")->ReferencedModel(),
                  model->TryGetModel<ModelBase>(c.Own));
        EXPECT_EQ(model->TryGetModel<ProxyModel>("OpposingFactionScore")->ReferencedModel(),
                  model->TryGetModel<ModelBase>(c.Opposing));

        // 600'000 lies within the schedule of 0 to 900'000. 900'000 is its excluded end, so there
        // the conflict no longer exists.
        for (const int64_t now : {600'000, 900'000}) {
            SCOPED_TRACE(now < 900'000 ? "a record with a phase won" : "the schedule is over");
            m_time->Now = now;
            model->UpdateConflictData(sector);
            EXPECT_EQ(Flag(*model, "Exists"), now < 900'000);
            for (auto key : {"DominionPhasesWon", "CommonwealthPhasesWon"}) EXPECT_EQ(Number(*model, key), 0) << key;
            for (auto key : {"DominionWinning", "CommonwealthWinning", "SuddenDeath"})
                EXPECT_FALSE(Flag(*model, key)) << key;
            EXPECT_EQ(Text(*model, "SuddenDeathWinner"), "");
            for (auto key : {"SuddenDeathWinTime", "SuddenDeathNextCalculationAt"})
                EXPECT_EQ(model->TryGetModel<LongModel>(key)->Get(), 0) << key;
        }
        model->Dispose();
    }
}

// Each side's score is its count of phases won, the player's own side first, whichever faction the player is of.
TEST_F(ConflictModels, ThePlayersScoreIsTheirFactionsPhasesWonAndTheOpposingScoreTheOthers) {
    for (const auto& [faction, own, other] : {std::tuple{"Dominion", "DominionPhasesWon", "CommonwealthPhasesWon"},
                                              std::tuple{"Insurgency", "CommonwealthPhasesWon", "DominionPhasesWon"},
                                              std::tuple{"", "CommonwealthPhasesWon", "DominionPhasesWon"}}) {
        // No update follows in this test, so the model must pick the two scores from the player's
        // faction while it is being made.
        m_player->SetPlayerFaction(faction);
        const auto conflict = Make<SectorConflictModel>(*m_services, "Conflict");
        EXPECT_EQ(conflict->TryGetModel<ProxyModel>("PlayerFactionScore")->ReferencedModel(), Child(*conflict, own))
            << faction;
        EXPECT_EQ(conflict->TryGetModel<ProxyModel>("OpposingFactionScore")->ReferencedModel(), Child(*conflict, other))
            << faction;
        conflict->Dispose();
    }
}

// A conflict that is planned but not begun is shown, counting down to its start and to its first phase's end; once it
// is active with its first phase only announced, it prepares. The attackers' rate is its share of the sector's
// greatest gain, or all of it where the sector can gain nothing. Its texts name the sector, and the instructions are
// those of the player's side.
TEST_F(ConflictModels, APlannedConflictCountsDownToItsStartAndTheAttackersRateIsAShareOfTheGreatestGain) {
    auto conflict = Make<ConflictSummaryData>();
    conflict->DefendingFaction = "Dominion";
    conflict->ConflictSchedule = Make<ConflictDetailScheduleData>();
    conflict->ConflictSchedule->ScheduledInterval = Interval(100'000, 900'000);
    conflict->ConflictSchedule->MaximumPhases = 2;
    conflict->ConflictSchedule->PhaseSchedules = {Schedule(0, {100}, {"pln_castellan"}, 100'000, 400'000),
                                                  Schedule(1, {100}, {"pln_aurelon_prime"}, 500'000, 900'000)};
    // The defending Dominion has the higher rate, 7 against 2.5, so a model that took the wrong
    // side's rate would fail the check below.
    conflict->CurrentConflictPhaseSummary = Summary(false, 0, 0, 7.0f, 2.5f);
    auto summary = Make<SectorSummaryData>();
    summary->ConflictSummary = conflict;
    AddTexts(*m_services, {{"txt_sec_velmora_name", "Velmora"},
                           {"txt_conflict_name", "The battle for {0}"},
                           {"txt_conflict_instructions_dom", "Hold {0}"},
                           {"txt_conflict_instructions_cmw", "Occupy {0}"}});
    m_time->Now = 50'000;
    const auto sector = AddEntity("sec", "sec_velmora", {summary});
    const auto model = Make<SectorConflictModel>(*m_services, "Conflict");
    model->UpdateConflictData(sector);
    EXPECT_TRUE(Flag(*model, "Exists"));
    EXPECT_FALSE(Flag(*model, "Active") || Flag(*model, "IsConflictStartPrep"));
    // Before the start, the next change is the start of the schedule at 100'000, while the phase
    // countdown already aims at the end of the first phase at 400'000.
    EXPECT_EQ(model->TryGetModel<LongModel>("NextStateChangeTime")->Get(), 100'000);
    EXPECT_EQ(model->TryGetModel<LongModel>("NextPhaseEndTime")->Get(), 400'000);
    // The greatest gain comes from the sector's definition and not from this test, so it is read
    // back here. It has to be above zero, as it is the divisor of the expected share.
    const float greatest = model->TryGetModel<FloatModel>("MaxConflictPointRate")->Get();
    ASSERT_GT(greatest, 0.0f);
    EXPECT_FLOAT_EQ(model->TryGetModel<FloatModel>("ConflictPointRate")->Get(), 2.5f) << "the attackers' rate";
    EXPECT_FLOAT_EQ(model->TryGetModel<FloatModel>("ConflictPointRatePercentage")->Get(), 2.5f / greatest);
    EXPECT_EQ(Text(*model, "Name"), "The battle for Velmora");
    EXPECT_EQ(Text(*Child(*model, "Instructions"), "Body"), "Occupy Velmora") << "the Insurgency's";

    // The clock still stands at 50'000 and the phase's summary is still inactive. Only the
    // conflict's own flag changes, and that is enough to turn a planned conflict into one that
    // prepares.
    conflict->Active = true;
    model->UpdateConflictData(sector);
    EXPECT_TRUE(Flag(*model, "IsConflictStartPrep"));
    EXPECT_EQ(Number(*model, "CurrentPhaseIndex"), 1);

    // An entity without a template has no definition to take a greatest gain from. The rate of 2.5
    // would then be divided by 0, so the share is given as 1 instead. The summary is the same one,
    // so only the sector differs.
    const auto bare = AddEntity("bare", "", {summary});
    model->UpdateConflictData(bare);
    EXPECT_FLOAT_EQ(model->TryGetModel<FloatModel>("MaxConflictPointRate")->Get(), 0.0f);
    EXPECT_FLOAT_EQ(model->TryGetModel<FloatModel>("ConflictPointRatePercentage")->Get(), 1.0f);
    model->Dispose();
}

// The conflict's texts name the sector. The bodies are those of the player's side, the description's Dominion id
// first and the instructions' last, and a player of neither side gets the name and titles with empty bodies. A
// conflict whose definition has no texts leaves the last ones shown.
TEST_F(ConflictModels, TheBodiesOfAConflictsTextsAreThoseOfThePlayersSideAndNoTextsKeepTheLastOnes) {
    AddTexts(*m_services, {{"txt_sec_velmora_name", "Velmora"},
                           {"txt_conflict_name", "The battle for {0}"},
                           {"txt_conflict_description_title", "About {0}"},
                           {"txt_conflict_description_dom", "Defend {0}"},
                           {"txt_conflict_description_cmw", "Take {0}"},
                           {"txt_conflict_instructions_title", "Orders for {0}"},
                           {"txt_conflict_instructions_dom", "Hold {0}"},
                           {"txt_conflict_instructions_cmw", "Occupy {0}"}});
    auto conflict = Make<ConflictSummaryData>();
    conflict->ConflictSchedule = Make<ConflictDetailScheduleData>();
    conflict->ConflictSchedule->ScheduledInterval = Interval(100'000, 900'000);
    conflict->ConflictSchedule->PhaseSchedules = {Schedule(0, {100}, {"pln_castellan"}, 100'000, 900'000)};
    auto summary = Make<SectorSummaryData>();
    summary->ConflictSummary = conflict;
    m_time->Now = 50'000;
    const auto sector = AddEntity("sec", "sec_velmora", {summary});
    // The description and the instructions use different words for each side, so a swap of the two
    // ids in either text would show. A faction of neither side gets empty bodies and raises no
    // error.
    const struct {
        const char* Faction;
        const char* Description;
        const char* Instructions;
    } cases[] = {
        {"Dominion", "Defend Velmora", "Hold Velmora"},
        {"Insurgency", "Take Velmora", "Occupy Velmora"},
        {"Pirates", "", ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Faction);
        m_player->SetPlayerFaction(each.Faction);
        // A new model for each faction, so no body can be left over from the previous case.
        const auto model = Make<SectorConflictModel>(*m_services, "Conflict");
        model->UpdateConflictData(sector);
        EXPECT_EQ(Text(*model, "Name"), "The battle for Velmora");
        EXPECT_EQ(Text(*Child(*model, "Description"), "Title"), "About Velmora");
        EXPECT_EQ(Text(*Child(*model, "Instructions"), "Title"), "Orders for Velmora");
        EXPECT_EQ(Text(*Child(*model, "Description"), "Body"), each.Description);
        EXPECT_EQ(Text(*Child(*model, "Instructions"), "Body"), each.Instructions);
        model->Dispose();
    }

    // Fills the model with the Dominion's texts first, so that there is something to keep when the
    // definition has none.
    m_player->SetPlayerFaction("Dominion");
    const auto model = Make<SectorConflictModel>(*m_services, "Conflict");
    model->UpdateConflictData(sector);
    const auto definition =
        m_database->FindData<ConflictDefinitionData>(sector->Current<SectorDefinitionData>()->Conflict);
    ASSERT_TRUE(definition);
    const auto texts = definition->ConflictDescription;
    // The found definition is the object that the model reads as well, so nulling its texts takes
    // effect at the next update. They are put back right after it, so that nothing later meets a
    // definition without them.
    definition->ConflictDescription = nullptr;
    // The side changes too, so texts that were built again would read "Occupy Velmora". The "Hold
    // Velmora" expected below shows that they were left alone.
    m_player->SetPlayerFaction("Insurgency");
    model->UpdateConflictData(sector);
    definition->ConflictDescription = texts;
    EXPECT_EQ(Text(*model, "Name"), "The battle for Velmora");
    EXPECT_EQ(Text(*Child(*model, "Instructions"), "Body"), "Hold Velmora");
    model->Dispose();
}

// Runs the whole path from entity data to the sector's conflict model through three stages: the
// first phase running, the second phase running, and the schedule over.
TEST_F(ConflictModels, TheSectorsConflictFollowsItsCurrentPhaseAndItsScoresGrowBetweenRecords) {
    auto conflict = Make<ConflictSummaryData>();
    conflict->MessageTimestamp = 1'000;
    conflict->Active = true;
    conflict->DefendingFaction = "Dominion";
    conflict->CurrentPhaseIndex = 0;
    conflict->BeachheadsNeededToWin = 2;
    conflict->BeachheadsUnlocked = 0;
    conflict->ConflictSchedule = Make<ConflictDetailScheduleData>();
    conflict->ConflictSchedule->ScheduledInterval = Interval(0, 900'000);
    conflict->ConflictSchedule->MaximumPhases = 2;
    conflict->ConflictSchedule->PhaseSchedules = {Schedule(0, {100}, {"pln_castellan"}, 0, 400'000),
                                                  Schedule(1, {100}, {"pln_aurelon_prime"}, 500'000, 900'000)};
    conflict->CurrentConflictPhaseSummary = Summary(true, 0, 40, 0.0f, 30.0f);
    auto summary = Make<SectorSummaryData>();
    summary->ConflictSummary = conflict;
    // The clock is set before the entity is added, because the conflict's state is worked out from
    // the present time as soon as the sector model reads the record.
    m_time->Now = 1'000;
    AddEntity("sec", "sec_aurelon", {summary});
    const auto sector = SharedSector("sec");
    const auto model = Child(*sector, "Conflict");

    EXPECT_TRUE(Flag(*model, "Exists"));
    EXPECT_TRUE(Flag(*model, "Active"));
    EXPECT_TRUE(Flag(*model, "CurrentPhaseActive"));
    EXPECT_EQ(Number(*model, "CurrentPhaseIndex"), 1);
    EXPECT_EQ(model->TryGetModel<LongModel>("NextStateChangeTime")->Get(), 400'000);
    EXPECT_EQ(model->TryGetModel<LongModel>("Duration")->Get(), 900'000);
    EXPECT_NE(Child(*model, "AttackingFaction")->Cast<FactionModel>(),
              Child(*model, "DefendingFaction")->Cast<FactionModel>());
    const auto current = Child(*model, "CurrentPhase")->Cast<ConflictPhaseModel>();
    ASSERT_TRUE(current);
    // The next phase is the same model as the second entry of the phase list, not one made apart
    // from it.
    EXPECT_EQ(Child(*model, "NextPhase")->Cast<ConflictPhaseModel>(),
              Child(*model, "PhaseList")->Cast<ListModelCollection>()->Item(1).As<ConflictPhaseModel>());
    // 60 points to go at 30 a minute: two minutes after the record.
    EXPECT_EQ(current->TryGetModel<LongModel>("ThresholdTransitionTime")->Get(), 121'000);
    // One minute after the record at 1'000, the attackers' 40 points have grown by 30 to 70, with
    // no new record in between.
    m_time->Now = 61'000;
    EXPECT_FLOAT_EQ(Child(*current, "AttackersScore")->Cast<LinearGrowthNumberModel>()->CalculateCurrentValue(), 70.0f);
    EXPECT_FLOAT_EQ(model->TryGetModel<FloatModel>("ConflictPointRate")->Get(), 30.0f);

    // The next record: the first phase is over and the second runs.
    conflict->CurrentPhaseIndex = 1;
    conflict->CompletedPhaseSummaries = {Summary(false, 0, 100, 0, 0, {{"pln_castellan", 100}})};
    conflict->CompletedPhaseSummaries[0]->PhaseIndex = 0;
    conflict->CurrentConflictPhaseSummary = Summary(true, 0, 0, 0.0f, 30.0f);
    conflict->BeachheadsUnlocked = 1;
    // The clock moves into the second phase, 500'000 to 900'000, before the update is processed,
    // so the new record is judged at the matching time.
    m_time->Now = 600'000;
    // The summary was changed in place and is still the same object, so it has to be marked as
    // modified for the update to pass it on to the models.
    Entities()->GetEntity(EntityId("sec"))->MarkModified(summary);
    Entities()->Update();
    EXPECT_EQ(Number(*model, "CurrentPhaseIndex"), 2);
    EXPECT_EQ(model->TryGetModel<LongModel>("NextStateChangeTime")->Get(), 900'000);
    // The last phase has none after it, so the next phase is the current one itself and not null.
    EXPECT_EQ(Child(*model, "NextPhase")->Cast<ConflictPhaseModel>(),
              Child(*model, "CurrentPhase")->Cast<ConflictPhaseModel>());
    EXPECT_EQ(Number(*model, "ConflictBeachheadsCount"), 1);
    EXPECT_EQ(Child(*model, "ConflictBeachheadsUnlocked")->Cast<ListModelCollection>()->Count(), 1);
    // Two beachheads are needed to win and two are known, one captured in the completed phase and
    // one scheduled in the current phase, so no empty slot is added.
    EXPECT_EQ(Templates(*Child(*model, "ThresholdsList/Thresholds")),
              (std::vector<String>{"pln_castellan", "pln_aurelon_prime"}));

    // Once the schedule is over the conflict shows nothing.
    m_time->Now = 900'000;
    // The record itself has not changed and still says that the conflict is active. Marking it
    // makes the model look again, and the clock alone, now at the schedule's end, clears the flags
    // and the countdown.
    Entities()->GetEntity(EntityId("sec"))->MarkModified(summary);
    Entities()->Update();
    EXPECT_FALSE(Flag(*model, "Exists"));
    EXPECT_FALSE(Flag(*model, "Active"));
    EXPECT_EQ(model->TryGetModel<LongModel>("NextStateChangeTime")->Get(), 0);
}

}  // namespace
}  // namespace Brask

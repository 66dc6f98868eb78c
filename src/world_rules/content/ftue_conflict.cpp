/*
 * Builds and runs a sector's scripted conflict of three phases, of which two are already over with
 * fixed scores and the third has just begun. `StartConflict` makes the conflict, which sets up its
 * schedule first and then the phase summaries that read it back through the sector. Claims and
 * script calls then restart the attacker's score, a value that grows in a straight line from a
 * sample, and `IsConflictFinished` tests it against a threshold and the phase's end. Dates are
 * kept on two clocks, the device's and the galaxy's. After a restore, `SetupUnsavedReferences`
 * must give the scores their clock back.
 */
#include "world_rules/content/ftue_conflict.h"

#include "components/definitions/events.h"
#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/numbers.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {

namespace {

/// The device's own clock, its local date and time read as epoch milliseconds.
int64_t DeviceNowMillis() {
    // Serves the `RealTime` dates only. The `GalaxyTime` dates come from the host's clock, and the
    // two must not be mixed in one calculation.
    return Clock::LocalNow().ToUnixMilliseconds();
}

// Binding at creation matters: a score without a clock does not grow.
Ref<FTUELinearGrowthScore> NewScore(IServiceContext& services) {
    auto score = Make<FTUELinearGrowthScore>();
    score->Bind(services);
    return score;
}

}  // namespace

void FTUELinearGrowthScore::Describe(Fields<FTUELinearGrowthScore>& fields) {
    fields.Add("Name", &FTUELinearGrowthScore::Name)
        .Add("SampleTime", &FTUELinearGrowthScore::SampleTime)
        .Add("SampleValue", &FTUELinearGrowthScore::SampleValue)
        .Add("GrowthRateInSeconds", &FTUELinearGrowthScore::GrowthRateInSeconds);
}

// The provider is not among the described fields, so a restored score must be bound again. A
// missing provider is no error here.
void FTUELinearGrowthScore::Bind(IServiceContext& services) {
    m_timeProvider = services.TryGetServiceProvider<ITimeProvider>();
}

// The three values belong together: the growth counts from this time and this value, so a new
// value with an old time would add growth that it already holds.
void FTUELinearGrowthScore::SetData(int64_t sampleTime, float sampleValue, float growthRateInSeconds) {
    SampleTime = sampleTime;
    SampleValue = sampleValue;
    GrowthRateInSeconds = growthRateInSeconds;
}

float FTUELinearGrowthScore::CalculateValueAtTime(int64_t timeMillis) const {
    // A sample of 100 taken at 5000 with a rate of 0.5 gives 105 at 15000, ten seconds later. The
    // times are subtracted as integers before the cast, because a float cannot hold epoch
    // milliseconds exactly. Nothing caps the growth, and a time before the sample gives a smaller
    // value.
    return SampleValue + GrowthRateInSeconds * static_cast<float>(timeMillis - SampleTime) / 1000.0f;
}

float FTUELinearGrowthScore::CalculateCurrentValue() const {
    return CalculateValueAtTime(NowMillis());
}

int64_t FTUELinearGrowthScore::AsLong() const {
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    return ToLong(RoundHalfEven(static_cast<double>(CalculateCurrentValue())));
}

int64_t FTUELinearGrowthScore::NowMillis() const {
    // Unbound, the score stands still at its sample.
    return m_timeProvider ? m_timeProvider->NowMillis() : SampleTime;
}

void FTUEScheduledInterval::Describe(Fields<FTUEScheduledInterval>& fields) {
    fields.Add("RealTimeStartDate", &FTUEScheduledInterval::RealTimeStartDate)
        .Add("RealTimeEndDate", &FTUEScheduledInterval::RealTimeEndDate)
        .Add("GalaxyTimeStartDate", &FTUEScheduledInterval::GalaxyTimeStartDate)
        .Add("GalaxyTimeEndDate", &FTUEScheduledInterval::GalaxyTimeEndDate);
}

void FTUEConflictPhaseSchedule::Describe(Fields<FTUEConflictPhaseSchedule>& fields) {
    fields.Add("ScheduledInterval", &FTUEConflictPhaseSchedule::ScheduledInterval)
        .Add("PhaseIndex", &FTUEConflictPhaseSchedule::PhaseIndex)
        .Add("PhaseEntityId", &FTUEConflictPhaseSchedule::PhaseEntityId)
        .Add("PrizetrackName", &FTUEConflictPhaseSchedule::PrizetrackName)
        .Add("BeachheadPlanetUnlockOrder", &FTUEConflictPhaseSchedule::BeachheadPlanetUnlockOrder)
        .Add("BeachheadPointThrehold", &FTUEConflictPhaseSchedule::BeachheadPointThrehold);
}

void FTUEConflictPhaseSchedule::CreateNew(int32_t index, const FTUEScheduledInterval& overallInterval,
                                          const ConflictDefinitionData& conflict, bool isDominionControlled) {
    PhaseIndex = index;
    PhaseEntityId = NewGuid();
    // The prize track depends on who owns the sector when the conflict is made; a planet claimed
    // later does not change it.
    PrizetrackName =
        isDominionControlled ? conflict.DominionOwnedSectorPrizetrack : conflict.InsurgencyOwnedSectorPrizetrack;
    BeachheadPlanetUnlockOrder.clear();
    BeachheadPointThrehold.clear();
    // The two lists run in parallel, the n-th threshold belonging to the n-th planet. Without
    // rules both stay empty, and the conflict can then finish by time alone.
    if (conflict.Rules) {
        BeachheadPlanetUnlockOrder = conflict.Rules->DefaultBeachheadUnlockOrder;
        BeachheadPointThrehold = conflict.Rules->DefaultBeachheadThresholdsPerPhase;
    }
    // `SetTimes` writes through this object, so it has to exist first.
    ScheduledInterval = Make<FTUEScheduledInterval>();
    SetTimes(overallInterval);
}

void FTUEConflictPhaseSchedule::SetTimes(const FTUEScheduledInterval& overallInterval) {
    // Phases start one hour apart, counted from the overall start: phase 2 starts two hours after
    // it. The overall end is not read here; each phase's end follows from its own start and
    // `PHASE_MS`.
    const int64_t offset = static_cast<int64_t>(PhaseIndex) * FTUEConflict::HOUR_MS;
    ScheduledInterval->RealTimeStartDate = overallInterval.RealTimeStartDate + offset;
    ScheduledInterval->RealTimeEndDate = overallInterval.RealTimeStartDate + offset + FTUEConflict::PHASE_MS;
    ScheduledInterval->GalaxyTimeStartDate = overallInterval.GalaxyTimeStartDate + offset;
    ScheduledInterval->GalaxyTimeEndDate = overallInterval.GalaxyTimeStartDate + offset + FTUEConflict::PHASE_MS;
}

void FTUEConflictDetailSchedule::Describe(Fields<FTUEConflictDetailSchedule>& fields) {
    fields.Add("ScheduledInterval", &FTUEConflictDetailSchedule::ScheduledInterval)
        .Add("MaximumPhases", &FTUEConflictDetailSchedule::MaximumPhases)
        .Add("PhaseSchedules", &FTUEConflictDetailSchedule::PhaseSchedules);
}

void FTUEConflictDetailSchedule::CreateNew(IFTUEWorldHost& ftueService, const FTUESectorContent& sector,
                                           const ConflictDefinitionData& conflict) {
    MaximumPhases = 3;
    PhaseSchedules.clear();
    ScheduledInterval = Make<FTUEScheduledInterval>();
    // The phase list is still empty, so this call times only the overall interval. Each phase made
    // below then takes its times from that interval.
    SetTimes(ftueService);
    const bool isDominionControlled = sector.Faction == Brask::Faction::Dominion;
    for (int32_t index = 0; index < 3; ++index) {
        auto phase = Make<FTUEConflictPhaseSchedule>();
        phase->CreateNew(index, *ScheduledInterval, conflict, isDominionControlled);
        PhaseSchedules.push_back(phase);
    }
}

// Places the conflict around the present moment on both clocks, which makes phase 2 start exactly
// now. At ten hours on the clock, the interval runs from eight to eleven, and the phases start at
// eight, nine and ten.
void FTUEConflictDetailSchedule::SetTimes(IFTUEWorldHost& ftueService) {
    const int64_t real = DeviceNowMillis();
    const int64_t galaxy = ftueService.CurrentTime();
    const int64_t hour = FTUEConflict::HOUR_MS;
    ScheduledInterval->RealTimeStartDate = real - 2 * hour;
    ScheduledInterval->RealTimeEndDate = real + hour;
    ScheduledInterval->GalaxyTimeStartDate = galaxy - 2 * hour;
    ScheduledInterval->GalaxyTimeEndDate = galaxy + hour;
    // Times every phase anew, which also overwrites an end that `SetEndTime` gave one.
    for (const auto& phase : PhaseSchedules) phase->SetTimes(*ScheduledInterval);
}

// Moves the end of one phase only; its start, the other phases and the overall interval keep their
// times. An index outside the list is ignored.
void FTUEConflictDetailSchedule::SetEndTime(IFTUEWorldHost& ftueService, int32_t phaseIndex, int64_t secondsTillEnd) {
    if (phaseIndex < 0 || static_cast<size_t>(phaseIndex) >= PhaseSchedules.size()) return;
    // The same delay is added to each clock's own present, so both show the same time left: 90
    // seconds is 90000 milliseconds. A delay of 0 ends the phase at once.
    const int64_t delay = secondsTillEnd * 1000;
    const auto& interval = PhaseSchedules[static_cast<size_t>(phaseIndex)]->ScheduledInterval;
    interval->RealTimeEndDate = DeviceNowMillis() + delay;
    interval->GalaxyTimeEndDate = ftueService.CurrentTime() + delay;
}

void FTUEConflictPOISummary::Describe(Fields<FTUEConflictPOISummary>& fields) {
    fields.Add("SpaceNode", &FTUEConflictPOISummary::SpaceNode)
        .Add("OwnerFaction", &FTUEConflictPOISummary::OwnerFaction);
}

void FTUEConflictPOISummary::CreateNew(const String& spaceNode, const String& faction) {
    SpaceNode = spaceNode;
    OwnerFaction = faction;
}

void FTUEConflictPhaseSummary::Describe(Fields<FTUEConflictPhaseSummary>& fields) {
    fields.Add("CurrentlyActive", &FTUEConflictPhaseSummary::CurrentlyActive)
        .Add("PhaseIndex", &FTUEConflictPhaseSummary::PhaseIndex)
        .Add("PoiSummaries", &FTUEConflictPhaseSummary::PoiSummaries)
        .Add("FactionPointsPerMinute", &FTUEConflictPhaseSummary::FactionPointsPerMinute)
        .Add("FactionScores", &FTUEConflictPhaseSummary::FactionScores)
        .Add("Beachheads", &FTUEConflictPhaseSummary::Beachheads)
        .Add("Defender", &FTUEConflictPhaseSummary::Defender)
        .Add("AttackerScore", &FTUEConflictPhaseSummary::AttackerScore);
}

// Fills one phase's summary from the sector as it stands. The beachheads come from the schedule of
// `sector.Conflict`, so the conflict must already be the sector's and have its schedule.
void FTUEConflictPhaseSummary::CreateNew(int32_t index, const FTUESectorContent& sector, IServiceContext& services) {
    FactionPointsPerMinute.Clear();
    FactionScores.Clear();
    Beachheads.Clear();
    PoiSummaries.clear();
    AttackerScore = NewScore(services);
    PhaseIndex = index;
    // Only the last phase runs; 0 and 1 are made as finished ones.
    CurrentlyActive = index == 2;

    struct Scores {
        float DominionRate;
        int32_t Dominion;
        float InsurgencyRate;
        int32_t Insurgency;
    };
    // Phase 0 went to the defender, phase 1 to the attacker, and phase 2 has just begun.
    static constexpr Scores PHASE_SCORES[] = {{10, 1000, 1, 100}, {1, 100, 10, 1000}, {0, 0, 0, 0}};
    // The clamp keeps an index out of range inside the table: 5 reads the last row and -1 the
    // first. The rows go by faction and not by who owns the sector.
    const auto& scores = PHASE_SCORES[std::clamp(index, 0, 2)];
    FactionPointsPerMinute.Set(Brask::Faction::Dominion, scores.DominionRate);
    FactionScores.Set(Brask::Faction::Dominion, scores.Dominion);
    FactionPointsPerMinute.Set(Brask::Faction::Commonwealth, scores.InsurgencyRate);
    FactionScores.Set(Brask::Faction::Commonwealth, scores.Insurgency);

    for (const auto& node : sector.SpaceNodes) {
        if (!node->IsPlanet) continue;
        auto poi = Make<FTUEConflictPOISummary>();
        // `ClaimPlanet` finds the entry again by this template name when the planet changes hands.
        poi->CreateNew(node->Template, node->Faction);
        PoiSummaries.push_back(poi);
    }
    if (sector.Conflict && sector.Conflict->ConflictSchedule) {
        const auto& phases = sector.Conflict->ConflictSchedule->PhaseSchedules;
        if (index >= 0 && static_cast<size_t>(index) < phases.size()) {
            const auto& phase = *phases[static_cast<size_t>(index)];
            // The shorter list decides: three planets with two thresholds give two beachheads, and
            // the third planet gets none.
            const size_t count = std::min(phase.BeachheadPlanetUnlockOrder.size(), phase.BeachheadPointThrehold.size());
            for (size_t k = 0; k < count; ++k) {
                Beachheads.Set(phase.BeachheadPlanetUnlockOrder[k], phase.BeachheadPointThrehold[k]);
            }
        }
    }
    Defender = sector.Faction;
}

void FTUEConflict::Describe(Fields<FTUEConflict>& fields) {
    fields.Add("MessageTimestamp", &FTUEConflict::MessageTimestamp)
        .Add("ConflictSchedule", &FTUEConflict::ConflictSchedule)
        .Add("Active", &FTUEConflict::Active)
        .Add("CurrentConflictPhaseSummary", &FTUEConflict::CurrentConflictPhaseSummary)
        .Add("CurrentPhaseIndex", &FTUEConflict::CurrentPhaseIndex)
        .Add("CompletedPhaseSummaries", &FTUEConflict::CompletedPhaseSummaries)
        .Add("Defender", &FTUEConflict::Defender);
}

// The sector's `Conflict` must already be this object, which `StartConflict` sees to; otherwise
// the summaries would find no schedule and leave their beachheads empty.
void FTUEConflict::CreateNew(IServiceContext& services, IFTUEWorldHost& ftueService, const FTUESectorContent& sector,
                             const String& conflictTemplate) {
    const auto& templates = services.EntityManager()->EntityTemplateProvider();
    const auto conflict = templates ? templates->FindData<ConflictDefinitionData>(conflictTemplate) : nullptr;
    if (!conflict) throw KeyNotFoundError(fmt::format("The conflict \"{}\" is not defined", conflictTemplate));
    MessageTimestamp = ftueService.CurrentTime();
    ConflictSchedule = Make<FTUEConflictDetailSchedule>();
    // Must come before the summaries, which copy thresholds from its phases.
    ConflictSchedule->CreateNew(ftueService, sector, *conflict);
    Active = true;
    CurrentConflictPhaseSummary = Make<FTUEConflictPhaseSummary>();
    CurrentConflictPhaseSummary->CreateNew(2, sector, services);
    CurrentPhaseIndex = 2;
    CompletedPhaseSummaries.clear();
    // Finished phases are stored in order, so a summary's position matches its phase index.
    for (int32_t index : {0, 1}) {
        auto summary = Make<FTUEConflictPhaseSummary>();
        summary->CreateNew(index, sector, services);
        CompletedPhaseSummaries.push_back(summary);
    }
    // `ClaimPlanet` and `SetConflictScore` tell attacker from defender by this field, not by the
    // `Defender` of a summary, which comes from the sector's faction.
    Defender = Brask::Faction::Dominion;
}

void FTUEConflict::SetupUnsavedReferences(IServiceContext& services, IFTUEWorldHost& ftueService,
                                          const FTUESectorContent& /*sector*/) {
    // A running conflict runs on from now. One that is over keeps the times it ended with: timed again, it would
    // read as a conflict to come, and the lists of events would show it and ask for its contributions.
    if (ConflictSchedule && Active) ConflictSchedule->SetTimes(ftueService);
    // A restored score reads the clock again.
    if (CurrentConflictPhaseSummary && CurrentConflictPhaseSummary->AttackerScore) {
        CurrentConflictPhaseSummary->AttackerScore->Bind(services);
    }
    for (const auto& summary : CompletedPhaseSummaries) {
        if (summary && summary->AttackerScore) summary->AttackerScore->Bind(services);
    }
}

// The sector's conflict operations.

void FTUESectorContent::StartConflict(IServiceContext& services, IFTUEWorldHost& ftueService) {
    // A sector whose definition names no conflict is left as it is, and no update goes out.
    if (!SectorDef || SectorDef->Conflict.IsNullOrEmpty()) return;
    // The phase summaries read the conflict's schedule while it is built, so the conflict is the sector's first.
    Conflict = Make<FTUEConflict>();
    Conflict->CreateNew(services, ftueService, *this, SectorDef->Conflict);
    SendUpdate(ftueService);
}

// Marks the conflict as over but keeps it on the sector, with its scores and summaries still there
// to read.
void FTUESectorContent::EndConflict(IServiceContext& /*services*/, IFTUEWorldHost& ftueService) {
    if (!Conflict) return;
    Conflict->Active = false;
    if (Conflict->CurrentConflictPhaseSummary) Conflict->CurrentConflictPhaseSummary->CurrentlyActive = false;
    // It is over by its schedule too: an inactive conflict whose schedule still runs is one to come, which the lists
    // would count down to a start long past.
    if (const auto& schedule = Conflict->ConflictSchedule; schedule && schedule->ScheduledInterval) {
        schedule->ScheduledInterval->RealTimeEndDate = DeviceNowMillis();
        // Only the overall interval is closed; the phases keep their own times. As `Active` is now
        // false, a later restore does not time the conflict again.
        schedule->ScheduledInterval->GalaxyTimeEndDate = ftueService.CurrentTime();
    }
    SendUpdate(ftueService);
}

// The phase ends then whichever side the player is on: the conflicts' hub counts down to the phase's end, and the
// script ends the conflict at that moment for the attacker too, so an end left where it was would show the
// attacker minutes that the conflict does not have.
void FTUESectorContent::SetConflictEndTime(IFTUEWorldHost& ftueService, int64_t secondsTillEnd) {
    if (!Conflict || !Conflict->ConflictSchedule) return;
    // The conflict's own phase index picks the phase, which is 2 from `CreateNew` on.
    Conflict->ConflictSchedule->SetEndTime(ftueService, Conflict->CurrentPhaseIndex, secondsTillEnd);
    SendUpdate(ftueService);
}

void FTUESectorContent::SetConflictScore(IServiceContext& /*services*/, IFTUEWorldHost& ftueService, int64_t score) {
    if (!Conflict || !Conflict->CurrentConflictPhaseSummary) return;
    const auto& summary = *Conflict->CurrentConflictPhaseSummary;
    const auto& attackerScore = summary.AttackerScore;
    // The score starts again from now at the rate it already had: set to 300 at a rate of 0.5, it
    // stands at 305 ten seconds later.
    attackerScore->SetData(attackerScore->NowMillis(), static_cast<float>(score), attackerScore->GrowthRateInSeconds);
    // The record also holds a fixed score per faction, and the attacker's is set to the same
    // number, so that the record and the growing score agree at this moment.
    Conflict->CurrentConflictPhaseSummary->FactionScores.Set(Brask::Faction::GetOpposingFaction(Conflict->Defender),
                                                             ToInt(score));
    // The client counts the rate on from the record's time, as from a claim: a score set later without it would be
    // counted again from the claim, on top of the points already in it.
    Conflict->MessageTimestamp = ftueService.CurrentTime();
    SendUpdate(ftueService);
}

// Gives a planet to the player's faction and restarts the growing score at the new rate. Without a
// conflict, a player or a node of that template nothing changes and nothing is sent.
void FTUESectorContent::ClaimPlanet(IServiceContext& /*services*/, IFTUEWorldHost& ftueService,
                                    const String& planetTemplate, int32_t scoreRate) {
    const auto player = ftueService.FtuePlayer();
    const auto node = GetSpaceNodeByTemplate(planetTemplate);
    if (!Conflict || !player || !node) return;
    node->Faction = player->Faction;
    // Only a planet taken by the attacking side carries a score rate; a defender's claim leaves
    // the node's rate as it was.
    if (Conflict->Defender != player->Faction) node->ConflictScoreRate = scoreRate;
    const auto& summary = Conflict->CurrentConflictPhaseSummary;
    if (summary) {
        for (const auto& poi : summary->PoiSummaries) {
            if (poi->SpaceNode == planetTemplate) poi->OwnerFaction = node->Faction;
        }
        // The recorded score stands still between updates while `AttackerScore` grows, so the two
        // can differ by the time of a claim.
        const int64_t claimed = summary->FactionScores.GetOrDefault(node->Faction, 0);
        const int64_t attacker = summary->AttackerScore->AsLong();
        // The rate replaces the one before and is not added to it, so a caller with several
        // planets must pass their total.
        summary->FactionPointsPerMinute.Set(node->Faction, static_cast<float>(scoreRate));
        // Taking the larger keeps a claim from lowering the score: with 200 recorded and 260
        // reached by growth, counting goes on from 260.
        const int64_t score = std::max(claimed, attacker);
        // `scoreRate` is in points per minute and the score grows per second, so 30 becomes 0.5.
        // Dividing by 60.0 and not 60 matters, since integer division would turn 30 into 0.
        summary->AttackerScore->SetData(summary->AttackerScore->NowMillis(), static_cast<float>(score),
                                        static_cast<float>(scoreRate / 60.0));
        // The record says where the attackers stand now, with the time below: the client counts on from the two, and
        // from the score of their last record it would lose what they gained since.
        if (Conflict->Defender != player->Faction) summary->FactionScores.Set(node->Faction, ToInt(score));
    }
    Conflict->MessageTimestamp = ftueService.CurrentTime();
    SendUpdate(ftueService);
    // The node sends an update of its own besides the sector's, as its faction and perhaps its
    // rate have changed too.
    node->SendFullUpdate();
}

// Only answers the question and changes nothing; ending the conflict is left to `EndConflict`. A
// conflict without a schedule, a current summary or a valid phase counts as not finished.
bool FTUESectorContent::IsConflictFinished(IFTUEWorldHost& ftueService) const {
    if (!Conflict || !Conflict->ConflictSchedule || !Conflict->CurrentConflictPhaseSummary) return false;
    const auto& phases = Conflict->ConflictSchedule->PhaseSchedules;
    const int32_t index = Conflict->CurrentPhaseIndex;
    if (index < 0 || static_cast<size_t>(index) >= phases.size()) return false;
    const auto& phase = *phases[static_cast<size_t>(index)];
    const auto& score = Conflict->CurrentConflictPhaseSummary->AttackerScore;
    // Only the first threshold counts, and the score must pass it: with a threshold of 1000, a
    // score of 1000 goes on and 1001 ends the conflict. The score is rounded first, so 1000.6 is
    // already enough.
    if (score && !phase.BeachheadPointThrehold.empty() && score->AsLong() > phase.BeachheadPointThrehold.front()) {
        return true;
    }
    // The galaxy clock decides, not the device's, and the end time itself counts as finished. An
    // end moved by `SetConflictEndTime` takes effect here.
    return ftueService.CurrentTime() >= phase.ScheduledInterval->GalaxyTimeEndDate;
}

}  // namespace Brask

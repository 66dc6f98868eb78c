/*
 * Runs the conflicts over the galaxy's sectors: starts and ends them, lets a player take planets
 * in them, and moves them on as the world's clock passes. There are two kinds. `Start` builds an
 * ordinary conflict, which `StepSchedule` ends with its current phase and follows with a peace;
 * `Trigger::Parse` and `StartTriggered` build one from request parameters, which `StepTriggered`
 * takes through all its phases. What must outlast a call, the triggered shares and the next start
 * times, lives in extensions of the world, so a `ConflictOrders` can be made for a single request.
 * An entry in the triggered shares decides which of the two steps drives a conflict.
 */
#include "devserver/game/conflict_orders.h"

#include <charconv>
#include <map>
#include <set>

#include "components/definitions/events.h"
#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "core/clock.h"
#include "devserver/game/debug_orders.h"
#include "devserver/game/relocation_orders.h"
#include "devserver/game_backend.h"
#include "foundation/persistence/serializer.h"
#include "server_api/endpoints/sector_endpoint.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {
namespace {

/// The conflicts that the debug operation started, by sector id, with the share of beachheads they need.
struct TriggeredConflicts {
    // Keyed by the sector's own id, not its template, so look it up with `sector->Id`. An entry
    // outlives its conflict: `Start` erases it and `StartTriggered` overwrites it.
    std::map<std::string, float> ShareToWin;
};

}  // namespace

ConflictOrders::ConflictOrders(LiveWorld& world) : m_world(world) {}

// Tries the text as a sector id first and as a template second, so callers may pass either. The
// result is never null. Since the argument may have been a template, anything stored by id must
// use the returned sector's `Id`.
Ref<FTUESectorContent> ConflictOrders::Sector(const std::string& sectorId) const {
    const auto& galaxy = m_world.Galaxy();
    auto sector = galaxy->GetSector(String(sectorId));
    if (!sector) sector = galaxy->GetSectorByTemplate(String(sectorId));
    if (!sector) throw RefusedOrder(fmt::format("There is no sector \"{}\"", sectorId));
    return sector;
}

// Stricter than `Sector`: a conflict that is present but no longer active is refused like a
// missing one, so callers may use `Conflict` without a null check.
Ref<FTUESectorContent> ConflictOrders::SectorInConflict(const std::string& sectorId) const {
    const auto sector = Sector(sectorId);
    if (!sector->Conflict || !sector->Conflict->Active) {
        throw RefusedOrder(fmt::format("There is no conflict in \"{}\"", sectorId));
    }
    return sector;
}

// Makes every refusal before the sector is touched, so a refused start leaves the earlier conflict
// and its triggered share as they were. An inactive conflict still on the sector is replaced.
void ConflictOrders::Start(const std::string& sectorId, const std::string& conflictTemplate) {
    const auto sector = Sector(sectorId);
    if (sector->Conflict && sector->Conflict->Active) {
        throw RefusedOrder(fmt::format("\"{}\" is in conflict already", sectorId));
    }
    if (!TemplatesOf(m_world.Services()).FindData<ConflictDefinitionData>(String(conflictTemplate))) {
        throw RefusedOrder(fmt::format("There is no conflict \"{}\"", conflictTemplate));
    }
    // Makes the new conflict an ordinary one. With a share left over from an earlier triggered
    // conflict, `StepSchedule` would leave this one alone and `StepTriggered` would run it through
    // all its phases.
    m_world.Extension<TriggeredConflicts>().ShareToWin.erase(sector->Id.Str());
    // The phases read the conflict's schedule while it is built, so the conflict is the sector's first.
    sector->Conflict = Make<FTUEConflict>();
    sector->Conflict->CreateNew(m_world.Services(), m_world, *sector, String(conflictTemplate));
    // The server ends a conflict with its current phase (`StepSchedule`), so its schedule ends there too: the time
    // left that the lists of events count down is then the end that the players meet, and the phase's end.
    if (const auto& schedule = sector->Conflict->ConflictSchedule; schedule && schedule->ScheduledInterval) {
        const auto& phases = schedule->PhaseSchedules;
        // A negative index turns into a huge unsigned number here, so the one comparison with
        // `size()` below rejects it too, and the schedule then keeps its own end.
        const auto index = static_cast<size_t>(sector->Conflict->CurrentPhaseIndex);
        if (index < phases.size() && phases[index] && phases[index]->ScheduledInterval) {
            const auto& phase = *phases[index]->ScheduledInterval;
            schedule->ScheduledInterval->RealTimeEndDate = phase.RealTimeEndDate;
            schedule->ScheduledInterval->GalaxyTimeEndDate = phase.GalaxyTimeEndDate;
        }
    }
    // Sent after the end dates are aligned, so that the update does not go out with the longer
    // schedule.
    sector->SendUpdate(m_world);
}

// Needs an active conflict, a host for the player and a planet of this sector, all checked before
// the claim. A yield of 0 points a minute is accepted.
void ConflictOrders::Occupy(const std::string& playerId, const std::string& sectorId, const std::string& planetTemplate,
                            int32_t pointsPerMinute) {
    const auto sector = SectorInConflict(sectorId);
    const auto host = m_world.HostOf(playerId);
    if (!host) throw RefusedOrder("The player has no place in the galaxy");
    if (!sector->GetSpaceNodeByTemplate(String(planetTemplate))) {
        throw RefusedOrder(fmt::format("\"{}\" is no planet of \"{}\"", planetTemplate, sectorId));
    }
    if (pointsPerMinute < 0) throw RefusedOrder("A planet yields no negative points");
    // The player's own host, so that the rules know whose faction takes the planet.
    sector->ClaimPlanet(m_world.Services(), *host, String(planetTemplate), pointsPerMinute);
    // The bases of the other faction that stand on the planet taken must leave it.
    const auto taken = sector->GetSpaceNodeByTemplate(String(planetTemplate));
    // Looks at all the world's players, not just the one who claimed the planet. A base stays when
    // its owner's faction is the planet's faction after the claim.
    for (const std::string& id : m_world.PlayerIds()) {
        const auto player = m_world.FindPlayer(id);
        if (player && player->HomeSpaceNodeId == taken->Id && player->Faction != taken->Faction)
            RelocationOrders(m_world, id).MoveOffTakenPlanet();
    }
}

// Sets no next start. Once a step has seen the conflict running, the stored start is 0, so the
// next `StepSchedule` that finds a scheduled sector idle counts the peace from its own time.
void ConflictOrders::End(const std::string& sectorId) {
    SectorInConflict(sectorId)->EndConflict(m_world.Services(), m_world);
}

namespace {

// Reads a required whole number; `minimum` itself is allowed. `from_chars` skips no spaces and
// takes no plus sign, so " 5" and "+5" are refused, as are empty text and numbers too large for 64
// bits.
int64_t Number(const std::map<std::string, std::string>& parameters, const char* name, int64_t minimum) {
    const auto found = parameters.find(name);
    if (found == parameters.end()) throw RefusedOrder(fmt::format("The conflict needs \"{}\"", name));
    int64_t number = 0;
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The comparison of `end` catches trailing text: "12s" parses as 12 without an error but stops
    // before the "s".
    if (error != std::errc() || end != text.data() + text.size() || number < minimum) {
        throw RefusedOrder(
            fmt::format("\"{}\" must be a whole number of at least {}, not \"{}\"", name, minimum, text));
    }
    return number;
}

// Reads a required fraction, not a percentage, although the parameter's name speaks of percent:
// "0.6" and "1" pass, "0" and "60" are refused.
float Share(const std::map<std::string, std::string>& parameters, const char* name) {
    const auto found = parameters.find(name);
    if (found == parameters.end()) throw RefusedOrder(fmt::format("The conflict needs \"{}\"", name));
    float share = 0;
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), share);
    // The range test is negated as a whole because `from_chars` accepts "nan". Every comparison
    // with NaN is false, so this form refuses it, where `share <= 0 || share > 1` would let it
    // through.
    if (error != std::errc() || end != text.data() + text.size() || !(share > 0 && share <= 1)) {
        throw RefusedOrder(fmt::format("\"{}\" must be a share in (0, 1], not \"{}\"", name, text));
    }
    return share;
}

/// When each scheduled sector's next conflict opens, by sector template; 0 while one runs.
struct ConflictScheduleState {
    // Times are milliseconds of the world's clock. A 0 means that no start has been set, and
    // `StepSchedule` answers it with a full peace once the sector is idle.
    std::map<std::string, int64_t> NextStarts;
};

// The end date is exclusive: at exactly `GalaxyTimeEndDate` the phase is over. A conflict without
// a schedule, a valid current phase or an interval never counts as over, so neither step ends it
// on this ground.
bool PhaseIsOver(const FTUEConflict& conflict, int64_t now) {
    if (!conflict.ConflictSchedule) return false;
    const auto& phases = conflict.ConflictSchedule->PhaseSchedules;
    const int32_t index = conflict.CurrentPhaseIndex;
    if (index < 0 || static_cast<size_t>(index) >= phases.size() || !phases[static_cast<size_t>(index)]) return false;
    const auto& interval = phases[static_cast<size_t>(index)]->ScheduledInterval;
    return interval && now >= interval->GalaxyTimeEndDate;
}

}  // namespace

// Leaves out sectors restricted to a faction and those whose definition names no known conflict,
// so `StepSchedule` never asks `Start` for an unknown template. The list is a fresh copy holding
// sector templates, not ids.
std::vector<ConflictOrders::ScheduledConflict> ConflictOrders::Schedule() const {
    std::vector<ScheduledConflict> schedule;
    const auto& templates = TemplatesOf(m_world.Services());
    for (const auto& sector : m_world.Galaxy()->Sectors) {
        if (!sector || !sector->SectorDef) continue;
        const auto& definition = *sector->SectorDef;
        if (!definition.RestrictedFaction.IsNullOrEmpty()) continue;
        if (definition.Conflict.IsNullOrEmpty() || !templates.FindData<ConflictDefinitionData>(definition.Conflict)) {
            continue;
        }
        schedule.push_back({sector->Template.Str(), definition.Conflict.Str()});
    }
    return schedule;
}

// An unknown conflict, or one whose peace is zero or negative, gets an hour: 3600 seconds,
// returned as 3,600,000. A definition with 1800 seconds gives 1,800,000.
int64_t ConflictOrders::PeaceMillis(const std::string& conflictTemplate) const {
    const auto conflict = TemplatesOf(m_world.Services()).FindData<ConflictDefinitionData>(String(conflictTemplate));
    const int64_t seconds =
        conflict && conflict->NoGovernorPeaceDurationSeconds > 0 ? conflict->NoGovernorPeaceDurationSeconds : 3600;
    return seconds * 1000;
}

// Returns 0 for a sector that is not scheduled or has not been stepped yet, as well as for one in
// conflict, so 0 must not be read as a time.
int64_t ConflictOrders::NextScheduledStart(const std::string& sectorTemplate) const {
    const auto& starts = m_world.Extension<ConflictScheduleState>().NextStarts;
    const auto found = starts.find(sectorTemplate);
    return found == starts.end() ? 0 : found->second;
}

// Gives frontier sectors without a conflict object one that has already ended. Sectors that hold a
// conflict, running or over, are passed by. An empty sector type counts as frontier, and unlike in
// `Schedule` a restricted faction does not exclude the sector.
void ConflictOrders::SetFrontierSectorsAtPeace() {
    for (const auto& sector : m_world.Galaxy()->Sectors) {
        if (!sector || sector->Conflict || !sector->SectorDef) continue;
        const auto& definition = *sector->SectorDef;
        const bool frontier = definition.SectorType.IsNullOrEmpty() || definition.SectorType == "frontier_sector";
        if (!frontier || !TemplatesOf(m_world.Services()).FindData<ConflictDefinitionData>(definition.Conflict)) {
            continue;
        }
        // `Start` sets `sector->Conflict`, which the lines below dereference. It cannot refuse
        // here, as the sector had no conflict and the template was just found.
        Start(sector->Id.Str(), definition.Conflict.Str());
        // Over before it began, so that no list of running events takes it for one.
        if (const auto& schedule = sector->Conflict->ConflictSchedule; schedule && schedule->ScheduledInterval) {
            auto& interval = *schedule->ScheduledInterval;
            // One millisecond before now, used for both start and end: at 5000 the interval is
            // 4999 to 4999, which has no length and lies wholly in the past.
            const int64_t past = m_world.CurrentTime() - 1;
            interval.RealTimeStartDate = interval.RealTimeEndDate = past;
            interval.GalaxyTimeStartDate = interval.GalaxyTimeEndDate = past;
        }
        sector->EndConflict(m_world.Services(), m_world);
    }
}

// Moves each scheduled sector round a cycle: in conflict with a next start of 0, then at peace
// with a time set, then in conflict again when that time comes. Each call makes at most one such
// move for a sector.
void ConflictOrders::StepSchedule() {
    SetFrontierSectorsAtPeace();
    auto& starts = m_world.Extension<ConflictScheduleState>().NextStarts;
    const int64_t now = m_world.CurrentTime();
    for (const auto& [sectorTemplate, conflictTemplate] : Schedule()) {
        const auto sector = m_world.Galaxy()->GetSectorByTemplate(String(sectorTemplate));
        if (!sector) continue;
        const bool running = sector->Conflict && sector->Conflict->Active;
        // `try_emplace` leaves a stored time alone and inserts 0 only for a sector met for the
        // first time; `first` tells the two apart.
        auto [next, first] = starts.try_emplace(sectorTemplate, 0);
        if (running) {
            // It ends when its current phase is over, whatever beachheads fell in it; one that a test hook opened
            // ends the same way. One that the debug operation triggered runs all its phases (`StepTriggered`).
            if (!TriggeredShareToWin(sector->Id.Str()) && PhaseIsOver(*sector->Conflict, now)) {
                sector->EndConflict(m_world.Services(), m_world);
                // The peace runs from this step, not from the phase's end date, so a late step
                // delays the next conflict by as much.
                next->second = now + PeaceMillis(conflictTemplate);
            } else {
                // Clears any earlier start time while the conflict runs. If it is then ended by
                // `End` or `StepTriggered`, the 0 earns the sector a full peace, where a stale
                // time could open the next conflict at once.
                next->second = 0;
            }
        } else if (first || next->second == 0) {
            // An idle sector waits out a whole peace before its conflict opens: first met at
            // 10,000 with a peace of 3600 seconds, it starts at the first step from 3,610,000 on.
            next->second = now + PeaceMillis(conflictTemplate);
        } else if (now >= next->second) {
            Start(sectorTemplate, conflictTemplate);
            next->second = 0;
        }
    }
}

// Turns the operation's text parameters into a checked `Trigger` without touching the world. All
// six parameters are required. Unknown names are refused first, so a misspelt one is reported by
// its own name and not as a missing one.
ConflictOrders::Trigger ConflictOrders::Trigger::Parse(const std::map<std::string, std::string>& parameters,
                                                       std::vector<std::vector<std::string>> beachheads,
                                                       std::vector<std::vector<int32_t>> thresholds) {
    static const std::set<std::string> known{"conflictDurationInSeconds", "phaseCount",      "timeBetweenPhasesSeconds",
                                             "phaseDurationSeconds",      "minRoundsToPlay", "percentPlanetsToWin"};
    for (const auto& [name, value] : parameters) {
        if (!known.contains(name)) throw RefusedOrder(fmt::format("A conflict has no parameter \"{}\"", name));
    }
    Trigger trigger;
    trigger.ConflictDurationSeconds = Number(parameters, "conflictDurationInSeconds", 1);
    // A day of phases at most, so that the schedule's times stay far from any overflow.
    trigger.PhaseCount = static_cast<int32_t>(std::min<int64_t>(Number(parameters, "phaseCount", 1), 24));
    trigger.TimeBetweenPhasesSeconds = Number(parameters, "timeBetweenPhasesSeconds", 0);
    trigger.PhaseDurationSeconds = Number(parameters, "phaseDurationSeconds", 1);
    trigger.MinRoundsToPlay = static_cast<int32_t>(Number(parameters, "minRoundsToPlay", 1));
    trigger.PercentPlanetsToWin = Share(parameters, "percentPlanetsToWin");
    // Tested before the durations are multiplied below. With at most 24 phases and 23 pauses of
    // 604,800 seconds each, the sum stays at 28,425,600.
    constexpr int64_t week = 7 * 24 * 3600;
    if (trigger.ConflictDurationSeconds > week || trigger.PhaseDurationSeconds > week ||
        trigger.TimeBetweenPhasesSeconds > week) {
        throw RefusedOrder("A triggered conflict lasts a week at most");
    }
    // Pauses lie between phases, so there is one fewer of them. Three phases of 600 seconds with
    // pauses of 300 take 1800 + 600 = 2400 seconds, and a conflict of exactly 2400 is long enough.
    const int64_t phases =
        trigger.PhaseCount * trigger.PhaseDurationSeconds + (trigger.PhaseCount - 1) * trigger.TimeBetweenPhasesSeconds;
    if (phases > trigger.ConflictDurationSeconds) {
        throw RefusedOrder(fmt::format("{} phases of {} seconds with {} seconds between them do not fit in {} seconds",
                                       trigger.PhaseCount, trigger.PhaseDurationSeconds,
                                       trigger.TimeBetweenPhasesSeconds, trigger.ConflictDurationSeconds));
    }
    // Compared with the phase count after its cap: a request for 30 phases and 25 rounds is
    // refused, because just 24 phases remain.
    if (trigger.MinRoundsToPlay > trigger.PhaseCount) {
        throw RefusedOrder("A conflict cannot need more rounds than it has phases");
    }
    // Fewer rounds than phases are allowed; `StartTriggered` leaves the remaining phases with what
    // their definition gave them.
    if (beachheads.size() > static_cast<size_t>(trigger.PhaseCount) ||
        thresholds.size() > static_cast<size_t>(trigger.PhaseCount)) {
        throw RefusedOrder("There are more rounds of beachheads or thresholds than phases");
    }
    for (const auto& round : thresholds) {
        for (const int32_t threshold : round) {
            if (threshold < 0) throw RefusedOrder("A beachhead threshold is never negative");
        }
    }
    trigger.BeachheadsForRound = std::move(beachheads);
    trigger.ThresholdsForRounds = std::move(thresholds);
    return trigger;
}

// Builds the conflict from a definition as `Start` does, then replaces its schedule with the
// trigger's. Parameters come checked from `Trigger::Parse`; the checks here are those that need
// the world, and they precede any change to the sector.
void ConflictOrders::StartTriggered(const std::string& sectorId, const Trigger& trigger) {
    const auto sector = Sector(sectorId);
    if (sector->Conflict && sector->Conflict->Active) {
        throw RefusedOrder(fmt::format("\"{}\" is in conflict already", sectorId));
    }
    const auto& templates = TemplatesOf(m_world.Services());
    const auto sectorDefinition = templates.FindData<SectorDefinitionData>(sector->Template);
    // The sector's own conflict is preferred; a sector with none, or with an unknown one, falls
    // back to a general definition, so sectors outside `Schedule` can be triggered as well.
    String conflictTemplate = sectorDefinition ? sectorDefinition->Conflict : String();
    if (conflictTemplate.IsNullOrEmpty() || !templates.FindData<ConflictDefinitionData>(conflictTemplate)) {
        conflictTemplate = "conflict_triggered";
    }
    const auto definition = templates.FindData<ConflictDefinitionData>(conflictTemplate);
    if (!definition) throw RefusedOrder(fmt::format("There is no conflict \"{}\"", conflictTemplate));
    for (const auto& round : trigger.BeachheadsForRound) {
        for (const auto& planet : round) {
            if (!sector->GetSpaceNodeByTemplate(String(planet))) {
                throw RefusedOrder(fmt::format("\"{}\" is no planet of \"{}\"", planet, sectorId));
            }
        }
    }

    auto conflict = Make<FTUEConflict>();
    sector->Conflict = conflict;
    conflict->CreateNew(m_world.Services(), m_world, *sector, conflictTemplate);
    // The galaxy's clock and the device's, both scaled from now on.
    const int64_t galaxyNow = m_world.CurrentTime();
    // Each clock is read once and every date below is an offset from these two values, so phases
    // keep the same lengths and gaps on both clocks.
    const int64_t realNow = Clock::LocalNow().ToUnixMilliseconds();
    // Gives milliseconds. The multiplication comes before the division, so a whole-number scale
    // loses less than a millisecond: with a scale of 60, 90 seconds become 1500.
    const auto scaled = [](int64_t seconds) { return seconds * 1000 / TriggeredTimeScale; };
    auto& schedule = *conflict->ConflictSchedule;
    schedule.MaximumPhases = trigger.PhaseCount;
    schedule.ScheduledInterval->GalaxyTimeStartDate = galaxyNow;
    schedule.ScheduledInterval->GalaxyTimeEndDate = galaxyNow + scaled(trigger.ConflictDurationSeconds);
    schedule.ScheduledInterval->RealTimeStartDate = realNow;
    schedule.ScheduledInterval->RealTimeEndDate = realNow + scaled(trigger.ConflictDurationSeconds);
    // Drops the phases that `CreateNew` made from the definition; the loop below builds exactly
    // `PhaseCount` new ones.
    schedule.PhaseSchedules.clear();
    const bool isDominionControlled = sector->Faction == Faction::Dominion;
    for (int32_t index = 0; index < trigger.PhaseCount; ++index) {
        auto phase = Make<FTUEConflictPhaseSchedule>();
        // Must precede the assignments below: it fills the phase from the definition, and the
        // trigger's times, planets and thresholds then overwrite parts of that.
        phase->CreateNew(index, *schedule.ScheduledInterval, *definition, isDominionControlled);
        // Each phase starts one phase and one pause after the previous one. Before scaling,
        // 600-second phases with pauses of 300 run from 0 to 600, 900 to 1500 and 1800 to 2400,
        // which is the total that `Parse` checked.
        const int64_t start = scaled(index * (trigger.PhaseDurationSeconds + trigger.TimeBetweenPhasesSeconds));
        const int64_t end = start + scaled(trigger.PhaseDurationSeconds);
        phase->ScheduledInterval->GalaxyTimeStartDate = galaxyNow + start;
        phase->ScheduledInterval->GalaxyTimeEndDate = galaxyNow + end;
        phase->ScheduledInterval->RealTimeStartDate = realNow + start;
        phase->ScheduledInterval->RealTimeEndDate = realNow + end;
        const auto round = static_cast<size_t>(index);
        // A round without a list keeps the definition's planets, while a round given an empty list
        // ends up with none.
        if (round < trigger.BeachheadsForRound.size()) {
            phase->BeachheadPlanetUnlockOrder.clear();
            for (const auto& planet : trigger.BeachheadsForRound[round])
                phase->BeachheadPlanetUnlockOrder.emplace_back(planet);
        }
        if (round < trigger.ThresholdsForRounds.size())
            phase->BeachheadPointThrehold = trigger.ThresholdsForRounds[round];
        schedule.PhaseSchedules.push_back(phase);
    }
    // The first round has just begun, with no points for either side and none before it.
    conflict->CurrentPhaseIndex = 0;
    conflict->CompletedPhaseSummaries.clear();
    conflict->CurrentConflictPhaseSummary = Make<FTUEConflictPhaseSummary>();
    auto& summary = *conflict->CurrentConflictPhaseSummary;
    summary.CreateNew(0, *sector, m_world.Services());
    summary.CurrentlyActive = true;
    for (const char* faction : {Faction::Dominion, Faction::Commonwealth}) {
        summary.FactionScores.Set(faction, 0);
        summary.FactionPointsPerMinute.Set(faction, 0);
    }
    // From here on `StepTriggered` drives the conflict and `StepSchedule` no longer ends it. The
    // key is the sector's `Id`, since `sectorId` may be a template.
    m_world.Extension<TriggeredConflicts>().ShareToWin[sector->Id.Str()] = trigger.PercentPlanetsToWin;
    sector->SendUpdate(m_world);
}

// Expects the sector's id, not its template. Empty means an ordinary conflict; a value alone does
// not prove that one is running, because shares are kept after the end.
std::optional<float> ConflictOrders::TriggeredShareToWin(const std::string& sectorId) const {
    const auto& shares = m_world.Extension<TriggeredConflicts>().ShareToWin;
    const auto found = shares.find(sectorId);
    return found == shares.end() ? std::nullopt : std::optional(found->second);
}

// Advances each triggered conflict by at most one phase a call, so after a long gap several calls
// are needed to catch up. It removes no entries, which keeps the iterator valid throughout.
void ConflictOrders::StepTriggered() {
    auto& shares = m_world.Extension<TriggeredConflicts>().ShareToWin;
    const int64_t now = m_world.CurrentTime();
    for (auto entry = shares.begin(); entry != shares.end();) {
        const auto sector = m_world.Galaxy()->GetSector(String(entry->first));
        const auto conflict = sector ? sector->Conflict : nullptr;
        // Ended some other way; its mail still reads the share, so it is forgotten at the next start.
        if (!conflict || !conflict->Active || !PhaseIsOver(*conflict, now)) {
            ++entry;
            continue;
        }
        const int32_t next = conflict->CurrentPhaseIndex + 1;
        if (conflict->ConflictSchedule &&
            static_cast<size_t>(next) < conflict->ConflictSchedule->PhaseSchedules.size()) {
            const auto& nextPhase = conflict->ConflictSchedule->PhaseSchedules[static_cast<size_t>(next)];
            // Until the next phase starts, the finished one stays current. With a phase ending at
            // 600 and the next starting at 900, a step at 700 changes nothing and one at 900 moves
            // on.
            if (now < nextPhase->ScheduledInterval->GalaxyTimeStartDate) {
                ++entry;  // the pause between two rounds
                continue;
            }
            // The finished round's summary is closed and stored before the pointer is replaced
            // below; in the other order its scores would be missing from the completed rounds.
            conflict->CurrentConflictPhaseSummary->CurrentlyActive = false;
            conflict->CompletedPhaseSummaries.push_back(conflict->CurrentConflictPhaseSummary);
            conflict->CurrentPhaseIndex = next;
            conflict->CurrentConflictPhaseSummary = Make<FTUEConflictPhaseSummary>();
            conflict->CurrentConflictPhaseSummary->CreateNew(next, *sector, m_world.Services());
            conflict->CurrentConflictPhaseSummary->CurrentlyActive = true;
            sector->SendUpdate(m_world);
        } else {
            // Reached when the last phase is over. The share stays in the map, and later steps
            // pass the entry by once the conflict is inactive.
            sector->EndConflict(m_world.Services(), m_world);
        }
        ++entry;
    }
}

// The faction argument is ignored: the answer depends on the player and the sector alone.
Ref<PlayerContributionData> ConflictOrders::Contribution(const std::string& playerId, const std::string& sectorId,
                                                         const std::string&) const {
    // The lists of events ask for each conflict that they show, also one to come or one just over.
    const auto sector = Sector(sectorId);
    // Asks just for a conflict object, active or not, unlike `SectorInConflict`, so a sector that
    // `SetFrontierSectorsAtPeace` prepared is not refused for being at peace.
    if (!sector->Conflict) throw RefusedOrder(fmt::format("There is no conflict in \"{}\"", sectorId));
    auto contribution = Make<PlayerContributionData>();
    contribution->Contribution = DebugOrders::ContributionOf(m_world, playerId, sector->Id.Str());
    contribution->SoloContribution = contribution->Contribution;
    return contribution;
}

// Mounts one handler for both contribution operations, so they give the same answer. Each request
// makes its own `ConflictOrders` over the live world, which holds the state.
void GameBackend::MountConflicts(Router& router) {
    // The server keeps one contribution a player and sector, so the current phase's prize track counts the whole
    // conflict's.
    for (const auto* operation :
         {&SectorEndpoint::GetPlayerConflictContribution, &SectorEndpoint::GetPlayerConflictPhaseContribution}) {
        AddOrder(router, *operation, [this](Player& player, const Request& request) {
            const auto contribution = ConflictOrders(m_live).Contribution(player.Id, request.Parameters.at("sectorId"),
                                                                          request.Parameters.at("faction"));
            return ParseJson(Serializer::Serialize(contribution).Str());
        });
    }
}

}  // namespace Brask::DevServer

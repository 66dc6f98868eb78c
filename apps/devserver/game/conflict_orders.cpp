#include "devserver/game/conflict_orders.h"

#include <map>

#include "components/definitions/events.h"
#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "devserver/game/debug_orders.h"
#include "devserver/game_backend.h"
#include "first_session/content/ftue_conflict.h"
#include "first_session/content/ftue_definitions.h"
#include "first_session/content/ftue_galaxy_content.h"
#include "first_session/content/ftue_player_content.h"
#include "first_session/content/ftue_sector_content.h"
#include "first_session/content/ftue_space_node_content.h"
#include "foundation/persistence/serializer.h"

namespace Brask::DevServer {

ConflictOrders::ConflictOrders(LiveWorld& world) : m_world(world) {}

Ref<FTUESectorContent> ConflictOrders::Sector(const std::string& sectorId) const {
    const auto& galaxy = m_world.Galaxy();
    auto sector = galaxy->GetSector(String(sectorId));
    if (!sector) sector = galaxy->GetSectorByTemplate(String(sectorId));
    if (!sector) throw RefusedOrder(fmt::format("There is no sector \"{}\"", sectorId));
    return sector;
}

Ref<FTUESectorContent> ConflictOrders::SectorInConflict(const std::string& sectorId) const {
    const auto sector = Sector(sectorId);
    if (!sector->Conflict || !sector->Conflict->Active) {
        throw RefusedOrder(fmt::format("There is no conflict in \"{}\"", sectorId));
    }
    return sector;
}

void ConflictOrders::Start(const std::string& sectorId, const std::string& conflictTemplate) {
    const auto sector = Sector(sectorId);
    if (sector->Conflict && sector->Conflict->Active) {
        throw RefusedOrder(fmt::format("\"{}\" is in conflict already", sectorId));
    }
    if (!TemplatesOf(m_world.Services()).FindData<ConflictDefinitionData>(String(conflictTemplate))) {
        throw RefusedOrder(fmt::format("There is no conflict \"{}\"", conflictTemplate));
    }
    // The phases read the conflict's schedule while it is built, so the conflict is the sector's first.
    sector->Conflict = Make<FTUEConflict>();
    sector->Conflict->CreateNew(m_world.Services(), m_world, *sector, String(conflictTemplate));
    sector->SendUpdate(m_world);
}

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
}

void ConflictOrders::End(const std::string& sectorId) {
    SectorInConflict(sectorId)->EndConflict(m_world.Services(), m_world);
}

void TriggeredConflict::Describe(Fields<TriggeredConflict>& fields) {
    fields.Add("StartTime", &TriggeredConflict::StartTime)
        .Add("DurationSeconds", &TriggeredConflict::DurationSeconds)
        .Add("PhaseCount", &TriggeredConflict::PhaseCount)
        .Add("SecondsBetweenPhases", &TriggeredConflict::SecondsBetweenPhases)
        .Add("PhaseSeconds", &TriggeredConflict::PhaseSeconds)
        .Add("MinRoundsToPlay", &TriggeredConflict::MinRoundsToPlay)
        .Add("PercentPlanetsToWin", &TriggeredConflict::PercentPlanetsToWin);
}

namespace {

/// The triggered conflicts by sector id.
Map<String, Ref<TriggeredConflict>>& Triggered(LiveWorld& world) {
    return world.SavedExtension<Map<String, Ref<TriggeredConflict>>>("triggered_conflicts");
}

/// What any span of a trigger may last at most, so that no sum of them wraps.
constexpr int64_t LongestSeconds = int64_t{366} * 24 * 3600;

/// Lays the conflict's rounds out from the trigger's start, on both clocks.
void TimeTriggered(FTUEConflictDetailSchedule& schedule, const TriggeredConflict& rules, int64_t worldNow) {
    // The real-time dates are the device's clock, as the first session keeps them.
    const int64_t toRealTime = Clock::LocalNow().ToUnixMilliseconds() - worldNow;
    const auto place = [toRealTime](FTUEScheduledInterval& interval, int64_t start, int64_t end) {
        interval.GalaxyTimeStartDate = start;
        interval.GalaxyTimeEndDate = end;
        interval.RealTimeStartDate = start + toRealTime;
        interval.RealTimeEndDate = end + toRealTime;
    };
    place(*schedule.ScheduledInterval, rules.StartTime, rules.StartTime + rules.DurationSeconds * 1000);
    for (const auto& phase : schedule.PhaseSchedules) {
        const int64_t start =
            rules.StartTime + phase->PhaseIndex * (rules.PhaseSeconds + rules.SecondsBetweenPhases) * 1000;
        place(*phase->ScheduledInterval, start, start + rules.PhaseSeconds * 1000);
    }
}

/// A round that has just begun: nobody has scored, the planets are held as they are now.
Ref<FTUEConflictPhaseSummary> NewRound(int32_t index, const FTUESectorContent& sector, LiveWorld& world) {
    auto round = Make<FTUEConflictPhaseSummary>();
    round->CreateNew(index, sector, world.Services());  // the planets, their owners and the round's beachheads
    round->CurrentlyActive = true;
    for (const char* faction : {Faction::Dominion, Faction::Commonwealth}) {
        round->FactionPointsPerMinute.Set(faction, 0.0f);
        round->FactionScores.Set(faction, 0);
    }
    round->AttackerScore->SetData(world.CurrentTime(), 0.0f, 0.0f);
    round->Defender = sector.Conflict->Defender;
    return round;
}

/// Whether the attackers hold their share of the sector's planets in the round.
bool AttackersHoldTheirShare(const FTUEConflict& conflict, float share) {
    const auto& planets = conflict.CurrentConflictPhaseSummary->PoiSummaries;
    if (planets.empty()) return false;
    const String attacker = Faction::GetOpposingFaction(conflict.Defender);
    const auto held = std::ranges::count_if(planets, [&](const auto& poi) { return poi->OwnerFaction == attacker; });
    return static_cast<float>(held) >= share * static_cast<float>(planets.size());
}

}  // namespace

void ConflictOrders::Trigger(const std::string& sectorId, const ConflictTrigger& trigger) {
    const auto sector = Sector(sectorId);
    if (sector->Conflict && sector->Conflict->Active) {
        throw RefusedOrder(fmt::format("\"{}\" is in conflict already", sectorId));
    }
    const TriggeredConflict& rules = *trigger.Rules;
    const auto within = [](int64_t value, int64_t lowest, int64_t highest, const char* name) {
        if (value < lowest || value > highest) {
            throw RefusedOrder(fmt::format("The {} must be between {} and {}", name, lowest, highest));
        }
    };
    within(rules.PhaseSeconds, 1, LongestSeconds, "phaseDurationSeconds");
    within(rules.SecondsBetweenPhases, 0, LongestSeconds, "timeBetweenPhasesSeconds");
    within(rules.PhaseCount, 1, static_cast<int64_t>(trigger.BeachheadsForRound.size()), "phaseCount");
    within(rules.MinRoundsToPlay, 1, rules.PhaseCount, "minRoundsToPlay");
    // Every round fits into the conflict's time.
    const int64_t rounds = rules.PhaseCount * rules.PhaseSeconds + (rules.PhaseCount - 1) * rules.SecondsBetweenPhases;
    within(rules.DurationSeconds, rounds, LongestSeconds * 4, "conflictDurationInSeconds");
    if (!(rules.PercentPlanetsToWin > 0.0f && rules.PercentPlanetsToWin <= 1.0f)) {
        throw RefusedOrder("The percentPlanetsToWin must be above 0 and at most 1");
    }
    if (trigger.BeachheadsForRound.size() != static_cast<size_t>(rules.PhaseCount) ||
        trigger.ThresholdsForRounds.size() != trigger.BeachheadsForRound.size()) {
        throw RefusedOrder(
            fmt::format("A conflict of {} rounds lists beachheads and thresholds for each of them", rules.PhaseCount));
    }
    for (size_t round = 0; round < trigger.BeachheadsForRound.size(); ++round) {
        const auto& planets = trigger.BeachheadsForRound[round];
        if (planets.size() != trigger.ThresholdsForRounds[round].size()) {
            throw RefusedOrder(fmt::format("Round {} has a threshold for each beachhead", round + 1));
        }
        for (const String& planet : planets) {
            const auto node = sector->GetSpaceNodeByTemplate(planet);
            if (!node || !node->IsPlanet)
                throw RefusedOrder(fmt::format("\"{}\" is no planet of \"{}\"", planet, sectorId));
        }
        if (std::ranges::any_of(trigger.ThresholdsForRounds[round], [](int32_t points) { return points < 0; })) {
            throw RefusedOrder("A beachhead's threshold is of no negative points");
        }
    }

    auto kept = Make<TriggeredConflict>(rules);
    kept->StartTime = m_world.CurrentTime();
    auto schedule = Make<FTUEConflictDetailSchedule>();
    schedule->ScheduledInterval = Make<FTUEScheduledInterval>();
    schedule->MaximumPhases = rules.PhaseCount;
    const auto& definition =
        sector->SectorDef && !sector->SectorDef->Conflict.IsNullOrEmpty()
            ? TemplatesOf(m_world.Services()).FindData<ConflictDefinitionData>(sector->SectorDef->Conflict)
            : nullptr;
    for (int32_t index = 0; index < rules.PhaseCount; ++index) {
        auto phase = Make<FTUEConflictPhaseSchedule>();
        phase->PhaseIndex = index;
        phase->PhaseEntityId = NewGuid();
        // The sector's own conflict names the prize tracks; without one there is none to win.
        phase->PrizetrackName = String("");
        if (definition) {
            phase->PrizetrackName = sector->Faction == Faction::Dominion ? definition->DominionOwnedSectorPrizetrack
                                                                         : definition->InsurgencyOwnedSectorPrizetrack;
        }
        phase->BeachheadPlanetUnlockOrder = trigger.BeachheadsForRound[static_cast<size_t>(index)];
        phase->BeachheadPointThrehold = trigger.ThresholdsForRounds[static_cast<size_t>(index)];
        phase->ScheduledInterval = Make<FTUEScheduledInterval>();
        schedule->PhaseSchedules.push_back(phase);
    }
    TimeTriggered(*schedule, *kept, m_world.CurrentTime());

    // The round's summary reads the conflict's schedule, so the conflict is the sector's first.
    auto conflict = Make<FTUEConflict>();
    conflict->MessageTimestamp = m_world.CurrentTime();
    conflict->ConflictSchedule = schedule;
    conflict->Active = true;
    conflict->CurrentPhaseIndex = 0;
    conflict->Defender = sector->Faction;
    sector->Conflict = conflict;
    conflict->CurrentConflictPhaseSummary = NewRound(0, *sector, m_world);
    Triggered(m_world).Set(sector->Id, kept);
    sector->SendUpdate(m_world);
}

std::optional<float> ConflictOrders::TriggeredShare(const String& sectorId) const {
    const auto* found = Triggered(m_world).Find(sectorId);
    return found ? std::optional((*found)->PercentPlanetsToWin) : std::nullopt;
}

void ConflictOrders::StepTriggered() {
    auto& triggered = Triggered(m_world);
    const int64_t now = m_world.CurrentTime();
    std::vector<String> over;
    for (const auto& [sectorId, rules] : triggered) {
        const auto sector = m_world.Galaxy()->GetSector(sectorId);
        // It is forgotten a step after it ended, once its mail has gone.
        if (!sector || !sector->Conflict || !sector->Conflict->Active || !sector->Conflict->ConflictSchedule) {
            over.push_back(sectorId);
            continue;
        }
        FTUEConflict& conflict = *sector->Conflict;
        auto& schedule = *conflict.ConflictSchedule;
        // A world read back from its save laid the rounds out afresh.
        if (schedule.ScheduledInterval->GalaxyTimeStartDate != rules->StartTime) {
            TimeTriggered(schedule, *rules, now);
            sector->SendUpdate(m_world);
        }
        const int32_t index = conflict.CurrentPhaseIndex;
        const auto& phase = At(schedule.PhaseSchedules, index);
        if (now < phase->ScheduledInterval->GalaxyTimeEndDate) continue;
        const int32_t played = index + 1;
        if (played >= rules->PhaseCount ||
            (played >= rules->MinRoundsToPlay && AttackersHoldTheirShare(conflict, rules->PercentPlanetsToWin))) {
            sector->EndConflict(m_world.Services(), m_world);
            continue;
        }
        // The next round waits for its start, with the planets held as the last one left them.
        if (now < At(schedule.PhaseSchedules, played)->ScheduledInterval->GalaxyTimeStartDate) continue;
        conflict.CurrentConflictPhaseSummary->CurrentlyActive = false;
        conflict.CompletedPhaseSummaries.push_back(conflict.CurrentConflictPhaseSummary);
        conflict.CurrentPhaseIndex = played;
        conflict.CurrentConflictPhaseSummary = NewRound(played, *sector, m_world);
        conflict.MessageTimestamp = now;
        sector->SendUpdate(m_world);
    }
    for (const String& sectorId : over) triggered.Remove(sectorId);
}

namespace {

/// When each scheduled sector's next conflict opens, by sector template; 0 while one runs.
struct ConflictScheduleState {
    std::map<std::string, int64_t> NextStarts;
};

bool PhaseIsOver(const FTUEConflict& conflict, int64_t now) {
    if (!conflict.ConflictSchedule) return false;
    const auto& phases = conflict.ConflictSchedule->PhaseSchedules;
    const int32_t index = conflict.CurrentPhaseIndex;
    if (index < 0 || static_cast<size_t>(index) >= phases.size() || !phases[static_cast<size_t>(index)]) return false;
    const auto& interval = phases[static_cast<size_t>(index)]->ScheduledInterval;
    return interval && now >= interval->GalaxyTimeEndDate;
}

}  // namespace

const std::vector<ConflictOrders::ScheduledConflict>& ConflictOrders::Schedule() {
    static const std::vector<ScheduledConflict> schedule{{"sec_aurelon", "conflict_aurelon"}};
    return schedule;
}

int64_t ConflictOrders::PeaceMillis(const std::string& conflictTemplate) const {
    const auto conflict = TemplatesOf(m_world.Services()).FindData<ConflictDefinitionData>(String(conflictTemplate));
    const int64_t seconds =
        conflict && conflict->NoGovernorPeaceDurationSeconds > 0 ? conflict->NoGovernorPeaceDurationSeconds : 3600;
    return seconds * 1000;
}

int64_t ConflictOrders::NextScheduledStart(const std::string& sectorTemplate) const {
    const auto& starts = m_world.Extension<ConflictScheduleState>().NextStarts;
    const auto found = starts.find(sectorTemplate);
    return found == starts.end() ? 0 : found->second;
}

void ConflictOrders::StepSchedule() {
    auto& starts = m_world.Extension<ConflictScheduleState>().NextStarts;
    const int64_t now = m_world.CurrentTime();
    for (const auto& [sectorTemplate, conflictTemplate] : Schedule()) {
        const auto sector = m_world.Galaxy()->GetSectorByTemplate(String(sectorTemplate));
        if (!sector) continue;
        const bool running = sector->Conflict && sector->Conflict->Active;
        auto [next, first] = starts.try_emplace(sectorTemplate, 0);
        // One that a test triggered here runs by its own rules.
        if (running && TriggeredShare(sector->Id)) continue;
        if (running) {
            // It ends when its current phase is over, whatever beachheads fell in it; one that a test hook opened
            // ends the same way.
            if (PhaseIsOver(*sector->Conflict, now)) {
                sector->EndConflict(m_world.Services(), m_world);
                next->second = now + PeaceMillis(conflictTemplate);
            } else {
                next->second = 0;
            }
        } else if (first || next->second == 0) {
            next->second = now + PeaceMillis(conflictTemplate);
        } else if (now >= next->second) {
            Start(sectorTemplate, conflictTemplate);
            next->second = 0;
        }
    }
    StepTriggered();
}

Ref<PlayerContributionData> ConflictOrders::Contribution(const std::string& playerId, const std::string& sectorId,
                                                         const std::string&) const {
    const auto sector = SectorInConflict(sectorId);
    auto contribution = Make<PlayerContributionData>();
    contribution->Contribution = DebugOrders::ContributionOf(m_world, playerId, sector->Id.Str());
    contribution->SoloContribution = contribution->Contribution;
    return contribution;
}

void GameBackend::MountConflicts(Router& router) {
    AddOrder(router, "GET", "/sector/{sector}/playerConflictContribution/{faction}",
             [this](Player& player, const Request& request) {
                 const auto contribution = ConflictOrders(m_live).Contribution(
                     player.Id, request.Parameters.at("sector"), request.Parameters.at("faction"));
                 return ParseJson(Serializer::Serialize(contribution).Str());
             });
}

}  // namespace Brask::DevServer

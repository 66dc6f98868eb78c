#include "devserver/game/conflict_orders.h"

#include <map>

#include "components/definitions/events.h"
#include "components/definitions/galaxy.h"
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

void ConflictOrders::SetFrontierSectorsAtPeace() {
    for (const auto& sector : m_world.Galaxy()->Sectors) {
        if (!sector || sector->Conflict || !sector->SectorDef) continue;
        const auto& definition = *sector->SectorDef;
        const bool frontier = definition.SectorType.IsNullOrEmpty() || definition.SectorType == "frontier_sector";
        if (!frontier || !TemplatesOf(m_world.Services()).FindData<ConflictDefinitionData>(definition.Conflict)) {
            continue;
        }
        Start(sector->Id.Str(), definition.Conflict.Str());
        // Over before it began, so that no list of running events takes it for one.
        if (const auto& schedule = sector->Conflict->ConflictSchedule; schedule && schedule->ScheduledInterval) {
            auto& interval = *schedule->ScheduledInterval;
            const int64_t past = m_world.CurrentTime() - 1;
            interval.RealTimeStartDate = interval.RealTimeEndDate = past;
            interval.GalaxyTimeStartDate = interval.GalaxyTimeEndDate = past;
        }
        sector->EndConflict(m_world.Services(), m_world);
    }
}

void ConflictOrders::StepSchedule() {
    SetFrontierSectorsAtPeace();
    auto& starts = m_world.Extension<ConflictScheduleState>().NextStarts;
    const int64_t now = m_world.CurrentTime();
    for (const auto& [sectorTemplate, conflictTemplate] : Schedule()) {
        const auto sector = m_world.Galaxy()->GetSectorByTemplate(String(sectorTemplate));
        if (!sector) continue;
        const bool running = sector->Conflict && sector->Conflict->Active;
        auto [next, first] = starts.try_emplace(sectorTemplate, 0);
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

#pragma once

#include "components/messages/leaderboards.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/live_world.h"

namespace Brask {
class FTUESectorContent;
}

namespace Brask::DevServer {

/// The galaxy's sector conflicts, run by the world's own conflict rules: a conflict opens in a sector after a conflict
/// definition, the attackers' points grow from the planets they hold, and it ends. Each order checks everything before
/// it changes anything, and throws `RefusedOrder` when it cannot be carried out. What changes is pushed on the
/// sector's view at the world's next flush.
class ConflictOrders {
public:
    explicit ConflictOrders(LiveWorld& world);

    /// Opens a conflict in the sector, named by its id or its template, with the current phase just begun.
    void Start(const std::string& sectorId, const std::string& conflictTemplate);
    /// The player's faction takes the planet of the sector's conflict, which yields it `pointsPerMinute` from now on.
    void Occupy(const std::string& playerId, const std::string& sectorId, const std::string& planetTemplate,
                int32_t pointsPerMinute);
    void End(const std::string& sectorId);

    /// What the debug operation that starts a conflict at once asks for.
    struct Trigger {
        int64_t ConflictDurationSeconds = 0;
        int32_t PhaseCount = 0;
        int64_t TimeBetweenPhasesSeconds = 0;
        int64_t PhaseDurationSeconds = 0;
        int32_t MinRoundsToPlay = 0;
        /// The share of the beachheads that the attackers must hold to win, in (0, 1].
        float PercentPlanetsToWin = 0;
        /// Per round, the planets that fall in order, and the attacker points at which each falls.
        std::vector<std::vector<std::string>> BeachheadsForRound;
        std::vector<std::vector<int32_t>> ThresholdsForRounds;

        /// From the operation's texts; refuses what is missing, not a number, or out of range.
        static Trigger Parse(const std::map<std::string, std::string>& parameters,
                             std::vector<std::vector<std::string>> beachheads,
                             std::vector<std::vector<int32_t>> thresholds);
    };
    /// A triggered conflict's clock runs this many times faster than the galaxy's, so that its ten minutes fit a
    /// test, which only waits for its end: the 600 seconds of the smoke suite's conflict take 10.
    static constexpr int64_t TriggeredTimeScale = 60;
    /// Opens a conflict in the sector, named by its id or its template, at once and on the trigger's schedule: its
    /// first phase has just begun, each phase ends after its time and the next begins after the pause between them,
    /// and it ends with its last phase. A sector without a conflict of its own takes "conflict_triggered"'s rules.
    void StartTriggered(const std::string& sectorId, const Trigger& trigger);
    /// The beachhead share that the sector's conflict needs, when it was triggered.
    std::optional<float> TriggeredShareToWin(const std::string& sectorId) const;
    /// Moves the triggered conflicts on: the next phase, or the end.
    void StepTriggered();
    /// The player's contribution to the sector's conflict. The world's rules score sides, not players, so a player
    /// has contributed only what the debug operations counted for it; a sector with no conflict is refused.
    Ref<PlayerContributionData> Contribution(const std::string& playerId, const std::string& sectorId,
                                             const std::string& faction) const;

    /// A conflict that opens in a sector again and again: after each one ends, and when the server starts, the sector
    /// has the conflict's peace time before the next one opens.
    struct ScheduledConflict {
        std::string SectorTemplate;
        std::string ConflictTemplate;
    };
    /// The conflicts that the dev server runs by itself: each sector that both factions may enter, and whose
    /// definition names a conflict, runs that conflict. A faction's capital, closed to the other faction, runs none,
    /// since its attackers could not reach it.
    std::vector<ScheduledConflict> Schedule() const;
    /// Gives each frontier sector its conflict at peace, opens the scheduled conflicts whose time has come, and ends
    /// those whose current phase is over.
    void StepSchedule();
    /// A frontier sector whose definition names a conflict shows that conflict from the start, at peace, until one is
    /// opened there.
    void SetFrontierSectorsAtPeace();
    /// When the sector's next scheduled conflict opens; 0 while one runs, or when the sector has none scheduled.
    int64_t NextScheduledStart(const std::string& sectorTemplate) const;

private:
    Ref<FTUESectorContent> Sector(const std::string& sectorId) const;
    int64_t PeaceMillis(const std::string& conflictTemplate) const;
    Ref<FTUESectorContent> SectorInConflict(const std::string& sectorId) const;

    LiveWorld& m_world;
};

}  // namespace Brask::DevServer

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
/// A conflict that a test opened, with the rules that it runs by, saved with the world until it has ended.
class TriggeredConflict final : public Object {
public:
    static void Describe(Fields<TriggeredConflict>& fields);

    /// World time at which its first round began.
    int64_t StartTime = 0;
    int64_t DurationSeconds = 0;
    int32_t PhaseCount = 0;
    int64_t SecondsBetweenPhases = 0;
    int64_t PhaseSeconds = 0;
    /// Rounds that are played before the attackers can win it early.
    int32_t MinRoundsToPlay = 0;
    /// The share of the sector's planets that the attackers must hold to win, above 0 and at most 1.
    float PercentPlanetsToWin = 0;
};

/// What a test asks of a conflict that it opens, as `DebugEndpoint::TriggerConflict` sends it: the rules, and for each
/// round the planet templates that become beachheads in order with the points at which each does.
struct ConflictTrigger {
    Ref<TriggeredConflict> Rules;
    std::vector<std::vector<String>> BeachheadsForRound;
    std::vector<std::vector<int32_t>> ThresholdsForRounds;
};

class ConflictOrders {
public:
    explicit ConflictOrders(LiveWorld& world);

    /// Opens a conflict in the sector, named by its id or its template, with the current phase just begun.
    void Start(const std::string& sectorId, const std::string& conflictTemplate);
    /// The player's faction takes the planet of the sector's conflict, which yields it `pointsPerMinute` from now on.
    void Occupy(const std::string& playerId, const std::string& sectorId, const std::string& planetTemplate,
                int32_t pointsPerMinute);
    void End(const std::string& sectorId);
    /// Opens a conflict in the sector, named by its id or its template, after the trigger's own rules rather than a
    /// conflict definition: its rounds follow each other with the trigger's pause between them, the sector's owner
    /// defends it, and it ends after the last round, or after any round from the trigger's least number of rounds
    /// on at which the attackers hold their share of the planets.
    void Trigger(const std::string& sectorId, const ConflictTrigger& trigger);
    /// The share of planets that the attackers of the sector's triggered conflict must hold to win it; none for a
    /// conflict of the schedule.
    std::optional<float> TriggeredShare(const String& sectorId) const;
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
    /// The conflicts that the dev server runs by itself.
    static const std::vector<ScheduledConflict>& Schedule();
    /// Opens the scheduled conflicts whose time has come, and ends those whose current phase is over.
    void StepSchedule();
    /// When the sector's next scheduled conflict opens; 0 while one runs, or when the sector has none scheduled.
    int64_t NextScheduledStart(const std::string& sectorTemplate) const;

private:
    Ref<FTUESectorContent> Sector(const std::string& sectorId) const;
    int64_t PeaceMillis(const std::string& conflictTemplate) const;
    /// Ends the rounds of triggered conflicts that are over, opening the next one or ending the conflict.
    void StepTriggered();
    Ref<FTUESectorContent> SectorInConflict(const std::string& sectorId) const;

    LiveWorld& m_world;
};

}  // namespace Brask::DevServer

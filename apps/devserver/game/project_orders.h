#pragma once

#include <optional>

#include "devserver/game/fleet_orders.h"

namespace Brask::DevServer {

/// A special project as it stood when its faction reached its goal, or when its time was up.
struct ProjectResult {
    std::string ProjectId;
    String Template;
    String Faction;
    /// The faction's points in the project.
    int64_t Points = 0;
    /// How long the project runs, and how long it had run.
    int64_t AllottedMillis = 0;
    int64_t TakenMillis = 0;
    /// Each player who took part, with the points the player earned, the highest first.
    std::vector<std::pair<std::string, int64_t>> Participants;
};

/// What became of the projects in one step.
struct ProjectNews {
    std::vector<ProjectResult> Completed;
    std::vector<ProjectResult> Ended;
};

/// The special projects of each faction. A faction always has one running project, made from the special project
/// definitions in turn; when it ends, the next one starts. Each player of the faction works on the project's missions,
/// which are jobs of the player's own: a mission done adds its points to the player's and to the project's totals and
/// starts again. The player's prize track tiers are granted as the player's points pass them, and the project's
/// individual prize goes to every contributor once the shared goal is reached. Everything is saved with the world.
class ProjectOrders {
public:
    /// How long a project lasts when its goals give no faction duration.
    static constexpr int64_t DefaultDurationMillis = 7 * 24 * 3600 * 1000LL;
    /// The name under which the players' parts are saved with the world, one entry a player.
    static constexpr const char* PartsName = "special_project_parts";

    ProjectOrders(LiveWorld& world, std::string playerId);

    /// Records that the player has seen the project's dialog. Refuses a project that is not one of the player's.
    void MarkDialogViewed(const std::string& projectId);
    /// Adds what the player earned to the player's and the project's points, and grants what the points reach. Refuses
    /// a project that is not one of the player's, or one that has ended.
    void Credit(const std::string& projectId, int64_t points);

    /// Keeps a project running for each faction that has players, ends the projects whose time is up, gives every
    /// player of a faction a part in its project, counts the missions' progress and grants what the points earned.
    /// Returns the projects that reached their goal and those that ended in this step.
    static ProjectNews StepAll(LiveWorld& world);
    /// Reads what the world's save holds of these rules, as the world opens: a spoiled record stops the start.
    static void ReadSaved(LiveWorld& world);
    /// The name under which the projects' step asks the world whom to look at: the players that changed, and all of
    /// them when a project starts or ends.
    static constexpr std::string_view StepName = "special_projects";
    /// The tiers of a project's prize track for the faction that `points` reach, the highest first.
    static std::vector<Ref<ContributionPrizetrackDefinitionData>> ReachedTiers(LiveWorld& world,
                                                                               const String& projectTemplate,
                                                                               const String& faction, int64_t points);

    /// The points that each player's part in the project has earned, of those who earned any.
    static std::vector<std::pair<std::string, int64_t>> PointsByPlayer(LiveWorld& world, const std::string& projectId);
    /// The project records that a new subscription to `destination` starts with: the player's own part on the
    /// player's destination, the project on a project's destination when it is the player's faction's.
    static Bytes Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination);
    /// The text id of the project's name as the faction's players see it, by the faction's flavour; the template's
    /// name where the content gives none.
    static String NameIdOf(LiveWorld& world, const String& projectTemplate, const String& faction);
    /// The text id of the scope that a project of `scope` ("Sector", "Planet", or empty for the faction's) runs at.
    static String ScopeIdOf(const String& scope);
    /// Whether a new subscription to `destination` is a project's view.
    static bool IsProjectDestination(const std::string& destination);

    struct Mission;
    struct Part;
    struct Project;
    struct State;

private:
    Part& OwnPart(const std::string& projectId) const;
    /// The player's part in each running project of the player's faction; new parts start their missions.
    void JoinProjects();
    /// Counts each mission's progress; a mission done is counted once and starts again.
    void CountMissions();
    void Credit(Part& part, Project& project, int64_t points);
    /// Grants the prize track tiers that the player's points have passed, each once.
    void ClaimTiers(Part& part);
    /// How far the player has come on the objective of a job template, counted from the start of the game.
    int64_t Measure(const String& jobTemplate) const;
    /// The mission's target; at least 1.
    int64_t Target(const String& jobTemplate) const;
    void SendPart();
    void SendMission(const Mission& mission, const Part& part);

    LiveWorld& m_world;
    std::string m_playerId;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer

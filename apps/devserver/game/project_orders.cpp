/*
 * Runs the special projects of the factions: starts and ends them by time, gives each player of
 * the faction a part with missions, turns finished missions into points and grants the prizes.
 * `StepAll` drives this: the schedule runs first, then the players to step join and have their
 * missions counted, and last the gathered news is handed out. Projects and players' parts are two
 * separate saved extensions of the world, tied together by the project's id. Points go through
 * `Credit`, which raises the part and the project together before prizes are checked. `Snapshot`
 * builds the same records again for a player who subscribes.
 */
#include "devserver/game/project_orders.h"

#include <algorithm>
#include <set>
#include <utility>

#include "components/definitions.h"
#include "components/definitions/ui_display_data_extension.h"
#include "core/numbers.h"
#include "devserver/game/task_orders.h"
#include "devserver/game/views.h"
#include "schema/messages/jobs_generated.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/endpoints/special_project_endpoint.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/wire/fb_builder_helpers.h"
#include "world_rules/wire/fb_writer.h"
#include "world_rules/wire/player_fb_builder.h"

namespace Brask::DevServer {
namespace Tables = Generated::FlatBufferData;

/// One mission of a player's part: a job of the player's own, repeated.
struct ProjectOrders::Mission {
    // Lists every field under a name; a field added to the struct needs an entry here too.
    static void Describe(Fields<Mission>& fields) {
        fields.Add("Id", &Mission::Id)
            .Add("Template", &Mission::Template)
            .Add("Points", &Mission::Points)
            .Add("Contribution", &Mission::Contribution)
            .Add("TimesCompleted", &Mission::TimesCompleted)
            .Add("StartedAt", &Mission::StartedAt)
            .Add("Baseline", &Mission::Baseline)
            .Add("Progress", &Mission::Progress);
    }

    // Made of the player's, the project's and the job's names in `JoinProjects`. The job record
    // and its delete message both carry it, so it must not change while the mission exists.
    String Id;
    /// The job objective template.
    String Template;
    // What one finished round earns the player and the project; 0 when the job has no reward.
    int32_t Points = 0;
    // Sent to the client with the part; `CountMissions` credits `Points`, not this.
    int32_t Contribution = 0;
    // Rounds finished so far, raised by at most one in each `CountMissions`.
    int32_t TimesCompleted = 0;
    // When the current round began, in milliseconds of the world's clock.
    int64_t StartedAt = 0;
    /// The objective's measure when the current round of the mission began.
    int64_t Baseline = 0;
    // The fraction last sent, from 0 to 1; `CountMissions` compares with it to avoid sending the
    // same state again.
    float Progress = 0;
};

/// A player's part in one project.
struct ProjectOrders::Part {
    static void Describe(Fields<Part>& fields) {
        fields.Add("Project", &Part::Project)
            .Add("PointsEarned", &Part::PointsEarned)
            .Add("DialogViewed", &Part::DialogViewed)
            .Add("Missions", &Part::Missions)
            .Add("ClaimedTiers", &Part::ClaimedTiers)
            .Add("PrizeClaimed", &Part::PrizeClaimed);
    }

    // The running project's id, not its template. The part is erased when that project ends.
    String Project;
    // Decides the prize tiers and the player's rank in the result; a part with 0 points counts as
    // no participation.
    int64_t PointsEarned = 0;
    bool DialogViewed = false;
    std::vector<Mission> Missions;
    /// The prize track tiers granted, by their index.
    std::vector<int32_t> ClaimedTiers;
    // Set even when the definitions name no individual prize, so that a part is handled once.
    bool PrizeClaimed = false;
};

/// A running project of a faction.
struct ProjectOrders::Project {
    static void Describe(Fields<Project>& fields) {
        fields.Add("Id", &Project::Id)
            .Add("Template", &Project::Template)
            .Add("Faction", &Project::Faction)
            .Add("EndsAt", &Project::EndsAt)
            .Add("Points", &Project::Points)
            .Add("Completed", &Project::Completed)
            .Add("Scope", &Project::Scope)
            .Add("Place", &Project::Place)
            .Add("PlaceTemplate", &Project::PlaceTemplate);
    }

    String Id;
    String Template;
    String Faction;
    // In milliseconds of the world's clock. The start is not kept; `ResultOf` works it out from
    // this and the allotted time.
    int64_t EndsAt = 0;
    // The sum of what all players were credited, compared with the faction's goal.
    int64_t Points = 0;
    // Set once, when the goal is reached. The project still runs on until `EndsAt` and takes
    // points.
    bool Completed = false;
    /// "Sector" or "Planet" for a project of one sector or planet; empty for one of the whole faction.
    String Scope;
    /// The sector's or planet's entity id and template; empty for a faction's project.
    String Place;
    String PlaceTemplate;
};

// The two counters do double duty: each numbers new ids and is also the turn by which
// `NextTemplate` picks a template, so projects of places do not shift the rotation of the
// factions' own.
struct ProjectOrders::State {
    static void Describe(Fields<State>& fields) {
        fields.Add("Projects", &State::Projects).Add("NextId", &State::NextId).Add("NextPlaceId", &State::NextPlaceId);
    }

    std::vector<Project> Projects;
    /// Numbers the faction's projects.
    int64_t NextId = 0;
    /// Numbers the projects of a sector or planet.
    int64_t NextPlaceId = 0;
};

namespace {

/// The projects; the players' parts are kept apart (`PartsOf`).
ProjectOrders::State& StateOf(LiveWorld& world) {
    return world.SavedExtension<ProjectOrders::State>("special_projects");
}

/// Each player's parts, by player id: kept one entry a player, so that a change to a part writes only its player's.
Map<String, std::vector<ProjectOrders::Part>>& PartsOf(LiveWorld& world) {
    return world.SavedExtension<Map<String, std::vector<ProjectOrders::Part>>>(ProjectOrders::PartsName,
                                                                               LiveWorld::Entries::OfPlayers);
}

// The result points into `state.Projects`, so it must not be kept across adding or erasing a
// project. Null when the project has ended or never was.
ProjectOrders::Project* FindProject(ProjectOrders::State& state, const String& id) {
    const auto found = std::ranges::find_if(state.Projects, [&](const auto& each) { return each.Id == id; });
    return found == state.Projects.end() ? nullptr : &*found;
}

// Two lookups: the project's definition names its goals template, which holds the durations, tiers
// and prizes. Null when either is missing, so callers must check.
Ref<SpecialProjectGoalsDefinitionData> GoalsOf(IServiceContext& services, const String& projectTemplate) {
    const auto definition = TemplatesOf(services).FindData<SpecialProjectDefinitionData>(projectTemplate);
    return definition ? TemplatesOf(services).FindData<SpecialProjectGoalsDefinitionData>(definition->Goals) : nullptr;
}

// The callers treat every other faction as Commonwealth.
bool IsDominion(const String& faction) {
    return faction == "Dominion";
}

constexpr const char* SectorScope = "Sector";
constexpr const char* PlanetScope = "Planet";

/// How long a project of the scope runs by its goals, in seconds; 0 when its goals give the scope no length, so that
/// the project does not run at that scope.
float DurationAt(const SpecialProjectGoalsDefinitionData& goals, const String& scope) {
    // An empty scope falls through to the faction's duration.
    const float duration = scope == SectorScope   ? goals.SectorDuration
                           : scope == PlanetScope ? goals.PlanetDuration
                                                  : goals.FactionDuration;
    return IsSet(duration) && duration > 0 ? duration : 0;
}

int64_t AllottedMillisOf(IServiceContext& services, const String& projectTemplate, const String& scope = {}) {
    const auto goals = GoalsOf(services, projectTemplate);
    const float duration = goals ? DurationAt(*goals, scope) : 0;
    // The fraction of a second is cut before the multiplication: 90.7 seconds give 90000
    // milliseconds. Goals without a length for the scope get the default duration.
    return duration > 0 ? static_cast<int64_t>(duration) * 1000 : ProjectOrders::DefaultDurationMillis;
}

/// The project as it stands now, with every player who earned points in it.
ProjectResult ResultOf(LiveWorld& world, ProjectOrders::State& state, const ProjectOrders::Project& project) {
    ProjectResult result;
    result.ProjectId = project.Id.Str();
    result.Template = project.Template;
    result.Faction = project.Faction;
    result.Points = project.Points;
    result.AllottedMillis = AllottedMillisOf(world.Services(), project.Template, project.Scope);
    // The start is `EndsAt` less the allotted time. With an end at 10000, 4000 allotted and the
    // clock at 9000, the project took 9000 - 6000 = 3000. The clamp keeps a project that is ended
    // late from showing more than its allotted time.
    result.TakenMillis =
        std::clamp<int64_t>(world.CurrentTime() - (project.EndsAt - result.AllottedMillis), 0, result.AllottedMillis);
    for (const auto& [player, parts] : PartsOf(world)) {
        for (const auto& part : parts) {
            if (part.Project == project.Id && part.PointsEarned > 0)
                result.Participants.emplace_back(player.Str(), part.PointsEarned);
        }
    }
    // Highest points first; equal points are ordered by player id, so the ranking does not depend
    // on the order of the map.
    std::ranges::sort(result.Participants, [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return result;
}

FinishedBuffer BuildSummary(const ProjectOrders::Project& project) {
    return BuildMessage(256, [&](auto& fbb) {
        const auto envelope = FBBuilderHelpers::BuildMessageTemplate(fbb, project.Id, project.Template);
        Tables::SpecialProjectSummaryBuilder table(fbb);
        table.add_message_template(envelope);
        table.add_ends_at(project.EndsAt);
        table.add_special_project_points(project.Points);
        return table.Finish();
    });
}

/// The record of a project of one place, a sector or a planet: the same fields under the names of its table.
template <class Builder>
FinishedBuffer BuildPlaceScope(const ProjectOrders::Project& project,
                               void (Builder::*addPlace)(flatbuffers::Offset<flatbuffers::String>),
                               void (Builder::*addPlaceTemplate)(flatbuffers::Offset<flatbuffers::String>)) {
    // The member pointers choose the setters, so one body serves both tables. The strings are
    // created before `Builder` opens the table, because FlatBuffers cannot write a string inside
    // an open one.
    return BuildMessage(256, [&](auto& fbb) {
        const auto envelope = FBBuilderHelpers::BuildMessageTemplate(fbb, project.Id, project.Template);
        const auto place = fbb.CreateString(project.Place.Str());
        const auto faction = fbb.CreateString(project.Faction.Str());
        const auto placeTemplate = fbb.CreateString(project.PlaceTemplate.Str());
        Builder table(fbb);
        table.add_message_template(envelope);
        (table.*addPlace)(place);
        table.add_faction(faction);
        (table.*addPlaceTemplate)(placeTemplate);
        return table.Finish();
    });
}

/// The record that says whose the project is: the faction's, or one sector's or planet's of the faction.
std::pair<FinishedBuffer, MessageTypes> BuildScope(const ProjectOrders::Project& project) {
    using Sector = Tables::SectorSpecialProjectBuilder;
    using Planet = Tables::PlanetSpecialProjectBuilder;
    // The message type returned has to match the table that was built, so the two are chosen
    // together and travel as a pair.
    if (project.Scope == SectorScope) {
        return {BuildPlaceScope<Sector>(project, &Sector::add_sector_id, &Sector::add_sector_template),
                MessageTypes::SectorSpecialProject};
    }
    if (project.Scope == PlanetScope) {
        return {BuildPlaceScope<Planet>(project, &Planet::add_planet_id, &Planet::add_planet_template),
                MessageTypes::PlanetSpecialProject};
    }
    return {BuildMessage(256,
                         [&](auto& fbb) {
                             const auto envelope =
                                 FBBuilderHelpers::BuildMessageTemplate(fbb, project.Id, project.Template);
                             const auto faction = fbb.CreateString(project.Faction.Str());
                             Tables::FactionSpecialProjectBuilder table(fbb);
                             table.add_message_template(envelope);
                             table.add_faction(faction);
                             return table.Finish();
                         }),
            MessageTypes::FactionSpecialProject};
}

// Holds all of the player's parts and not just a changed one, so a part that was erased is missing
// from the next update. The missions are a map written as two lists: the key at one index belongs
// to the value at the same index.
FinishedBuffer BuildParts(const String& playerId, const std::vector<ProjectOrders::Part>& parts) {
    return BuildMessage(512, [&](auto& fbb) {
        std::vector<flatbuffers::Offset<Tables::PlayerSpecialProject>> built;
        for (const auto& part : parts) {
            std::vector<flatbuffers::Offset<flatbuffers::String>> keys;
            std::vector<flatbuffers::Offset<Tables::PlayerSpecialProjectMissionInfo>> values;
            for (const auto& mission : part.Missions) {
                keys.push_back(fbb.CreateString(mission.Id.Str()));
                values.push_back(Tables::CreatePlayerSpecialProjectMissionInfo(
                    fbb, mission.Points, mission.Contribution, mission.TimesCompleted));
            }
            const auto id = fbb.CreateString(part.Project.Str());
            const auto missionKeys = fbb.CreateVector(keys);
            const auto missionValues = fbb.CreateVector(values);
            Tables::PlayerSpecialProjectBuilder entry(fbb);
            entry.add_special_project_id(id);
            entry.add_is_active(true);
            entry.add_points_earned(part.PointsEarned);
            entry.add_missions_keys(missionKeys);
            entry.add_missions_values(missionValues);
            entry.add_dialog_viewed(part.DialogViewed);
            built.push_back(entry.Finish());
        }
        const auto envelope = FBBuilderHelpers::BuildMessageTemplate(fbb, playerId, "");
        const auto list = fbb.CreateVector(built);
        Tables::PlayerSpecialProjectUpdateBuilder table(fbb);
        table.add_message_template(envelope);
        table.add_special_projects(list);
        return table.Finish();
    });
}

// A mission goes out as an ordinary job. Its status stays in progress even right after a finished
// round, since the next round has already begun.
FinishedBuffer BuildMission(const ProjectOrders::Mission& mission) {
    const auto job = Make<FTUEJob>();
    job->Id = mission.Id;
    job->Template = mission.Template;
    job->Progress = mission.Progress;
    job->StartTime = mission.StartedAt;
    job->JobStatus = FTUEJob::Status::InProgress;
    return BuildMessage(256, [&](auto& fbb) { return PlayerFBBuilder::BuildJob(fbb, *job); });
}

FinishedBuffer BuildDelete(const String& id) {
    return BuildMessage(128, [&](auto& fbb) { return FBBuilderHelpers::BuildDeleteMessage(fbb, id); });
}

/// Sends the project's records to every player of its faction.
void SendProject(LiveWorld& world, const ProjectOrders::Project& project) {
    // The buffers are built anew for each player, because each one is moved into that player's
    // host.
    for (const std::string& id : world.PlayerIds()) {
        const auto player = world.FindPlayer(id);
        if (!player || player->Faction != project.Faction) continue;
        const auto host = world.HostOf(id);
        host->AddPlayerMessage(BuildSummary(project), MessageTypes::SpecialProjectSummary);
        auto [scope, type] = BuildScope(project);
        host->AddPlayerMessage(std::move(scope), type);
    }
}

/// The next project template of the definitions that runs at the scope, in turn; empty when there is none.
String NextTemplate(IServiceContext& services, int64_t turn, const String& scope) {
    std::vector<String> names;
    for (const auto& definition : TemplatesOf(services).GetTemplatesWithData<SpecialProjectDefinitionData>()) {
        const auto data = definition->template Current<SpecialProjectDefinitionData>();
        if (!data || data->Deprecated) continue;
        // A project runs at each scope that its goals give a length, and as the faction's when they give none.
        const auto goals = GoalsOf(services, definition->Name());
        const bool hasLength = goals && (DurationAt(*goals, {}) > 0 || DurationAt(*goals, SectorScope) > 0 ||
                                         DurationAt(*goals, PlanetScope) > 0);
        if (hasLength ? DurationAt(*goals, scope) > 0 : scope.IsNullOrEmpty()) names.push_back(definition->Name());
    }
    // Also keeps the remainder below from dividing by 0.
    if (names.empty()) return {};
    // Goes round the list: with 3 names, turn 7 picks index 1. The list depends on the scope, so
    // the same turn can pick different templates at different scopes.
    return names.at(static_cast<size_t>(turn % static_cast<int64_t>(names.size())));
}

/// Ends the projects whose time is up, with the players' parts in them, and starts one for each faction that has
/// players and no running project.
void RunSchedule(LiveWorld& world) {
    auto& state = StateOf(world);
    const int64_t now = world.CurrentTime();
    // Walks a copy, since ended projects are erased from the list inside the loop.
    for (const auto& project : std::vector(state.Projects)) {
        if (project.EndsAt > now) continue;
        // Must come before the parts are erased below, because the participants are read from
        // them.
        world.Extension<ProjectNews>().Ended.push_back(ResultOf(world, state, project));
        std::erase_if(state.Projects, [&](const auto& each) { return each.Id == project.Id; });
        for (const std::string& id : world.PlayerIds()) {
            // All players are searched, whatever their faction is now: what counts is having a
            // part in the project.
            auto* parts = PartsOf(world).Find(String(id));
            if (!parts) continue;
            const auto part =
                std::ranges::find_if(*parts, [&](const auto& each) { return each.Project == project.Id; });
            if (part == parts->end()) continue;
            const auto host = world.HostOf(id);
            // The mission ids are needed for the delete messages, so these go out before `erase`
            // destroys the part.
            for (const auto& mission : part->Missions) {
                host->AddPlayerMessage(BuildDelete(mission.Id), MessageTypes::DeleteMessage);
            }
            parts->erase(part);
            host->AddPlayerMessage(BuildParts(String(id), *parts), MessageTypes::PlayerSpecialProjectUpdate);
            host->AddPlayerMessage(BuildDelete(project.Id), MessageTypes::DeleteMessage);
        }
    }
    for (const String& faction : world.PlayerFactions()) {
        // The faction's own, and one for the planet where its new players settle and one for that planet's sector,
        // when some project runs at those scopes.
        const auto home = world.StartingHome(faction.Str());
        const auto sector = home ? home->Sector() : nullptr;
        for (const String& scope : {String(), String(SectorScope), String(PlanetScope)}) {
            const bool isFaction = scope.IsNullOrEmpty();
            // A sector or planet project needs its place, so the scope is passed over for a
            // faction without a starting home or, for the sector, a home without one.
            if (!isFaction && !(scope == SectorScope ? sector != nullptr : home != nullptr)) continue;
            // At most one project runs for each faction and scope. Those whose time was up are
            // already erased, so a successor starts in this same pass.
            if (std::ranges::any_of(state.Projects,
                                    [&](const auto& each) { return each.Faction == faction && each.Scope == scope; })) {
                continue;
            }
            const String projectTemplate =
                NextTemplate(world.Services(), isFaction ? state.NextId : state.NextPlaceId, scope);
            // No template runs at this scope; the counter is not raised, so the turn is not used
            // up.
            if (projectTemplate.IsNullOrEmpty()) continue;
            ProjectOrders::Project project;
            project.Template = projectTemplate;
            project.Faction = faction;
            project.Scope = scope;
            if (isFaction) {
                project.Id = String(fmt::format("special_project_{}", state.NextId++));
            } else {
                // Sector and planet projects share one counter: "sector_project_4" can be followed
                // by "planet_project_5".
                project.Id = String(fmt::format("{}_project_{}", ToLower(scope.View()), state.NextPlaceId++));
                project.Place = scope == SectorScope ? sector->Id : home->Id;
                project.PlaceTemplate = scope == SectorScope ? sector->Template : home->Template;
            }
            project.EndsAt = WrappingAdd(now, AllottedMillisOf(world.Services(), projectTemplate, scope));
            state.Projects.push_back(project);
            // Tells the faction's players about the project itself; their parts and missions
            // follow in `JoinProjects`.
            SendProject(world, project);
        }
    }
}

}  // namespace

void ProjectOrders::ReadSaved(LiveWorld& world) {
    // The returned references are dropped; the calls are made so that the world sets up both
    // extensions now.
    StateOf(world);
    PartsOf(world);
}

ProjectOrders::ProjectOrders(LiveWorld& world, std::string playerId)
    : m_world(world),
      m_playerId(std::move(playerId)),
      m_player(world.FindPlayer(m_playerId)),
      m_host(world.HostOf(m_playerId)) {
    // The other methods use `m_player` without a check and rely on this refusal.
    if (!m_player) throw RefusedOrder("The player has no place in the galaxy");
}

// Refuses a project that the player has not joined. The reference points into the player's list of
// parts and holds only until that list gains or loses one.
ProjectOrders::Part& ProjectOrders::OwnPart(const std::string& projectId) const {
    auto& parts = PartsOf(m_world).GetOrAdd(String(m_playerId));
    const auto found = std::ranges::find_if(parts, [&](const Part& each) { return each.Project == projectId; });
    if (found == parts.end()) {
        throw RefusedOrder(fmt::format("The special project \"{}\" is not one of yours", projectId));
    }
    return *found;
}

void ProjectOrders::MarkDialogViewed(const std::string& projectId) {
    Part& part = OwnPart(projectId);
    // A repeated call changes nothing and sends nothing.
    if (part.DialogViewed) return;
    part.DialogViewed = true;
    SendPart();
}

// A running total for the player, not a count for the current round; callers subtract the
// mission's `Baseline`. Other kinds of objective, or a job without one, always measure 0, so their
// missions stay at no progress.
int64_t ProjectOrders::Measure(const String& jobTemplate) const {
    using Type = JobObjectiveDefinitionData::ObjectiveTypeEnum;
    const auto objective = TemplatesOf(m_world.Services()).FindData<JobObjectiveDefinitionData>(jobTemplate);
    if (!objective) return 0;
    switch (objective->ObjectiveType) {
        case Type::CompleteOperations: return TaskOrders::CompletedOperations(m_world, m_playerId);
        case Type::RecruitCommanders: return static_cast<int64_t>(m_player->Commanders.size());
        default: return 0;
    }
}

int64_t ProjectOrders::Target(const String& jobTemplate) const {
    const auto objective = TemplatesOf(m_world.Services()).FindData<JobObjectiveDefinitionData>(jobTemplate);
    int64_t amount = 0;
    if (objective && objective->CompleteOperationsObjective) amount = objective->CompleteOperationsObjective->Amount;
    // Wins over the operations amount if a template has both.
    if (objective && objective->RecruitCommandersObjective) amount = objective->RecruitCommandersObjective->Amount;
    // At least 1, because `CountMissions` divides by the target.
    return IsSet(amount) ? std::max<int64_t>(amount, 1) : 1;
}

void ProjectOrders::JoinProjects() {
    auto& state = StateOf(m_world);
    auto& parts = PartsOf(m_world).GetOrAdd(String(m_playerId));
    bool joined = false;
    for (const auto& project : state.Projects) {
        if (project.Faction != m_player->Faction) continue;
        // Makes the method repeatable: a project already joined keeps its missions and points.
        if (std::ranges::any_of(parts, [&](const Part& each) { return each.Project == project.Id; })) continue;
        Part part;
        part.Project = project.Id;
        const auto definition =
            TemplatesOf(m_world.Services()).FindData<SpecialProjectDefinitionData>(project.Template);
        // Without a definition there are no mission sets, and the player still joins, with an
        // empty part.
        for (const auto& [setName, weight] : definition ? definition->MissionSets : Map<String, int32_t>()) {
            const auto set = TemplatesOf(m_world.Services()).FindData<SpecialProjectMissionSetDefinitionData>(setName);
            if (!set) continue;
            for (const auto& [job, reward] :
                 IsDominion(project.Faction) ? set->DominionMissions : set->CommonwealthMissions) {
                Mission mission;
                mission.Id = String(fmt::format("{}_{}_{}", m_playerId, project.Id.Str(), job.Str()));
                mission.Template = job;
                mission.Points = reward && IsSet(reward->Points) ? reward->Points : 0;
                mission.Contribution = reward && IsSet(reward->Contribution) ? reward->Contribution : 0;
                mission.StartedAt = m_world.CurrentTime();
                // What the player did before joining does not count: with 12 operations already
                // completed, the 13th is the first to bring progress.
                mission.Baseline = Measure(job);
                part.Missions.push_back(std::move(mission));
            }
        }
        // A player who joins later sees the project itself too.
        m_host->AddPlayerMessage(BuildSummary(project), MessageTypes::SpecialProjectSummary);
        auto [scope, type] = BuildScope(project);
        m_host->AddPlayerMessage(std::move(scope), type);
        // Sent before the part is moved into the list, after which `part` no longer holds the
        // missions.
        for (const auto& mission : part.Missions) SendMission(mission, part);
        parts.push_back(std::move(part));
        joined = true;
    }
    // One update covers all the projects joined in this call.
    if (joined) SendPart();
}

void ProjectOrders::CountMissions() {
    auto& state = StateOf(m_world);
    auto* parts = PartsOf(m_world).Find(String(m_playerId));
    if (!parts) return;
    bool changed = false;
    for (auto& part : *parts) {
        Project* project = FindProject(state, part.Project);
        // A part whose project is gone earns nothing.
        if (!project) continue;
        int64_t earned = 0;
        for (auto& mission : part.Missions) {
            const int64_t target = Target(mission.Template);
            const int64_t done = Measure(mission.Template) - mission.Baseline;
            // One call finishes at most one round. With a target of 5, a baseline of 12 and a
            // measure of 23, this call counts one round and moves the baseline to 17; the next
            // finds 6 done, counts another and moves it to 22.
            if (done >= target) {
                ++mission.TimesCompleted;
                earned += mission.Points;
                // Moves on by the target and not up to the current measure, so that what was done
                // beyond the round counts for the next.
                mission.Baseline += target;
                mission.StartedAt = m_world.CurrentTime();
            }
            const float progress = std::clamp(
                static_cast<float>(Measure(mission.Template) - mission.Baseline) / static_cast<float>(target), 0.0f,
                1.0f);
            // A finished round is sent even if the fraction is the same as before, since its start
            // time has changed.
            if (progress == mission.Progress && done < target) continue;
            mission.Progress = progress;
            SendMission(mission, part);
            changed = true;
        }
        // Credited once for all the missions of the part, so the faction gets one project update
        // instead of one for each mission.
        if (earned != 0) Credit(part, *project, earned);
    }
    if (changed) SendPart();
}

// For points that do not come from missions. Both refusals come before anything is changed, so a
// refused call leaves the part and the project as they were.
void ProjectOrders::Credit(const std::string& projectId, int64_t points) {
    Part& part = OwnPart(projectId);
    Project* project = FindProject(StateOf(m_world), part.Project);
    if (!project) throw RefusedOrder(fmt::format("The special project \"{}\" has ended", projectId));
    Credit(part, *project, points);
    SendPart();
}

// Both totals rise before the project is sent and the prizes are checked, as both steps read them.
// The part itself is not sent here; that is left to the callers.
void ProjectOrders::Credit(Part& part, Project& project, int64_t points) {
    part.PointsEarned += points;
    project.Points += points;
    SendProject(m_world, project);
    ClaimTiers(part);
}

String ProjectOrders::NameIdOf(LiveWorld& world, const String& projectTemplate, const String& faction) {
    const auto& templates = TemplatesOf(world.Services());
    const auto definition = templates.FindData<SpecialProjectDefinitionData>(projectTemplate);
    // The flavour names a display template, which holds the name's text id.
    const String flavour =
        definition ? (IsDominion(faction) ? definition->DominionFlavour : definition->CommonwealthFlavour) : String();
    const auto display = flavour.IsNullOrEmpty() ? nullptr : templates.FindData<UIDisplayData>(flavour);
    const String id =
        display ? UIDisplayDataExtension::GetFactionSpecificDisplayName(display->UIDisplayFields, faction) : String();
    // With no flavour, display data or name, the template's own name stands in, so the result is
    // not empty unless that is.
    return id.IsNullOrEmpty() ? projectTemplate : id;
}

// Text ids for the client to show; a scope that is neither sector nor planet reads as the
// faction's.
String ProjectOrders::ScopeIdOf(const String& scope) {
    if (scope == SectorScope) return "txt_specialprojects_scope_sector";
    if (scope == PlanetScope) return "txt_specialprojects_scope_planet";
    return "txt_specialprojects_scope_faction";
}

// Grants the tiers that the part has newly reached, then the shared prize once the whole faction
// reached its goal. It runs after every credit, and what was already granted is remembered in the
// part.
void ProjectOrders::ClaimTiers(Part& part) {
    auto& state = StateOf(m_world);
    Project* project = FindProject(state, part.Project);
    const auto goals = project ? GoalsOf(m_world.Services(), project->Template) : nullptr;
    // Without goals there are neither tiers nor a shared goal to check.
    if (!goals) return;
    MessageBuffers bytes;
    MessageTypeList types;
    const auto& track =
        IsDominion(project->Faction) ? goals->DominionContributionRewards : goals->NewCommonwealthContributionRewards;
    for (size_t i = 0; i < track.size(); ++i) {
        const auto& tier = track[i];
        const auto index = static_cast<int32_t>(i);
        // Every tier is checked, so one large credit can grant several: a rise from 40 to 260
        // points passes tiers at 50, 100 and 250 together.
        if (!tier || part.PointsEarned < tier->MinContributionPoint || Contains(part.ClaimedTiers, index)) continue;
        // Tiers are remembered by position, so reordering the track in the definitions changes
        // which ones a running part has claimed. A tier without a reward is marked too.
        part.ClaimedTiers.push_back(index);
        if (tier->Reward.IsNullOrEmpty()) continue;
        // The messages of all the granted tiers collect in `bytes` and `types` and are sent
        // together after the loop.
        m_player->Inventory->GrantReward(m_world.Services(), tier->Reward, bytes, types);
        // The callback is optional; the reward is granted with or without it.
        if (m_world.PrizeTierReached) {
            m_world.PrizeTierReached(m_playerId, {.ProjectId = project->Id.Str(),
                                                  .Name = NameIdOf(m_world, project->Template, project->Faction),
                                                  .Scope = ScopeIdOf(project->Scope),
                                                  .Label = tier->Label,
                                                  .Reward = tier->Reward,
                                                  .Points = part.PointsEarned});
        }
    }
    // The shared goal reached: every contributor of the faction gets the individual prize, once.
    const int64_t goal = IsSet(goals->FactionGoal) ? goals->FactionGoal : 0;
    // An unset goal counts as 0 and is never reached. `Completed` keeps the news from being
    // reported again by later credits.
    if (goal > 0 && project->Points >= goal && !project->Completed) {
        project->Completed = true;
        m_world.Extension<ProjectNews>().Completed.push_back(ResultOf(m_world, state, *project));
    }
    for (size_t i = 0; i < bytes.size(); ++i) m_host->AddPlayerMessage(std::move(bytes[i]), types.at(i));
    // Later credits to a completed project get past this line as well, so a player who earns the
    // first points after the goal was reached still receives the prize.
    if (!project->Completed) return;
    const String prizeName =
        IsDominion(project->Faction) ? goals->DominionFactionPrize : goals->NewCommonwealthFactionPrize;
    const auto prize = TemplatesOf(m_world.Services()).FindData<CommunityRewardDefinitionData>(prizeName);
    for (const std::string& id : m_world.PlayerIds()) {
        auto* parts = PartsOf(m_world).Find(String(id));
        const auto player = m_world.FindPlayer(id);
        if (!parts || !player) continue;
        for (auto& each : *parts) {
            // A part without points is left unclaimed, so it can still get the prize once it earns
            // some.
            if (each.Project != project->Id || each.PrizeClaimed || each.PointsEarned <= 0) continue;
            each.PrizeClaimed = true;
            // This can be another player than the one this object serves, so the world is told
            // whose state changed.
            m_world.NoteChanged(id);
            if (!prize || prize->IndividualPrizes.IsNullOrEmpty()) continue;
            MessageBuffers prizeBytes;
            MessageTypeList prizeTypes;
            player->Inventory->GrantReward(m_world.Services(), prize->IndividualPrizes, prizeBytes, prizeTypes);
            const auto host = m_world.HostOf(id);
            for (size_t i = 0; i < prizeBytes.size(); ++i)
                host->AddPlayerMessage(std::move(prizeBytes[i]), prizeTypes.at(i));
        }
    }
}

void ProjectOrders::SendPart() {
    const auto* parts = PartsOf(m_world).Find(String(m_playerId));
    // A player without an entry is sent an empty list.
    m_host->AddPlayerMessage(BuildParts(String(m_playerId), parts ? *parts : std::vector<Part>()),
                             MessageTypes::PlayerSpecialProjectUpdate);
}

void ProjectOrders::SendMission(const Mission& mission, const Part&) {
    m_host->AddPlayerMessage(BuildMission(mission), MessageTypes::JobUpdate);
}

// In the order of the map, not ranked as in `ResultOf`. Once a project has ended its parts are
// erased, so this gives an empty list.
std::vector<std::pair<std::string, int64_t>> ProjectOrders::PointsByPlayer(LiveWorld& world,
                                                                           const std::string& projectId) {
    std::vector<std::pair<std::string, int64_t>> points;
    for (const auto& [player, parts] : PartsOf(world)) {
        for (const auto& part : parts) {
            if (part.Project == projectId && part.PointsEarned > 0)
                points.emplace_back(player.Str(), part.PointsEarned);
        }
    }
    return points;
}

ProjectNews ProjectOrders::StepAll(LiveWorld& world) {
    std::vector<String> before;
    // The ids are compared and not the number of projects, because one pass can end a project and
    // start its successor.
    for (const auto& project : StateOf(world).Projects) before.push_back(project.Id);
    RunSchedule(world);
    // Every player of the faction joins a project that starts.
    if (!std::ranges::equal(before, StateOf(world).Projects, {}, {}, &Project::Id)) world.StirAll(StepName);
    for (const std::string& id : world.PlayersToStep(StepName)) {
        ProjectOrders orders(world, id);
        // Joining comes first, so that new missions have their baseline before they are counted.
        orders.JoinProjects();
        orders.CountMissions();
    }
    world.Flush();
    // Takes the news and leaves an empty record behind, so each item is handed out once. Goals
    // reached through `Credit` between two steps are included.
    return std::exchange(world.Extension<ProjectNews>(), ProjectNews());
}

std::vector<Ref<ContributionPrizetrackDefinitionData>> ProjectOrders::ReachedTiers(LiveWorld& world,
                                                                                   const String& projectTemplate,
                                                                                   const String& faction,
                                                                                   int64_t points) {
    std::vector<Ref<ContributionPrizetrackDefinitionData>> reached;
    const auto goals = GoalsOf(world.Services(), projectTemplate);
    if (!goals) return reached;
    for (const auto& tier :
         IsDominion(faction) ? goals->DominionContributionRewards : goals->NewCommonwealthContributionRewards) {
        // A tier with no threshold set is left out.
        if (tier && IsSet(tier->MinContributionPoint) && points >= tier->MinContributionPoint) reached.push_back(tier);
    }
    // Highest threshold first: with tiers at 50, 100 and 250, 120 points give 100 and then 50.
    std::ranges::sort(reached,
                      [](const auto& a, const auto& b) { return a->MinContributionPoint > b->MinContributionPoint; });
    return reached;
}

bool ProjectOrders::IsProjectDestination(const std::string& destination) {
    return MatchView(SpecialProjectEndpoint::SubscribeToSpecialProject, destination).has_value();
}

// Answers two kinds of destination: a single project, and the player's own view with all parts and
// missions. Any other destination, or an unknown player, gives empty bytes.
Bytes ProjectOrders::Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination) {
    const auto player = world.FindPlayer(playerId);
    if (!player) return {};
    auto& state = StateOf(world);
    MessageBuffers bytes;
    MessageTypeList types;
    // Every buffer needs its type at the same index of `types`, so the two lists must grow
    // together.
    const auto addProject = [&](const Project& project) {
        bytes.push_back(BuildSummary(project));
        types.push_back(MessageTypes::SpecialProjectSummary);
        auto [scope, type] = BuildScope(project);
        bytes.push_back(std::move(scope));
        types.push_back(type);
    };
    if (IsProjectDestination(destination)) {
        // Another faction's project is not the player's to see.
        const Project* project = FindProject(
            state,
            String(MatchView(SpecialProjectEndpoint::SubscribeToSpecialProject, destination)->at("specialProjectId")));
        if (project && project->Faction == player->Faction) addProject(*project);
    } else if (IsView(destination, PlayerEndpoint::SubscribeToPlayer, playerId)) {
        const auto* parts = PartsOf(world).Find(String(playerId));
        if (!parts) return {};
        for (const auto& part : *parts) {
            // The project may be gone while the part remains; its missions are then still listed.
            if (const Project* project = FindProject(state, part.Project)) addProject(*project);
            for (const auto& mission : part.Missions) {
                bytes.push_back(BuildMission(mission));
                types.push_back(MessageTypes::JobUpdate);
            }
        }
        // The parts come after the projects and missions they refer to, in the same order as in
        // `JoinProjects`.
        bytes.push_back(BuildParts(String(playerId), *parts));
        types.push_back(MessageTypes::PlayerSpecialProjectUpdate);
    }
    return bytes.empty() ? Bytes() : FBWriter::ToBytes(bytes, types);
}

}  // namespace Brask::DevServer

/*
 * Holds the process-wide settings and decides whether a logged error is tolerated. The first part
 * builds the shared settings object with the game's filter list already in it, and callers then
 * change that same object through the returned reference. A filter item tests a message and a
 * stack trace against optional expressions, and tolerates the error only if both tests pass.
 */
#include "taf/global_settings.h"

#include "core/global.h"

namespace Brask::Taf {
namespace {

// The order of the checks matters: a missing expression accepts even a null text, while a present
// one rejects null before looking at its characters.
bool Search(const std::optional<Pattern>& expression, const String& text) {
    if (!expression) return true;
    if (text.IsNull()) return false;
    return expression->IsMatch(text.View());
}

// A plain GlobalSettings has no filter list, so this wrapper fills it in during construction,
// before a caller can see the settings.
struct Initialized {
    Initialized() { Settings.LogErrorFilter = GlobalSettings::GameLogErrorFilter(); }
    GlobalSettings Settings;
};

}  // namespace

// Leaves the stack trace expression empty, so the item accepts an error whatever its stack trace,
// even a null one.
LogErrorFilterItem LogErrorFilterItem::ForMessage(const char* expression) {
    return {Pattern(expression), std::nullopt};
}

// An item with neither expression matches every error, so adding one would tolerate everything.
bool LogErrorFilterItem::Matches(const String& message, const String& stackTrace) const {
    bool messageMatches = Search(MessageRegex, message);
    bool stackMatches = Search(StackTraceRegex, stackTrace);
    return messageMatches && stackMatches;
}

// Returns the shared object itself, not a copy: an executor added here is seen by later callers.
GlobalSettings& GlobalSettings::Instance() {
    return Global<Initialized, GlobalSettings>::Get().Settings;
}

// Builds a fresh list on each call, so changing the result does not affect the settings already
// made.
std::vector<LogErrorFilterItem> GlobalSettings::GameLogErrorFilter() {
    // Raw strings pass backslashes to the pattern unchanged. The second expression needs the
    // literal "[OptimizeMe]" and at least one character after it, so the bare tag is not
    // tolerated. Spelling is part of the match: correcting "recieved" would stop that entry from
    // matching a message spelled that way.
    static const char* const expressions[] = {
        R"(^CRC Mismatch\. Provided [a-z0-9]+, calculated [a-z0-9]+ from data. Will not load AssetBundle)",
        R"(^\[OptimizeMe\].+)",
        R"(Binder was unable to bind\. Binder: .*Binder\. Key:.*\.FleetGroup\..*GameObject:.*\. Panel:null.)",
        R"(Assertion failed on expression: 'curveT >= GetRange \(\)\.first && curveT <= GetRange \(\)\.second')",
        R"(Assertion failed on expression: 'curveT >= m_Curve\[lhs\]\.time && curveT <= m_Curve\[rhs\]\.time')",
        R"(Transition wasn't handled by any Stately States: open_alliance_info_state)",
        R"(Binder was unable to bind\. Binder: GenericBoolBinder\. Key:TasksAndOps\.Events\[0\]\.Leaderboard\.LeaderboardEntries\[[0-9]+\]\..*  GameObject:.*\. Panel:TasksOperationsMenu.)",
        R"(No panel provider is available when attempting to activate panel: NetworkWarning)",
        R"(Binder was unable to bind\. Binder: MultiKeys.*AssetBinder\. Key:.* GameObject:.*\. Panel:null\.)",
        R"(Binder was unable to bind\. Binder: InteractivityBinder\. Key:PlayerCommanders\.Deployed\[.*\]\.Fleet\.CanAffordRecallFleet GameObject:invis_not_enough_points_recall\. Panel:FleetManagement\.)",
        R"(Player summaries request made with null or empty player id value\.)",
        R"(FleetActivitySummaryData recieved out of order.*)",
        R"(Unable to find action context for action .* with key .*)",
        R"(Failed to get ActionContext.*)",
        R"(SendFleetActiveRequestHandler \[recall_fleet\] timed out.)",
        R"(Binder was unable to bind\. Binder\:.*Key\:SelectedSpaceNode\.Mining\.MiningDrops.*GameObject\:.*Panel\:POIInspectMenu\.)",
        R"(CollisionMeshData couldn\'t be created because the mesh has been marked as non\-accessible\. Mesh asset path.*Mesh name.*)",
        R"(Binder was unable to bind\. Binder\: ImageBinder\. Key\:PlayerProfile\.Player\.Alliance.* GameObject\:PlanetImage\. Panel:PlayerProfileMenu\.)",
        R"(An AdvancedVisibilityBinder has a null target.*GameObject\:.* Panel\:SkillsMenu\.)",
        R"(Binder was unable to bind\. Binder.*Key.*GameObject.*Panel:SkillNodeSelect\.)",
        R"(Binder was unable to bind.*Binder.*Key:Chat\.CurrentChat\.Player\.Name.*GameObject:Placeholder\. Panel\:ChatMenu\.)",
        R"(Binder was unable to bind.*Binder\: WorldTextBinder.*Key\:.*SpaceNode\.Name.*GameObject\:PlanetName.*Panel\:null\.)",
        R"(Unable to check out ship.*Was either unable to load visual settings, or cutscene prefab is not set\.)",
        R"(Binder was unable to bind.*Binder.*Key\:.*Count .*GameObject\:ShipStackTemplateLeft.*Panel\:PriorityTargetMenu\.)",
        R"(([\s\S]*)System\.NullReferenceException([\s\S]*)SpaceNode\.SpaceNodeOccupationModel\.CorrectRatiosIfDisabled([\s\S]*))",
        R"(Binder was unable to bind\. Binder\: .*\. Key\:FlagshipDockDetails\.SelectedCommander\.Commander\.Flagship\.ModSlots\.FlagshipModSlots_Armament.*Panel\:FlagShipInspectMenu)",
    };
    std::vector<LogErrorFilterItem> items;
    // Every entry filters by message alone; one that also needs a stack trace must be built with
    // both expressions.
    for (const char* expression : expressions) items.push_back(LogErrorFilterItem::ForMessage(expression));
    return items;
}

}  // namespace Brask::Taf

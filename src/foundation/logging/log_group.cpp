/*
 * Creates the client's log groups and keeps group names unique. Each standard group is made by
 * `AddGroup` while the program's static objects are set up, and is then held both by its named
 * constant and by the list behind `AllLogGroups`. The constructor reserves the lower-case name and
 * the destructor gives it back, both under one mutex, so groups can also be made and dropped at
 * run time on different threads.
 */
#include "foundation/logging/log_group.h"

#include <mutex>

#include "core/containers.h"
#include "core/format.h"

namespace Brask {
namespace {

/// The groups serve as the options of a 32-bit mask.
constexpr size_t MaxGroups = 32;

// Defined before the groups below, so they are made earlier and end later.
std::mutex g_namesMutex;
Set<String> g_takenNames;
// Filled only during static initialization, which is why reading it takes no lock.
std::vector<Ref<LogGroup>> g_standardGroups;

Ref<LogGroup> AddGroup(std::string_view name) {
    // The 30 groups below leave room for two more. A third would throw during static
    // initialization, where nothing can catch it, and the program would end at startup.
    if (g_standardGroups.size() == MaxGroups) {
        throw OutOfRangeError("Number of log groups exceeds maximum number of options in mask field (32).");
    }
    return g_standardGroups.emplace_back(Make<LogGroup>(name));
}

}  // namespace

// `m_name` must stay declared before `m_lowerCaseName`, which is made from it. A name such as "
// audio " is trimmed and then collides with the group "Audio".
LogGroup::LogGroup(std::string_view name, bool isEnabled)
    : m_name(Trim(name)), m_lowerCaseName(ToLower(m_name)), m_isEnabled(isEnabled) {
    if (name.empty()) throw ArgumentError("Log group name must not be null or empty.");
    std::scoped_lock lock(g_namesMutex);
    // Testing and reserving are one step under the lock, so two threads cannot both get the same
    // name. When this throws, the destructor does not run, and the name stays reserved for the
    // group that has it.
    if (!g_takenNames.Add(m_lowerCaseName)) {
        throw ArgumentError(fmt::format("A log group with the name \"{}\" has already been created.", name));
    }
}

LogGroup::~LogGroup() {
    std::scoped_lock lock(g_namesMutex);
    g_takenNames.Remove(m_lowerCaseName);
}

const std::vector<Ref<LogGroup>>& LogGroups::AllLogGroups() {
    return g_standardGroups;
}

std::vector<Ref<LogGroup>> LogGroups::SortedLogGroups() {
    // Copies the list, so that sorting leaves the order of creation alone.
    auto groups = AllLogGroups();
    StableSort(groups, [](const auto& left, const auto& right) {
        // The invariant culture gives the same order whatever the device's language.
        return Culture::Invariant().Compare(left->Name(), right->Name());
    });
    return groups;
}

std::vector<String> LogGroups::LogGroupNames() {
    std::vector<String> names;
    for (const auto& group : SortedLogGroups()) names.push_back(group->Name());
    return names;
}

// These run from top to bottom, and that sets the order of `AllLogGroups`; the order in the header
// has no effect. Static initializers in other source files may run earlier and must not rely on
// these groups.
LogGroups::Group LogGroups::Brask = AddGroup("Brask");
LogGroups::Group LogGroups::Audio = AddGroup("Audio");
LogGroups::Group LogGroups::ActivityView = AddGroup("ActivityView");
LogGroups::Group LogGroups::Alliances = AddGroup("Alliances");
LogGroups::Group LogGroups::Chat = AddGroup("Chat");
LogGroups::Group LogGroups::Combat = AddGroup("Combat");
LogGroups::Group LogGroups::Frontend = AddGroup("Frontend");
LogGroups::Group LogGroups::Governance = AddGroup("Governance");
LogGroups::Group LogGroups::Mailbox = AddGroup("Mailbox");
LogGroups::Group LogGroups::Social = AddGroup("Social");
LogGroups::Group LogGroups::HttpClient = AddGroup("HttpClient");
LogGroups::Group LogGroups::LocalPushNotifications = AddGroup("LocalPushNotifications");
LogGroups::Group LogGroups::Player = AddGroup("Player");
LogGroups::Group LogGroups::Navigation = AddGroup("Navigation");
LogGroups::Group LogGroups::Engine = AddGroup("Engine");
LogGroups::Group LogGroups::Network = AddGroup("Network");
LogGroups::Group LogGroups::HttpDownloader = AddGroup("HttpDownloader");
LogGroups::Group LogGroups::Http = AddGroup("Http");
LogGroups::Group LogGroups::DLC = AddGroup("DLC");
LogGroups::Group LogGroups::Stoneleaf = AddGroup("Stoneleaf");
LogGroups::Group LogGroups::Entities = AddGroup("Entities");
LogGroups::Group LogGroups::Fleets = AddGroup("Fleets");
LogGroups::Group LogGroups::FTUE = AddGroup("FTUE");
LogGroups::Group LogGroups::States = AddGroup("States");
LogGroups::Group LogGroups::UI = AddGroup("UI");
LogGroups::Group LogGroups::Editor = AddGroup("Editor");
LogGroups::Group LogGroups::Telemetry = AddGroup("Telemetry");
LogGroups::Group LogGroups::MTX = AddGroup("MTX");
LogGroups::Group LogGroups::Tessel = AddGroup("Tessel");
LogGroups::Group LogGroups::TAF = AddGroup("TAF");

}  // namespace Brask

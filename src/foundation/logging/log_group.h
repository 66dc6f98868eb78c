#pragma once

#include <atomic>
#include <vector>

#include "core/object.h"

namespace Brask {

/// A topic that can be switched off as a whole. Names are unique without regard to case.
class LogGroup final : public Object {
public:
    /// Throws `ArgumentError` for an empty name, and for the name of a group that exists.
    explicit LogGroup(std::string_view name, bool isEnabled = true);
    ~LogGroup() override;

    const String& Name() const { return m_name; }
    const String& LowerCaseName() const { return m_lowerCaseName; }
    bool IsEnabled() const { return m_isEnabled; }
    /// Records of a disabled group are dropped as they are made. The client's groups live for the process, so whoever
    /// switches one off switches it on again.
    void SetIsEnabled(bool isEnabled) { m_isEnabled = isEnabled; }
    String ToString() const override { return m_name; }

private:
    const String m_name;
    const String m_lowerCaseName;
    std::atomic<bool> m_isEnabled;
};

/// The client's groups. They live as long as the process.
class LogGroups {
public:
    using Group = const Ref<LogGroup>;

    LogGroups() = delete;

    /// In order of creation.
    static const std::vector<Ref<LogGroup>>& AllLogGroups();
    /// By name.
    static std::vector<Ref<LogGroup>> SortedLogGroups();
    static std::vector<String> LogGroupNames();

    static Group Brask, Audio, ActivityView, Alliances, Chat, Combat, Frontend, Governance, Mailbox, Social, HttpClient,
        LocalPushNotifications, Player, Navigation, Engine, Network, HttpDownloader, Http, DLC, Stoneleaf, Entities,
        Fleets, FTUE, States, UI, Editor, Telemetry, MTX, Tessel, TAF;
};

}  // namespace Brask

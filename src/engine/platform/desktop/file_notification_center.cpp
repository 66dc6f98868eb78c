#include "core/clock.h"
#include "engine/platform/desktop/desktop_services.h"
#include "engine/platform/desktop/json_file.h"

namespace Brask::Engine {

void ScheduledNotification::Describe(Fields<ScheduledNotification>& fields) {
    fields.Add("Id", &ScheduledNotification::Id)
        .Add("Tag", &ScheduledNotification::Tag)
        .Add("Title", &ScheduledNotification::Title)
        .Add("Body", &ScheduledNotification::Body)
        .Add("Icon", &ScheduledNotification::Icon)
        .Add("Group", &ScheduledNotification::Group)
        .Add("Activity", &ScheduledNotification::Activity)
        .Add("DueUtc", &ScheduledNotification::DueUtc);
}

namespace {

/// Keeps the schedule in a file; the desktop shows none of it.
class FileNotificationCenter final : public INotificationCenter {
public:
    explicit FileNotificationCenter(Path file)
        : m_file(std::move(file)), m_scheduled(LoadJsonFile<std::vector<ScheduledNotification>>(m_file)) {}

    void Schedule(ScheduledNotification notification) override {
        std::erase_if(m_scheduled,
                      [&](const auto& each) { return each.Id == notification.Id && each.Tag == notification.Tag; });
        m_scheduled.push_back(std::move(notification));
        SaveJsonFile(m_file, m_scheduled);
    }

    void Cancel(int32_t id, std::string_view tag) override {
        Forget([&](const auto& each) { return each.Id == id && each.Tag == tag; });
    }

    void CancelWithTag(std::string_view tag) override {
        Forget([&](const auto& each) { return each.Tag == tag; });
    }

    void ClearExpired(std::string_view tag) override {
        Forget([&](const auto& each) { return each.Tag == tag && each.DueUtc <= Clock::UtcNow(); });
    }

    void OnApplicationPaused(bool paused) override {
        const DateTime now = Clock::UtcNow();
        if (paused) {
            Forget([&](const auto& each) { return each.DueUtc >= m_inFrontSince && each.DueUtc <= now; });
        } else {
            m_inFrontSince = now;
        }
    }

    std::vector<ScheduledNotification> Scheduled() const override { return m_scheduled; }

private:
    template <class Predicate>
    void Forget(Predicate matches) {
        if (std::erase_if(m_scheduled, matches) > 0) SaveJsonFile(m_file, m_scheduled);
    }

    Path m_file;
    std::vector<ScheduledNotification> m_scheduled;
    DateTime m_inFrontSince = Clock::UtcNow();
};

}  // namespace

Ref<INotificationCenter> MakeFileNotificationCenter(Path file) {
    return Make<FileNotificationCenter>(std::move(file));
}

}  // namespace Brask::Engine

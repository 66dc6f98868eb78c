#include "core/numbers.h"
#include "engine/platform/desktop/desktop_services.h"
#include "engine/platform/desktop/json_file.h"

namespace Brask::Engine {

void PlatformAchievement::Describe(Fields<PlatformAchievement>& fields) {
    fields.Add("Id", &PlatformAchievement::Id)
        .Add("Name", &PlatformAchievement::Name)
        .Add("Kind", &PlatformAchievement::Kind)
        .Add("State", &PlatformAchievement::State)
        .Add("CurrentSteps", &PlatformAchievement::CurrentSteps)
        .Add("TotalSteps", &PlatformAchievement::TotalSteps);
}

namespace {

constexpr int DefaultTotalSteps = 100;

/// Keeps the player's achievements in a file.
class FileAchievementStore final : public IAchievementStore {
public:
    explicit FileAchievementStore(Path file) : m_file(std::move(file)) { Reload(); }

    void Unlock(std::string_view id) override {
        PlatformAchievement& achievement = FindOrAdd(id);
        if (achievement.State == AchievementState::Unlocked) return;
        achievement.State = AchievementState::Unlocked;
        achievement.CurrentSteps = achievement.TotalSteps;
        SaveJsonFile(m_file, m_achievements);
    }

    void SetSteps(std::string_view id, int steps) override {
        PlatformAchievement& achievement = FindOrAddIncremental(id);
        if (achievement.State == AchievementState::Unlocked || steps <= achievement.CurrentSteps) return;
        achievement.CurrentSteps = std::min(steps, achievement.TotalSteps);
        if (achievement.CurrentSteps == achievement.TotalSteps) achievement.State = AchievementState::Unlocked;
        SaveJsonFile(m_file, m_achievements);
    }

    void SetProgress(std::string_view id, float progress) override {
        SetSteps(id, ToInt(progress * static_cast<float>(FindOrAddIncremental(id).TotalSteps)));
    }

    void Reload() override { m_achievements = LoadJsonFile<std::vector<PlatformAchievement>>(m_file); }
    const std::vector<PlatformAchievement>& All() const override { return m_achievements; }

private:
    PlatformAchievement& FindOrAdd(std::string_view id) {
        const auto found = std::ranges::find(m_achievements, String(id), &PlatformAchievement::Id);
        if (found != m_achievements.end()) return *found;
        return m_achievements.emplace_back(PlatformAchievement{.Id = id, .Name = id});
    }

    PlatformAchievement& FindOrAddIncremental(std::string_view id) {
        PlatformAchievement& achievement = FindOrAdd(id);
        if (achievement.TotalSteps <= 0 && achievement.State != AchievementState::Unlocked) {
            achievement.Kind = AchievementKind::Incremental;
            achievement.TotalSteps = DefaultTotalSteps;
        }
        return achievement;
    }

    Path m_file;
    std::vector<PlatformAchievement> m_achievements;
};

}  // namespace

Ref<IAchievementStore> MakeFileAchievementStore(Path file) {
    return Make<FileAchievementStore>(std::move(file));
}

}  // namespace Brask::Engine

#pragma once

#include "services/account/i_achievement_service.h"

namespace Brask {

/// Forwards to the device's achievement store, which it reloads when it is made. An index outside the list throws.
class AndroidAchievementService final : public IAchievementService {
public:
    AndroidAchievementService() { ReloadAchievements(); }

    void UnlockAchievement(const String& achievementId) override;
    void SetAchievementSteps(const String& achievementId, int numSteps) override;
    void SetAchievementProgress(const String& achievementId, float progress) override;
    void ReloadAchievements() override;
    int GetAchievementCount() const override;
    String GetAchievementId(int index) const override;
    String GetAchievementName(int index) const override;
    int GetAchievementType(int index) const override;
    int GetAchievementState(int index) const override;
    int GetAchievementCurrentSteps(int index) const override;
    int GetAchievementTotalSteps(int index) const override;
};

/// For platforms without achievements.
class DefaultAchievementService final : public IAchievementService {
public:
    void UnlockAchievement(const String&) override {}
    void SetAchievementSteps(const String&, int) override {}
    void SetAchievementProgress(const String&, float) override {}
    void ReloadAchievements() override {}
    int GetAchievementCount() const override { return 0; }
    String GetAchievementId(int) const override { return ""; }
    String GetAchievementName(int) const override { return ""; }
    int GetAchievementType(int) const override { return 0; }
    int GetAchievementState(int) const override { return 0; }
    int GetAchievementCurrentSteps(int) const override { return 0; }
    int GetAchievementTotalSteps(int) const override { return 0; }
};

}  // namespace Brask

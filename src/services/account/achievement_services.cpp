#include "services/account/achievement_services.h"

#include "engine/platform/device.h"

namespace Brask {
namespace {

using Engine::Device;

const Engine::PlatformAchievement& AchievementAt(int index) {
    return At(Device::Achievements().All(), index);
}

}  // namespace

void AndroidAchievementService::UnlockAchievement(const String& achievementId) {
    Device::Achievements().Unlock(achievementId);
}

void AndroidAchievementService::SetAchievementSteps(const String& achievementId, int numSteps) {
    Device::Achievements().SetSteps(achievementId, numSteps);
}

void AndroidAchievementService::SetAchievementProgress(const String& achievementId, float progress) {
    Device::Achievements().SetProgress(achievementId, progress);
}

void AndroidAchievementService::ReloadAchievements() {
    Device::Achievements().Reload();
}

int AndroidAchievementService::GetAchievementCount() const {
    return CountOf(Device::Achievements().All());
}

String AndroidAchievementService::GetAchievementId(int index) const {
    return AchievementAt(index).Id;
}

String AndroidAchievementService::GetAchievementName(int index) const {
    return AchievementAt(index).Name;
}

int AndroidAchievementService::GetAchievementType(int index) const {
    return static_cast<int>(AchievementAt(index).Kind);
}

int AndroidAchievementService::GetAchievementState(int index) const {
    return static_cast<int>(AchievementAt(index).State);
}

int AndroidAchievementService::GetAchievementCurrentSteps(int index) const {
    return AchievementAt(index).CurrentSteps;
}

int AndroidAchievementService::GetAchievementTotalSteps(int index) const {
    return AchievementAt(index).TotalSteps;
}

}  // namespace Brask

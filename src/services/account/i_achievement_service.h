/*
 * Lets game code change achievements by their id and read them back by index, whichever platform
 * stands behind it.
 */
#pragma once

#include "core/object.h"

namespace Brask {

/// The platform's achievements. It is registered while the game state is entered.
class IAchievementService : public virtual Object {
public:
    virtual void UnlockAchievement(const String& achievementId) = 0;
    virtual void SetAchievementSteps(const String& achievementId, int numSteps) = 0;
    virtual void SetAchievementProgress(const String& achievementId, float progress) = 0;
    virtual void ReloadAchievements() = 0;
    // The getters below take an index, unlike the changes above, which take an id.
    // GetAchievementId leads from the one to the other.
    virtual int GetAchievementCount() const = 0;
    virtual String GetAchievementId(int index) const = 0;
    virtual String GetAchievementName(int index) const = 0;
    virtual int GetAchievementType(int index) const = 0;
    virtual int GetAchievementState(int index) const = 0;
    virtual int GetAchievementCurrentSteps(int index) const = 0;
    virtual int GetAchievementTotalSteps(int index) const = 0;
};

}  // namespace Brask

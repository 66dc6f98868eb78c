#pragma once

#include "core/clock.h"
#include "core/date_time.h"
#include "core/object.h"

namespace Brask {

/// A notification that the device shows by itself, later.
struct LocalPushNotification {
    String Body;
    int64_t ScheduleInSeconds = 0;
    String Group;
    DateTime CreationTime = Clock::LocalNow();
};

/// Schedules the current player's notifications on the device. Scheduling and cancelling throw without a player.
class ILocalPushNotificationService : public virtual Object {
public:
    /// Switching off cancels all of the player's notifications.
    virtual void SetLocalPNsEnabled(bool value) = 0;
    virtual void SetCurrentPlayer(const String& playerId) = 0;
    /// Replaces the notification of that identifier.
    virtual void SchedulePush(const String& identifier, const LocalPushNotification& pn) = 0;
    virtual void CancelPush(const String& identifier) = 0;
};

}  // namespace Brask

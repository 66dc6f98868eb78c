/*
 * Declares static calls for scheduling and cancelling local notifications and for the badge count.
 */
#pragma once

#include "core/date_time.h"
#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

/// Local notifications and the application badge, through the SDK.
class TesselBridge_LocalNotifications final : public StatelessBinding<TesselBridge_LocalNotifications> {
public:
    static constexpr const char* NOTIFICATION_LOCAL_NOTIFICATION_RECEIVED =
        "tessel.notification.localNotificationReceived";

    // The texts are only lent to the SDK while `scheduleNotification` runs.
    struct TesselLocalNotification {
        String title;
        String message;
        DateTime fireDate;
        String notificationId;
    };

    static void registerForLocalNotifications();
    static Ref<TesselBridge_Error> scheduleNotification(const TesselLocalNotification& notification);
    static void cancelAllNotifications();
    static void cancelNotification(const String& notificationId);
    static bool isEnabled();
    static void setEnabled(bool enable);
    // As with `scheduleNotification`, the result is a wrapper even when the SDK gives no error;
    // `IsInvalid()` tells the two apart.
    static Ref<TesselBridge_Error> setBadgeCount(uint32_t count, const String& title, const String& message);
    static uint32_t getBadgeCount();
};

}  // namespace Brask

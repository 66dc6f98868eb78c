/*
 * Passes each notification request straight to its SDK entry through `Call`, which finds the
 * entry, converts the arguments and converts the result. No state is kept here, so each query asks
 * the SDK again.
 */
#include "sdk_bridge/notifications/tessel_bridge_local_notifications.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

void TesselBridge_LocalNotifications::registerForLocalNotifications() {
    Call(TesselBridge_TesselLocalNotifications_registerForLocalNotifications);
}

Ref<TesselBridge_Error> TesselBridge_LocalNotifications::scheduleNotification(
    const TesselLocalNotification& notification) {
    // The record is passed as four separate arguments in the entry's order, and `fireDate` crosses
    // as a Unix time stamp. A null error handle still yields a wrapper, so callers must test
    // `IsInvalid()` rather than compare the result with null.
    return Call<Ref<TesselBridge_Error>>(TesselBridge_TesselLocalNotifications_scheduleNotification, notification.title,
                                         notification.message, notification.fireDate, notification.notificationId);
}

void TesselBridge_LocalNotifications::cancelAllNotifications() {
    Call(TesselBridge_TesselLocalNotifications_cancelAllNotifications);
}

void TesselBridge_LocalNotifications::cancelNotification(const String& notificationId) {
    Call(TesselBridge_TesselLocalNotifications_cancelNotification, notificationId);
}

bool TesselBridge_LocalNotifications::isEnabled() {
    return Call<bool>(TesselBridge_TesselLocalNotifications_isEnabled);
}

void TesselBridge_LocalNotifications::setEnabled(bool enable) {
    // A bool crosses as an `int32_t`: true is passed as 1.
    Call(TesselBridge_TesselLocalNotifications_setEnabled, enable);
}

Ref<TesselBridge_Error> TesselBridge_LocalNotifications::setBadgeCount(uint32_t count, const String& title,
                                                                       const String& message) {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_TesselLocalNotifications_setBadgeCount, count, title, message);
}

uint32_t TesselBridge_LocalNotifications::getBadgeCount() {
    return Call<uint32_t>(TesselBridge_TesselLocalNotifications_getBadgeCount);
}

}  // namespace Brask

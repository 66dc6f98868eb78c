#pragma once

#include "core/enum.h"
#include "core/value.h"

namespace Brask {

class ILocalizationService;
class ILocalPushNotificationService;

BRASK_ENUM(LocalPushNotificationType, BUILDING_BUILT, BUILDING_UPGRADE, SHIP_CONSTRUCTION);

/// What a type of notification is made from.
struct LocalPushNotificationAttribute {
    const char* Id;    ///< The pattern of its identifiers.
    const char* Text;  ///< The text id of its body.
};

namespace LocalPushNotificationUtils {

const LocalPushNotificationAttribute& GetAttr(LocalPushNotificationType type);
inline String GetPushNoteId(LocalPushNotificationType type) {
    return GetAttr(type).Id;
}
inline String GetPushNoteText(LocalPushNotificationType type) {
    return GetAttr(type).Text;
}

void SchedulePush(ILocalPushNotificationService& service, const ILocalizationService& localizationService,
                  LocalPushNotificationType type, int64_t numSeconds, const Values& pushIdValues,
                  const Values& textValues);
void CancelPush(ILocalPushNotificationService& service, LocalPushNotificationType type, const Values& pushIdValues);

}  // namespace LocalPushNotificationUtils

}  // namespace Brask

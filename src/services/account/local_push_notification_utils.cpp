/*
 * Turns a notification type and its values into the identifier and the body that the push service
 * takes. Scheduling and cancelling build the identifier from the same pattern, so a notification
 * can be cancelled only with the values it was scheduled with.
 */
#include "services/account/local_push_notification_utils.h"

#include "contracts/services/i_local_push_notification_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/containers.h"
#include "core/format.h"

namespace Brask {

namespace LocalPushNotificationUtils {

const LocalPushNotificationAttribute& GetAttr(LocalPushNotificationType type) {
    // Indexed by the enum's numeric value, so the rows must keep the order of
    // LocalPushNotificationType. BUILDING_UPGRADE is 1 and picks the second row; with the values 7
    // and 3 its identifier becomes "upgrade_7_3".
    static constexpr LocalPushNotificationAttribute attributes[] = {
        {"build_{0}", "txt_pushnote_base_buildingComplete"},
        {"upgrade_{0}_{1}", "txt_pushnote_base_upgradeComplete"},
        {"ship_construction{0}_{1}", "txt_pushnote_shipconstucted_body"},
    };
    return At(attributes, static_cast<int>(type));
}

void SchedulePush(ILocalPushNotificationService& service, const ILocalizationService& localizationService,
                  LocalPushNotificationType type, int64_t numSeconds, const Values& pushIdValues,
                  const Values& textValues) {
    const String body = localizationService.Translate(GetPushNoteText(type), textValues);
    service.SchedulePush(FormatList(GetPushNoteId(type), pushIdValues), {body, numSeconds, EnumName(type)});
}

void CancelPush(ILocalPushNotificationService& service, LocalPushNotificationType type, const Values& pushIdValues) {
    service.CancelPush(FormatList(GetPushNoteId(type), pushIdValues));
}

}  // namespace LocalPushNotificationUtils

}  // namespace Brask

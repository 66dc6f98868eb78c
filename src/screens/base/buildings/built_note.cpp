/*
 * Turns a building template into a translated local notification and hands it to the device's push
 * service, with the text key taken from BuildingUpgradeDataProvider.
 */
#include "screens/base/buildings/built_note.h"

#include "components/definitions/shared.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/engine_log.h"
#include "core/format.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "screens/base/buildings/building_upgrade_data_provider.h"

namespace Brask {

namespace {

constexpr const char* NoteGroup = "BUILDING_UPGRADE";

}  // namespace

void ScheduleBuiltNote(IServiceContext& services, const String& buildingTemplate, int32_t slotId, int64_t seconds) {
    const auto found = services.EntityManager()->EntityTemplateProvider()->GetTemplate(buildingTemplate);
    // An unknown template gives no note and no warning.
    if (!found) return;
    const auto display = found->Current<UIDisplayData>();
    const auto localization = services.GetProvider<ILocalizationService>();
    // Without display data the note is still scheduled, with an empty name in its text.
    const String name = display && display->UIDisplayFields
                            ? localization->Translate(display->UIDisplayFields->DisplayName.View())
                            : String("");
    const LocalPushNotification note{
        .Body = localization->Translate(BuildingUpgradeDataProvider::BUILDING_BUILT_PUSHNOTE_BODY, {name}),
        .ScheduleInSeconds = seconds,
        .Group = NoteGroup};
    // Only the scheduling is guarded; an Error from the lookup or the translation reaches the
    // caller.
    try {
        // The slot id sets the name, so slot 12 gives "build_12".
        services.GetProvider<ILocalPushNotificationService>()->SchedulePush(Format("build_{0}", slotId), note);
    } catch (const Error& error) {
        EngineLog::Warning(fmt::format("The building notification could not be scheduled: {}", error.what()));
    }
}

}  // namespace Brask

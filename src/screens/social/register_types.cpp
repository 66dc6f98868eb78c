/*
 * Fills the factories through which other code makes these classes by name. The toast service asks
 * for "MailEntityModel" and "MailToastDataObject" in that way, so the first function has to have
 * run before the first mail toast is queued. The second function adds the scene components to the
 * registry its caller passes in.
 */
#include "screens/social/register_types.h"

#include "core/type_registry.h"
#include "screens/shared/profile/shared_model_service.h"
#include "screens/shared/social/chat_data_provider.h"
#include "screens/shared/social/friends_data_provider.h"
#include "screens/shared/social/report_behaviour_popup.h"
#include "screens/social/chat_expanded_nav_state.h"
#include "screens/social/mail_data_provider.h"
#include "screens/social/mail_entity_model.h"
#include "screens/social/mail_processor.h"
#include "screens/social/mail_toast_data_object.h"
#include "screens/social/toast_service.h"

namespace Brask {

void RegisterSocialScreenTypes() {
    ModelFactories<UIDataKey>::Add<MailEntityModel>();
    DataProviderFactories::Add<MailDataProvider, MailSummaryDataProvider, ChatDataProvider, FriendsDataProvider>();
    ProcessorFactories::Add<MailProcessor>();
    MailToastFactories::Add<MailToastDataObject>();
    ToastServiceFactories::Add<ToastService>();
}

void RegisterSocialScreenComponents(TypeRegistry& types) {
    types.Add<ReportBehaviourPopup>();
    types.Add<ChatExpandedNavState>();
}

}  // namespace Brask

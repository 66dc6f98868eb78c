#include "screens/social/register_types.h"

#include "screens/social/chat_data_provider.h"
#include "screens/social/friends_data_provider.h"
#include "screens/social/mail_data_provider.h"
#include "screens/social/mail_entity_model.h"
#include "services/game/ui/shared_model_service.h"

namespace Brask {

void RegisterSocialScreenTypes() {
    ModelFactories<UIDataKey>::Add<MailEntityModel>();
    DataProviderFactories::Add<MailDataProvider, MailSummaryDataProvider, ChatDataProvider, FriendsDataProvider>();
}

}  // namespace Brask

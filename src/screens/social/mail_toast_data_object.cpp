/*
 * Presents a mail as a toast, refusing one without a layout up front because the priority is read
 * from that layout unchecked.
 */
#include "screens/social/mail_toast_data_object.h"

#include "components/definitions/constants.h"
#include "components/definitions/presentation.h"
#include "foundation/binding/models/model_base.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {

MailToastDataObject::MailToastDataObject(IServiceContext& services, Ref<MailEntityUIWrapper> wrapper,
                                         const Ref<ModelBase>& toastModel)
    : m_services(&services), m_wrapper(std::move(wrapper)), m_toastModel(toastModel.CastTo<IMailModel>()) {
    if (!m_wrapper->ToastLayout()) throw ArgumentError("Attempting to show a mail toast without toast layout data.");
}

int MailToastDataObject::Priority() const {
    return m_wrapper->ToastLayout()->Priority;
}

bool MailToastDataObject::Emphasized() const {
    // Smaller numbers are more urgent: with a threshold of 2, priorities 1 and 2 are emphasized
    // and 3 is not.
    return Priority() <= m_services->GetProvider<ISharedConstantsService>()->ToastSettings()->HighPriorityThreshold;
}

void MailToastDataObject::OnDoneDisplaying() {
    // Marked as received only now, so a mail whose toast never finished still counts as
    // unreceived.
    m_wrapper->RequestHandler()->SetReceivedByClient(*m_services.Lock(), m_wrapper->MailEntity()->UniqueId().Id(),
                                                     true);
}

}  // namespace Brask

/*
 * Enters this module's mail types in their factories; content and toasts can create them only
 * after this has run.
 */
#include "services/account/register_types.h"

#include "app/navigation/data_processor_holder_nav_state.h"
#include "services/account/mail/mail_processor.h"
#include "services/account/mail/mail_toast_data_object.h"
#include "ui/binding/models/model_base.h"

namespace Brask {

void RegisterAccountTypes() {
    ProcessorFactories::Add<MailProcessor>();
    MailToastFactories::Add<MailToastDataObject>();
}

}  // namespace Brask

/*
 * Keeps a UI wrapper for each mail entity the processor holds and derives the unread counts from
 * that list. Entity callbacks add, drop or recount mails, while the regular update catches mails
 * that leave the visible list merely because time passes. Adding, modifying or dropping a mail
 * ends in a recount, which raises the summary event. List changes also reach the mail screen
 * through the data provider, if one is set. Mail not yet received is either marked as received at
 * once or offered to the toast service.
 */
#include "screens/social/mail_processor.h"

#include "components/definitions/constants.h"
#include "components/definitions/presentation.h"
#include "components/messages/mail.h"
#include "foundation/time/server_time_util.h"
#include "network/view/i_view_service.h"
#include "services/account/mail/mail_utils.h"
#include "services/commerce/local_mail_data.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/ui/i_toast_service.h"

namespace Brask {

MailProcessor::MailProcessor(IServiceContext& services)
    : DataProcessor(services),
      m_viewProvider(services.GetProvider<IViewService>()),
      m_toastService(services.GetProvider<IToastService>()),
      m_toastSettingsData(services.GetProvider<ISharedConstantsService>()->ToastSettings()) {}

MailProcessor::~MailProcessor() = default;

void MailProcessor::OnInitialize() {
    m_viewProvider->SubscribeToMailbox();
}

void MailProcessor::OnClear() {
    m_viewProvider->UnsubscribeToMailbox();
    m_mails.clear();
}

void MailProcessor::OnUpdate() {
    // An offer expires without any change to its data.
    const auto listed =
        static_cast<int>(std::ranges::count_if(m_mails, [](const auto& mail) { return mail->ShowInMailList(); }));
    // The exchange stores the new count before comparing, so an expiry is reported once. With 5
    // listed and one expiring, it stores 4 and returns 5; the next update finds 4 on both sides
    // and stops here.
    if (std::exchange(m_mailCount, listed) == listed) return;
    Recount();
    NotifyListChanged();
}

bool MailProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<MailData>();
}

void MailProcessor::OnInitialize(const Ref<RuntimeEntity>& mailEntity) {
    const auto local = mailEntity->Current<LocalMailData>();
    // A mail with local data brings its own request handler; any other sends its requests through
    // the shared service.
    const auto handler = local ? local->Handler : Services()->GetProvider<IMailRequests>();
    const auto mail = Make<MailEntityUIWrapper>(*Services(), mailEntity, handler);
    m_mails.push_back(mail);
    if (!mailEntity->Current<MailData>()->ReceivedByClient) DisplayNewMail(mail);
    NotifyListChanged();
    // The counts are refreshed after the list callback, so read them on the summary event rather
    // than inside that callback.
    Recount();
}

void MailProcessor::OnDataModified(const Ref<RuntimeEntity>&) {
    if (const auto provider = DataProvider()) provider->OnMailItemModified();
    Recount();
}

void MailProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& mailEntity) {
    // An entity that has stopped being a mail is no longer held, so its destruction will not be reported.
    if (!mailEntity->ContainsData<MailData>()) DropMail(mailEntity);
}

void MailProcessor::OnEntityDestroyed(const Ref<RuntimeEntity>& mailEntity) {
    DropMail(mailEntity);
}

void MailProcessor::DisplayNewMail(const Ref<MailEntityUIWrapper>& mail) {
    const auto& entity = mail->MailEntity();
    // A mail that wants no toast is settled here. One that does stays unreceived until its toast
    // has been shown, even if it is too old or its priority number is above the threshold and
    // nothing is queued.
    if (!mail->ShouldShowToast()) {
        mail->RequestHandler()->SetReceivedByClient(*Services(), entity->UniqueId().Id(), true);
        MailUtils::LogMailEvent(*entity, "mail", "received");
    } else if (mail->ToastLayout()->Priority <= m_toastSettingsData->MidPriorityThreshold &&
               IsFreshEnoughForToast(*entity->Current<MailData>())) {
        m_toastService->QueueToast(mail);
    }
}

bool MailProcessor::IsFreshEnoughForToast(const MailData& mail) const {
    // Single precision would round a time of this size to about two minutes.
    const double expiry =
        static_cast<double>(mail.CreatedAt) + m_toastSettingsData->DefaultToastExpiryTimeSeconds * 1000.0;
    // Creation time is in milliseconds and the setting in seconds: a lifetime of 60 adds 60,000.
    // At the exact expiry the mail no longer counts as fresh.
    return static_cast<double>(ServerTimeUtil::Instance().ServerTimeMillis()) < expiry;
}

void MailProcessor::DropMail(const Ref<RuntimeEntity>& mailEntity) {
    const auto found =
        std::ranges::find_if(m_mails, [&](const auto& mail) { return mail->MailEntity() == mailEntity; });
    // A mail that was already dropped is not found, so a second report for the same entity changes
    // nothing.
    if (found == m_mails.end()) return;
    // The toast goes first, because erasing the element invalidates the iterator that leads to its
    // wrapper.
    m_toastService->RemoveToast(*found);
    m_mails.erase(found);
    NotifyListChanged();
    Recount();
}

void MailProcessor::NotifyListChanged() {
    if (const auto provider = DataProvider()) provider->OnMailListChanged();
}

void MailProcessor::Recount() {
    m_unreadMailCount = 0;
    m_unreadToastCount = 0;
    for (const auto& mail : m_mails) {
        const auto data = mail->MailEntity()->Current<MailData>();
        // A held entity may have lost its mail data before its removal is reported; it then counts
        // for nothing.
        if (!data) continue;
        if (mail->ShowInMailList() && !data->Read) ++m_unreadMailCount;
        if (mail->ShouldShowToast() && !data->ReceivedByClient) ++m_unreadToastCount;
    }
    OnSummaryUpdated.Raise();
}

}  // namespace Brask

#include "screens/social/mail_data_provider.h"

#include "components/definitions/constants.h"
#include "components/definitions/presentation.h"
#include "components/messages/event_mail.h"
#include "components/messages/mail.h"
#include "contracts/navigation/i_navigation_service.h"
#include "core/format.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/entity/entity_manager.h"
#include "services/account/mail/mail_utils.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/ui/i_toast_service.h"

namespace Brask {

namespace {

/// What the mailbox lists at all: a mail that has not expired, with a layout, that is not a toast only.
bool IsListed(const MailEntityUIWrapper& mail) {
    return mail.ShowInMailList();
}

bool IsRead(const MailEntityUIWrapper& mail) {
    const auto data = mail.MailEntity()->Current<MailData>();
    return data && data->Read;
}

bool IsSaved(const MailEntityUIWrapper& mail) {
    const auto data = mail.MailEntity()->Current<MailData>();
    return data && data->Saved;
}

}  // namespace

MailboxModel::MailboxModel(IServiceContext& services, String name) : ModelBase(std::move(name)), m_services(&services) {
    const auto settings = services.GetProvider<ISharedConstantsService>()->MailSettings();
    m_savedLimit->SetValue(settings ? settings->SavedMailLimit : 0);
}

std::vector<Ref<MailEntityModel>> MailboxModel::Entries() const {
    std::vector<Ref<MailEntityModel>> entries;
    for (const auto& item : m_mailList->GetIndexedModels()) entries.push_back(item.CastTo<MailEntityModel>());
    return entries;
}

void MailboxModel::SetupOpeningTab(const Mails& mails) {
    UpdateNumUnread(mails);
    m_selectedTab->SetValue("InboxTab");
    if (m_unreadInbox->AsInt() != 0) return;
    if (m_unreadReports->AsInt() >= 1)
        m_selectedTab->SetValue("ReportsTab");
    else if (m_unreadNews->AsInt() >= 1)
        m_selectedTab->SetValue("NewsTab");
}

void MailboxModel::SetupMailList(const Mails& mails) {
    m_shown.clear();
    const String tab = m_selectedTab->AsString();
    std::optional<MailTab> selected;
    if (tab == "InboxTab")
        selected = MailTab::Inbox;
    else if (tab == "ReportsTab")
        selected = MailTab::Reports;
    else if (tab == "NewsTab")
        selected = MailTab::News;
    else if (tab != "SavedTab")
        throw InvalidOperationError("Unknown tab identifier for mailbox");

    for (auto mail = mails.rbegin(); mail != mails.rend(); ++mail) {
        if (!IsListed(**mail)) continue;
        if (selected ? (*mail)->Tab() == *selected : IsSaved(**mail)) m_shown.push_back(*mail);
    }

    const auto services = m_services.Lock();
    const String prefix = Name();
    m_mailList->SetRange<MailEntityModel>(
        CountOf(m_shown),
        [&](const Ref<MailEntityModel>& entry, int i) {
            entry->SetIndex(i);
            entry->SetIsMarked(false);
            entry->SetWrapper(m_shown[i]);
        },
        [&](int i) {
            auto key = *UIDataKey::CreateDataKey(Format("{0}.MailList[{1}]", prefix, i));
            auto entry = Make<MailEntityModel>(*services, "", std::move(key));
            entry->SetWrapper(m_shown[i]);
            return entry;
        });
    for (const auto& entry : Entries()) entry->UpdateTitleAndSubject();
    UpdateNumSaved(mails);
    UpdateNumSelected();
    UpdateNumUnread(mails);
}

void MailboxModel::UpdateNumUnread(const Mails& mails) {
    int inbox = 0, reports = 0, news = 0, saved = 0;
    for (const auto& mail : mails) {
        if (!IsListed(*mail) || IsRead(*mail)) continue;
        switch (mail->Tab()) {
            case MailTab::Inbox: ++inbox; break;
            case MailTab::Reports: ++reports; break;
            case MailTab::News: ++news; break;
            case MailTab::Toast: break;
            default: throw InvalidOperationError("Unknown MailTab for mail item");
        }
        if (IsSaved(*mail)) ++saved;
    }
    m_unreadInbox->SetValue(inbox);
    m_unreadReports->SetValue(reports);
    m_unreadNews->SetValue(news);
    m_unreadSaved->SetValue(saved);
}

void MailboxModel::UpdateNumSaved(const Mails& mails) {
    m_numSaved->SetValue(
        static_cast<int>(std::ranges::count_if(mails, [](const auto& mail) { return IsSaved(*mail); })));
}

void MailboxModel::UpdateNumSelected() {
    int deletable = 0, marked = 0, readMarked = 0;
    for (const auto& entry : Entries()) {
        const auto& wrapper = entry->Wrapper();
        if (!wrapper || !wrapper->IsUndeletable()) ++deletable;
        if (!entry->IsMarked()) continue;
        ++marked;
        if (wrapper && IsRead(*wrapper)) ++readMarked;
    }
    m_allSelected->SetValue(deletable == marked && marked > 0);
    m_numSelected->SetValue(marked);
    m_allSelectedRead->SetValue(readMarked == marked && marked > 0);
}

void MailboxModel::SelectAll() {
    const auto entries = Entries();
    if (entries.empty()) return;
    const bool mark = !m_allSelected->AsBool();
    for (const auto& entry : entries) {
        if (!entry->Wrapper() || !entry->Wrapper()->IsUndeletable()) entry->SetIsMarked(mark);
    }
    UpdateNumSelected();
}

void MailboxModel::Request(const Ref<MailEntityModel>& entry,
                           const std::function<void(IMailRequests&, const String&)>& send) {
    const auto& wrapper = entry->Wrapper();
    if (!wrapper || !wrapper->RequestHandler()) return;
    send(*wrapper->RequestHandler(), wrapper->MailEntity()->UniqueId().Id());
}

void MailboxModel::MarkSelectedRead() {
    const bool allRead = m_allSelectedRead->AsBool();
    const auto services = m_services.Lock();
    for (const auto& entry : Entries()) {
        if (!entry->IsMarked() || !entry->Wrapper() || IsRead(*entry->Wrapper()) != allRead) continue;
        Request(entry,
                [&](IMailRequests& requests, const String& id) { requests.SetReadMessage(*services, id, !allRead); });
    }
}

void MailboxModel::DeleteSelected() {
    const auto services = m_services.Lock();
    for (const auto& entry : Entries()) {
        // A mark set by hand on an undeletable mail does not delete it.
        if (!entry->IsMarked() || (entry->Wrapper() && entry->Wrapper()->IsUndeletable())) continue;
        Request(entry, [&](IMailRequests& requests, const String& id) { requests.DeleteMessage(*services, id); });
    }
}

void MailDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Set", Bind(this, &MailDataProvider::Set));
    HandleAction("Delete", Bind(this, &MailDataProvider::DeleteSelected));
    HandleAction("MarkRead", Bind(this, &MailDataProvider::MarkSelectedRead));
    HandleAction("SelectAll", Bind(this, &MailDataProvider::SelectAll));
    HandleAction("MarkMail", Bind(this, &MailDataProvider::MarkMail));
    HandleAction("SelectMail", Bind(this, &MailDataProvider::SelectMail));
    HandleAction("DeleteSelectedMail", Bind(this, &MailDataProvider::DeleteSelectedMail));
    HandleAction("ToggleSelectedMailRead", Bind(this, &MailDataProvider::ToggleSelectedMailRead));
    HandleAction("ToggleSaveMail", Bind(this, &MailDataProvider::ToggleSaveMail));
    m_processor = services.EntityManager()->GetProcessor<MailProcessor>();
    if (m_processor) m_processor->SetDataProvider(this);
    m_selectedMail = Make<SelectedMailEntityModel>(services, "SelectedMail", UIDataKey(String("SelectedMail")));
    AddModel(m_selectedMail);
    TAFBrask::OnConflictMailExists.Add(Bind(this, &MailDataProvider::TAFConflictMailExists));
}

void MailDataProvider::PostInitialize() {
    m_mailbox = AddModel(Make<MailboxModel>(Services(), "Mailbox"));
    m_mailbox->SetupOpeningTab(Mails());
    m_mailbox->SetupMailList(Mails());
}

const std::vector<Ref<MailEntityUIWrapper>>& MailDataProvider::Mails() const {
    static const std::vector<Ref<MailEntityUIWrapper>> none;
    return m_processor ? m_processor->MailUIProviders() : none;
}

void MailDataProvider::OnMailListChanged() {
    if (m_mailbox) m_mailbox->SetupMailList(Mails());
}

void MailDataProvider::OnMailItemModified() {
    if (!m_mailbox) return;
    m_mailbox->UpdateNumSaved(Mails());
    m_mailbox->UpdateNumSelected();
    m_mailbox->UpdateNumUnread(Mails());
}

void MailDataProvider::Navigate(const char* request) {
    if (const auto navigation = Services().TryGetServiceProvider<INavigationService>())
        navigation->HandleNavigationRequest(request);
}

namespace {

/// A mail's row with the mail that it shows.
struct MailRow {
    Ref<MailEntityUIWrapper> Wrapper;
    Ref<MailData> Mail;
    String Id;
    Ref<IMailRequests> Requests;
};

std::optional<MailRow> RowOf(const Ref<ModelBase>& model) {
    const auto entry = model.As<MailEntityModel>();
    const auto wrapper = entry ? entry->Wrapper() : nullptr;
    const auto mail = wrapper ? wrapper->MailEntity()->Current<MailData>() : nullptr;
    const auto& requests = wrapper ? wrapper->RequestHandler() : nullptr;
    if (!mail || !requests) return std::nullopt;
    return MailRow{wrapper, mail, wrapper->MailEntity()->UniqueId().Id(), requests};
}

}  // namespace

ActionResult MailDataProvider::Set(const DataAction& action) {
    const bool handled = action.Model && action.Model->TryDefaultActionHandling(action.Name, action.Params);
    if (m_mailbox) m_mailbox->SetupMailList(Mails());
    return handled ? ActionResult::Handled : ActionResult::NotHandled;
}

void MailDataProvider::DeleteSelected() {
    if (m_mailbox) m_mailbox->DeleteSelected();
}

void MailDataProvider::MarkSelectedRead() {
    if (m_mailbox) m_mailbox->MarkSelectedRead();
}

void MailDataProvider::SelectAll() {
    if (m_mailbox) m_mailbox->SelectAll();
}

ActionResult MailDataProvider::MarkMail(const DataAction& action) {
    if (const auto entry = action.Model.As<MailEntityModel>()) entry->SetIsMarked(!entry->IsMarked());
    if (m_mailbox) m_mailbox->UpdateNumSelected();
    return ActionResult::Handled;
}

ActionResult MailDataProvider::SelectMail(const DataAction& action) {
    const auto row = RowOf(action.Model);
    if (!row) return ActionResult::Handled;
    if (!row->Mail->Read) row->Requests->SetReadMessage(Services(), row->Id, true);
    m_selectedMail->SetWrapper(row->Wrapper);
    m_selectedMail->UpdateTitleAndSubject();
    if (const auto toasts = Services().TryGetServiceProvider<IToastService>()) toasts->EndToast(row->Wrapper);
    Navigate("select_mail");
    MailUtils::LogMailEvent(*row->Wrapper->MailEntity(), "mail", "click");
    return ActionResult::Handled;
}

ActionResult MailDataProvider::DeleteSelectedMail(const DataAction& action) {
    const auto row = RowOf(action.Model);
    if (!row) return ActionResult::Handled;
    Navigate("global_menu_back");
    row->Requests->DeleteMessage(Services(), row->Id);
    return ActionResult::Handled;
}

ActionResult MailDataProvider::ToggleSelectedMailRead(const DataAction& action) {
    if (const auto row = RowOf(action.Model)) row->Requests->SetReadMessage(Services(), row->Id, !row->Mail->Read);
    return ActionResult::Handled;
}

ActionResult MailDataProvider::ToggleSaveMail(const DataAction& action) {
    const auto row = RowOf(action.Model);
    if (!row) return ActionResult::Handled;
    if (!row->Mail->Saved) MailUtils::LogMailEvent(*row->Wrapper->MailEntity(), "mail", "saved");
    row->Requests->SetSaveMessage(Services(), row->Id, !row->Mail->Saved);
    return ActionResult::Handled;
}

void MailDataProvider::OnDispose() {
    if (m_processor && m_processor->DataProvider() == Ref<IMailDataProvider>(this))
        m_processor->SetDataProvider(nullptr);
    m_processor = nullptr;
    TAFBrask::OnConflictMailExists.Remove(Bind(this, &MailDataProvider::TAFConflictMailExists));
    BraskUIDataProviderBase::OnDispose();
}

bool MailDataProvider::TAFConflictMailExists() {
    const bool exists = std::ranges::any_of(Mails(), [](const Ref<MailEntityUIWrapper>& wrapper) {
        const auto entity = wrapper ? wrapper->MailEntity() : nullptr;
        const auto mail = entity ? entity->Current<MailData>() : nullptr;
        return mail && !mail->Read && entity->Current<ConflictPhaseSummaryMailData>();
    });
    TAFBrask::RespondConflictMailExists(exists);
    return exists;
}

void MailSummaryDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_processor = services.EntityManager()->GetProcessor<MailProcessor>();
    m_unreadMail = Add<IntModel>("UnreadMail", 0);
    m_unreadToasts = Add<IntModel>("UnreadToasts", 0);
    if (m_processor) m_subscriptions.Add(m_processor->OnSummaryUpdated, Bind(this, &MailSummaryDataProvider::Update));
    // The badge shows the mail already there, not only what a later recount finds.
    Update();
}

void MailSummaryDataProvider::Update() {
    if (!m_processor) return;
    m_unreadMail->SetValue(m_processor->UnreadMailCount());
    m_unreadToasts->SetValue(m_processor->UnreadToastCount());
}

void MailSummaryDataProvider::OnDispose() {
    m_processor = nullptr;
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask

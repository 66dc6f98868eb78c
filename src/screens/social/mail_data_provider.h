#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "screens/social/mail_entity_model.h"
#include "screens/social/mail_processor.h"
#include "screens/social/selected_mail_entity_model.h"

namespace Brask {

/// The local player's mailbox in four tabs: the mails of the selected tab, newest first, with their marks and the
/// unread counts. `mails` is always the mail processor's whole list, in order of arrival.
class MailboxModel final : public ModelBase {
public:
    using Mails = std::vector<Ref<MailEntityUIWrapper>>;

    MailboxModel(IServiceContext& services, String name);

    void SetupOpeningTab(const Mails& mails);
    void SetupMailList(const Mails& mails);
    void UpdateNumUnread(const Mails& mails);
    void UpdateNumSaved(const Mails& mails);
    void UpdateNumSelected();
    void SelectAll();
    void MarkSelectedRead();
    void DeleteSelected();

    const Ref<ListModelCollection>& MailList() const { return m_mailList; }

private:
    std::vector<Ref<MailEntityModel>> Entries() const;
    void Request(const Ref<MailEntityModel>& entry, const std::function<void(IMailRequests&, const String&)>& send);

    WeakRef<IServiceContext> m_services;
    Mails m_shown;
    Ref<ListModelCollection> m_mailList = Add<ListModelCollection>("MailList");
    Ref<BoolModel> m_allSelected = Add<BoolModel>("AllSelected");
    Ref<BoolModel> m_allSelectedRead = Add<BoolModel>("AllSelectedMailRead");
    Ref<TabGroupModel> m_selectedTab = Add<TabGroupModel>("SelectedTab", "InboxTab");
    Ref<IntModel> m_unreadInbox = Add<IntModel>("UnreadInboxCount");
    Ref<IntModel> m_unreadNews = Add<IntModel>("UnreadNewsCount");
    Ref<IntModel> m_unreadReports = Add<IntModel>("UnreadReportsCount");
    Ref<IntModel> m_unreadSaved = Add<IntModel>("UnreadSavedCount");
    Ref<IntModel> m_numSaved = Add<IntModel>("NumSaved");
    Ref<IntModel> m_numSelected = Add<IntModel>("NumSelected");
    Ref<IntModel> m_savedLimit = Add<IntModel>("SavedLimit");
};

/// The mail screen: the mailbox and the open mail, and the actions on them.
class MailDataProvider final : public BraskUIDataProviderBase, public IMailDataProvider {
public:
    void Initialize(IServiceContext& services) override;
    void PostInitialize() override;

    void OnMailListChanged() override;
    void OnMailItemModified() override;

    const Ref<MailboxModel>& Mailbox() const { return m_mailbox; }
    const Ref<SelectedMailEntityModel>& SelectedMail() const { return m_selectedMail; }

protected:
    void OnDispose() override;

private:
    const std::vector<Ref<MailEntityUIWrapper>>& Mails() const;
    /// For the test automation: whether an unread mail reports the end of a conflict phase.
    bool TAFConflictMailExists();
    void Navigate(const char* request);
    ActionResult Set(const DataAction& action);
    void DeleteSelected();
    void MarkSelectedRead();
    void SelectAll();
    ActionResult MarkMail(const DataAction& action);
    // On a mail's row: each takes the action, and does nothing for a row whose mail has not come.
    ActionResult SelectMail(const DataAction& action);
    ActionResult DeleteSelectedMail(const DataAction& action);
    ActionResult ToggleSelectedMailRead(const DataAction& action);
    ActionResult ToggleSaveMail(const DataAction& action);

    Ref<MailProcessor> m_processor;
    Ref<MailboxModel> m_mailbox;
    Ref<SelectedMailEntityModel> m_selectedMail;
};

/// The HUD's mail badge: unread mails and unread toasts.
class MailSummaryDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void Update();
    void OnDispose() override;

    Ref<MailProcessor> m_processor;
    Ref<IntModel> m_unreadMail;
    Ref<IntModel> m_unreadToasts;
};

}  // namespace Brask

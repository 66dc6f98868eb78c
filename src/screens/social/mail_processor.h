#pragma once

#include "core/delegate.h"
#include "foundation/entity/data_processor.h"
#include "screens/social/mail_entity_ui_wrapper.h"

namespace Brask {

class IToastService;
class IViewService;

/// What the mail processor tells the open mail screen.
class IMailDataProvider : public virtual Object {
public:
    /// A mail came, went or expired.
    virtual void OnMailListChanged() = 0;
    virtual void OnMailItemModified() = 0;
};

/// Follows the mailbox: keeps a wrapper for each mail, counts what is unread, and announces new mail with a toast or
/// marks it as received at once.
class MailProcessor final : public DataProcessor, public IDataModifiedProcessor, public IUpdatedProcessor {
public:
    explicit MailProcessor(IServiceContext& services);
    ~MailProcessor() override;

    /// In order of arrival.
    const std::vector<Ref<MailEntityUIWrapper>>& MailUIProviders() const { return m_mails; }
    int UnreadMailCount() const { return m_unreadMailCount; }
    int UnreadToastCount() const { return m_unreadToastCount; }

    /// Null while the mail screen is closed.
    Ref<IMailDataProvider> DataProvider() const { return m_dataProvider.Lock(); }
    void SetDataProvider(const Ref<IMailDataProvider>& provider) { m_dataProvider = provider; }

    /// Raised after every recount.
    Event<> OnSummaryUpdated;

private:
    void OnInitialize() override;
    void OnClear() override;
    void OnUpdate() override;
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& mailEntity) override;
    void OnDataModified(const Ref<RuntimeEntity>& mailEntity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& mailEntity) override;
    void OnEntityDestroyed(const Ref<RuntimeEntity>& mailEntity) override;

    void DisplayNewMail(const Ref<MailEntityUIWrapper>& mail);
    bool IsFreshEnoughForToast(const MailData& mail) const;
    void DropMail(const Ref<RuntimeEntity>& mailEntity);
    void NotifyListChanged();
    void Recount();

    Ref<IViewService> m_viewProvider;
    Ref<IToastService> m_toastService;
    Ref<ToastSettingsData> m_toastSettingsData;
    WeakRef<IMailDataProvider> m_dataProvider;
    std::vector<Ref<MailEntityUIWrapper>> m_mails;
    int m_mailCount = 0;  // Those that were listed at the last check.
    int m_unreadMailCount = 0;
    int m_unreadToastCount = 0;
};

}  // namespace Brask

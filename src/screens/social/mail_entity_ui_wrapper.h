#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "server_api/requests/i_mail_requests.h"

namespace Brask {

struct UIDataKey;

/// One mail with its layout, its mailbox tab and the service that changes it. Layout and tab are fixed when it is made;
/// everything else is read from the entity. A mail without a layout is neither listed nor toasted.
class MailEntityUIWrapper final : public Object {
public:
    MailEntityUIWrapper(IServiceContext& services, Ref<RuntimeEntity> mailEntity, Ref<IMailRequests> requestHandler);
    ~MailEntityUIWrapper() override;

    const Ref<RuntimeEntity>& MailEntity() const { return m_mailEntity; }
    const Ref<IMailRequests>& RequestHandler() const { return m_requestHandler; }
    MailTab Tab() const { return m_tab; }
    // Either may be null.
    Ref<MailLayoutData> MailLayout() const;
    Ref<ToastLayoutData> ToastLayout() const;

    bool IsPendingOfferExpired() const;
    bool ShowInMailList() const;
    bool ShouldShowToast() const;
    bool IsUndeletable() const;
    bool HasCustomImage() const;
    String CustomImage() const;

    // `root` is the path of the model that shows this mail: the texts' parameters and the image are found below it.
    String MailTitle(const UIDataKey& root) const;
    String MailSubject(const UIDataKey& root) const;
    String ToolTip(const UIDataKey& root) const;
    String ToastTitle(const UIDataKey& root) const;
    String ToastMessage(const UIDataKey& root) const;
    String ToastImage(const UIDataKey& root) const;

private:
    String Translate(const Ref<LocalizedUIStringData>& text, const UIDataKey& root, const char* placeholder) const;

    WeakRef<IServiceContext> m_services;
    Ref<ITimeProvider> m_timeProvider;
    Ref<RuntimeEntity> m_mailEntity;
    Ref<IMailRequests> m_requestHandler;
    Ref<MailLayoutData> m_layout;
    MailTab m_tab = MailTab::Inbox;
};

/// A model that shows one mail at a time.
class IMailModel : public virtual Object {
public:
    /// Where views find this model.
    virtual const UIDataKey& DataPath() const = 0;
    virtual void SetWrapper(const Ref<MailEntityUIWrapper>& wrapper) = 0;
};

}  // namespace Brask

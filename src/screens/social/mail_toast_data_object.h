#pragma once

#include "screens/social/mail_entity_ui_wrapper.h"
#include "screens/social/toast_service.h"

namespace Brask {

/// The toast of a mail. Its texts read the shared toast model, so they are only right while it is on screen.
class MailToastDataObject final : public IMailToast {
public:
    /// The model must be an `IMailModel`. Throws for a mail without a toast layout.
    MailToastDataObject(IServiceContext& services, Ref<MailEntityUIWrapper> wrapper, const Ref<ModelBase>& toastModel);

    Ref<MailEntityUIWrapper> MailWrapper() const override { return m_wrapper; }
    int Priority() const override;
    String TitleLocalized() const override { return m_wrapper->ToastTitle(m_toastModel->DataPath()); }
    String MessageLocalized() const override { return m_wrapper->ToastMessage(m_toastModel->DataPath()); }
    String Image() const override { return m_wrapper->ToastImage(m_toastModel->DataPath()); }
    bool Emphasized() const override;
    void OnStartDisplaying() override { m_toastModel->SetWrapper(m_wrapper); }
    void OnDoneDisplaying() override;

private:
    WeakRef<IServiceContext> m_services;
    Ref<MailEntityUIWrapper> m_wrapper;
    Ref<IMailModel> m_toastModel;
};

}  // namespace Brask

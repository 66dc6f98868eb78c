#pragma once

#include "foundation/binding/ui_data_provider.h"
#include "foundation/factories.h"
#include "foundation/service_context.h"
#include "services/game/ui/i_toast_service.h"

namespace Brask {

class IPanelGroup;
class ToastMessageModel;

/// A toast made of texts.
class SimpleToastDataObject final : public IToastDataObject {
public:
    SimpleToastDataObject(String title, String message, String image, int priority, bool emphasized)
        : m_priority(priority),
          m_title(std::move(title)),
          m_message(std::move(message)),
          m_image(std::move(image)),
          m_emphasized(emphasized) {}

    int Priority() const override { return m_priority; }
    String TitleLocalized() const override { return m_title; }
    String MessageLocalized() const override { return m_message; }
    String Image() const override { return m_image; }
    bool Emphasized() const override { return m_emphasized; }
    void OnStartDisplaying() override {}
    void OnDoneDisplaying() override {}

private:
    int m_priority;
    String m_title;
    String m_message;
    String m_image;
    bool m_emphasized;
};

/// A toast that presents a mail.
class IMailToast : public IToastDataObject {
public:
    virtual Ref<MailEntityUIWrapper> MailWrapper() const = 0;
};

/// Makes a "MailToastDataObject" from the mail and the "MailToast" model that it is to fill.
using MailToastFactories = Factories<IMailToast, IServiceContext&, Ref<MailEntityUIWrapper>, Ref<ModelBase>>;

/// Publishes "ActiveToast" and "MailToast" to the panel "ToastMenu", whose action "Complete" ends a toast early.
class ToastService final : public UIDataProviderBase, public IToastService {
public:
    explicit ToastService(IServiceContext& services);

    /// The name of the sound event.
    static const char* GetToastPrioritySound(int priority);

    void QueueToast(const Ref<MailEntityUIWrapper>& mailWrapper) override;
    void RemoveToast(const Ref<MailEntityUIWrapper>& mailWrapper) override;
    void EndToast(const Ref<MailEntityUIWrapper>& mailWrapper) override;
    void QueueToast(String title, String message, String image, int priority, bool emphasized) override;
    void QueueToast(const Ref<IToastDataObject>& toast);
    void Clear() override;
    /// False while a loading screen holds it back.
    bool ShowNextToast();
    void ClearCurrentToast();

private:
    using Toasts = std::vector<Ref<IToastDataObject>>;

    void OnDispose() override;
    /// The first queued toast of the mail.
    Toasts::iterator FindToast(const Ref<MailEntityUIWrapper>& mailWrapper);
    void OnUpdate();
    void OnComplete();
    Ref<ModelBase> MailModel();
    void Report(const Ref<IToastDataObject>& toast, std::string_view status);

    WeakRef<IServiceContext> m_services;
    Ref<IPanelGroup> m_toastPanelGroup;
    Ref<ModelBase> m_toastMailEntity;  // Made for the first mail.
    Ref<ToastMessageModel> m_currentToastModel;
    Toasts m_queuedToasts;  // The one on screen stays here until it is done.
    Ref<IToastDataObject> m_currentToast;
    float m_toastTimeRemaining = 0;
    Subscriptions m_frameStep;  // While a toast shows or waits.
};

}  // namespace Brask

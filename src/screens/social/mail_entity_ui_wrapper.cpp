/*
 * Resolves a mail's layout and tab once, in the constructor, and then answers from that layout and
 * the entity's current data. Whether a mail is listed depends on its expiry and on the toast part
 * of the layout. Titles, subjects, tooltips and messages all go through `Translate`, which needs
 * the caller's data path to find their parameters. Without a layout the flags read from it are
 * false and the texts fall back to placeholders.
 */
#include "screens/social/mail_entity_ui_wrapper.h"

#include "components/definitions/constants.h"
#include "components/messages/mail.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "services/account/mail/mail_utils.h"
#include "ui/binding/localized_ui_string_data_extension.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

// A layout that the entity carries wins over the one from the settings. `m_layout` is read through
// the member because the parameter has been moved from by then, so `m_mailEntity` must stay
// declared before `m_layout`.
MailEntityUIWrapper::MailEntityUIWrapper(IServiceContext& services, Ref<RuntimeEntity> mailEntity,
                                         Ref<IMailRequests> requestHandler)
    : m_services(&services),
      m_timeProvider(services.GetProvider<ITimeProvider>()),
      m_mailEntity(std::move(mailEntity)),
      m_requestHandler(std::move(requestHandler)),
      m_layout(m_mailEntity->Current<MailLayoutData>()) {
    // The entity must already carry `MailData` here, although later checks allow for its absence.
    const String type = m_mailEntity->Current<MailData>()->MailType;
    const auto settings =
        MailUtils::GetLayoutSettingsForType(services, type.IsNullOrEmpty() ? MailUtils::DEFAULT_MAIL_LAYOUT : type);
    // Without settings the tab stays `Inbox` and the layout stays what the entity carried,
    // possibly null.
    if (!settings) return;
    if (!m_layout) m_layout = MailUtils::GetLayoutDataForSettings(services, settings);
    m_tab = settings->Tab;
}

MailEntityUIWrapper::~MailEntityUIWrapper() = default;

Ref<MailLayoutData> MailEntityUIWrapper::MailLayout() const {
    return m_layout;
}

Ref<ToastLayoutData> MailEntityUIWrapper::ToastLayout() const {
    return m_layout ? m_layout->ToastLayout : nullptr;
}

bool MailEntityUIWrapper::IsPendingOfferExpired() const {
    const auto mail = m_mailEntity->Current<MailData>();
    // The comparison is strict: a mail that expires at 1000 is still live at 1000 and expired at
    // 1001.
    return !mail || mail->ExpiresAt < m_timeProvider->NowMillis();
}

bool MailEntityUIWrapper::ShowInMailList() const {
    // A layout with no toast part is listed by default; one with a toast part must ask for it
    // through `ShowAsMail`.
    return !IsPendingOfferExpired() && m_layout && (!m_layout->ToastLayout || m_layout->ToastLayout->ShowAsMail);
}

bool MailEntityUIWrapper::ShouldShowToast() const {
    const auto toast = ToastLayout();
    return toast && !toast->DisableToast;
}

bool MailEntityUIWrapper::IsUndeletable() const {
    return m_layout && m_layout->Undeletable;
}

bool MailEntityUIWrapper::HasCustomImage() const {
    return m_layout && !m_layout->CustomImage.IsNull();
}

String MailEntityUIWrapper::CustomImage() const {
    return HasCustomImage() ? m_layout->CustomImage : "";
}

String MailEntityUIWrapper::MailTitle(const UIDataKey& root) const {
    return Translate(m_layout ? m_layout->Title : nullptr, root, "No Title Set");
}

String MailEntityUIWrapper::MailSubject(const UIDataKey& root) const {
    return Translate(m_layout ? m_layout->Subject : nullptr, root, "No Subject Set");
}

String MailEntityUIWrapper::ToolTip(const UIDataKey& root) const {
    return Translate(m_layout ? m_layout->Tooltip : nullptr, root, "No Tooltip Set");
}

String MailEntityUIWrapper::ToastTitle(const UIDataKey& root) const {
    const auto toast = ToastLayout();
    return Translate(toast ? toast->Title : nullptr, root, "No Title Set");
}

String MailEntityUIWrapper::ToastMessage(const UIDataKey& root) const {
    const auto toast = ToastLayout();
    return Translate(toast ? toast->Message : nullptr, root, "No Message Set");
}

String MailEntityUIWrapper::ToastImage(const UIDataKey& root) const {
    const auto toast = ToastLayout();
    if (!toast) return "";
    // The layout names the image relative to the showing model, so a root `A.B` and a key `C` look
    // up `A.B.C`. A bad key or a missing model yields an empty name.
    const auto key = UIDataKey::CreateDataKey(root.ToString() + "." + toast->ImageDataKey);
    const auto image =
        key ? m_services->GetProvider<IUIDataProvidingService>()->TryGetModel<IImageModel>(*key) : nullptr;
    return image ? image->GetImageName(UIImageType::Default) : "";
}

String MailEntityUIWrapper::Translate(const Ref<LocalizedUIStringData>& text, const UIDataKey& root,
                                      const char* placeholder) const {
    // The service context is held weakly, so it must still be alive whenever a text is translated.
    return text ? LocalizedUIStringDataExtension::Translate(*text, *m_services.Lock(), root) : placeholder;
}

}  // namespace Brask

/*
 * Keeps a text widget in step with its localization id. The component finds the service when it is
 * enabled and listens for language changes until it is destroyed, so it hears them while inactive
 * too. A flag records whether the shown text is current; an inactive object only clears it, and
 * `OnEnable` catches up.
 */
#include "ui/presentation/localization/text_localizers.h"

#include "contracts/ui/i_localization_service.h"
#include "core/fields.h"
#include "engine/canvas/text_widget.h"
#include "engine/scene/scene_object.h"
#include "ui/binding/binders/brask_binder_utils.h"

namespace Brask {

void TextLocalizerBase::Describe(Fields<TextLocalizerBase>& fields) {
    fields.Base<Component>().Add("StringId", &TextLocalizerBase::StringId);
}

void TextLocalizerBase::SetStringId(const String& stringId) {
    if (stringId == StringId) return;
    StringId = stringId;
    // Cleared first, because `Localize` gives up while the service is not ready; the next change
    // event or `OnEnable` then tries again.
    m_isTextSet = false;
    Localize();
}

void TextLocalizerBase::SetText(const String& stringId, const ILocalizationService& localizationService) {
    if (const auto label = GetComponent<Engine::TextWidget>()) label->SetText(localizationService.Translate(stringId));
}

void TextLocalizerBase::OnEnable() {
    // Runs until a service is found, and subscribes only then, so enabling again adds no second
    // subscription.
    if (!m_localizationService) {
        if (const auto service = BraskBinderUtils::GetLocalizationService(GetSceneObject())) {
            m_localizationService = service;
            m_subscriptions.Add(service->LocalizationChanged, Bind(this, &TextLocalizerBase::OnLocalizationChanged));
            m_subscriptions.Add(service->LocalizationRefreshed,
                                Bind(this, &TextLocalizerBase::OnLocalizationRefreshed));
        }
    }
    if (!m_isTextSet) Localize();
}

void TextLocalizerBase::Localize() {
    const auto service = m_localizationService.Lock();
    if (!service || !service->IsReady()) return;
    SetText(StringId, *service);
    m_isTextSet = true;
}

void TextLocalizerBase::OnLocalizationChanged(const String& /*locale*/) {
    m_isTextSet = false;
    if (GetSceneObject()->ActiveInHierarchy()) Localize();
}

// Unlike the base, this lets the service assign the text, since rearranging it needs the widget.
void LabelLocalizer::SetText(const String& stringId, const ILocalizationService& localizationService) {
    if (const auto label = GetComponent<Engine::TextWidget>()) localizationService.TranslateAndAssign(*label, stringId);
}

}  // namespace Brask

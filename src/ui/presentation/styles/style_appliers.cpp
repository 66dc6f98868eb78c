#include "ui/presentation/styles/style_appliers.h"

#include "engine/animation/animator.h"

namespace Brask {

void SpriteStyleApplier::ApplyStyle(const IStyleManager& manager, const String& styleName) {
    FadingStyleApplierOf::ApplyStyle(manager, styleName);
    // TODO(CanvaslessUISpriteController): if this object has one, have it update its scale.
}

void ButtonStyleApplier::Describe(Fields<ButtonStyleApplier>& fields) {
    fields.Base<FadingStyleApplier>().Add("TextField", &ButtonStyleApplier::TextField);
}

bool ButtonStyleApplier::Rebind() {
    m_resetRequired = false;
    return FadingStyleApplierOf::Rebind();
}

void ButtonStyleApplier::ApplyStyle(const IStyleManager& manager, const String& styleName) {
    ButtonStyle::Apply(manager, GetComponent<Engine::Button>(), styleName, GetCurrentThemeName(), BeginApplication(),
                       TextField);
    if (!std::exchange(m_resetRequired, true)) return;
    if (auto animator = GetComponent<Engine::Animator>()) animator->Rebind();
}

}  // namespace Brask

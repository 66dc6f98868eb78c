/*
 * Adds the steps that sprites and buttons need beyond the shared fading applier: a scale update
 * with each sprite application, and an animator reset for a button that is styled again while in
 * use.
 */
#include "ui/presentation/styles/style_appliers.h"

#include "engine/animation/animator.h"
#include "ui/presentation/canvasless/canvasless_controllers.h"

namespace Brask {

void SpriteStyleApplier::ApplyStyle(const IStyleManager& manager, const String& styleName) {
    FadingStyleApplierOf::ApplyStyle(manager, styleName);
    if (const auto controller = GetComponent<CanvaslessUISpriteController>()) controller->UpdateScale();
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
    // The first application after a rebind or a disable only arms the flag. The second and later
    // ones find it set and rebind the animator.
    if (!std::exchange(m_resetRequired, true)) return;
    if (auto animator = GetComponent<Engine::Animator>()) animator->Rebind();
}

}  // namespace Brask

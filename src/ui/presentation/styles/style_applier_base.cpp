/*
 * Applies a named style to a component when it starts and when its theme changes. `OnStart` and
 * the theme binding both lead to `TryApplyStyle`, which calls `ApplyStyle` with either the fixed
 * style name or one looked up in a bound style set. `FadingStyleApplier` adds an image that stays
 * hidden until the style is applied and may then fade in.
 */
#include "ui/presentation/styles/style_applier_base.h"

#include "core/engine_log.h"
#include "engine/scene/time.h"
#include "ui/presentation/styles/image_adapter.h"
#include "ui/presentation/styles/style_assets.h"
#include "ui/presentation/styles/style_manager.h"

namespace Brask {
namespace {

constexpr int StyleSetKeyIndex = 1;

}  // namespace

void StyleApplierBase::Describe(Fields<StyleApplierBase>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("BindTheme", &StyleApplierBase::BindTheme)
        .Add("Theme", &StyleApplierBase::Theme)
        .Add("BindStyle", &StyleApplierBase::BindStyle)
        .Add("StyleKey", &StyleApplierBase::StyleKey)
        .Add("StyleName", &StyleApplierBase::StyleName)
        .Method("OnThemeBindingChanged", &StyleApplierBase::OnThemeBindingChanged);
}

void StyleApplierBase::OnWake() {
    if (!BindTheme) SetIsBindingEnabled(false);
    UseMultipleDataKeys = BindStyle;
    SmartBinderBase::OnWake();
}

void StyleApplierBase::OnStart() {
    if (!BindTheme) m_currentThemeName = StyleManager::GetThemeNameForId(Theme);
    m_styleManager = FetchService<IStyleManager>();
    // With a bound theme the name may still be null here, and the style then waits for
    // `OnThemeBindingChanged`.
    if (!m_currentThemeName.IsNull()) TryApplyStyle();
    SmartBinderBase::OnStart();
}

void StyleApplierBase::Refresh() {
    if (auto theme = DataContext()) OnThemeBindingChanged(theme->AsString());
}

void StyleApplierBase::OnThemeBindingChanged(String newThemeName) {
    m_currentThemeName = std::move(newThemeName);
    TryApplyStyle();
}

void StyleApplierBase::DebugInitialize() {
    m_currentThemeName = StyleManager::GetThemeNameForId(Theme);
}

void StyleApplierBase::TryApplyStyle() {
    const bool canApply = m_styleManager && (!BindStyle || DataContext(StyleSetKeyIndex));
    auto apply = [&] { ApplyStyle(*m_styleManager, BindStyle ? BoundStyleName() : StyleName); };
    // `OnStyleApplied` runs here only if the style can't be applied or `ApplyStyle` fails, so a
    // hidden image still appears. After success the subclass has to report it, for example through
    // the action from `BeginApplication`.
    if (!canApply || !CatchAndLog(Name(), apply)) OnStyleApplied();
}

String StyleApplierBase::BoundStyleName() const {
    auto set = m_styleManager->GetStyleSet(DataContext(StyleSetKeyIndex)->AsString());
    return set ? set->Get(StyleKey) : String();
}

void FadingStyleApplier::Describe(Fields<FadingStyleApplier>& fields) {
    fields.Base<StyleApplierBase>().Add("IsFadeEnabled", &FadingStyleApplier::IsFadeEnabled);
}

void FadingStyleApplier::OnStart() {
    m_image = FindImage();
    // Hidden before the base class can apply a style, since `OnStyleApplied` ignores an image that
    // is already enabled.
    if (m_image) m_image->SetEnabled(false);
    m_applicationStartFrame = Engine::Time::FrameNumber();
    StyleApplierBase::OnStart();
}

Action FadingStyleApplier::BeginApplication() {
    m_applicationStartFrame = Engine::Time::FrameNumber();
    return Brask::Bind(this, &FadingStyleApplier::OnStyleApplied);
}

void FadingStyleApplier::OnStyleApplied() {
    if (!m_image || !m_image->HasValidReference() || m_image->Enabled()) return;
    m_image->SetEnabled(true);
    // A fade needs enough frames since the application began. If the constant were 3, a start at
    // frame 100 and an end at 102 would show the image at once, while an end at 103 would fade it.
    if (!IsFadeEnabled || Engine::Time::FrameNumber() - m_applicationStartFrame < FRAME_DELAY_REQUIRED_FOR_FADE) return;
    const Engine::Color color = m_image->GetColor();
    // The styled alpha is the fade's target: 0.8 is remembered, set to 0 and animated back to 0.8.
    m_image->SetColor(color.WithAlpha(0));
    m_image->DOFade(color.A, FADE_DURATION)->SetEase(Engine::Ease::Linear);
}

}  // namespace Brask

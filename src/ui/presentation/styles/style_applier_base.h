#pragma once

#include "contracts/ui/i_style_manager.h"
#include "foundation/binding/models/primitive_models.h"
#include "ui/binding/binders/smart_binder.h"

namespace Brask {

class BaseImageAdapter;

/// Gives the widget on its object a style, when it starts and whenever its models change.
///
/// With `BindTheme`, the model at its key names the theme. With `BindStyle` as well it has two keys, the second of
/// which names the style set in which `StyleKey` is looked up.
class StyleApplierBase : public BraskBinderBase<PrimitiveModel> {
public:
    static void Describe(Fields<StyleApplierBase>& fields);

    void TryApplyStyle();
    void OnThemeBindingChanged(String newThemeName);
    /// Null until it is known.
    const String& GetCurrentThemeName() const { return m_currentThemeName; }
    bool HasStyleManager() const { return m_styleManager != nullptr; }

    // For tools that apply styles outside the running game.
    void DebugInitialize();
    void DebugSetStyleManager(Ref<IStyleManager> styleManager) { m_styleManager = std::move(styleManager); }

    bool BindTheme = false;
    ThemeId Theme = ThemeId::Commonwealth;
    bool BindStyle = false;
    String StyleKey;
    /// The style, unless that is bound.
    String StyleName;

protected:
    virtual void ApplyStyle(const IStyleManager& manager, const String& styleName) = 0;
    /// An application has ended, whether or not it found anything to apply.
    virtual void OnStyleApplied() {}

    void OnWake() override;
    void OnStart() override;
    void Refresh() override;

private:
    String BoundStyleName() const;

    Ref<IStyleManager> m_styleManager;
    String m_currentThemeName;
};

/// An applier that hides its widget's image until the first style is complete, and fades it in if that took long.
class FadingStyleApplier : public StyleApplierBase {
public:
    static constexpr int FRAME_DELAY_REQUIRED_FOR_FADE = 6;
    static constexpr float FADE_DURATION = 0.15f;

    static void Describe(Fields<FadingStyleApplier>& fields);

    bool IsFadeEnabled = true;

protected:
    /// Null for a widget without an image.
    virtual Ref<BaseImageAdapter> FindImage() const = 0;
    /// Notes the frame, and gives the completion to hand to the style.
    Action BeginApplication();

    void OnStart() override;
    void OnStyleApplied() override;

private:
    Ref<BaseImageAdapter> m_image;
    int m_applicationStartFrame = 0;
};

}  // namespace Brask

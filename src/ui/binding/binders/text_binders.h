#pragma once

#include "engine/canvas/pointer_event.h"
#include "engine/math/color.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/timer_models.h"
#include "ui/binding/binders/smart_binder.h"
#include "ui/presentation/canvasless/canvasless_controllers.h"
#include "ui/presentation/localization/text_localizers.h"

namespace Brask {

namespace Engine {
class CanvasText;
class TextWidget;
}  // namespace Engine

BRASK_ENUM(TruncateTypeEnum, None, Character, Word);
BRASK_ENUM(TruncateNumberType, None, To4Digits, To7Digits, To9Digits);

/// A binder whose effect depends on the language: once it has asked for the service, it refreshes with each language.
class LocalizingBinder : public BraskBinderBase<PrimitiveModel> {
protected:
    /// Null while there is none.
    Ref<ILocalizationService> Localization();
    /// The first model's text, translated if it is an id; nothing while that cannot be done.
    std::optional<String> LocalizedText();
    /// One text for each key; empty for a key without a model.
    Values LocalizedParameters(const ILocalizationService& localization) const;
    void OnDestroy() override;

private:
    void OnLocalizationChanged(const String& locale);
    void OnLocalizationRefreshed(Language) { OnLocalizationChanged({}); }

    WeakRef<ILocalizationService> m_localizationService;
    Subscriptions m_subscriptions;
};

/// Shows a value in the text widget on its object: translated, as a parameter, abbreviated or cut to fit.
class TextBinderBase : public LocalizingBinder, public ILabelLocalizer {
public:
    static void Describe(Fields<TextBinderBase>& fields);

    void SetStringId(const String& stringId) override;

    /// The models' texts fill the holes of the text `BaseStringId`.
    bool IsBindingAParameter = false;
    String BaseStringId = "";
    TruncateNumberType NumberTruncateType = TruncateNumberType::None;
    TruncateTypeEnum TruncateType = TruncateTypeEnum::None;
    /// Appended to a text that was cut.
    String TruncatePrefix = "...";
    /// Shows a negative number without its sign, for a column whose heading already says that it counts what was lost.
    bool ShowsMagnitude = false;

protected:
    virtual void SetText(const String& text);
    /// Negative for no limit. By default the width of the widget's rectangle.
    virtual float GetMaxWidth() const;
    virtual void TruncateText();
    /// For widgets that can cut their own text.
    void LetWidgetTruncate();
    void Refresh() override;
    void OnWake() override;

    Ref<Engine::TextWidget> m_label;

private:
    std::optional<String> BuildText();
    std::optional<String> AbbreviateNumber();
};

class LabelBinder final : public TextBinderBase {};

class WorldTextBinder final : public TextBinderBase {
public:
    static void Describe(Fields<WorldTextBinder>& fields);

    float MaxWidth = -1;

protected:
    void SetText(const String& text) override;
    float GetMaxWidth() const override { return MaxWidth; }

private:
    /// Is told of each new text, if it is set.
    Ref<CanvaslessUITextController> m_textController;
};

class RichTextBinder final : public TextBinderBase {
protected:
    void TruncateText() override { LetWidgetTruncate(); }
};

/// Rewrites a text before it is shown.
class TextDelegate : public Engine::Component {
public:
    virtual String ProcessText(const String& text) = 0;
};

class RichTextCanvasBinder final : public TextBinderBase {
public:
    static void Describe(Fields<RichTextCanvasBinder>& fields);

protected:
    void SetText(const String& text) override;
    void TruncateText() override { LetWidgetTruncate(); }

private:
    Ref<TextDelegate> m_textDelegate;
};

/// Decorates the links that the game can follow, and follows the one that is tapped.
class RichTextCanvasHyperlinkDelegate final : public TextDelegate, public Engine::IClickHandler {
public:
    static void Describe(Fields<RichTextCanvasHyperlinkDelegate>& fields);

    String ProcessText(const String& text) override;
    void OnPointerClick(const Engine::PointerEvent& event) override;

    bool ApplyUnderline = true;
    bool ApplyLinkColor = true;
    Engine::Color LinkColor{1, 0.92f, 0.016f};
    /// A sprite after links that leave the game.
    bool ApplyLinkSprite = true;
    bool ApplyLinkSpriteTint = true;
    String LinkSpriteName = "";

private:
    String Decorate(std::string_view linkText, bool isExternal) const;

    Ref<Engine::CanvasText> m_richText;
};

/// Offers a model's text to other components.
class GenericStringBinder final : public LocalizingBinder {
public:
    String ToString() const override { return StringValue; }

    String StringValue = "";
    /// At every refresh.
    Event<const String&> StringValueChanged;

protected:
    void Refresh() override;
};

/// Shows one localized text with a parameter for each key.
class MultiKeysFormattedLabelBinder final : public LocalizingBinder {
public:
    static void Describe(Fields<MultiKeysFormattedLabelBinder>& fields);

    String BaseStringId = "";

protected:
    void OnWake() override;
    void Refresh() override;
};

/// Chooses the id of the label localizer on its object by a truth value.
class BoolStringIdLabelBinder final : public BraskBinderBase<PrimitiveModel> {
public:
    static void Describe(Fields<BoolStringIdLabelBinder>& fields);

    String TrueId = "";
    String FalseId = "";

protected:
    void Refresh() override;
};

/// Chooses the id of the label localizer on its object by a faction's name.
class FactionStringIdLabelLocalizer final : public BraskBinderBase<StringModel> {
public:
    static void Describe(Fields<FactionStringIdLabelLocalizer>& fields);

    String DominionStringId = "";
    String CommonwealthStringId = "";

protected:
    void Refresh() override;
};

/// Shows a number that grows with the game's clock.
class LinearGrowthNumberBinder final : public BraskBinderBase<LinearGrowthNumberModel> {
public:
    static void Describe(Fields<LinearGrowthNumberBinder>& fields);

    /// Seconds between refreshes.
    float UpdateFrequency = 1;
    /// Decimals shown.
    int Precision = 0;

protected:
    void Refresh() override;

private:
    void OnFrame() override;

    float m_updateTimer = 0;
};

}  // namespace Brask

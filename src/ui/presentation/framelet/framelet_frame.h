#pragma once

#include "ui/presentation/framelet/framelet_button.h"

// A window frame, the header in it, and the label in that.

namespace Brask {

/// The look of a label.
class FrameletLabelTemplate final : public Engine::Component {
public:
    static void Describe(Fields<FrameletLabelTemplate>& fields);

    void SetAlignment(const OptionalAlignment& alignment) { alignment.Apply(m_label); }
    void SetLabel(const OptionalText& label) { label.Apply(m_label); }

private:
    Ref<Engine::CanvasText> m_label;
};

/// What one label shows.
class FrameletLabelSettings final : public FrameletSettingsOf<FrameletLabelTemplate, FrameletLabelSettings> {
public:
    static void Describe(Fields<FrameletLabelSettings>& fields);

    OptionalText Label;
    OptionalAlignment Alignment;
};

/// A line of text.
class FrameletLabel final : public FrameletOf<FrameletLabelTemplate, FrameletLabelSettings> {
private:
    void ApplySettingsInternal(FrameletLabelSettings& settings) override;
};

/// The settings of a widget inside another.
template <class T>
struct OptionalSettings : FrameletOptionalEnable {
    static void Describe(Fields<OptionalSettings>& fields) {
        fields.Add("IsSet", &OptionalSettings::IsSet)
            .Add("Enabled", &OptionalSettings::Enabled)
            .Add("Settings", &OptionalSettings::Settings);
    }

    void Apply(const Ref<typename T::Widget>& widget) const {
        if (!IsSet || !widget) return;
        widget->ApplySettings(Settings);
        widget->GetSceneObject()->SetActive(Enabled);
    }

    Ref<T> Settings;
};

using FrameletLabelSettingsOptional = OptionalSettings<FrameletLabelSettings>;
using FrameletButtonSettingsOptional = OptionalSettings<FrameletButtonSettings>;

/// The look of a header.
class FrameletHeaderTemplate final : public Engine::Component {
public:
    static void Describe(Fields<FrameletHeaderTemplate>& fields);

    void SetLabelSettings(const FrameletLabelSettingsOptional& settings) { settings.Apply(m_label); }
    void SetBackButtonSettings(const FrameletButtonSettingsOptional& settings) { settings.Apply(m_backButton); }
    void SetCloseButtonSettings(const FrameletButtonSettingsOptional& settings) { settings.Apply(m_closeButton); }

private:
    Ref<FrameletLabel> m_label;
    Ref<FrameletButton> m_backButton;
    Ref<FrameletButton> m_closeButton;
};

/// What one header shows and does.
class FrameletHeaderSettings final : public FrameletSettingsOf<FrameletHeaderTemplate, FrameletHeaderSettings> {
public:
    static void Describe(Fields<FrameletHeaderSettings>& fields);

    FrameletLabelSettingsOptional Label;
    FrameletButtonSettingsOptional BackButton;
    FrameletButtonSettingsOptional CloseButton;
};

/// A label with a back button and a close button.
class FrameletHeader final : public FrameletOf<FrameletHeaderTemplate, FrameletHeaderSettings> {
private:
    void ApplySettingsInternal(FrameletHeaderSettings& settings) override;
};

/// The look of a frame.
class FrameletFrameTemplate final : public Engine::Component {
public:
    static void Describe(Fields<FrameletFrameTemplate>& fields);

    /// Where the screen's content belongs.
    const Ref<Engine::RectTransform>& ContentContainer() const { return m_contentContainer; }
    void SetHeaderSettings(const Ref<FrameletHeaderSettings>& settings);

private:
    Ref<FrameletHeader> m_header;
    Ref<Engine::RectTransform> m_contentContainer;
};

/// What one frame shows and does.
class FrameletFrameSettings final : public FrameletSettingsOf<FrameletFrameTemplate, FrameletFrameSettings> {
public:
    static void Describe(Fields<FrameletFrameSettings>& fields);

    Ref<FrameletHeaderSettings> Header;
};

/// A window with a header, around a screen's content.
class FrameletFrame final : public FrameletOf<FrameletFrameTemplate, FrameletFrameSettings> {
public:
    static void Describe(Fields<FrameletFrame>& fields);

    /// Is moved onto the template's content area.
    Ref<Engine::RectTransform> Content;

private:
    void ApplySettingsInternal(FrameletFrameSettings& settings) override;
    void OnInstanceCreated() override;
};

}  // namespace Brask

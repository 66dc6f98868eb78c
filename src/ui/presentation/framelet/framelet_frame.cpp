/*
 * Passes settings down a nest of widgets, from a window frame to its header, and from there to the
 * header's label and two buttons. Each widget hands its settings to the live copy of its template;
 * in a frame or header, that copy applies the nested ones to the widgets it contains.
 * FrameletFrame also lines up the screen's content with the area its template reserves, once for
 * each live copy and before the widget's own settings are applied.
 */
#include "ui/presentation/framelet/framelet_frame.h"

namespace Brask {

void FrameletLabelTemplate::Describe(Fields<FrameletLabelTemplate>& fields) {
    fields.Base<Component>().Add("Label", &FrameletLabelTemplate::m_label);
}

void FrameletLabelSettings::Describe(Fields<FrameletLabelSettings>& fields) {
    fields.Base<Component>()
        .Add("Label", &FrameletLabelSettings::Label)
        .Add("Alignment", &FrameletLabelSettings::Alignment);
}

// ApplySettings has checked that there is a live copy before it calls this, so Instance() is used
// without a test.
void FrameletLabel::ApplySettingsInternal(FrameletLabelSettings& settings) {
    Instance()->SetAlignment(settings.Alignment);
    Instance()->SetLabel(settings.Label);
}

void FrameletHeaderTemplate::Describe(Fields<FrameletHeaderTemplate>& fields) {
    fields.Base<Component>()
        .Add("Label", &FrameletHeaderTemplate::m_label)
        .Add("BackButton", &FrameletHeaderTemplate::m_backButton)
        .Add("CloseButton", &FrameletHeaderTemplate::m_closeButton);
}

void FrameletHeaderSettings::Describe(Fields<FrameletHeaderSettings>& fields) {
    fields.Base<Component>()
        .Add("Label", &FrameletHeaderSettings::Label)
        .Add("BackButton", &FrameletHeaderSettings::BackButton)
        .Add("CloseButton", &FrameletHeaderSettings::CloseButton);
}

// A part that is not set, or that the template lacks, is skipped. One that is set with Enabled
// false still receives its settings before its object is switched off.
void FrameletHeader::ApplySettingsInternal(FrameletHeaderSettings& settings) {
    Instance()->SetLabelSettings(settings.Label);
    Instance()->SetBackButtonSettings(settings.BackButton);
    Instance()->SetCloseButtonSettings(settings.CloseButton);
}

void FrameletFrameTemplate::Describe(Fields<FrameletFrameTemplate>& fields) {
    fields.Base<Component>()
        .Add("Header", &FrameletFrameTemplate::m_header)
        .Add("ContentContainer", &FrameletFrameTemplate::m_contentContainer);
}

void FrameletFrameTemplate::SetHeaderSettings(const Ref<FrameletHeaderSettings>& settings) {
    // Null settings may come in: ApplySettings ignores them, and the header stays as it is.
    if (m_header) m_header->ApplySettings(settings);
}

void FrameletFrameSettings::Describe(Fields<FrameletFrameSettings>& fields) {
    fields.Base<Component>().Add("Header", &FrameletFrameSettings::Header);
}

void FrameletFrame::Describe(Fields<FrameletFrame>& fields) {
    fields.Base<FrameletOf>().Add("Content", &FrameletFrame::Content);
}

void FrameletFrame::ApplySettingsInternal(FrameletFrameSettings& settings) {
    Instance()->SetHeaderSettings(settings.Header);
}

void FrameletFrame::OnInstanceCreated() {
    // This is called even when there was no template to copy, hence the test for a live copy.
    const auto area = Instance() ? Instance()->ContentContainer() : nullptr;
    if (!Content || !area) return;
    // Only position, size and rotation are taken over, and only now: a later change to the area
    // does not reach Content until the copy is built anew.
    Content->SetAnchoredPosition(area->AnchoredPosition());
    Content->SetSizeDelta(area->SizeDelta());
    Content->SetEulerAngles(area->EulerAngles());
}

}  // namespace Brask

/*
 * Binds the popup's title and complaint options by name and, when it opens, picks the title for a
 * player or an alliance report before the base popup initializes.
 */
#include "screens/shared/social/report_behaviour_popup.h"

#include "engine/canvas/canvas_text.h"
#include "ui/binding/controls/value_controls.h"
#include "ui/presentation/localization/text_localizers.h"

namespace Brask {

void ReportBehaviourPopup::Describe(Fields<ReportBehaviourPopup>& fields) {
    fields.Base<BraskPopup>()
        .Add("TitleText", &ReportBehaviourPopup::TitleText)
        .Add("Options", &ReportBehaviourPopup::Options);
}

bool ReportBehaviourPopup::Initialize(const Ref<PopupInitializationDetails>& details) {
    // The alliance screen opens the popup without a report type: its report is on the alliance.
    const auto report = details.As<ReportBehaviourInitializationData>();
    // Details of another kind, or a report type other than "ReportPlayer", also end up with the
    // alliance title.
    const bool onPlayer = report && report->ReportType == "ReportPlayer";
    if (TitleText) {
        if (const auto localizer = TitleText->GetComponent<LabelLocalizer>()) {
            localizer->SetStringId(onPlayer ? "txt_report_player_title" : "txt_report_alliance_title");
        }
    }
    // A missing title or localizer does not stop the popup from opening: the result is the base's
    // alone.
    return BraskPopup::Initialize(details);
}

}  // namespace Brask

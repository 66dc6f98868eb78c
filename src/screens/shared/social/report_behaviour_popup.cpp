#include "screens/shared/social/report_behaviour_popup.h"

#include "engine/canvas/canvas_text.h"
#include "ui/binding/controls/value_controls.h"

namespace Brask {

void ReportBehaviourPopup::Describe(Fields<ReportBehaviourPopup>& fields) {
    fields.Base<BraskPopup>()
        .Add("TitleText", &ReportBehaviourPopup::TitleText)
        .Add("Options", &ReportBehaviourPopup::Options);
}

bool ReportBehaviourPopup::Initialize(const Ref<PopupInitializationDetails>& details) {
    return BraskPopup::Initialize(details);
}

}  // namespace Brask

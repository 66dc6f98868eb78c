#pragma once

#include "contracts/ui/popup_types.h"
#include "ui/presentation/popups/brask_popup.h"

namespace Brask {

namespace Engine {
class CanvasText;
}  // namespace Engine

class DropdownControl;

/// What a report is about; the player tooltip opens the popup with "ReportPlayer".
class ReportBehaviourInitializationData final : public BraskPopupInitializationDetails {
public:
    explicit ReportBehaviourInitializationData(String reportType = "ReportPlayer")
        : ReportType(std::move(reportType)) {}

    String ReportType;
};

/// The popup "ReportBehaviourMenu": a title and the complaint types to choose from, bound to the chat screen's
/// "Report". Sending the report is its opener's work.
class ReportBehaviourPopup final : public BraskPopup {
public:
    static constexpr const char* POPUP_ID = "ReportBehaviourMenu";

    static void Describe(Fields<ReportBehaviourPopup>& fields);

    bool Initialize(const Ref<PopupInitializationDetails>& details) override;

    Ref<Engine::CanvasText> TitleText;
    Ref<DropdownControl> Options;
};

}  // namespace Brask

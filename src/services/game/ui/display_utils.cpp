/*
 * Builds the complaint reasons of the player report form, names a reason from its index, and
 * writes a per-second rate into a pair of models as an hourly one.
 */
#include "services/game/ui/display_utils.h"

#include "components/instances/status_enums.h"

namespace Brask {

std::vector<Ref<StringModel>> ReportContentUtil::ComplaintTypes() {
    static constexpr std::array Types{"hatespeech",
                                      "vulgarcontent",
                                      "vulgarlanguage",
                                      "vulgartitledescription",
                                      "childsolicitation",
                                      "terroristthreat",
                                      "clienthack",
                                      "harassment",
                                      "plagiarism",
                                      "brokencontent",
                                      "spam"};
    std::vector<Ref<StringModel>> models;
    for (const char* type : Types) {
        // The model holds a text id, not shown text: "spam" gives
        // "txt_ui_reportbehaviour_filter_spam".
        models.push_back(StringModel::Create("", fmt::format("txt_ui_reportbehaviour_filter_{}", type), true));
    }
    return models;
}

String ReportContentUtil::GetCompaintTypeName(int enumIndex) {
    return EnumName(static_cast<ReportConentComplaintType>(enumIndex));
}

void ResourceUtil::DisplayPerSecondAsPerHour(float perSecondRate, FloatModel& rateModel, StringModel& unitModel) {
    // A rate of 0.5 per second is set as 0.5 * 60 * 60 = 1800, and the unit changes along with it.
    rateModel.SetValue(PerSecondToPerHour(perSecondRate));
    unitModel.SetValue(RATE_HOUR_STRING);
}

}  // namespace Brask

#pragma once

#include "foundation/binding/models/primitive_models.h"

namespace Brask {

/// The complaint types of the player report form.
namespace ReportContentUtil {

/// New models of their text ids, in the order of `ReportConentComplaintType`.
std::vector<Ref<StringModel>> ComplaintTypes();
String GetCompaintTypeName(int enumIndex);

}  // namespace ReportContentUtil

/// Rates are kept per second and shown per hour.
namespace ResourceUtil {

inline constexpr const char* RATE_HOUR_STRING = "txt_rate_hour";
inline constexpr const char* RATE_SECOND_STRING = "txt_rate_second";
inline constexpr const char* RATE_PERCENT_STRING = "txt_rate_percent";
inline constexpr int SEC_IN_MIN = 60;
inline constexpr int MIN_IN_HOUR = 60;

constexpr float PerSecondToPerHour(float perSecondRate) {
    return perSecondRate * SEC_IN_MIN * MIN_IN_HOUR;
}
void DisplayPerSecondAsPerHour(float perSecondRate, FloatModel& rateModel, StringModel& unitModel);

}  // namespace ResourceUtil

}  // namespace Brask

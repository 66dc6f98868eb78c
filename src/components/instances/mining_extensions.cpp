/*
 * Estimates a mining activity's amount from its last update and its planned end.
 */
#include "components/instances/mining_extensions.h"

namespace Brask::MiningActivityDetailDataExtension {

int64_t ComputeAmountAtTime(const MiningActivityDetailData& data, int64_t time) {
    if (time >= data.EndTime) return data.EndAmount;
    if (time <= data.UpdatedTime) return data.UpdatedAmount;

    // Here UpdatedTime < time < EndTime, so the divisor is not 0. From 50 at 1000 to 150 at 3000,
    // time 1500 gives 75.
    const auto span = [](int64_t from, int64_t to) { return static_cast<float>(WrappingSubtract(to, from)); };
    const float fraction = span(data.UpdatedTime, time) / span(data.UpdatedTime, data.EndTime);
    return RoundToInt(static_cast<float>(data.UpdatedAmount) + fraction * span(data.UpdatedAmount, data.EndAmount));
}

}  // namespace Brask::MiningActivityDetailDataExtension

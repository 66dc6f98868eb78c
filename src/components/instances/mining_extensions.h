#pragma once

#include "components/messages/progress.h"

namespace Brask::MiningActivityDetailDataExtension {

/// The amount mined by a universe time (ms): it moves linearly from the last update to the end, and stays level
/// outside.
int64_t ComputeAmountAtTime(const MiningActivityDetailData& data, int64_t time);

}  // namespace Brask::MiningActivityDetailDataExtension

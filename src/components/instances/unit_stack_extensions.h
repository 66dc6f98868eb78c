#pragma once

#include "components/messages/unit_stacks.h"

namespace Brask {

namespace UnitStackDataExtension {

/// Splits a stack's ships into those drawn healthy, damaged and destroyed, by the share of its hull that is lost.
void ComputeVisualCounts(const UnitStackData& data, int64_t& healthy, int64_t& damaged, int64_t& destroyed);

}  // namespace UnitStackDataExtension

namespace UnitStatusDataExtension {

/// As for a `UnitStackData`, from the totals.
void ComputeVisualCounts(const UnitStatusData& data, int64_t& healthy, int64_t& damaged, int64_t& destroyed);
Ref<UnitStatusData> Clone(const UnitStatusData& data);

}  // namespace UnitStatusDataExtension
}  // namespace Brask

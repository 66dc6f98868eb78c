#pragma once

#include "core/enum.h"

namespace Brask::GameViewStateDataUtil {

/// Where a visit to the sector map opens; the value of the navigation property "SectorFocus".
BRASK_ENUM(SectorFocus, Overview, RegularView, PoiInspection, ActivityView, FleetInspection);

}  // namespace Brask::GameViewStateDataUtil

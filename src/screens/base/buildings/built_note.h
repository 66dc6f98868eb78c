#pragma once

#include <cstdint>

#include "core/string.h"

namespace Brask {

class IServiceContext;

/// Schedules the device's note that the building just ordered on a free slot is built, `seconds` from now, under the
/// slot's name ("build_{slot}"). Each screen that starts a construction schedules it as it sends the order: the
/// server may tell nothing more of the building until it stands, and the base's processor moves a note only when the
/// building changes. A note that the device refuses (no player signed in yet) is logged and left out.
void ScheduleBuiltNote(IServiceContext& services, const String& buildingTemplate, int32_t slotId, int64_t seconds);

}  // namespace Brask

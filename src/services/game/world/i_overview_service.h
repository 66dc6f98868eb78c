#pragma once

#include "core/delegate.h"
#include "core/enum.h"

namespace Brask {

BRASK_ENUM(OverviewTypes, None, Overview);

/// The top-down camera mode of the sector map: entered by pinching on at the zoom limit, left by a tap.
class IOverviewService : public virtual Object {
public:
    virtual bool OverviewActive() const = 0;
    /// Ignored while there is no game camera.
    virtual void SetOverviewType(OverviewTypes type) = 0;
    /// The camera distance that frames the sector.
    virtual float GetOverviewDistance() const = 0;
    /// Reads the touches; the sector map calls it every frame.
    virtual void OnUpdate() = 0;

    Event<OverviewTypes> OverviewTypeChanged;
};

}  // namespace Brask

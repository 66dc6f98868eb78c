#pragma once

#include "core/object.h"

namespace Brask {

class IServiceContext;

/// The watermark over every screen, as the states that load a game view start it.
class IWatermarkController : public virtual Object {
public:
    /// Reads the player's texts again and shows the watermark once a name is known.
    virtual void Initialize(IServiceContext& serviceContext) = 0;
    virtual bool IsInitialized() const = 0;
};

}  // namespace Brask

#pragma once

#include "engine/platform/device.h"

namespace Brask {

/// Tells which platform the game runs as.
class IEngineApplication : public virtual Object {
public:
    virtual Engine::RuntimePlatform Platform() const = 0;
};

}  // namespace Brask

/*
 * Tells callers that hold only the contracts interface which platform the game runs on.
 */
#pragma once

#include "contracts/app/i_engine_application.h"

namespace Brask {

class EngineApplication final : public IEngineApplication {
public:
    Engine::RuntimePlatform Platform() const override { return Engine::Device::Description().Platform; }
};

}  // namespace Brask

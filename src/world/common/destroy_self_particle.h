#pragma once

#include "engine/scene/component.h"

namespace Brask {

/// Destroys its object once its particle effect has run its course.
class DestroySelfParticle final : public Engine::Component {
public:
    static void Describe(Fields<DestroySelfParticle>& fields) { fields.Base<Component>(); }

private:
    void OnWake() override;
};

}  // namespace Brask

#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace Brask {

/// Flips the active state of listed objects from animation events.
class AnimationEventController final : public Engine::Component {
public:
    static void Describe(Fields<AnimationEventController>& fields);

    void ToggleTarget(int targetID);

    std::vector<Ref<Engine::SceneObject>> Targets;
};

}  // namespace Brask

#pragma once

#include "engine/scene/component.h"

namespace Brask {

/// Switches components off while any full-screen panel covers the world, so that what is hidden costs nothing.
class FullScreenPanelComponentManager final : public Engine::Component {
public:
    static void Describe(Fields<FullScreenPanelComponentManager>& fields);

    static void FullScreenActivated();
    static void FullScreenDeactivated();

    std::vector<Ref<Engine::Component>> ManagedBehaviours;

private:
    void OnEnable() override;
    void OnDisable() override { RemoveBehavioursFromGlobal(); }
    void RemoveBehavioursFromGlobal();
};

}  // namespace Brask

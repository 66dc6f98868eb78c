#pragma once

#include "core/object.h"

namespace Brask {

namespace Engine {
class SceneObject;
}

/// Hands the UI services what a loaded UI scene carries under its roots: its layers and scrims, its panel and popup
/// providers and its cross-layer anchors. The boot steps that load the boot UI and the game's UI call it.
class IUIRootSetup : public virtual Object {
public:
    /// The boot UI's root: its layers, and the panel and popup manifests on the root itself.
    virtual void RegisterBootflowRoot(Engine::SceneObject& root) = 0;

    /// One root of the game's UI scene: its scrims and layers. Gives the object of the root's first layer, or null when
    /// it has none.
    virtual Ref<Engine::SceneObject> RegisterGameLayers(Engine::SceneObject& root) = 0;

    /// One root of the game's UI scene, once its layers are in: its popup provider and cross-layer anchors.
    virtual void RegisterGameProviders(Engine::SceneObject& root) = 0;

    /// The game's panels open under the first layer of the game's UI.
    virtual void RegisterGamePanelProvider(const Ref<Engine::SceneObject>& firstLayer) = 0;
};

}  // namespace Brask

#pragma once

#include "foundation/entity/data.h"

namespace Brask {

namespace Engine {
class SceneObject;
}

/// The scene object that was made for the entity.
class SceneObjectData final : public RuntimeOnlyData<SceneObjectData> {
public:
    Ref<Engine::SceneObject> SceneObject;
};

/// Marks an entity for which a live subscription has delivered data.
class SubscriptionViewData final : public RuntimeOnlyData<SubscriptionViewData> {};

/// The entity can be picked by touch.
class SelectableInstanceData final : public RuntimeOnlyData<SelectableInstanceData> {
public:
    bool Selectable = true;
};

/// Marks the current selection.
class SelectedInstanceData final : public RuntimeOnlyData<SelectedInstanceData> {};

}  // namespace Brask

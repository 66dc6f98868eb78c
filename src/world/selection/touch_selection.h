#pragma once

#include <vector>

#include "contracts/world/i_touch_selection.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

class IEventSystemService;

/// Picks what a single tap on the world lies over: a button placed in the world is pressed, or else the nearest
/// selectable entity becomes the game's selection; a tap on nothing selectable clears it. The active state of each
/// world screen makes one when it is entered and steps it every frame.
class TouchSelection final : public ITouchSelection {
public:
    explicit TouchSelection(IServiceContext& services);

    bool IsAcceptingTouches() const override { return m_isAcceptingTouches; }
    void SetIsAcceptingTouches(bool accepting) override { m_isAcceptingTouches = accepting; }

    /// Handles at most one tap.
    void OnUpdate(float deltaTime) override;
    /// Selects nothing.
    void Deselect() override { Select(nullptr); }
    bool TapSelectableEntryByName(const String& objectName) override;
    /// Selects the entity of the object, or of its nearest ancestor that has one, if it is selectable.
    bool TapSelectableEntryIfPossible(const Engine::SceneObject& sceneObject);
    /// Presses the object's world button, if it has one.
    bool TapCanvaslessButtonIfPossible(const Engine::SceneObject& sceneObject);
    void TappedSelectableEntity(Ref<RuntimeEntity> entity) { Select(std::move(entity)); }
    bool ShouldSelectEntity(const Ref<RuntimeEntity>& /*entity*/) const { return true; }

private:
    /// Nearest first; the first hit that presses or selects ends it.
    void ProcessRaycast(std::vector<Engine::RaycastHit>& hits);
    void Select(Ref<RuntimeEntity> entity);

    bool m_isAcceptingTouches = true;
    Ref<IEventSystemService> m_eventSystemService;
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask

#pragma once

#include "core/enum.h"
#include "core/vectors.h"
#include "engine/scene/scene_object.h"

// A component takes part in input by implementing some of these interfaces. An event goes to the enabled components of
// the first object that has a handler for it, from the graphic that was hit upwards.
namespace Brask::Engine {

/// Canvas units for one notch of the wheel.
inline constexpr float WheelUnitsPerNotch = 50;

class Camera;

BRASK_ENUM(PointerButton, Left, Right, Middle);

/// A finger or a mouse button. Positions are screen pixels from the bottom left.
struct PointerEvent {
    /// The left mouse button; the right and middle ones are -2 and -3, and touches have their finger ids.
    static constexpr int MouseId = -1;

    int PointerId = MouseId;
    PointerButton Button = PointerButton::Left;
    Vector2 Position{0};
    /// The movement since the last frame.
    Vector2 Delta{0};
    Vector2 PressPosition{0};
    /// In canvas units; positive towards the top left of what is scrolled.
    Vector2 WheelDelta{0};
    /// The object of the graphic under the pointer.
    Ref<SceneObject> Hit;
    /// The event camera of the canvas that was pressed; null for an overlay.
    Ref<Camera> PressCamera;
    bool IsDragging = false;
};

/// The release goes to the object that got the press. It comes early when another object starts to be dragged.
class IPressHandler : public virtual Object {
public:
    virtual void OnPointerDown(const PointerEvent& /*event*/) {}
    virtual void OnPointerUp(const PointerEvent& /*event*/) {}
};

/// A press and a release on the same object, with no drag of another object between them.
class IClickHandler : public virtual Object {
public:
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};

/// These reach the object under the pointer and all its ancestors.
class IHoverHandler : public virtual Object {
public:
    virtual void OnPointerEnter(const PointerEvent& /*event*/) {}
    virtual void OnPointerExit(const PointerEvent& /*event*/) {}
};

class IDragHandler : public virtual Object {
public:
    /// At the press, before it is known whether a drag follows.
    virtual void OnPotentialDrag(const PointerEvent& /*event*/) {}
    virtual void OnBeginDrag(const PointerEvent& /*event*/) {}
    virtual void OnDrag(const PointerEvent& event) = 0;
    virtual void OnEndDrag(const PointerEvent& /*event*/) {}
    /// Without the threshold the drag begins at the first movement.
    virtual bool UsesDragThreshold() const { return true; }
};

class IWheelHandler : public virtual Object {
public:
    virtual void OnWheel(const PointerEvent& event) = 0;
};

/// For the event system's selected object.
class ISelectionHandler : public virtual Object {
public:
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    /// In every frame while selected.
    virtual void OnUpdateSelected() {}
};

}  // namespace Brask::Engine

#pragma once

namespace Brask::Engine {

class Drawable;
class SceneObject;
class Transform;

/// What the scene tells the render world: transforms and objects hold the first of their drawables and report here
/// when those move, change layer or pass to a new transform. The render world installs itself when it is made, which
/// is before any drawable is added, so whatever holds a drawable finds it in place.
class IDrawableTracker {
public:
    /// The drawables that start at `first` (and go on along their transform's list) moved.
    virtual void MarkMoved(Drawable* first) = 0;
    virtual void LayerChanged(const SceneObject& object) = 0;
    /// A transform took the place of another on its object.
    virtual void MoveDrawables(Transform& from, Transform& to) = 0;
    /// Which transforms share their parent's pose may have changed: one was linked or unlinked, or its local pose
    /// became or stopped being the identity. Whose pose a drawable has must be looked up again.
    virtual void PoseSharingChanged() = 0;

    /// Null while there is no render world.
    static IDrawableTracker* Instance();
    static void SetCurrent(IDrawableTracker* tracker);

protected:
    ~IDrawableTracker() = default;
};

}  // namespace Brask::Engine

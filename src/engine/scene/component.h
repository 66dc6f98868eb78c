#pragma once

#include <vector>

#include "core/delegate.h"
#include "core/fields.h"
#include "core/routine.h"
#include "engine/scene/engine_object.h"

namespace Brask::Engine {

class Component;
class SceneObject;
class Transform;

/// What the engine and the canvas tell the components of an active object; see `SceneObject::Notify`.
enum class Notification { ParentChanged, ChildrenChanged, RectSizeChanged, BecameVisible, BecameInvisible };

/// Which objects a search up or down the hierarchy looks at.
enum class Include { ActiveOnly, Inactive };

/// A routine that was started on a component. Letting go of the handle does not stop it.
class RoutineHandle final : public Object {
public:
    RoutineHandle(Routine routine, Component& owner);

    bool IsRunning() const { return !m_routine.IsDone(); }
    /// May be called from inside the routine, which then ends at its next wait.
    void Stop();

private:
    friend class Component;
    friend class Scheduler;

    void Resume();

    Routine m_routine;
    WeakRef<Component> m_owner;
    int m_resumedFrame = 0;
};

/// A piece of behaviour on a scene object. Make one with `SceneObject::AddComponent`, a scene document or
/// `Instantiate`. The constructor runs before it has its object and its fields, so set-up belongs in `OnWake`.
///
/// When a component is destroyed, its described members let go of destroyed objects and components, so authored
/// references may form circles. Any other member that points back into the scene should be a `WeakRef`.
class Component : public EngineObject {
public:
    ~Component() override;
    static void Describe(Fields<Component>& fields);

    /// Stays valid after either has been destroyed.
    const Ref<SceneObject>& GetSceneObject() const { return m_object; }
    const Ref<Transform>& GetTransform() const;
    /// The name of the scene object.
    const String& Name() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    /// True from `OnEnable` until `OnDisable`.
    bool IsActiveAndEnabled() const { return m_live; }
    bool IsAwake() const { return m_stage >= Stage::Waking; }

    // These ask the scene object, and are defined with it: include scene_object.h to use them.
    template <class T>
    Ref<T> GetComponent() const;
    template <class T>
    std::vector<Ref<T>> GetComponents() const;
    template <class T>
    Ref<T> GetComponentInParent(Include include = Include::Inactive) const;
    template <class T>
    Ref<T> GetComponentInChildren(Include include = Include::ActiveOnly) const;
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(Include include = Include::ActiveOnly) const;

    /// Runs the routine up to its first wait, then resumes it once a frame after the frame hooks. It stops when the
    /// object is deactivated or this is destroyed, but not when this is merely disabled. On an inactive object it logs
    /// an error and returns a handle that is not running.
    Ref<RoutineHandle> StartRoutine(Routine routine);
    void StopAllRoutines();
    int RoutineCount() const { return static_cast<int>(m_routines.size()); }

    /// Calls back after `delay` seconds of scaled time, and then every `interval` if that is above 0. Calls go on while
    /// the object is inactive, and end when this is destroyed.
    void CallAfter(float delay, Action callback, float interval = 0);

protected:
    Component();

    // An error that leaves a hook is logged, and the engine goes on.

    /// Once, inside the call that first makes the object active with this on it, even when this is disabled.
    virtual void OnWake() {}
    virtual void OnEnable() {}
    /// Once, in a later step of the frame loop and before the first frame hook, while active and enabled.
    virtual void OnStart() {}
    virtual void OnDisable() {}
    /// After `OnDisable`, and only if it woke. Everything that is being destroyed with it still tests true.
    virtual void OnDestroy() {}

    // These reach every component of an active object, enabled or not.
    virtual void OnFocusChanged(bool /*focused*/) {}
    virtual void OnPauseChanged(bool /*paused*/) {}
    virtual void OnQuitting() {}
    /// The object or one of its ancestors got another parent.
    virtual void OnParentChanged() {}
    /// A direct child came, went or changed its place.
    virtual void OnChildrenChanged() {}
    virtual void OnRectSizeChanged() {}
    /// A camera began, or the last one ceased, to see a drawable on the object.
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}

    /// An animation clip wrote to described fields directly; bring whatever depends on them up to date.
    virtual void OnFieldsAnimated() {}

    void TearDown() override;

private:
    friend class Animator;
    friend class PlayableDirector;
    friend class HierarchyBuilder;
    friend class RoutineHandle;
    friend class SceneObject;
    friend class Scheduler;
    friend class Transform;
    friend class World;

    enum class Stage { Asleep, Waking, Awake, Started, Ended };

    // Override these two freely. They are private because the defaults take the component off the frame lists, so an
    // override must not call them.
    virtual void OnFrame();
    virtual void OnLateFrame();

    /// Runs whichever of wake, enable and disable the current flags call for.
    void Reconcile();
    void RunHook(void (Component::*hook)());
    void RunHook(void (Component::*hook)(bool), bool argument);
    void End();
    void Release();

    /// A place on one of the scheduler's lists.
    struct FrameSlot {
        int Index = -1;
        bool HasHook = true;
    };

    // Strong, so that a held component stays usable. The object lets go of its components when it is destroyed.
    Ref<SceneObject> m_object;
    std::vector<Ref<RoutineHandle>> m_routines;
    FrameSlot m_frameSlot;
    FrameSlot m_lateFrameSlot;
    Stage m_stage = Stage::Asleep;
    bool m_enabled = true;
    bool m_live = false;
    bool m_dying = false;
};

}  // namespace Brask::Engine

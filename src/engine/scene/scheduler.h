#pragma once

#include "engine/scene/component.h"

namespace Brask::Engine {

/// Keeps what is due in later frames: starts, frame hooks, delayed calls, routines and destroys. Internal to the
/// engine.
class Scheduler {
public:
    static Scheduler& Instance();

    /// Puts an enabled component on the start queue, or on the frame lists once it has started.
    void Add(Component& component);
    void Remove(Component& component);
    void AddRoutine(Ref<RoutineHandle> routine) { m_routines.push_back(std::move(routine)); }
    void AddCall(Component& owner, float delay, Action callback, float interval);
    void AddDestroy(Ref<EngineObject> target, float delay);

    void RunStarts();
    void RunFrameHooks() { m_frameList.Run(); }
    void RunCalls();
    void RunRoutines();
    void RunLateFrameHooks() { m_lateFrameList.Run(); }
    void RunDestroys();

    /// How many components have a frame or late-frame hook to run.
    int FrameHookCount() const { return m_frameList.Count() + m_lateFrameList.Count(); }

private:
    /// The components that one hook is called on, in order of joining. Leaving makes a hole, which the next run closes.
    class HookList {
    public:
        HookList(Component::FrameSlot Component::* slot, void (Component::*hook)()) : m_slot(slot), m_hook(hook) {}

        void Add(Component& component);
        void Remove(Component& component);
        void Run();
        int Count() const { return static_cast<int>(m_components.size()) - m_holes; }

    private:
        void CloseHoles();

        Component::FrameSlot Component::* m_slot;
        void (Component::*m_hook)();
        std::vector<Ref<Component>> m_components;
        int m_holes = 0;
        bool m_isRunning = false;
    };

    struct DelayedCall {
        Ref<Component> Owner;
        Action Callback;
        double Due;
        float Interval;
    };

    struct PendingDestroy {
        Ref<EngineObject> Target;
        double Due;
    };

    std::vector<Ref<Component>> m_starts;
    HookList m_frameList{&Component::m_frameSlot, &Component::OnFrame};
    HookList m_lateFrameList{&Component::m_lateFrameSlot, &Component::OnLateFrame};
    std::vector<DelayedCall> m_calls;
    std::vector<Ref<RoutineHandle>> m_routines;
    std::vector<PendingDestroy> m_destroys;
};

}  // namespace Brask::Engine

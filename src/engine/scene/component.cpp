/*
 * Carries a component from waking to its end and runs the routines started on it. A change to a
 * flag is followed by Reconcile, which compares what the flags call for with what has been done
 * and runs the hooks that are due; teardown goes through it too. Hooks and routines run inside
 * Guard, which logs a standard exception and lets the caller go on. A component holds its routine
 * handles strongly, and they point back weakly.
 */
#include "engine/scene/component.h"

#include "core/engine_log.h"
#include "core/fields.h"
#include "engine/scene/references.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scheduler.h"
#include "engine/scene/time.h"

namespace Brask::Engine {
namespace {

template <class Work>
void Guard(const Component& component, Work&& work) {
    try {
        work();
    } catch (const std::exception& error) {
        const auto& object = component.GetSceneObject();
        EngineLog::Exception(error, fmt::format("{} on {}", TypeName(typeid(component)), object->Path()));
    }
}

}  // namespace

RoutineHandle::RoutineHandle(Routine routine, Component& owner) : m_routine(std::move(routine)), m_owner(&owner) {}

void RoutineHandle::Stop() {
    // Leaving the owner's list may drop the last reference to this handle, so it holds itself
    // until the routine has stopped. A second call finds no owner and skips the list.
    const Ref self(this);
    const Ref<Component> owner = std::exchange(m_owner, nullptr).Lock();
    if (owner.Get()) RemoveFirst(owner->m_routines, self);
    m_routine.Stop();
}

void RoutineHandle::Resume() {
    const Ref<Component> owner = m_owner.Lock();
    if (!owner) return;
    m_resumedFrame = Time::FrameNumber();
    Guard(*owner, [&] { m_routine.Resume(Time::DeltaTime(), Time::UnscaledDeltaTime()); });
    if (m_routine.IsDone()) Stop();
}

Component::Component() = default;
Component::~Component() = default;

void Component::Describe(Fields<Component>& fields) {
    fields.Method("SetEnabled", &Component::SetEnabled);
}

const Ref<Transform>& Component::GetTransform() const {
    return m_object->GetTransform();
}

const String& Component::Name() const {
    return m_object->Name();
}

void Component::SetEnabled(bool enabled) {
    m_enabled = enabled;
    Reconcile();
}

Ref<RoutineHandle> Component::StartRoutine(Routine routine) {
    auto handle = Make<RoutineHandle>(std::move(routine), *this);
    if (m_dying || !m_object->ActiveInHierarchy()) {
        EngineLog::Error(fmt::format("A routine cannot start on {}, which is inactive", m_object->Path()));
        handle->Stop();
        return handle;
    }
    // Listed before the first run, because a routine that ends at once is taken off again by Stop.
    // Added afterwards, it would stay listed though finished.
    m_routines.push_back(handle);
    handle->Resume();
    if (handle->IsRunning()) Scheduler::Instance().AddRoutine(handle);
    return handle;
}

void Component::StopAllRoutines() {
    const Ref self(this);  // A routine may hold the last reference.
    // Stop erases from m_routines, so the loop walks a list moved out of it.
    for (const auto& routine : std::exchange(m_routines, {})) routine->Stop();
}

void Component::CallAfter(float delay, Action callback, float interval) {
    Scheduler::Instance().AddCall(*this, delay, std::move(callback), interval);
}

void Component::OnFrame() {
    m_frameSlot.HasHook = false;
}

void Component::OnLateFrame() {
    m_lateFrameSlot.HasHook = false;
}

void Component::Reconcile() {
    const Ref self(this);
    const auto isActive = [&] { return !m_dying && m_object && m_object->ActiveInHierarchy(); };
    if (m_stage == Stage::Asleep && isActive()) {
        // While OnWake runs the stage is Waking, so a nested SetEnabled neither wakes the
        // component twice nor enables it early. If OnWake destroys it, End has set Ended, which
        // the check below leaves alone.
        m_stage = Stage::Waking;
        RunHook(&Component::OnWake);
        if (m_stage == Stage::Waking) m_stage = Stage::Awake;
    }
    if (!isActive()) StopAllRoutines();

    const bool live = m_enabled && isActive() && m_stage >= Stage::Awake;
    if (live == m_live) return;
    // Set before the hook, so that an OnEnable which calls SetEnabled(false) finds a change to
    // make and gets its OnDisable.
    m_live = live;
    live ? Scheduler::Instance().Add(*this) : Scheduler::Instance().Remove(*this);
    RunHook(live ? &Component::OnEnable : &Component::OnDisable);
}

void Component::RunHook(void (Component::*hook)()) {
    Guard(*this, [&] { (this->*hook)(); });
}

void Component::RunHook(void (Component::*hook)(bool), bool argument) {
    Guard(*this, [&] { (this->*hook)(argument); });
}

void Component::TearDown() {
    if (m_dying) return;
    End();
    MarkDestroyed();
    if (m_object.Get()) RemoveFirst(m_object->m_components, this);
    Release();
}

void Component::End() {
    if (std::exchange(m_dying, true)) return;
    // With m_dying set this counts as inactive: routines stop, and OnDisable runs if the component
    // was live.
    Reconcile();
    if (m_stage == Stage::Asleep) return;
    m_stage = Stage::Ended;
    RunHook(&Component::OnDestroy);
}

void Component::Release() {
    m_dying = true;
    m_live = false;
    StopAllRoutines();
    CatchAndLog("releasing a component",
                [&] { VisitReferences(*this, [](const EngineObject& target) { return !target.IsDestroyed(); }); });
}

}  // namespace Brask::Engine

/*
 * Queues work for later and runs one kind of it per Run call. An enabled component waits for
 * RunStarts, which marks it started and passes it to Add again, this time onto the frame lists.
 * The loops go by index, because a hook or callback may append to the list being run. Spent
 * entries are swept out after the loop, so indices hold while it runs.
 */
#include "engine/scene/scheduler.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/scene/time.h"

namespace Brask::Engine {
namespace {

double DueAfter(float delay) {
    // A negative delay counts as zero.
    return Time::PreciseNow() + (delay > 0 ? delay : 0);
}

}  // namespace

Scheduler& Scheduler::Instance() {
    return Global<Scheduler>::Get();
}

void Scheduler::Add(Component& component) {
    if (component.m_stage != Component::Stage::Started) {
        // A component enabled twice before its start may be queued twice; RunStarts skips the
        // second entry, as the stage is then Started.
        m_starts.emplace_back(&component);
        return;
    }
    m_frameList.Add(component);
    m_lateFrameList.Add(component);
}

void Scheduler::Remove(Component& component) {
    m_frameList.Remove(component);
    m_lateFrameList.Remove(component);
}

void Scheduler::AddCall(Component& owner, float delay, Action callback, float interval) {
    m_calls.push_back({&owner, std::move(callback), DueAfter(delay), interval});
}

void Scheduler::AddDestroy(Ref<EngineObject> target, float delay) {
    m_destroys.push_back({std::move(target), DueAfter(delay)});
}

void Scheduler::RunStarts() {
    // By index, because a start hook may make more components, which start in the same step.
    for (size_t i = 0; i < m_starts.size(); ++i) {
        const Ref<Component> component = m_starts[i];
        // Remove leaves the start queue alone, so a component disabled in the meantime is dropped
        // here and must be added again.
        if (!component->m_live || component->m_stage != Component::Stage::Awake) continue;
        component->m_stage = Component::Stage::Started;
        // Joins the lists before its hook runs, so that a hook that disables the component can
        // take it off again.
        Add(*component);
        component->RunHook(&Component::OnStart);
    }
    m_starts.clear();
}

void Scheduler::RunCalls() {
    const double now = Time::PreciseNow();
    // The count is fixed first, so calls added by a callback wait for the next run.
    for (size_t i = 0, count = m_calls.size(); i < count; ++i) {
        if (m_calls[i].Due > now || !m_calls[i].Owner) continue;
        // A copy, since a callback that adds a call may reallocate the list.
        const DelayedCall call = m_calls[i];
        if (call.Interval > 0) {
            // Due at 1.0 with interval 0.5, a run at 1.2 sets 1.5. A run at 3.0 sets 3.0, so
            // missed repeats are not made up one by one.
            m_calls[i].Due = std::max(call.Due + call.Interval, now);
        } else {
            m_calls[i].Owner = nullptr;
        }
        CatchAndLog("a delayed call", call.Callback);
    }
    std::erase_if(m_calls, [](const DelayedCall& call) { return !call.Owner; });
}

void Scheduler::RunRoutines() {
    const int frame = Time::FrameNumber();
    for (size_t i = 0, count = m_routines.size(); i < count; ++i) {
        const Ref<RoutineHandle> routine = m_routines[i];
        // A routine already resumed in this frame waits for the next one.
        if (routine->m_resumedFrame != frame) routine->Resume();
    }
    std::erase_if(m_routines, [](const auto& routine) { return !routine->IsRunning(); });
}

void Scheduler::RunDestroys() {
    const double now = Time::PreciseNow();
    // The size is read anew each time, so destroys queued by a teardown run in this pass if they
    // are due by `now`.
    for (size_t i = 0; i < m_destroys.size(); ++i) {
        if (m_destroys[i].Due <= now) DestroyNow(Ref(m_destroys[i].Target));
    }
    std::erase_if(m_destroys, [](const PendingDestroy& pending) { return !pending.Target; });
}

void Scheduler::HookList::Add(Component& component) {
    auto& slot = component.*m_slot;
    // An index of 0 or more means the component is already on the list, which rules out
    // duplicates.
    if (!slot.HasHook || slot.Index >= 0) return;
    slot.Index = static_cast<int>(m_components.size());
    m_components.emplace_back(&component);
}

void Scheduler::HookList::Remove(Component& component) {
    const int index = std::exchange((component.*m_slot).Index, -1);
    if (index < 0) return;
    ++m_holes;
    // While the list runs it goes on holding the component, so that a hook that takes its own component off the list
    // is not left without it; the end of the run lets go.
    if (!m_isRunning) m_components[index] = nullptr;
}

void Scheduler::HookList::Run() {
    CloseHoles();
    m_isRunning = true;
    // A component is on the list at the index its slot names; a hook may take others off or put more on.
    for (size_t i = 0, count = m_components.size(); i < count; ++i) {
        Component& component = *m_components[i].Get();
        // If B leaves [A, B, C] and rejoins during the run, the list is [A, B, C, B] and B's slot
        // names 3. Entry 1 is passed over, and entry 3 lies beyond the count until the next run.
        if ((component.*m_slot).Index != static_cast<int>(i)) continue;
        component.RunHook(m_hook);
        // The flag is read again after the call, so a component whose flag was cleared meanwhile
        // leaves the list.
        if (!(component.*m_slot).HasHook) Remove(component);
    }
    m_isRunning = false;
    CloseHoles();
}

void Scheduler::HookList::CloseHoles() {
    if (std::exchange(m_holes, 0) == 0) return;
    std::erase_if(m_components, [&, index = 0](const auto& component) mutable {
        const int at = index++;
        return !component.Get() || (component.Get()->*m_slot).Index != at;
    });
    // The entries have moved up, so each slot must be given its new index, or Run would pass it
    // over.
    for (int index = 0; const auto& component : m_components) (component.Get()->*m_slot).Index = index++;
}

}  // namespace Brask::Engine

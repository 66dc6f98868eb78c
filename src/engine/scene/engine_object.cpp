#include "engine/scene/engine_object.h"

#include <mutex>

#include "engine/scene/scheduler.h"

namespace Brask::Engine {
namespace {

// Not a `Global`: ids stay unique across restarts, and assets may be made on other threads.
std::atomic<int> s_lastInstanceId = 0;

/// The live objects, oldest first. Not a `Global` either: objects outlive the globals of a run.
struct LiveList {
    std::mutex Lock;
    EngineObject* First = nullptr;
    EngineObject* Last = nullptr;
};

LiveList& Live() {
    static LiveList* list = new LiveList;  // never freed: objects may go after static destruction
    return *list;
}

}  // namespace

EngineObject::EngineObject() : m_instanceId(++s_lastInstanceId) {
    Link();
}

EngineObject::EngineObject(const EngineObject&) : m_instanceId(++s_lastInstanceId) {
    Link();
}

void EngineObject::Link() {
    m_self = this;
    LiveList& live = Live();
    const std::scoped_lock lock(live.Lock);
    m_previousLive = live.Last;
    (live.Last ? live.Last->m_nextLive : live.First) = this;
    live.Last = this;
}

EngineObject::~EngineObject() {
    LiveList& live = Live();
    const std::scoped_lock lock(live.Lock);
    (m_previousLive ? m_previousLive->m_nextLive : live.First) = m_nextLive;
    (m_nextLive ? m_nextLive->m_previousLive : live.Last) = m_previousLive;
}

std::vector<Ref<EngineObject>> EngineObject::AllLiveObjects() {
    std::vector<Ref<EngineObject>> held;
    {
        LiveList& live = Live();
        const std::scoped_lock lock(live.Lock);
        for (EngineObject* object = live.First; object; object = object->m_nextLive) {
            // Null for one that is being freed.
            if (Ref<EngineObject> locked = object->m_self.Lock(); locked.Get()) held.push_back(std::move(locked));
        }
    }
    // Only now, outside the lock: the last reference to a destroyed object frees it, which takes the lock again.
    std::erase_if(held, [](const Ref<EngineObject>& object) { return object->IsDestroyed(); });
    return held;
}

void Destroy(const Ref<EngineObject>& target, float delaySeconds) {
    if (target) Scheduler::Instance().AddDestroy(target, delaySeconds);
}

void DestroyNow(const Ref<EngineObject>& target) {
    if (const Ref<EngineObject> held = target) held->TearDown();
}

}  // namespace Brask::Engine

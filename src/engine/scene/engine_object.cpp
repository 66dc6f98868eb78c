#include "engine/scene/engine_object.h"

#include "engine/scene/scheduler.h"

namespace Brask::Engine {
namespace {

// Not a `Global`: ids stay unique across restarts, and assets may be made on other threads.
std::atomic<int> s_lastInstanceId = 0;

}  // namespace

EngineObject::EngineObject() : m_instanceId(++s_lastInstanceId) {}

void Destroy(const Ref<EngineObject>& target, float delaySeconds) {
    if (target) Scheduler::Get().AddDestroy(target, delaySeconds);
}

void DestroyNow(const Ref<EngineObject>& target) {
    if (const Ref<EngineObject> held = target) held->TearDown();
}

}  // namespace Brask::Engine

#include "foundation/pooling/archetype_object_pool.h"

#include "core/global.h"
#include "foundation/collections/list_extensions.h"

namespace Brask {
namespace {

ArchetypeObjectPool::IdleObjects& Idle() {
    return Global<ArchetypeObjectPool::IdleObjects, ArchetypeObjectPool>::Get();
}

}  // namespace

void ArchetypeObjectPool::AddToPool(const String& name, Ref<Engine::SceneObject> object) {
    Idle().GetOrAdd(name).Add(std::move(object));
}

Ref<Engine::SceneObject> ArchetypeObjectPool::Fetch(std::string_view name) {
    // An idle object stays under its last owner, and may have been destroyed with it.
    for (auto* objects = Idle().Find(name); objects && !objects->IsEmpty();) {
        if (auto object = ListExtensions::ExtractFirstIfExists(*objects)) return object;
    }
    return nullptr;
}

bool ArchetypeObjectPool::RemoveFromPool(std::string_view name, const Ref<Engine::SceneObject>& object) {
    auto* objects = Idle().Find(name);
    return objects && objects->RemoveIfExistsBySwapBack(object);
}

void ArchetypeObjectPool::PurgePool() {
    for (auto& [name, objects] : Idle()) {
        for (const auto& object : objects.Data()) Engine::Destroy(object);
        objects.Clear();
    }
}

const ArchetypeObjectPool::IdleObjects& ArchetypeObjectPool::GetArchetypePool() {
    return Idle();
}

}  // namespace Brask

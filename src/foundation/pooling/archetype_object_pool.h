#pragma once

#include "engine/scene/scene_object.h"
#include "foundation/collections/worry_free_list.h"

namespace Brask {

/// The process's idle scene objects, by the name of their template. Main thread only.
class ArchetypeObjectPool {
public:
    using IdleObjects = Map<String, WorryFreeList<Ref<Engine::SceneObject>>>;

    ArchetypeObjectPool() = delete;

    static void AddToPool(const String& name, Ref<Engine::SceneObject> object);
    /// Null when there is none.
    static Ref<Engine::SceneObject> Fetch(std::string_view name);
    /// Tells whether it was there.
    static bool RemoveFromPool(std::string_view name, const Ref<Engine::SceneObject>& object);
    /// Destroys every idle object.
    static void PurgePool();
    static const IdleObjects& GetArchetypePool();
};

}  // namespace Brask

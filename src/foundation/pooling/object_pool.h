#pragma once

#include "core/global.h"
#include "foundation/collections/list_extensions.h"
#include "foundation/scene/scene_object_utils.h"

namespace Brask {

struct ObjectPoolBaseSettings {
    /// Pools start empty and grow by one, whatever sizes they were asked for.
    static constexpr bool MinimizePoolSize = true;
};

/// Keeps objects for reuse: the last released is the first fetched. It makes them on demand, without limit, and never
/// shrinks until it is disposed. Main thread only.
template <class T>
class ObjectPoolBase : public virtual IDisposable {
public:
    static constexpr int kDefaultInitialPoolSize = 10;
    static constexpr int kDefaultPoolAllocationSize = 10;

    ObjectPoolBase(int initialPoolSize, int allocationSize)
        : m_initialPoolSize(ObjectPoolBaseSettings::MinimizePoolSize ? 0 : initialPoolSize),
          m_allocationSize(ObjectPoolBaseSettings::MinimizePoolSize ? 1 : allocationSize) {}

    void Initialize() { EnsurePoolSize(m_initialPoolSize); }
    /// Until that many are idle.
    void EnsurePoolSize(int size) {
        while (CountOf(m_objects) < size) {
            auto created = OnCreateObject();
            m_objects.push_back(std::move(created));
        }
    }
    bool IsInPool(const Ref<T>& object) const { return Contains(m_objects, object); }

    /// What `Fetch` would give.
    Ref<T> Peek() {
        while (!m_objects.empty() && !m_objects.back()) m_objects.pop_back();  // Destroyed while idle.
        if (m_objects.empty()) EnsurePoolSize(m_allocationSize);
        return ListExtensions::Last(m_objects);
    }
    virtual Ref<T> Fetch() {
        auto object = Peek();
        m_objects.pop_back();
        m_activeObjects.push_back(object);
        return object;
    }
    /// False for an object that this pool has not handed out.
    virtual bool Release(Ref<T> object) {
        if (!Deactivate(object)) return false;
        m_objects.push_back(std::move(object));
        return true;
    }
    void ReleaseAll() {
        while (!m_activeObjects.empty()) {
            const auto first = m_activeObjects.front();
            if (!Release(first)) Deactivate(first);  // It was destroyed while in use.
        }
    }
    /// Destroys active and idle objects alike.
    void Dispose() override {
        ReleaseAll();
        for (auto idle = std::exchange(m_objects, {}); !idle.empty(); idle.pop_back()) OnDestroyObject(idle.back());
    }

protected:
    virtual Ref<T> OnCreateObject() = 0;
    virtual void OnDestroyObject(const Ref<T>& object) = 0;

private:
    bool Deactivate(const Ref<T>& object) {
        const int index = IndexOf(m_activeObjects, object);
        if (index >= 0) ListExtensions::RemoveAtBySwapBack(m_activeObjects, index);
        return index >= 0;
    }

    int m_initialPoolSize;
    int m_allocationSize;
    std::vector<Ref<T>> m_objects;
    std::vector<Ref<T>> m_activeObjects;
};

/// A pool of copies of one scene component's object. Idle copies wait under a container.
template <class T>
class ComponentObjectPool final : public ObjectPoolBase<T> {
    using Base = ObjectPoolBase<T>;

public:
    /// Without a container, the pools of one `T` share an inactive one.
    static Ref<ComponentObjectPool> Create(Ref<T> componentTemplate,
                                           int initialPoolSize = Base::kDefaultInitialPoolSize,
                                           int allocationSize = Base::kDefaultPoolAllocationSize,
                                           Ref<Engine::SceneObject> poolContainer = nullptr) {
        auto pool = Make<ComponentObjectPool>(std::move(componentTemplate), initialPoolSize, allocationSize,
                                              poolContainer ? poolContainer : SharedContainer());
        pool->Initialize();
        return pool;
    }

    ComponentObjectPool(Ref<T> componentTemplate, int initialPoolSize, int allocationSize,
                        Ref<Engine::SceneObject> container)
        : Base(initialPoolSize, allocationSize),
          m_componentTemplate(std::move(componentTemplate)),
          m_container(std::move(container)) {}

    Ref<T> Fetch() override {
        auto object = Base::Fetch();
        if (ActivateOnFetch && object) SceneObjectUtils::SetActiveFast(object->GetSceneObject(), true);
        return object;
    }
    /// Deactivates the object and moves it under the container, even if it turns out not to be this pool's.
    bool Release(Ref<T> object) override {
        if (!object) return false;
        SceneObjectUtils::SetActiveFast(object->GetSceneObject(), false);
        object->GetSceneObject()->SetParent(Container(), Engine::Keep::Local);
        return Base::Release(std::move(object));
    }

    bool ActivateOnFetch = true;
    bool ActivateOnCreate = true;

private:
    static Ref<Engine::SceneObject> SharedContainer() {
        auto& shared = Global<WeakRef<Engine::SceneObject>, ComponentObjectPool>::Get();
        if (!shared) {
            shared = Engine::SceneObject::Create(String("ComponentObjectPool_") + FullTypeName(typeid(T)));
            shared->SetActive(false);
        }
        return shared.Lock();
    }
    /// Its own may have gone with its scene.
    Ref<Engine::SceneObject> Container() const { return m_container ? m_container : SharedContainer(); }

    Ref<T> OnCreateObject() override {
        auto copy = Engine::Instantiate(m_componentTemplate, Container());
        SceneObjectUtils::SetActiveFast(copy->GetSceneObject(), ActivateOnCreate);
        return copy;
    }
    void OnDestroyObject(const Ref<T>& object) override { Engine::Destroy(object->GetSceneObject()); }

    Ref<T> m_componentTemplate;
    Ref<Engine::SceneObject> m_container;
};

}  // namespace Brask

#pragma once

#include "foundation/pooling/object_pool.h"

namespace Brask {

/// The items of a list: a pool of copies for each template key, and one for the default template.
template <class T>
class UiItemPooler final : public Disposable {
public:
    using Pool = ComponentObjectPool<T>;

    /// Idle items wait under the container. The default template may be null.
    UiItemPooler(Ref<Engine::SceneObject> poolContainer, const Ref<T>& defaultTemplate, int initialPoolSize,
                 int poolGrowthIncrement)
        : m_poolContainer(std::move(poolContainer)),
          m_initialPoolSize(std::max(initialPoolSize, 1)),
          m_poolGrowthIncrement(std::max(poolGrowthIncrement, 1)),
          m_defaultItemPool(defaultTemplate ? CreatePool(defaultTemplate) : nullptr) {}

    /// The first template of a key wins.
    void AddTemplate(const String& templateKey, const Ref<T>& itemTemplate) {
        if (!TryGetPoolForKey(templateKey, false)) m_itemPoolMap.Add(templateKey, CreatePool(itemTemplate));
    }

    const Ref<Pool>& GetDefaultPool() const { return m_defaultItemPool; }

    // These two give null when there is no pool.
    Ref<Pool> TryGetPoolForKey(std::string_view templateKey, bool fallbackToDefault = true) const {
        const Ref<Pool> pool = m_itemPoolMap.GetOrDefault(templateKey);
        return pool || !fallbackToDefault ? pool : m_defaultItemPool;
    }
    Ref<T> TryFetch(std::string_view templateKey, bool fallbackToDefault = true) {
        const auto pool = TryGetPoolForKey(templateKey, fallbackToDefault);
        return pool ? pool->Fetch() : nullptr;
    }

    /// False when the item did not come from that key's pool.
    bool Release(std::string_view templateKey, const Ref<T>& item, bool fallbackToDefault = true) {
        const auto pool = TryGetPoolForKey(templateKey, fallbackToDefault);
        return pool && pool->Release(item);
    }

    void ReleaseAll() {
        if (m_defaultItemPool) m_defaultItemPool->ReleaseAll();
        for (const auto& [key, pool] : m_itemPoolMap) pool->ReleaseAll();
    }

private:
    Ref<Pool> CreatePool(const Ref<T>& itemTemplate) const {
        return Pool::Create(itemTemplate, m_initialPoolSize, m_poolGrowthIncrement, m_poolContainer);
    }

    void OnDispose() override {
        if (const auto pool = std::exchange(m_defaultItemPool, nullptr)) pool->Dispose();
        for (const auto& [key, pool] : std::exchange(m_itemPoolMap, {})) pool->Dispose();
    }

    Ref<Engine::SceneObject> m_poolContainer;
    int m_initialPoolSize;
    int m_poolGrowthIncrement;
    Ref<Pool> m_defaultItemPool;
    Map<String, Ref<Pool>> m_itemPoolMap;
};

}  // namespace Brask

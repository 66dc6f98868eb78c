#pragma once

#include "engine/runtime.h"
#include "foundation/binding/models/model_base.h"

namespace Brask {

/// Recycles disposed models of one class. A model is handed out again only once nothing else holds it, and without
/// the listeners of its last life. Low memory empties the pool.
template <class T>
class ModelObjectPool final : public Object {
public:
    ModelObjectPool() : ModelObjectPool([] { return Make<T>(); }) {}
    explicit ModelObjectPool(Delegate<Ref<T>()> objectGenerator) : m_objectGenerator(std::move(objectGenerator)) {
        if (!m_objectGenerator) throw ArgumentError("objectGenerator");
        Engine::Runtime::Events().LowMemory.Add(Bind(this, &ModelObjectPool::ClearPool));
    }

    /// The model in the first slot, whose place goes to the last one.
    Ref<T> GetObject() {
        while (!m_objects.empty()) {
            Ref<T> model = std::move(m_objects.front());
            if (m_objects.size() > 1) m_objects.front() = std::move(m_objects.back());
            m_objects.pop_back();
            if (model->RefCount() > 1) continue;  // It is freed by whoever lets go last.
            static_cast<ModelBase&>(*model).ResetForReuse();
            ++PoolHits;
            return model;
        }
        Ref<T> model = m_objectGenerator();
        static_cast<ModelBase&>(*model).m_createdFromPool = true;
        ++ObjectsCreated;
        return model;
    }

    /// Ignores a model that no pool made.
    void PutObject(const Ref<T>& item) {
        if (static_cast<ModelBase&>(*item).m_createdFromPool) m_objects.push_back(item);
    }
    void ClearPool() { m_objects.clear(); }
    int Count() const { return CountOf(m_objects); }

    int PoolHits = 0;
    int ObjectsCreated = 0;

private:
    std::vector<Ref<T>> m_objects;
    Delegate<Ref<T>()> m_objectGenerator;
};

/// Keeps shared models by key while views use them.
template <class T>
class UIModelCache {
public:
    /// Replaces one of the same key without disposing it.
    void AddModel(Ref<T> model, String key) { m_cachedModels.Set(std::move(key), std::move(model)); }
    bool HasModel(std::string_view key) const { return m_cachedModels.Contains(key); }
    Ref<T> TryGetModel(std::string_view key) const { return m_cachedModels.GetOrDefault(key); }
    const Map<String, Ref<T>>& CachedModels() const { return m_cachedModels; }
    int Count() const { return m_cachedModels.Count(); }

    void DisposeModel(std::string_view key) {
        if (const Ref<T> model = TryGetModel(key); m_cachedModels.Remove(key)) model->Dispose();
    }
    void DisposeAllModels() {
        for (const String& key : m_cachedModels.Keys()) DisposeModel(key);
    }
    /// Disposes those that nothing has shown for longer than the grace period.
    void DisposeUnreferencedModels(int currentFrame, int gracePeriodFrames) {
        for (const String& key : m_cachedModels.Keys()) {
            const Ref<T> model = TryGetModel(key);
            if (model && model->IsUnreferenced() && model->UnreferencedFrame() + gracePeriodFrames < currentFrame) {
                DisposeModel(key);
            }
        }
    }

private:
    Map<String, Ref<T>> m_cachedModels;
};

}  // namespace Brask

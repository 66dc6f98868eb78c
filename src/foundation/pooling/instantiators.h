#pragma once

#include "engine/scene/scene_object.h"

namespace Brask {

/// Decides when a copy of a template object is made for an owner, and where it comes from. The copy is a child of the
/// owner, placed as the template is. Main thread only.
class BaseInstantiator : public Object {
public:
    using ObjectRef = Ref<Engine::SceneObject>;

    explicit BaseInstantiator(ObjectRef archetype = nullptr) : m_archetype(std::move(archetype)) {}

    virtual ObjectRef BaseArchetype() const { return m_archetype; }
    virtual void SetBaseArchetype(ObjectRef archetype) { m_archetype = std::move(archetype); }
    /// The copy in use, or null.
    virtual ObjectRef Instance() const { return m_instance.Lock(); }
    virtual void SetInstance(const ObjectRef& instance) { m_instance = instance; }

    virtual void LoadObject(const ObjectRef& owner) = 0;
    virtual void RemoveObject(const ObjectRef& owner) = 0;
    /// The owner is being destroyed.
    virtual void DestroyObject(const ObjectRef& /*owner*/) {}

private:
    ObjectRef m_archetype;
    WeakRef<Engine::SceneObject> m_instance;
};

/// Makes one copy, and destroys it on removal.
class InstantInstantiator final : public BaseInstantiator {
public:
    using BaseInstantiator::BaseInstantiator;

    void LoadObject(const ObjectRef& owner) override;
    void RemoveObject(const ObjectRef& owner) override;
};

/// Shares copies through `ArchetypeObjectPool`. A removed copy stays under its owner, inactive, until another takes it.
class PooledInsantiator final : public BaseInstantiator {
public:
    using BaseInstantiator::BaseInstantiator;

    /// Does nothing for an owner that is a root.
    void LoadObject(const ObjectRef& owner) override;
    void RemoveObject(const ObjectRef& owner) override;
    void DestroyObject(const ObjectRef& owner) override;

private:
    bool HasCopyUnder(const ObjectRef& owner) const;
    ObjectRef GetArchetype(const ObjectRef& owner);

    bool m_isLoaded = false;
};

/// The real time that all budgeted instantiators, and the content bundles' `AssetInstantiator`, may spend together on
/// making copies in one frame. The first copy of a frame is always made.
class InstantiationBudget {
public:
    static constexpr float MAX_COST_PER_FRAME = 0.1f;

    InstantiationBudget() = delete;

    /// Runs and times the work, unless this frame's budget is spent; tells whether it ran.
    static bool TrySpend(const Action& work);
};

/// Spreads another instantiator's loads over frames: one that does not fit the budget is tried again every frame.
class BaseAssetInstantiator : public BaseInstantiator {
public:
    explicit BaseAssetInstantiator(Ref<BaseInstantiator> inner) : m_internalInstantiator(std::move(inner)) {}

    ObjectRef BaseArchetype() const override { return m_internalInstantiator->BaseArchetype(); }
    void SetBaseArchetype(ObjectRef archetype) override { m_internalInstantiator->SetBaseArchetype(archetype); }
    ObjectRef Instance() const override { return m_internalInstantiator->Instance(); }
    void SetInstance(const ObjectRef& instance) override { m_internalInstantiator->SetInstance(instance); }

    void LoadObject(const ObjectRef& owner) override;
    /// These two also give up a load that is still waiting.
    void RemoveObject(const ObjectRef& owner) override;
    void DestroyObject(const ObjectRef& owner) override;
    /// False when it has to wait.
    bool TryInstantiateAsset();

private:
    void DeferInstantiate() { TryInstantiateAsset(); }

    Ref<BaseInstantiator> m_internalInstantiator;
    WeakRef<Engine::SceneObject> m_owner;
    Subscriptions m_waiting;
};

/// An instantiator of class `Inner`, on the budget.
template <class Inner>
class BudgetedInstantiator final : public BaseAssetInstantiator {
public:
    explicit BudgetedInstantiator(ObjectRef archetype) : BaseAssetInstantiator(Make<Inner>(std::move(archetype))) {}
};

using BundledAssetInstantiator = BudgetedInstantiator<InstantInstantiator>;
using PooledBundledAssetInstantiator = BudgetedInstantiator<PooledInsantiator>;

/// Says what an instantiator does at each moment of its owner's life; this base does nothing.
class BaseInstantiatorLifecycleHelper : public Object {
public:
    using ObjectRef = Ref<Engine::SceneObject>;

    explicit BaseInstantiatorLifecycleHelper(Ref<BaseInstantiator> instantiator)
        : Instantiator(std::move(instantiator)) {}

    virtual void InstantiatorAwake(const ObjectRef& /*owner*/) {}
    virtual void InstantiatorStart(const ObjectRef& /*owner*/) {}
    virtual void InstantiatorOnEnable(const ObjectRef& /*owner*/) {}
    virtual void InstantiatorOnDestroy(const ObjectRef& /*owner*/) {}
    virtual void InstantiatorOnDisable(const ObjectRef& /*owner*/) {}

    const Ref<BaseInstantiator> Instantiator;
};

/// Loads when the owner wakes.
class InstantArchetypeInstantiatorLifecycleHelper final : public BaseInstantiatorLifecycleHelper {
public:
    using BaseInstantiatorLifecycleHelper::BaseInstantiatorLifecycleHelper;

    void InstantiatorAwake(const ObjectRef& owner) override { Instantiator->LoadObject(owner); }
};

/// Loads when the owner is enabled or starts.
class LazyArchetypeInstantiatorLifecycleHelper : public BaseInstantiatorLifecycleHelper {
public:
    using BaseInstantiatorLifecycleHelper::BaseInstantiatorLifecycleHelper;

    void InstantiatorStart(const ObjectRef& owner) override { Instantiator->LoadObject(owner); }
    void InstantiatorOnEnable(const ObjectRef& owner) override { Instantiator->LoadObject(owner); }
};

/// Also gives the copy back while the owner is disabled.
class PooledArchetypeInstantiatorLifecycleHelper final : public LazyArchetypeInstantiatorLifecycleHelper {
public:
    using LazyArchetypeInstantiatorLifecycleHelper::LazyArchetypeInstantiatorLifecycleHelper;

    void InstantiatorOnDestroy(const ObjectRef& owner) override { Instantiator->DestroyObject(owner); }
    void InstantiatorOnDisable(const ObjectRef& owner) override { Instantiator->RemoveObject(owner); }
};

}  // namespace Brask

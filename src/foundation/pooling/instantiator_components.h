#pragma once

#include "foundation/pooling/instantiators.h"

namespace Brask {

/// Puts a copy of `Archetype` under its object, at the moments that a lifecycle helper chooses.
class InstantiatorComponent : public Engine::Component {
public:
    static void Describe(Fields<InstantiatorComponent>& fields);

    /// The copy in use, or null.
    Ref<Engine::SceneObject> Instance() const { return m_helper ? m_helper->Instantiator->Instance() : nullptr; }

    Ref<Engine::SceneObject> Archetype;

protected:
    virtual Ref<BaseInstantiatorLifecycleHelper> CreateHelper() const = 0;

private:
    void OnWake() override;
    void OnStart() override { Tell(&BaseInstantiatorLifecycleHelper::InstantiatorStart); }
    void OnEnable() override { Tell(&BaseInstantiatorLifecycleHelper::InstantiatorOnEnable); }
    void OnDisable() override { Tell(&BaseInstantiatorLifecycleHelper::InstantiatorOnDisable); }
    void OnDestroy() override { Tell(&BaseInstantiatorLifecycleHelper::InstantiatorOnDestroy); }
    void Tell(void (BaseInstantiatorLifecycleHelper::*moment)(const Ref<Engine::SceneObject>&));

    Ref<BaseInstantiatorLifecycleHelper> m_helper;
};

/// Copies as it wakes, unless the template's name asks for pooling or laziness.
class ArchetypeInstantiator final : public InstantiatorComponent {
public:
    /// Matched anywhere in the template's name, this one first. Empty unless set.
    static String& PoolRegex();
    static String& LazyRegex();

private:
    Ref<BaseInstantiatorLifecycleHelper> CreateHelper() const override;
};

/// Copies when it is first enabled.
class LazyArchetypeInstantiator final : public InstantiatorComponent {
    Ref<BaseInstantiatorLifecycleHelper> CreateHelper() const override;
};

/// Has a pooled copy while it is enabled.
class PooledArchetypeInstantiator final : public InstantiatorComponent {
    Ref<BaseInstantiatorLifecycleHelper> CreateHelper() const override;
};

/// When first enabled, makes a copy at its own place in the world, as a root.
class WorldSpaceInstantiator final : public Engine::Component {
public:
    static void Describe(Fields<WorldSpaceInstantiator>& fields);

    Ref<Engine::SceneObject> ArchetypeToSpawn;
    bool DestroyWithParent = true;

private:
    void OnEnable() override;
    void OnDestroy() override;

    WeakRef<Engine::SceneObject> m_spawned;
};

}  // namespace Brask

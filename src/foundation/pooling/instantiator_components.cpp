#include "foundation/pooling/instantiator_components.h"

#include "core/fields.h"
#include "core/global.h"
#include "core/pattern.h"

namespace Brask {
namespace {

using HelperRef = Ref<BaseInstantiatorLifecycleHelper>;

struct NamePatterns {
    String Pool = "";
    String Lazy = "";
};

bool Matches(const String& expression, const Ref<Engine::SceneObject>& archetype) {
    return !expression.IsNullOrEmpty() && Pattern(expression).IsMatch(archetype->Name());
}

HelperRef MakePooled(const Ref<Engine::SceneObject>& archetype) {
    return Make<PooledArchetypeInstantiatorLifecycleHelper>(Make<PooledInsantiator>(archetype));
}

HelperRef MakeLazy(const Ref<Engine::SceneObject>& archetype) {
    return Make<LazyArchetypeInstantiatorLifecycleHelper>(Make<InstantInstantiator>(archetype));
}

}  // namespace

void InstantiatorComponent::Describe(Fields<InstantiatorComponent>& fields) {
    fields.Base<Component>().Add("Archetype", &InstantiatorComponent::Archetype);
}

void InstantiatorComponent::OnWake() {
    m_helper = CreateHelper();
    Tell(&BaseInstantiatorLifecycleHelper::InstantiatorAwake);
}

void InstantiatorComponent::Tell(void (BaseInstantiatorLifecycleHelper::*moment)(const Ref<Engine::SceneObject>&)) {
    if (m_helper) ((*m_helper).*moment)(GetSceneObject());
}

String& ArchetypeInstantiator::PoolRegex() {
    return Global<NamePatterns>::Get().Pool;
}

String& ArchetypeInstantiator::LazyRegex() {
    return Global<NamePatterns>::Get().Lazy;
}

HelperRef ArchetypeInstantiator::CreateHelper() const {
    if (Matches(PoolRegex(), Archetype)) return MakePooled(Archetype);
    if (Matches(LazyRegex(), Archetype)) return MakeLazy(Archetype);
    return Make<InstantArchetypeInstantiatorLifecycleHelper>(Make<InstantInstantiator>(Archetype));
}

HelperRef LazyArchetypeInstantiator::CreateHelper() const {
    return MakeLazy(Archetype);
}

HelperRef PooledArchetypeInstantiator::CreateHelper() const {
    return MakePooled(Archetype);
}

void WorldSpaceInstantiator::Describe(Fields<WorldSpaceInstantiator>& fields) {
    fields.Base<Component>()
        .Add("ArchetypeToSpawn", &WorldSpaceInstantiator::ArchetypeToSpawn)
        .Add("DestroyWithParent", &WorldSpaceInstantiator::DestroyWithParent);
}

void WorldSpaceInstantiator::OnEnable() {
    if (m_spawned) return;
    m_spawned = Engine::Instantiate(ArchetypeToSpawn, GetTransform()->Position(), GetTransform()->Rotation());
}

void WorldSpaceInstantiator::OnDestroy() {
    if (DestroyWithParent) Engine::Destroy(m_spawned.Lock());
}

}  // namespace Brask

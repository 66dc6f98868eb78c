#include "foundation/pooling/instantiators.h"

#include "core/clock.h"
#include "core/global.h"
#include "engine/scene/time.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/pooling/archetype_object_pool.h"
#include "foundation/scene/scene_object_utils.h"

namespace Brask {
namespace {

struct FrameCost {
    int PrevInstantiationFrameCount = -1;
    double CostThisFrame = 0;
};

}  // namespace

void InstantInstantiator::LoadObject(const ObjectRef& owner) {
    if (!Instance()) SetInstance(Engine::Instantiate(BaseArchetype(), owner));
}

void InstantInstantiator::RemoveObject(const ObjectRef&) {
    Engine::Destroy(Instance());
    SetInstance(nullptr);
}

void PooledInsantiator::LoadObject(const ObjectRef& owner) {
    if (m_isLoaded || !BaseArchetype() || !owner->Parent()) return;
    m_isLoaded = true;
    const auto copy = GetArchetype(owner);
    SetInstance(copy);
    SceneObjectUtils::SetActiveFast(copy, true);
}

void PooledInsantiator::RemoveObject(const ObjectRef& owner) {
    const bool wasLoaded = std::exchange(m_isLoaded, false);
    if (!HasCopyUnder(owner)) return;
    SceneObjectUtils::SetActiveFast(Instance(), false);
    if (wasLoaded) ArchetypeObjectPool::AddToPool(BaseArchetype()->Name(), Instance());
}

void PooledInsantiator::DestroyObject(const ObjectRef& owner) {
    // A copy that another owner has taken since is that owner's business.
    if (HasCopyUnder(owner)) ArchetypeObjectPool::RemoveFromPool(BaseArchetype()->Name(), Instance());
    SetInstance(nullptr);
    m_isLoaded = false;
}

bool PooledInsantiator::HasCopyUnder(const ObjectRef& owner) const {
    return Instance() && Instance()->Parent() == owner;
}

BaseInstantiator::ObjectRef PooledInsantiator::GetArchetype(const ObjectRef& owner) {
    const String key = BaseArchetype()->Name();
    // Its own copy is no longer in the pool once that was purged, and then is about to be destroyed.
    if (HasCopyUnder(owner) && ArchetypeObjectPool::RemoveFromPool(key, Instance())) return Instance();

    auto idle = ArchetypeObjectPool::Fetch(key);
    if (!idle) return Engine::Instantiate(BaseArchetype(), owner);
    idle->SetParent(owner, Engine::Keep::Local);
    idle->GetTransform()->SetLocalPosition(Vector3(0));
    return idle;
}

bool InstantiationBudget::TrySpend(const Action& work) {
    auto& cost = Global<FrameCost>::Get();
    const int frame = Engine::Time::FrameNumber();
    if (cost.PrevInstantiationFrameCount != frame) cost = {frame, 0};
    if (cost.CostThisFrame >= MAX_COST_PER_FRAME) return false;

    const double start = Clock::Monotonic();
    work();
    cost.CostThisFrame += Clock::Monotonic() - start;
    return true;
}

void BaseAssetInstantiator::LoadObject(const ObjectRef& owner) {
    m_owner = owner;
    if (BaseArchetype()) TryInstantiateAsset();
}

void BaseAssetInstantiator::RemoveObject(const ObjectRef& owner) {
    m_waiting.Clear();
    m_internalInstantiator->RemoveObject(owner);
}

void BaseAssetInstantiator::DestroyObject(const ObjectRef& owner) {
    m_waiting.Clear();
    m_internalInstantiator->DestroyObject(owner);
}

bool BaseAssetInstantiator::TryInstantiateAsset() {
    const bool didRun = InstantiationBudget::TrySpend([self = Ref(this)] {
        self->m_waiting.Clear();
        if (const auto owner = self->m_owner.Lock()) self->m_internalInstantiator->LoadObject(owner);
    });
    if (!didRun && m_waiting.IsEmpty()) {
        m_waiting.Add(IApplicationManager::Instance()->OnUpdate, Bind(this, &BaseAssetInstantiator::DeferInstantiate));
    }
    return didRun;
}

}  // namespace Brask

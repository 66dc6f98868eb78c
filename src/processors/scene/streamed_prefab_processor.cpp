/*
 * Turns entities into scene objects in stages: `OnInitialize` requests the template, a status
 * callback queues the entity once it is loaded, and `OnUpdate` instantiates from the queue until
 * the frame's time is spent. `StreamedAssetData` holds the request's handle and priority and
 * exists while an entity is waiting; `SceneObjectData` holds the placeholder or the final object.
 * Entities that arrive before the camera is known wait in a second list for their priority. Names
 * that match the pooling filter leave this path at the start, and the static helpers also serve
 * the pooled processor.
 */
#include "processors/scene/streamed_prefab_processor.h"

#include <chrono>

#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/runtime/scene_data.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "contracts/world/i_game_camera.h"
#include "core/global.h"
#include "core/numbers.h"
#include "engine/scene/scene_object.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/collections/queues.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/pooling/instantiators.h"
#include "foundation/scene/scene_object_utils.h"
#include "foundation/service_context.h"

namespace Brask {

namespace {

// Checked after each instantiation, so a slow object can overrun it, but at least one queued
// entity is handled in each frame.
constexpr auto TimePerFrame = std::chrono::milliseconds(25);
/// The largest single-precision number below 2^31.
constexpr float HighestPriority = 2147483520.0f;

// A type of its own, so that `Global` keeps this pattern apart from others.
struct PoolFilter {
    Pattern Value{""};
};

// Removes the data even when it holds no object, so a later `ContainsData<SceneObjectData>()` is
// false.
void DestroySceneObject(const Ref<RuntimeEntity>& entity) {
    const auto data = entity->Current<SceneObjectData>();
    if (!data) return;
    if (data->SceneObject) Engine::Destroy(data->SceneObject);
    entity->RemoveData<SceneObjectData>();
}

}  // namespace

StreamedPrefabProcessor::StreamedPrefabProcessor(IServiceContext& services)
    : DataProcessor(services), m_bundleManager(services.GetProvider<IAssetBundleManager>()) {}

// Returns the shared pattern itself, so assigning to the result replaces the filter.
// `OnInitialize` reads it once for an entity; requests already made are not revisited.
Pattern& StreamedPrefabProcessor::PrefabShouldBePooledFilter() {
    return Global<PoolFilter>::Get().Value;
}

std::optional<Vector3> StreamedPrefabProcessor::GetCameraPosition() {
    const auto game = IGameCamera::Active();
    const auto touch = game ? game->GetTouchCamera() : nullptr;
    const auto mode = touch ? touch->CurrentCameraMode() : nullptr;
    return mode ? std::optional(mode->DestinationData().LookAt) : std::nullopt;
}

std::optional<int> StreamedPrefabProcessor::CalcPriority(const Ref<RuntimeEntity>& entity,
                                                         const Vector3& cameraPosition) {
    const auto transform = entity->Current<TransformData>();
    if (!transform) return std::nullopt;
    // Squared distance is subtracted from the top value: 1024 units away gives 2147483520 -
    // 1048576 = 2146434944. Beyond about 46340 units the difference is negative and becomes 0. The
    // top value lies below 2^31 so that the result fits an `int`.
    return std::max(ToInt(HighestPriority - Engine::SquaredLength(transform->Position - cameraPosition)), 0);
}

Ref<Engine::SceneObject> StreamedPrefabProcessor::InstantiateSceneObject(const Ref<Engine::SceneObject>& objectTemplate,
                                                                         const Ref<RuntimeEntity>& entity,
                                                                         IServiceContext& services,
                                                                         const Ref<Engine::SceneObject>& parent) {
    // Without `TransformData` the object is created with no position or rotation given.
    const auto transform = entity->Current<TransformData>();
    auto object = transform ? Engine::Instantiate(objectTemplate, transform->Position, transform->Rotation, parent)
                            : Engine::Instantiate(objectTemplate, parent);
    SyncEntityChange(object, entity, services);
    return object;
}

String StreamedPrefabProcessor::SceneObjectNameOf(const RuntimeEntity& entity) {
    const String& name = entity.TemplateName();
    // The fields' asteroids share one template, so each carries its own id as well.
    if (name.Contains("poi_asteroid") || name.Contains("poi_FPO")) return name + "_" + entity.UniqueId().Text();
    return name;
}

void StreamedPrefabProcessor::SyncEntityChange(const Ref<Engine::SceneObject>& object, const Ref<RuntimeEntity>& entity,
                                               IServiceContext& services) {
    // An entity without a template name leaves the object's name as it was.
    if (const String name = SceneObjectNameOf(*entity); !name.IsNullOrEmpty()) object->SetName(name);
    EntityComponent::Setup(*object, entity, services);
}

void StreamedPrefabProcessor::SyncDataModification(const Ref<Engine::SceneObject>& object,
                                                   const Ref<RuntimeEntity>& entity,
                                                   const Ref<Engine::SceneObject>& root) {
    // Null unless the transform is among the modified data, so an unchanged one is not written
    // again. Callers that need the full state, such as `OnBorrowAsset`, set it themselves.
    if (const auto transform = entity->CurrentAndModified<TransformData>()) {
        object->GetTransform()->SetLocalPosition(transform->Position);
        object->GetTransform()->SetLocalRotation(transform->Rotation);
    }
    const auto wanted = entity->Current<SceneObjectParentData>();
    // Three cases: no parent data means `root`, a parent that is set is used, and data with a null
    // parent leaves the object where it is.
    if (wanted && !wanted->Parent) return;
    const auto& parent = wanted ? wanted->Parent : root;
    if (object->Parent() != parent) object->SetParent(parent, Engine::Keep::Local);
}

void StreamedPrefabProcessor::OnInitialize() {
    m_rootSceneObject = Engine::SceneObject::Create(GAME_OBJECT_NAME);
    m_subscriptions.Add(TAFBrask::IsLoadingInProgress, Bind(this, &StreamedPrefabProcessor::TAFIsLoadingInProgress));
}

void StreamedPrefabProcessor::OnCleanUp() {
    m_subscriptions.Clear();
}

void StreamedPrefabProcessor::OnClear() {
    // `OnEntityRemoved` does not touch these two containers, so they are emptied here; otherwise
    // they would keep references to removed entities.
    m_delayedPriorityUpdate.clear();
    m_instantiationQueue.Clear();
    for (const auto& entity : Entities().Entities()) OnEntityRemoved(entity);
    // Last, since the objects destroyed above may be its children. The exchange leaves the member
    // null, so clearing twice does no harm.
    if (const auto root = std::exchange(m_rootSceneObject, nullptr)) Engine::Destroy(root);
}

void StreamedPrefabProcessor::OnUpdate() {
    // Runs before the queue is worked off, so that entities queued with priority 0 for want of a
    // camera are first put in their proper order.
    UpdateDelayedPriorities();
    const auto deadline = std::chrono::steady_clock::now() + TimePerFrame;
    while (!m_instantiationQueue.Empty()) {
        Instantiate(m_instantiationQueue.Next());
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
}

bool StreamedPrefabProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<StreamedPrefabData>() && entity->ContainsData<VisibilityData>() &&
           !entity->ContainsData<PooledAssetData>();
}

void StreamedPrefabProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    if (!PrefabShouldBePooledFilter().IsMatch(entity->Current<StreamedPrefabData>()->PrefabName))
        return RequestTemplate(entity);
    // This data ends the interest of this processor and completes what
    // `PooledStreamedPrefabProcessor` asks for, so the entity changes hands without a template
    // request here.
    entity->AddData<PooledAssetData>();
    DataChanged(entity);
}

void StreamedPrefabProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    const auto data = entity->Current<SceneObjectData>();
    // Until a placeholder or the final object exists there is nothing to sync.
    if (!data || !data->SceneObject) return;
    if (const auto culling = entity->Current<CullingData>())
        SceneObjectUtils::SetActiveFast(data->SceneObject, culling->IsVisible);
    SyncDataModification(data->SceneObject, entity, m_rootSceneObject);
}

void StreamedPrefabProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    if (entity->ContainsData<PooledAssetData>()) return;  // Whatever it holds is the pool's.
    ReleaseHandle(entity);
    DestroySceneObject(entity);
}

void StreamedPrefabProcessor::RequestTemplate(const Ref<RuntimeEntity>& entity) {
    const auto focus = GetCameraPosition();
    const auto priority = focus ? CalcPriority(entity, *focus) : std::nullopt;
    // Either the camera or the transform is missing. The request still goes out at once, with
    // priority 0, and is raised later by `UpdateDelayedPriorities`.
    if (!priority) m_delayedPriorityUpdate.push_back(entity);
    const auto streamed = entity->AddOrModify<StreamedAssetData>();
    streamed->Priority = priority.value_or(0);
    streamed->AssetHandle = m_bundleManager->RequestAsset<Engine::SceneObject>(
        entity->Current<StreamedPrefabData>()->PrefabName, streamed->Priority);
    // The handle is stored before the callback is added, because `CheckStatus` reads it from the
    // entity. The weak references keep the callback from prolonging the life of the processor or
    // the entity.
    streamed->AssetHandle->AddOnStatusChange([self = WeakRef(this), waiting = WeakRef(entity)](const auto&) {
        if (self && waiting) self->CheckStatus(waiting.Lock());
    });
}

void StreamedPrefabProcessor::CheckStatus(const Ref<RuntimeEntity>& entity) {
    const auto streamed = entity->Current<StreamedAssetData>();
    // The request may already have been released by the time the status changes.
    if (!streamed) return;
    const auto placeholder = streamed->AssetHandle->Placeholder().As<Engine::SceneObject>();
    if (streamed->AssetHandle->Status() == AssetStatus::Loaded) {
        // Queued rather than instantiated here, so that the time budget in `OnUpdate` applies.
        m_instantiationQueue.Add(entity, streamed->Priority);
    } else if (placeholder && !entity->ContainsData<SceneObjectData>()) {
        // Stands in until `Instantiate` replaces it. The check for existing data keeps further
        // status changes from creating a second one.
        const auto data = entity->AddData<SceneObjectData>();
        data->SceneObject = InstantiateSceneObject(placeholder, entity, *Services(), m_rootSceneObject);
    }
}

void StreamedPrefabProcessor::UpdateDelayedPriorities() {
    if (m_delayedPriorityUpdate.empty()) return;
    const auto focus = GetCameraPosition();
    // Still no camera: the list is kept for the next frame.
    if (!focus) return;
    for (const auto& entity : std::exchange(m_delayedPriorityUpdate, {})) {
        // The entity may have been instantiated or removed since, and then needs no priority.
        if (!entity->ContainsData<StreamedAssetData>()) continue;
        const auto streamed = entity->Modify<StreamedAssetData>();
        streamed->Priority = CalcPriority(entity, *focus).value_or(0);
        streamed->AssetHandle->UpdatePriority(streamed->Priority, false);
    }
    // Queued entries keep the priority they were added with, so the queue is rebuilt from the
    // current values. Entities whose request has ended are dropped on the way.
    auto stale = std::exchange(m_instantiationQueue, PriorityQueue<Ref<RuntimeEntity>>());
    while (!stale.Empty()) {
        const auto entity = stale.Next();
        if (const auto streamed = entity->Current<StreamedAssetData>())
            m_instantiationQueue.Add(entity, streamed->Priority);
    }
}

void StreamedPrefabProcessor::Instantiate(const Ref<RuntimeEntity>& entity) {
    const auto streamed = entity->Current<StreamedAssetData>();
    // An entity may be queued more than once or removed while queued. Its first instantiation and
    // its removal both take `StreamedAssetData` away, so leftover entries end here.
    if (!streamed || !streamed->AssetHandle || streamed->AssetHandle->Status() != AssetStatus::Loaded) return;
    const auto data = entity->AddOrModify<SceneObjectData>();
    if (const auto placeholder = std::exchange(data->SceneObject, nullptr)) Engine::Destroy(placeholder);
    const auto objectTemplate = streamed->AssetHandle->Asset().As<Engine::SceneObject>();
    data->SceneObject = InstantiateSceneObject(objectTemplate, entity, *Services(), m_rootSceneObject);
    // Culling activates a space node once it is in view.
    if (entity->ContainsData<SpaceNodeDefinitionData>()) data->SceneObject->SetActive(false);
    // Last, because the template is reached through the handle and has to stay held until it has
    // been copied.
    ReleaseHandle(entity);
}

void StreamedPrefabProcessor::ReleaseHandle(const Ref<RuntimeEntity>& entity) {
    const auto streamed = entity->Current<StreamedAssetData>();
    if (!streamed) return;
    // The exchange clears the stored handle before it is given back, so it cannot be released
    // twice through this data.
    if (const auto handle = std::exchange(streamed->AssetHandle, nullptr)) m_bundleManager->ReleaseAssetHandle(handle);
    entity->RemoveData<StreamedAssetData>();
}

}  // namespace Brask

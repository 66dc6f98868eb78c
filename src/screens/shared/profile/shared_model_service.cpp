/*
 * Hands out shared models by pointing the caller's proxy at a cached one, so that screens asking
 * for the same key get the same model. A request looks in the cache for its kind, creates the
 * model through the factories on a miss, and may refresh a model it finds with newer data. Entity,
 * alliance and player caches are swept for unreferenced models periodically and on low memory;
 * empty, unit and commander slot models stay until Reset. Initialize has to run before the
 * constant truth models are requested.
 */
#include "screens/shared/profile/shared_model_service.h"

#include "components/enums.h"
#include "components/messages/alliances.h"
#include "components/messages/players.h"
#include "engine/scene/time.h"
#include "foundation/binding/models/model_base.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/device/memory_utils.h"
#include "foundation/entity/entity_id.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"
#include "screens/shared/world/entity_model.h"
#include "server_api/endpoints/operation.h"

namespace Brask {
namespace {

/// An entity model class of the screens. Any other class is served by a plain `EntityModel`.
struct EntityModelClass {
    std::string_view Name;
    // Without it, a request with an empty id throws in GetEntityModelProxy.
    bool HasEmptyModel;
    // Space nodes take a sector model as an extra constructor argument, so they come from another
    // factory.
    bool IsSpaceNode = false;
};

constexpr std::string_view PlainClass = "EntityModel";
constexpr EntityModelClass EntityModelClasses[] = {
    {"FleetModel", true},
    {"CommanderModel", true},
    {"FleetGroupModel", true},
    {"SectorModel", true},
    {"RallyModel", true},
    {"PlayerBuffModel", false},
    {"SpaceNodeModel", true, true},
    {"PlanetSpaceNodeModel", true, true},
    {"AsteroidSpaceNodeModel", false, true},
    {"ConflictSpaceNodeModel", false, true},
};

const EntityModelClass* FindClass(std::string_view name) {
    const auto found = std::ranges::find(EntityModelClasses, name, &EntityModelClass::Name);
    return found == std::end(EntityModelClasses) ? nullptr : found;
}

// An unlisted class has no empty model of its own; only the plain class name is accepted besides
// the table.
bool HasEmptyModel(std::string_view name) {
    const auto* known = FindClass(name);
    return known ? known->HasEmptyModel : name == PlainClass;
}

String SharedName(std::string_view name) {
    return fmt::format("{}{}", SharedModelService::SHARED_MODEL_NAME_PREFIX, name);
}

}  // namespace

SharedModelService::SharedModelService(const Ref<IApplicationManager>& application, IServiceContext& services)
    : m_services(&services) {
    if (application) m_subscriptions.Add(application->OnUpdate, Bind(this, &SharedModelService::OnUpdate));
    m_subscriptions.Add(MemoryUtils::Subscribe(Bind(this, &SharedModelService::OnLowMemory)));
}

void SharedModelService::Initialize() {
    m_trueBoolModel = Make<BoolModel>("", true);
    m_falseBoolModel = Make<BoolModel>("", false);
}

void SharedModelService::Reset() {
    // Unsubscribing first keeps a frame or low-memory callback from sweeping caches that are being
    // emptied.
    m_subscriptions.Clear();
    // The map is emptied before its caches are cleared, so code that runs during the clearing
    // finds no half-cleared cache in it.
    for (const auto& [modelClass, cache] : std::exchange(m_entityModelCaches, {})) cache->Clear();
    for (ModelCache* cache : {&m_emptyModels, &m_allianceModelCache, &m_playerModelCache, &m_unitModelCache,
                              &m_unitClassModelCache, &m_commanderSlotModelCache}) {
        cache->DisposeAllModels();
    }
    m_trueBoolModel = m_falseBoolModel = nullptr;
}

// A hit ignores modelClass, name and args: the model keeps the name and data of its first request.
// Callers that carry newer data have to apply it themselves.
template <class... Args>
Ref<ModelBase> SharedModelService::GetOrCreate(ModelCache& cache, const String& key, std::string_view modelClass,
                                               const String& name, Args... args) {
    if (!cache.HasModel(key))
        cache.AddModel(ModelFactories<Args...>::Create(modelClass, *m_services.Lock(), name, args...), key);
    return cache.TryGetModel(key);
}

Ref<ModelBase> SharedModelService::CreateEntityModel(const String& modelClass, const String& name,
                                                     const Ref<ModelBase>& sector) {
    IServiceContext& services = *m_services.Lock();
    const auto* known = FindClass(modelClass);
    if (!known) return Make<EntityModel>(services, name);
    if (known->IsSpaceNode) return ModelFactories<Ref<ModelBase>>::Create(modelClass, services, name, sector);
    return ModelFactories<>::Create(modelClass, services, name);
}

Ref<ModelBase> SharedModelService::EmptyEntityModel(const String& modelClass) {
    // The recursion ends after one step, since PlainClass passes HasEmptyModel.
    if (!HasEmptyModel(modelClass)) return EmptyEntityModel(String(PlainClass));
    if (!m_emptyModels.HasModel(modelClass)) {
        const auto* known = FindClass(modelClass);
        // An empty space node lies in the empty sector; SectorModel is no space node itself, so
        // this goes one level deep.
        const auto sector = known && known->IsSpaceNode ? EmptyEntityModel("SectorModel") : nullptr;
        // For "FleetModel" the name becomes "Shared_EmptyFleetModel".
        m_emptyModels.AddModel(CreateEntityModel(modelClass, SharedName("Empty") + modelClass, sector), modelClass);
    }
    return m_emptyModels.TryGetModel(modelClass);
}

Ref<ModelBase> SharedModelService::EmptyModel(const String& modelClass) {
    // Uses the same cache as EmptyEntityModel, keyed by class name alone, so for one class the
    // first model made serves both.
    return GetOrCreate(m_emptyModels, modelClass, modelClass, SharedName(modelClass));
}

auto SharedModelService::GetEntityModelProxy(const String& modelClass, const EntityId& entityId, const Proxy& proxy)
    -> Proxy {
    if (entityId.IsEmpty()) {
        if (!HasEmptyModel(modelClass)) throw KeyNotFoundError(fmt::format("{} has no empty model.", modelClass));
        return Point(proxy, EmptyEntityModel(modelClass));
    }
    if (!m_entityModelCaches.Contains(modelClass)) m_entityModelCaches.Add(modelClass, Make<EntityModelCache>());
    const auto cache = m_entityModelCaches.At(modelClass);
    auto model = cache->TryGetModel(entityId);
    if (!model) {
        // The first requester's proxy names the model: a proxy called "Fleet" gives
        // "Shared_Fleet", whoever asks for the entity later.
        model = CreateEntityModel(modelClass, SharedName(proxy->Name()), nullptr).CastTo<EntityModel>();
        cache->CacheModel(entityId, model);
    }
    return Point(proxy, model);
}

auto SharedModelService::GetAllianceModelProxy(const EntityId& allianceId, const String& allianceName,
                                               const Proxy& proxy) -> Proxy {
    const auto cached = m_allianceModelCache.TryGetModel(allianceId.Id());
    // Only a model that was already cached needs the name set; a new one gets it through its
    // arguments. An empty name leaves the known one alone.
    if (cached && !allianceName.IsNullOrEmpty()) cached.CastTo<ISharedAllianceModel>()->SetAllianceName(allianceName);
    return Point(proxy, GetOrCreate(m_allianceModelCache, allianceId.Id(), "AllianceModel", SharedName(proxy->Name()),
                                    allianceId, allianceName));
}

auto SharedModelService::GetAllianceModelProxy(const Ref<AllianceSummaryData>& summaryData, const Proxy& proxy)
    -> Proxy {
    const String key = summaryData->Id.EntityId().Id();
    // Checked before GetOrCreate, which would not pass the summary on to a cached model.
    if (const auto cached = m_allianceModelCache.TryGetModel(key))
        cached.CastTo<ISharedAllianceModel>()->SetAllianceSummaryData(summaryData);
    return Point(proxy,
                 GetOrCreate(m_allianceModelCache, key, "AllianceModel", SharedName(proxy->Name()), summaryData));
}

auto SharedModelService::GetPlayerModelProxy(const EntityId& playerId,
                                             const Ref<PlayerSummaryContentsData>& summaryData, const Proxy& proxy)
    -> Proxy {
    const auto model =
        GetOrCreate(m_playerModelCache, playerId.Id(), "PlayerModel", SharedName(proxy->Name()), playerId);
    // The PlayerModel factory takes only the id, so new and cached models alike receive their
    // summary here.
    if (summaryData) model.CastTo<ISharedPlayerModel>()->SetPlayerSummaryData(playerId, summaryData);
    return Point(proxy, model);
}

auto SharedModelService::GetUnitTemplateModelProxy(const String& unitTemplateName, const Proxy& proxy) -> Proxy {
    return Point(proxy,
                 GetOrCreate(m_unitModelCache, unitTemplateName, "UnitTemplateModel", proxy->Name(), unitTemplateName));
}

auto SharedModelService::GetUnitClassModelProxy(ShipClass shipClass, const Proxy& proxy) -> Proxy {
    return Point(proxy,
                 GetOrCreate(m_unitClassModelCache, EnumName(shipClass), "UnitClassModel", proxy->Name(), shipClass));
}

auto SharedModelService::GetCommanderSlotModelProxy(const EntityId& commanderId, const Proxy& proxy) -> Proxy {
    return Point(proxy, GetOrCreate(m_commanderSlotModelCache, commanderId.Id(), "CommanderSlotModel", proxy->Name(),
                                    commanderId));
}

auto SharedModelService::GetConstantBoolModel(bool withValue, const Proxy& proxy) -> Proxy {
    // Both are null before Initialize and after Reset.
    return Point(proxy, withValue ? m_trueBoolModel : m_falseBoolModel);
}

// Counts just the caches that CleanUpUnreferencedModels sweeps.
int SharedModelService::NumCachedEntries() const {
    int count = m_allianceModelCache.Count() + m_playerModelCache.Count();
    for (const auto& [modelClass, cache] : m_entityModelCaches) count += cache->Count();
    return count;
}

float SharedModelService::GetDeltaTime() const {
    return Engine::Time::DeltaTime();
}

int SharedModelService::GetFrameCount() const {
    return Engine::Time::FrameNumber();
}

void SharedModelService::OnUpdate() {
    m_cleanupPeriodElapsed += GetDeltaTime();
    if (m_cleanupPeriodElapsed < MODEL_CLEANUP_PERIOD_SECONDS) return;
    // The overshoot is dropped, not carried over: at 10.02 seconds the count restarts from 0, so
    // periodic sweeps are at least 10 seconds apart.
    m_cleanupPeriodElapsed = 0;
    CleanUpUnreferencedModels(GetFrameCount());
}

// OnLowMemory passes a grace of 0 instead of the usual 1800 frames.
void SharedModelService::CleanUpUnreferencedModels(int currentFrame, int gracePeriodFrames) {
    for (const auto& cache : m_entityModelCaches.Values())
        cache->DisposeUnreferencedModels(currentFrame, gracePeriodFrames);
    m_allianceModelCache.DisposeUnreferencedModels(currentFrame, gracePeriodFrames);
    m_playerModelCache.DisposeUnreferencedModels(currentFrame, gracePeriodFrames);
}

}  // namespace Brask

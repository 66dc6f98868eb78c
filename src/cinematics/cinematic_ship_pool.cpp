/*
 * Loads each cinematic model once, hands out instances of it by unit template, and counts which
 * ships a cinematic may still take. LoadShips maps templates to prefabs and requests the models,
 * and OnLoaded stores them and runs the waiting callbacks. After that, CheckOutShip and
 * CheckInShip move instances between the in-use and idle lists, which are keyed by prefab.
 * CinematicShipSetup holds no instances; it only keeps the totals and used counts from which
 * templates are picked.
 */
#include "cinematics/cinematic_ship_pool.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "core/format.h"
#include "core/numbers.h"
#include "engine/math/random.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/scene/scene_object_utils.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"

namespace Brask {

CinematicShipPool::CinematicShipPool(Ref<IServiceContext> services, const Ref<Engine::SceneObject>& poolObject)
    : m_poolObject(poolObject), m_services(std::move(services)) {
    // Children of an inactive object are inactive too, so parenting a ship here is enough to hide
    // it.
    if (poolObject) poolObject->SetActive(false);
}

void CinematicShipPool::LoadShips(std::function<void()> callback) {
    if (m_shipsLoaded) {
        if (callback) callback();
        return;
    }
    // A second call while loading waits for the same load.
    const bool loading = m_loadingFlow != nullptr;
    if (callback) {
        // Callbacks are chained, so callers that arrive during one load all run when it ends, in
        // the order they called.
        m_callbackAction = m_callbackAction ? [first = m_callbackAction, second = std::move(callback)] {
            first();
            second();
        }
                                            : std::move(callback);
    }
    if (loading) return;
    m_loadingFlow = Make<CinematicAssetRequests>(m_services->TryGetServiceProvider<IAssetBundleManager>());
    const auto database = m_services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    TemplateList units;
    database->GetTemplatesWithData<UnitDefinitionData>(units);
    for (const auto& unit : units) {
        const auto data = unit->Current<UnitDefinitionData>();
        const String prefab = data && data->Unit ? data->Unit->CinematicPrefab : String();
        // Units without a prefab get no map entry, so CheckOutShip later returns null for them.
        if (prefab.IsNullOrEmpty() || m_unitTemplatToPrefab.Find(unit->Name())) continue;
        m_unitTemplatToPrefab.Add(unit->Name(), prefab);
        // Templates may share a prefab: two units with the same one give two map entries but a
        // single request. Names and handles are pushed together, so index i means the same model
        // in both lists; OnLoaded relies on that.
        if (std::ranges::find(m_prefabNames, prefab) != m_prefabNames.end()) continue;
        m_prefabNames.push_back(prefab);
        m_assetHandles.push_back(m_loadingFlow->Request(prefab));
    }
    // The lambda holds a reference to the pool, which keeps it alive until the load reports back.
    m_loadingFlow->Start([self = Ref(this)](bool success) { self->OnLoaded(success); });
}

void CinematicShipPool::OnLoaded(bool success) {
    // Set even when loading failed, so later LoadShips calls return at once and do not retry.
    // Without stored models, CheckOutShip then gives null.
    m_shipsLoaded = true;
    if (!success) {
        if (const auto handler = m_services->TryGetServiceProvider<IErrorHandlerService>()) {
            handler->HandleError(Make<GenericErrorInfo>(ErrorPriority::DlcOperation,
                                                        "Failed to load ships for cinematics", nullptr, true));
        }
    }
    for (size_t i = 0; i < m_assetHandles.size(); ++i) {
        if (success) m_loadedUnits.Set(m_prefabNames[i], CinematicAssetRequests::ModelOf(m_assetHandles[i]));
        // Handles are released on failure as well as on success; the model itself stays referenced
        // through m_loadedUnits.
        if (m_loadingFlow) m_loadingFlow->Release(m_assetHandles[i]);
    }
    m_assetHandles.clear();
    m_prefabNames.clear();
    m_loadingFlow = nullptr;
    // The callback is taken out of the member before it runs, so it can call LoadShips or
    // UnloadAll without disturbing the function being executed. The load state is already cleared
    // by then.
    if (auto callback = std::exchange(m_callbackAction, nullptr)) callback();
}

Ref<Engine::SceneObject> CinematicShipPool::CheckOutShip(const String& shipTemplate,
                                                         const Ref<Engine::SceneObject>& parent, int cameraLayer) {
    const String* prefab = m_unitTemplatToPrefab.Find(shipTemplate);
    if (!prefab) return nullptr;
    Ref<Engine::SceneObject> ship;
    // Idle instances come first, and a new one is made only when none waits. As the lists are
    // keyed by prefab, a ship returned under one template can serve another that shares its model.
    if (auto* idle = m_free.Find(*prefab); idle && !idle->empty()) {
        ship = idle->front();
        idle->erase(idle->begin());
    } else if (const auto* model = m_loadedUnits.Find(*prefab); model && *model) {
        ship = Engine::Instantiate(*model);
    } else {
        return nullptr;
    }
    m_inUse.GetOrAdd(*prefab).push_back(ship);
    if (parent) {
        ship->SetParent(parent, Engine::Keep::Local);
        const auto& transform = ship->GetTransform();
        // A reused ship still has the local pose from its last use, so position, rotation and
        // scale are all reset.
        transform->SetLocalPosition(Vector3(0));
        transform->SetLocalRotation(Quaternion(1, 0, 0, 0));
        transform->SetLocalScale(Vector3(1));
    }
    // Applied on every checkout, since an idle instance may have been on another camera's layer.
    SceneObjectUtils::SetLayerRecursively(ship, cameraLayer);
    return ship;
}

void CinematicShipPool::CheckInShip(const String& shipTemplate, const Ref<Engine::SceneObject>& ship) {
    const String* prefab = m_unitTemplatToPrefab.Find(shipTemplate);
    auto* inUse = prefab ? m_inUse.Find(*prefab) : nullptr;
    // Leaving the in-use list is the condition for entering the idle one, so returning a ship
    // twice cannot list it twice and hand it to two users.
    if (!inUse || !RemoveFirst(*inUse, ship)) return;
    m_free.GetOrAdd(*prefab).push_back(ship);
    if (const auto pool = m_poolObject.Lock()) ship->SetParent(pool, Engine::Keep::Local);
}

void CinematicShipPool::UnloadAll() {
    if (m_loadingFlow) m_loadingFlow->Cancel();
    for (auto& handle : m_assetHandles) {
        if (m_loadingFlow) m_loadingFlow->Release(handle);
    }
    m_loadingFlow = nullptr;
    // Waiting callbacks are dropped without being called.
    m_callbackAction = nullptr;
    for (const auto& [prefab, idle] : m_free) {
        for (const auto& ship : idle) Engine::Destroy(ship);
    }
    m_free.Clear();
    m_loadedUnits.Clear();
    m_assetHandles.clear();
    m_prefabNames.clear();
    // With this map empty, CheckOutShip returns null and CheckInShip ignores ships that are still
    // out; those are not destroyed here and stay with their holder.
    m_unitTemplatToPrefab.Clear();
    // Marks the pool as loaded so that a later LoadShips only calls back and starts no new
    // requests.
    m_shipsLoaded = true;
}

CinematicShipSetup::CinematicShipSetup(const std::vector<Ref<ItemWithAmountData>>& shipCounts, int cameraLayer,
                                       const IDefinitionDatabase& database)
    : CameraLayer(cameraLayer) {
    for (const auto& entry : shipCounts) {
        if (!entry) continue;
        const auto definition = database.FindData<UnitDefinitionData>(entry->Item);
        if (!definition || !definition->Unit) continue;
        auto& shipClass = m_shipCounts.GetOrAdd(definition->Unit->CinematicClass);
        // Repeated entries add up: 3 and 2 of one template plus 1 of another in the same class
        // give a class total of 6, with template totals of 5 and 1.
        shipClass.TotalCount += entry->Amount;
        shipClass.Ships.GetOrAdd(entry->Item).TotalCount += entry->Amount;
    }
}

std::vector<String> CinematicShipSetup::GetShips() const {
    std::vector<String> ships;
    for (const auto& [shipClass, data] : m_shipCounts) {
        for (const auto& [name, count] : data.Ships) ships.push_back(name);
    }
    return ships;
}

// Class and template counters are cleared together because the remaining count of a class is
// worked out from its own pair, not by summing its templates.
void CinematicShipSetup::ResetUsedCount() {
    for (auto& [shipClass, data] : m_shipCounts) {
        data.TotalUsedCount = 0;
        for (auto& [name, count] : data.Ships) count.UsedCount = 0;
    }
}

String CinematicShipSetup::GetRandomShipForClass(ShipClass shipClass) {
    auto* data = m_shipCounts.Find(shipClass);
    if (!data) return String();
    const int32_t remaining = ToInt(data->TotalCount - data->TotalUsedCount);
    int64_t r = Engine::Random::Range(0, std::max(remaining, 0));
    for (auto& [name, count] : data->Ships) {
        const int64_t left = count.TotalCount - count.UsedCount;
        // Used-up templates are passed over and leave r unchanged.
        if (left <= 0) continue;
        if (r <= left) {
            ++count.UsedCount;
            // Both counters rise with each ship taken, which keeps the class's remaining count
            // equal to the sum over its templates.
            ++data->TotalUsedCount;
            return name;
        }
        r -= left;
    }
    return String();
}

bool CinematicShipSetup::GetShip(ShipClass shipClass, const String& shipTemplate) {
    auto* data = m_shipCounts.Find(shipClass);
    auto* count = data ? data->Ships.Find(shipTemplate) : nullptr;
    // A refusal changes no counter: with 2 of 2 used, the call returns false and the setup stays
    // as it was.
    if (!count || count->UsedCount >= count->TotalCount) return false;
    ++count->UsedCount;
    ++data->TotalUsedCount;
    return true;
}

String CinematicShipSetup::ToString() const {
    String text = "Ship Setup";
    for (const auto& [shipClass, data] : m_shipCounts) {
        for (const auto& [name, count] : data.Ships) {
            text += "\n";
            text += Format("/t Class: {0} Ship: {1} Count: {2}", EnumName(shipClass), name,
                           Format("{0}/{1}", count.UsedCount, count.TotalCount));
        }
    }
    return text;
}

}  // namespace Brask

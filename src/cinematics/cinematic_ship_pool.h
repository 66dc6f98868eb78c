#pragma once

#include <functional>

#include "cinematics/cinematic_asset_requests.h"
#include "components/enums.h"
#include "components/forward.h"

namespace Brask {

class IDefinitionDatabase;
class IServiceContext;

/// The cinematic models of the unit types, loaded once per activity view, and instances of them that are kept hidden
/// when given back, so that cuts and state changes reuse them.
class CinematicShipPool final : public Object {
public:
    /// Hides the pool object, under which idle instances wait.
    CinematicShipPool(Ref<IServiceContext> services, const Ref<Engine::SceneObject>& poolObject);

    /// Calls back once the models have loaded, or failed to; at once when they have before.
    void LoadShips(std::function<void()> callback);
    /// An instance under the parent, reset to its pose and on the layer; null for a template without a model.
    Ref<Engine::SceneObject> CheckOutShip(const String& shipTemplate, const Ref<Engine::SceneObject>& parent,
                                          int cameraLayer);
    /// Ignored for an instance that was not checked out under that template.
    void CheckInShip(const String& shipTemplate, const Ref<Engine::SceneObject>& ship);
    /// Ends a load, destroys the idle instances and forgets the models; it does not load again.
    void UnloadAll();

private:
    void OnLoaded(bool success);

    using Instances = std::vector<Ref<Engine::SceneObject>>;
    Map<String, Instances> m_free;
    Map<String, Instances> m_inUse;
    Map<String, Ref<Engine::SceneObject>> m_loadedUnits;
    Map<String, String> m_unitTemplatToPrefab;
    std::vector<String> m_prefabNames;
    std::vector<Ref<IAssetHandle>> m_assetHandles;
    WeakRef<Engine::SceneObject> m_poolObject;
    bool m_shipsLoaded = false;
    Ref<CinematicAssetRequests> m_loadingFlow;
    Ref<IServiceContext> m_services;
    std::function<void()> m_callbackAction;
};

/// One side's ships for one cinematic: how many of each unit template there are, by cinematic class, and how many of
/// them the slots have taken.
class CinematicShipSetup final : public Object {
public:
    struct ShipCountData {
        int64_t TotalCount = 0;
        int64_t UsedCount = 0;
    };
    struct ShipClassData {
        int64_t TotalCount = 0;
        int64_t TotalUsedCount = 0;
        Map<String, ShipCountData> Ships;
    };

    /// Templates without a unit definition are left out, having no class.
    CinematicShipSetup(const std::vector<Ref<ItemWithAmountData>>& shipCounts, int cameraLayer,
                       const IDefinitionDatabase& database);

    /// By class, then template, in the order first seen.
    std::vector<String> GetShips() const;
    void ResetUsedCount();
    /// Takes one ship of a template drawn by the ships still unused; empty when the class has none left.
    String GetRandomShipForClass(ShipClass shipClass);
    /// Takes one ship of that template, if one is left.
    bool GetShip(ShipClass shipClass, const String& shipTemplate);
    String ToString() const override;

    const int CameraLayer;

private:
    Map<ShipClass, ShipClassData> m_shipCounts;
};

}  // namespace Brask

#pragma once

#include "components/forward.h"
#include "screens/shared/world/entity_model.h"
#include "screens/shared/world/world_map_providers.h"

// The heads-up panels of a selected fleet or fleet group, and the panels of computer-controlled fleets.

namespace Brask {

class IUIActionRegistry;

/// "SelectedFleet": the local player's fleet that is selected in the world.
class SelectedFleetDataProvider : public SelectedEntityDataProvider {
protected:
    Ref<ProxyModel> CreateEntityModel(const EntityId& entityId, const Ref<RuntimeEntity>& entity) override;
    void UpdateEntityModel(const Ref<ProxyModel>& proxy, const EntityId& entityId,
                           const Ref<RuntimeEntity>& entity) override;
};

/// The same for another player's fleet, so that its panel has a provider of its own.
class SelectedOtherFleetDataProvider final : public SelectedFleetDataProvider {};

/// "SelectedFleet": the fleet group that is selected in the world.
class SelectedOtherFleetGroupDataProvider final : public SelectedEntityDataProvider {
protected:
    Ref<ProxyModel> CreateEntityModel(const EntityId& entityId, const Ref<RuntimeEntity>& entity) override;
    void UpdateEntityModel(const Ref<ProxyModel>& proxy, const EntityId& entityId,
                           const Ref<RuntimeEntity>& entity) override;
};

/// A computer-controlled fleet as its spawn describes it: the "DisplayData" of its faction and its "Level".
class PVEFleetModel final : public NamedModelCollection {
public:
    PVEFleetModel(IServiceContext& services, String collectionName);

    /// Null changes nothing.
    void UpdateData(const PVEFleetSpawnDetailsData* spawnDetails);
    int Level() const { return m_level->Get(); }

private:
    WeakRef<IServiceContext> m_services;
    Ref<UIDisplayDataModel> m_displayData;
    Ref<IntModel> m_level;
};

/// The inspection panel of a computer-controlled fleet: no rally is involved ("IsRally", "IsFactionRally" false), and
/// "CreateRally" opens the creation of a new one.
class PVEInspectionDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

protected:
    void OnDispose() override;

private:
    void OnCreateRally(std::string_view actionName, const Values& actionParams);

    Ref<IUIActionRegistry> m_actionRegistry;
};

/// The send-fleet panel against a computer-controlled fleet: no rally is involved.
class PvESendFleetDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;
};

}  // namespace Brask

#pragma once

#include <array>

#include "engine/scene/scene_object.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/factories.h"
#include "foundation/service_context.h"

namespace Brask {

class IAssetBundleManager;
class IAssetHandle;

/// Draws the paths of one kind of fleet.
class IFleetPathsManager : public virtual Object {
public:
    virtual void AddPath(const Ref<RuntimeEntity>& fleet) = 0;
    // These two ignore a fleet that was not added.
    virtual void UpdatePath(const Ref<RuntimeEntity>& fleet) = 0;
    virtual void RemovePath(const Ref<RuntimeEntity>& fleet) = 0;
    virtual void OnCleanUp() = 0;

    bool DisplayLineInHyperspace = false;
};

/// Makes "FleetPathsManager" from the services, the container, the path's object template and the sector id.
using FleetPathsManagerFactories = Factories<IFleetPathsManager, IServiceContext&, const Ref<Engine::SceneObject>&,
                                             const Ref<Engine::SceneObject>&, const EntityId&>;

/// Hands each shown travelling fleet to the paths manager of its owner's kind. It is initialised only once all five
/// path templates have loaded.
class FleetPathProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    /// The sector id is empty for the galaxy map.
    FleetPathProcessor(IServiceContext& services, EntityId sectorId, String playerPrefabName, String alliancePrefabName,
                       String commonwealthPrefabName, String dominionPrefabName, String neutralPrefabName);

    /// Requests the templates; due again after each clean-up.
    void InitializeWithRootSceneObject(Ref<Engine::SceneObject> root);

private:
    enum Kind { Player, Alliance, Commonwealth, Dominion, Neutral, KindCount };

    void OnInitialize() override;
    void OnCleanUp() override;
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override;
    void OnInitialize(const Ref<RuntimeEntity>& entity) override;
    void OnDataModified(const Ref<RuntimeEntity>& entity) override;
    void OnEntityRemoved(const Ref<RuntimeEntity>& entity) override;

    void OnAssetStatusChange(Kind kind, const Ref<IAssetHandle>& handle);
    std::optional<Kind> KindOf(const Ref<RuntimeEntity>& fleet) const;
    std::vector<Ref<IFleetPathsManager>> Managers() const;

    EntityId m_sectorId;
    Ref<IAssetBundleManager> m_assetBundleManager;
    Ref<Engine::SceneObject> m_pathsContainer;
    std::vector<Ref<IAssetHandle>> m_pathAssetHandles;
    std::array<String, KindCount> m_prefabNames;
    std::array<Ref<IFleetPathsManager>, KindCount> m_managers;
};

}  // namespace Brask

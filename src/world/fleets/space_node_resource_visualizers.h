#pragma once

#include "components/forward.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/service_context.h"
#include "world/entities/entity_listener_behaviour.h"

namespace Brask {

class BaseInstantiator;
class FleetDeparturesDisplayedSummaryData;
class IStreamedAssetsPool;
class ITimeProvider;
class OutboundFleetGroupGameObjectController;

/// Shows one pooled copy of a template under a space node, the template chosen from the node's data. It binds to the
/// node of the entity component on its object or a parent, and binds again when moved under another node.
class BaseSpaceNodeVisualizer : public Engine::Component, public IEntityListener {
public:
    static void Describe(Fields<BaseSpaceNodeVisualizer>& fields);

    const Brask::EntityId& WatchedId() const { return m_entityId; }
    const Ref<Engine::SceneObject>& CurrentPrefab() const { return m_prefab; }
    /// The copy shown, or null.
    Ref<Engine::SceneObject> Instance() const;

    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;

protected:
    /// The template to show for the node, or null for none.
    virtual Ref<Engine::SceneObject> GetResourceGameObject(const Ref<RuntimeEntity>& entity) = 0;
    Ref<IServiceContext> Services() const { return m_services.Lock(); }

private:
    /// The creator may attach the entity component after adding the visualizer: it binds again at its first frame.
    void OnStart() override { Bind(); }
    void OnEnable() override { Bind(); }
    void OnParentChanged() override { Bind(); }
    void OnDisable() override;
    void OnDestroy() override;
    void Bind();
    void Watch(const Brask::EntityId& id);
    void Unwatch();
    void UpdateInstance(const Ref<RuntimeEntity>& entity);
    void TearDownInstance();

    Ref<Engine::SceneObject> m_prefab;
    Ref<BaseInstantiator> m_instantiator;
    WeakRef<IServiceContext> m_services;
    Brask::EntityId m_entityId;
};

/// The mined resource over an asteroid field: the template at the index of the resource's name.
class SpaceNodeMiningVisualizerController final : public BaseSpaceNodeVisualizer {
public:
    static void Describe(Fields<SpaceNodeMiningVisualizerController>& fields);

    /// The resource item that the node yields while it is mined; empty otherwise.
    static String MinedResourceName(IServiceContext& services, const Ref<RuntimeEntity>& node);

    std::vector<Ref<Engine::SceneObject>> ResourcePrefabs;
    std::vector<String> ResourceNames;

private:
    Ref<Engine::SceneObject> GetResourceGameObject(const Ref<RuntimeEntity>& entity) override;
};

/// The miners of the faction at work on a visible node; the second faction's when both have players stationed.
class SpaceNodeFactionMiningVisController final : public BaseSpaceNodeVisualizer {
public:
    static void Describe(Fields<SpaceNodeFactionMiningVisController>& fields);

    Ref<Engine::SceneObject> DominionMiningPrefab;
    Ref<Engine::SceneObject> CommonwealthMiningPrefab;

private:
    Ref<Engine::SceneObject> GetResourceGameObject(const Ref<RuntimeEntity>& entity) override;
};

/// Groups of fleets that left the node lately, each flying off on its heading into hyperspace.
class SpaceNodeOutboundFleetVisualizerController final : public EntityListenerBehaviour {
public:
    /// Departures older than this are not shown.
    static constexpr int64_t MAX_MESSAGE_DISPLAY_AGE_MILLIS = 30000;

    static void Describe(Fields<SpaceNodeOutboundFleetVisualizerController>& fields);

    /// Lets every group in flight go, as when the node goes.
    void OnDestroyed() override;

    const std::vector<Ref<OutboundFleetGroupGameObjectController>>& ActiveOutboundFleets() const {
        return m_activeOutboundFleets;
    }

    String OutboundDominionFleetPrefabName;
    String OutboundCommonwealthFleetPrefabName;
    Ref<Engine::SceneObject> OutboundFleetContainer;

private:
    void OnEnabled(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override { Evaluate(entity); }
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) override { ReleaseAll(); }
    void Evaluate(const Ref<RuntimeEntity>& entity);
    void LoadGroups();
    void OnDominionGroupArrived(const Ref<Engine::SceneObject>& instance);
    void OnCommonwealthGroupArrived(const Ref<Engine::SceneObject>& instance);
    void OnGroupArrived(const Ref<Engine::SceneObject>& instance, bool dominion);
    bool Launch(const Ref<Engine::SceneObject>& instance, const Ref<FleetDepartureSummaryData>& entry,
                const String& faction);
    void OnGroupEnteredHyperspace(const Ref<OutboundFleetGroupGameObjectController>& group);
    void Release(const Ref<OutboundFleetGroupGameObjectController>& group);
    void ReleaseAll();

    std::vector<Ref<OutboundFleetGroupGameObjectController>> m_activeOutboundFleets;
    Ref<FleetDeparturesDisplayedSummaryData> m_currentDeparturesData;
    float m_hyperspaceRadius = 0;
    Ref<IStreamedAssetsPool> m_streamedAssetsPool;
    Ref<ITimeProvider> m_timeProvider;
    int m_nextDominionGroupIndex = 0;
    int m_nextCommonwealthGroupIndex = 0;
};

}  // namespace Brask

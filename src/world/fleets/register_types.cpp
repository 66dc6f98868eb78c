/*
 * Registers the components of the fleet, sector and galaxy map views with the type registry, and
 * adds this module's implementations to factories and lookups, some of them under a name.
 * RegisterWorldMapTypes makes all these entries in one call; the lambdas it hands over do their
 * work only when they are called. MapTouchSelection is an adapter that passes the calls of
 * IMapTouchSelection to a TouchSelection.
 */
#include "world/fleets/register_types.h"

#include "core/type_registry.h"
#include "engine/scene/scene.h"
#include "navigation/sector_map/i_map_touch_selection.h"
#include "processors/sectors/galaxy_processors.h"
#include "world/cameras/galaxy_map_camera.h"
#include "world/fleets/activity_view_effects.h"
#include "world/fleets/fleet_game_objects.h"
#include "world/fleets/fleet_path.h"
#include "world/fleets/outbound_fleet_groups.h"
#include "world/fleets/sector_backdrop.h"
#include "world/fleets/space_node_activity.h"
#include "world/fleets/space_node_resource_visualizers.h"
#include "world/fleets/space_node_visualizers.h"
#include "world/fleets/star_field.h"
#include "world/galaxy/galaxy_map_elements.h"
#include "world/selection/touch_selection.h"

namespace Brask {

namespace {

/// Tap selection as the map states drive it.
class MapTouchSelection final : public IMapTouchSelection {
public:
    // Each adapter makes its own TouchSelection, and Selection() hands out a reference to that
    // same object, so callers share its state.
    explicit MapTouchSelection(IServiceContext& services) : m_selection(Make<TouchSelection>(services)) {}
    void OnUpdate(float deltaTime) override { m_selection->OnUpdate(deltaTime); }
    Ref<TouchSelection> Selection() const override { return m_selection; }
    void Deselect() override { m_selection->Deselect(); }
    bool TapSelectableEntryByName(const String& objectName) override {
        return m_selection->TapSelectableEntryByName(objectName);
    }

private:
    Ref<TouchSelection> m_selection;
};

}  // namespace

void RegisterWorldMapTypes(TypeRegistry& types) {
    types.Add<FleetPathController, FleetGameObjectController, FleetGroupGameObjectController>();
    types.Add<SpaceNodeFleetVisualizerController, SpaceNodeFootprintController, Parallax, RandomLightningController,
              SectorVisualsController>();
    types.Add<NodeWithPrefab, SpaceNodeWithPrefab, PatrolCapitalMiningShipNode, PatrolCapitalShipNode, PatrolMiningNode,
              PatrolStarFighterNode, PatrolController, CombatVisualsController>();
    types.Add<MiningRaycaster, ParticleAttractor>();
    types.Add<OutboundFleetGroupGameObjectController, FleetMaterialSwapController, SpaceNodeMiningVisualizerController,
              SpaceNodeFactionMiningVisController, SpaceNodeOutboundFleetVisualizerController, StarField>();
    types.Add<GalaxyMapSpriteElement, GalaxyMapTextElement, GalaxyMapLetterformElement, GalaxyMapPathElement,
              GalaxyMapElementController, SectorShapeController, GalaxyMapSector, GalaxyMapPOIComponent>();
    GalaxyMapPoiSetups::Add("GalaxyMapPOIComponent",
                            [](const Ref<Engine::SceneObject>& object, IServiceContext& services,
                               const Ref<RuntimeEntity>& node) -> Ref<Object> {
                                // The component is initialized with the services and the node
                                // before it is returned, so the caller need not do it.
                                const auto poi = object->AddComponent<GalaxyMapPOIComponent>();
                                poi->Initialize(services, node);
                                return poi;
                            });
    GlobalShaderParameters::InitializeParameters();
    FleetPathsManagerFactories::Add<FleetPathsManager>();
    MapTouchSelectionFactories::Add("TouchSelection", [](IServiceContext& services) -> Ref<IMapTouchSelection> {
        return Make<MapTouchSelection>(services);
    });
    MapObjectLookups::Add("GalaxyMapContainer", []() -> Ref<Engine::SceneObject> {
        // Searches on each call and keeps nothing, so the answer follows the controller that
        // exists at that moment; with none, the result is null.
        const auto controller = Engine::Scenes::FindComponent<GalaxyMapController>();
        return controller ? controller->MapContainer : nullptr;
    });
}

}  // namespace Brask

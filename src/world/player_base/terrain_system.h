#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class Material;
class Mesh;
class Texture;
}  // namespace Engine
class BuildingSlotManager;
class DeformerStack;
class ProceduralGrid;
class ProjectToProceduralGridDeformer;
class SplatMaskBuilder;

/// Holds the templates of one decorative prop; the terrain draws `Default`.
class PlayerBaseProp final : public Engine::Component {
public:
    static void Describe(Fields<PlayerBaseProp>& fields);

    Ref<Engine::SceneObject> Default;
    Ref<Engine::SceneObject> Dominion;
    Ref<Engine::SceneObject> Insurgency;
};

/// The props of one biome.
struct BiomePropData {
    static void Describe(Fields<BiomePropData>& fields);

    String ID;
    std::vector<Ref<PlayerBaseProp>> Props;
};

/// Marks where a prop stands: which biome's set, which prop of it, and whether it is dropped onto the ground.
class PlayerBasePropCatagoy final : public Engine::Component {
public:
    static void Describe(Fields<PlayerBasePropCatagoy>& fields);

    int PropCatagory = 0;
    int PropIndex = 0;
    bool Project = true;
};

/// The ground of the player base: a procedural grid shaped by a stack of deformers, with a splat mask over its
/// material, roads laid onto it and props drawn on it without objects of their own. The helpers build its parts.
class TerrianSystem final : public Engine::Component {
public:
    static constexpr float SMALL_NUM = 1e-7f;

    static void Describe(Fields<TerrianSystem>& fields);

    const Ref<Engine::Material>& Material() const { return m_material; }
    void SetMaterial(const Ref<Engine::Material>& material);
    const Ref<Engine::Material>& RoadMaterial() const { return m_roadMaterial; }
    void SetRoadMaterial(const Ref<Engine::Material>& material);
    const Ref<Brask::BuildingSlotManager>& GetBuildingSlotManager() const { return m_slotManager; }
    void SetBuildingSlotManager(const Ref<Brask::BuildingSlotManager>& manager);
    const std::vector<Ref<Engine::Texture>>& SplatMapStamps() const { return m_splats; }
    void SetSplatMapStamps(const std::vector<Ref<Engine::Texture>>& stamps);
    const std::vector<BiomePropData>& PropData() const { return m_propData; }
    void SetPropData(const std::vector<BiomePropData>& data) { m_propData = data; }
    const Ref<ProceduralGrid>& Grid() const { return m_grid; }

    void AddSoftEditDeformer();
    void AddRandomDeformer();
    void AddSmoothDeformer();
    void AddRoad();
    void AddProp();
    Ref<Engine::Mesh> GenerateMesh() const;
    /// Moves the object straight down (or up) onto the grid's surface; nothing when it lies outside the grid.
    void ProjectToGround(const Ref<Engine::SceneObject>& object) const;

    Ref<Engine::SceneObject> CameraSystem;
    Ref<Engine::SceneObject> RenderSettings;
    Ref<Engine::SceneObject> AudioSystem;
    /// Kept with the terrain in the scene for whoever edits its roads; nothing here reads them.
    Ref<Engine::SceneObject> RoadDeformers;
    Ref<DeformerStack> RoadDeformerStack;

private:
    void OnWake() override;
    void OnFrame() override;
    bool FindExisting();
    void Build();
    void ApplyMaterials();
    void AddSlotDeformer();
    void SetupRandomSplatMap();
    void DrawProps();
    Ref<Engine::SceneObject> AddChild(const char* name, const Ref<Engine::SceneObject>& parent) const;

    Ref<Engine::Material> m_material;
    Ref<Engine::Material> m_roadMaterial;
    Ref<Brask::BuildingSlotManager> m_slotManager;
    bool m_init = false;
    Ref<ProceduralGrid> m_grid;
    Ref<Engine::SceneObject> m_buildableTerrain;
    Ref<Engine::SceneObject> m_defomersGo;
    Ref<Engine::SceneObject> m_propsGO;
    Ref<Engine::SceneObject> m_roadsGo;
    Ref<DeformerStack> m_deformerStack;
    Ref<SplatMaskBuilder> m_splatBuilder;
    std::vector<Ref<Engine::Texture>> m_splats;
    std::vector<BiomePropData> m_propData;
    Ref<ProjectToProceduralGridDeformer> m_roadDeformer;
};

}  // namespace Brask

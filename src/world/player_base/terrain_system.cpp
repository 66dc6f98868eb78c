/*
 * Builds the ground of the base, or takes over one that already hangs below the object, and then
 * refreshes its mask and props each frame. OnWake settles which of the two happens, and the
 * setters and Add helpers work on the child objects that this step leaves in the members. Those
 * children are recognised by name, so the names used for building and for finding must agree.
 * Deformers reach the ground through the deformer stack, while roads carry their own deformer.
 * Props are only marker components; their templates are drawn anew each frame at the marker's
 * place.
 */
#include "world/player_base/terrain_system.h"

#include "core/fields.h"
#include "core/numbers.h"
#include "engine/math/matrix.h"
#include "engine/math/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/geometry/curve_deformers.h"
#include "world/geometry/deformable_mesh.h"
#include "world/geometry/mesh_deformers.h"
#include "world/geometry/procedural_grid.h"
#include "world/geometry/splat_mask_builder.h"
#include "world/geometry/spline.h"
#include "world/geometry/spline_mesh.h"
#include "world/player_base/building_slot_deformer.h"
#include "world/player_base/building_slots.h"

namespace Brask {
namespace {

using Grid = ProjectToProceduralGridDeformer;

/// Draws the template and its children with the matrix, for this frame only.
void DrawTemplate(const Engine::SceneObject& object, const Engine::Matrix4& parent) {
    // The template's own local transform counts too, not just its children's: a template at local
    // (1, 0, 0) under an unrotated, unscaled marker at (10, 0, 0) is drawn at (11, 0, 0). Objects
    // without a mesh draw nothing but still pass their matrix down.
    const auto& transform = *object.GetTransform();
    const Engine::Matrix4 matrix =
        parent * Engine::ComposeMatrix(transform.LocalPosition(), transform.LocalRotation(), transform.LocalScale());
    if (const auto renderer = object.GetComponent<Engine::MeshRenderer>(); renderer && renderer->GetMesh())
        Engine::DrawMeshOnce(renderer->GetMesh(), matrix, renderer->SharedMaterial(), 0);
    for (const auto& child : object.Children()) DrawTemplate(*child, matrix);
}

// Draws x and y separately, so the two are independent. Between 1 and 180, a draw of 0.5 gives 1 +
// 179 * 0.5 = 90.5.
Vector2 RandomVec2(const Vector2& min, const Vector2& max) {
    const float x = min.x + (max.x - min.x) * Engine::Random::Value();
    const float y = min.y + (max.y - min.y) * Engine::Random::Value();
    return {x, y};
}

}  // namespace

void PlayerBaseProp::Describe(Fields<PlayerBaseProp>& fields) {
    fields.Base<Component>()
        .Add("Default", &PlayerBaseProp::Default)
        .Add("Dominion", &PlayerBaseProp::Dominion)
        .Add("Insurgency", &PlayerBaseProp::Insurgency);
}

void BiomePropData::Describe(Fields<BiomePropData>& fields) {
    fields.Add("ID", &BiomePropData::ID).Add("Props", &BiomePropData::Props);
}

void PlayerBasePropCatagoy::Describe(Fields<PlayerBasePropCatagoy>& fields) {
    fields.Base<Component>()
        .Add("PropCatagory", &PlayerBasePropCatagoy::PropCatagory)
        .Add("PropIndex", &PlayerBasePropCatagoy::PropIndex)
        .Add("Project", &PlayerBasePropCatagoy::Project);
}

// Plain fields are written directly, while properties go through their setters, so assigning one
// by name also applies materials, adds the slot deformer or scatters splats.
void TerrianSystem::Describe(Fields<TerrianSystem>& fields) {
    fields.Base<Component>()
        .Add("CameraSystem", &TerrianSystem::CameraSystem)
        .Add("RenderSettings", &TerrianSystem::RenderSettings)
        .Add("AudioSystem", &TerrianSystem::AudioSystem)
        .Add("RoadDeformers", &TerrianSystem::RoadDeformers)
        .Add("RoadDeformerStack", &TerrianSystem::RoadDeformerStack)
        .Property("Material", &TerrianSystem::Material, &TerrianSystem::SetMaterial)
        .Property("RoadMaterial", &TerrianSystem::RoadMaterial, &TerrianSystem::SetRoadMaterial)
        .Property("BuildingSlotManager", &TerrianSystem::GetBuildingSlotManager, &TerrianSystem::SetBuildingSlotManager)
        .Property("SplatMapStamps", &TerrianSystem::SplatMapStamps, &TerrianSystem::SetSplatMapStamps)
        .Property("PropData", &TerrianSystem::PropData, &TerrianSystem::SetPropData)
        .Method("AddSoftEditDeformer", &TerrianSystem::AddSoftEditDeformer)
        .Method("AddRandomDeformer", &TerrianSystem::AddRandomDeformer)
        .Method("AddSmoothDeformer", &TerrianSystem::AddSmoothDeformer)
        .Method("AddRoad", &TerrianSystem::AddRoad)
        .Method("AddProp", &TerrianSystem::AddProp);
}

// May be called before the terrain exists: ApplyMaterials then finds no objects to paint, and
// Build applies the stored material at its end.
void TerrianSystem::SetMaterial(const Ref<Engine::Material>& material) {
    if (material == m_material) return;
    m_material = material;
    ApplyMaterials();
}

void TerrianSystem::SetRoadMaterial(const Ref<Engine::Material>& material) {
    if (material == m_roadMaterial) return;
    m_roadMaterial = material;
    ApplyMaterials();
}

void TerrianSystem::SetBuildingSlotManager(const Ref<Brask::BuildingSlotManager>& manager) {
    if (manager == m_slotManager) return;
    m_slotManager = manager;
    AddSlotDeformer();
}

void TerrianSystem::SetSplatMapStamps(const std::vector<Ref<Engine::Texture>>& stamps) {
    if (stamps == m_splats) return;
    m_splats = stamps;
    SetupRandomSplatMap();
}

// m_init is not among the described fields, so it cannot tell a terrain loaded with its children
// from an empty one. FindExisting does that, and keeps Build from adding a second set.
void TerrianSystem::OnWake() {
    if (!m_init && !FindExisting()) Build();
    m_init = true;
}

// The stack, the "Deformers" child and the grid are required; if one is missing the result is
// false and Build makes a whole new set. "Roads" and "Props" are optional. Inactive objects are
// searched as well, so a switched-off terrain still counts as existing.
bool TerrianSystem::FindExisting() {
    const auto& self = *GetSceneObject();
    m_deformerStack = self.GetComponentInChildren<DeformerStack>(Engine::Include::Inactive);
    if (!m_deformerStack) return false;
    m_buildableTerrain = m_deformerStack->GetSceneObject();
    m_defomersGo = nullptr;
    for (const auto& child : self.Children()) {
        if (child->Name() == "Deformers") m_defomersGo = child;
    }
    if (!m_defomersGo) return false;
    m_grid = self.GetComponentInChildren<ProceduralGrid>(Engine::Include::Inactive);
    if (!m_grid) return false;
    // The material already on the renderer replaces whatever m_material held, so OnFrame sets the
    // mask on the material that is really shown.
    if (const auto renderer = self.GetComponentInChildren<Engine::MeshRenderer>(Engine::Include::Inactive))
        m_material = renderer->SharedMaterial();
    for (const auto& child : self.Children()) {
        if (child->Name() == "Roads") m_roadsGo = child;
        if (child->Name() == "Props") m_propsGO = child;
    }
    if (!m_splatBuilder) m_splatBuilder = self.GetComponent<SplatMaskBuilder>();
    return true;
}

// A null parent means the terrain itself. AddRoad and AddProp rely on this when FindExisting met
// no "Roads" or "Props" child.
Ref<Engine::SceneObject> TerrianSystem::AddChild(const char* name, const Ref<Engine::SceneObject>& parent) const {
    return Engine::SceneObject::Create(name, parent ? parent : GetSceneObject());
}

void TerrianSystem::Build() {
    m_buildableTerrain = AddChild("Buildable Terrain", nullptr);
    m_deformerStack = m_buildableTerrain->AddComponent<DeformerStack>();
    m_defomersGo = AddChild("Deformers", nullptr);
    // The grid hands its mesh to the renderer beside it, which this engine does not add by itself.
    const auto gridObject = AddChild("Terrain Grid", m_buildableTerrain);
    gridObject->AddComponent<Engine::MeshRenderer>();
    m_grid = gridObject->AddComponent<ProceduralGrid>();
    // Kept out of m_deformerStack on purpose of use: AddRoad hands it to the road meshes, and it
    // does not shape the ground.
    m_roadDeformer = AddChild("Road Deformer", m_defomersGo)->AddComponent<ProjectToProceduralGridDeformer>();
    m_roadDeformer->Distance = 0.5f;
    m_roadsGo = AddChild("Roads", nullptr);
    m_propsGO = AddChild("Props", nullptr);
    m_grid->Rows = 60;
    m_grid->Columns = 60;
    m_grid->Width = 500;
    m_grid->Height = 500;
    // Comes last because it needs the renderers created above; it brings in materials that were
    // set before waking.
    ApplyMaterials();
}

// Sets shared materials, so all the ground renderers use the very object whose "_mask" texture
// OnFrame updates. A null material leaves the renderers as they are.
void TerrianSystem::ApplyMaterials() {
    if (m_buildableTerrain && m_material) {
        for (const auto& renderer :
             m_buildableTerrain->GetComponentsInChildren<Engine::MeshRenderer>(Engine::Include::Inactive))
            renderer->SetSharedMaterial(m_material);
    }
    if (m_roadsGo && m_roadMaterial) {
        for (const auto& renderer : m_roadsGo->GetComponentsInChildren<Engine::MeshRenderer>(Engine::Include::Inactive))
            renderer->SetSharedMaterial(m_roadMaterial);
    }
}

// Needs both the "Deformers" object and the stack, and does nothing until Build or FindExisting
// has supplied them.
void TerrianSystem::AddSlotDeformer() {
    if (!m_defomersGo || !m_deformerStack) return;
    const auto deformer = AddChild("Building Slot Deformer", m_defomersGo)->AddComponent<BuildingSlotDeformer>();
    deformer->slotManager = m_slotManager;
    m_deformerStack->Deformers.push_back(deformer);
}

// Like the two helpers below, creates the deformer object even without a stack; it is then just
// not listed in one.
void TerrianSystem::AddSoftEditDeformer() {
    const auto deformer = AddChild("Soft Edit Deformer", m_defomersGo)->AddComponent<SoftEditDeformer>();
    deformer->Radius = 50;
    deformer->Falloff = 25;
    deformer->EndPoint.y = 10;
    if (m_deformerStack) m_deformerStack->Deformers.push_back(deformer);
}

void TerrianSystem::AddRandomDeformer() {
    const auto deformer = AddChild("Random Deformer", m_defomersGo)->AddComponent<RandomDeformer>();
    deformer->Amplitude = 3;
    if (m_deformerStack) m_deformerStack->Deformers.push_back(deformer);
}

void TerrianSystem::AddSmoothDeformer() {
    const auto deformer = AddChild("Smooth Deformer", m_defomersGo)->AddComponent<SmoothDeformer>();
    deformer->Amount = 0.75f;
    if (m_deformerStack) m_deformerStack->Deformers.push_back(deformer);
}

// Starts as a straight road along x, with control points 20 units apart, ready to be reshaped
// through its spline.
void TerrianSystem::AddRoad() {
    const auto road = AddChild("Road", m_roadsGo);
    const auto renderer = road->AddComponent<Engine::MeshRenderer>();
    const auto spline = road->AddComponent<Spline>();
    spline->AddControlPoint(Make<SplineTransform>(Vector3(-10, 0, 0), 1.0f));
    spline->AddControlPoint(Make<SplineTransform>(Vector3(10, 0, 0), 1.0f));
    const auto mesh = road->AddComponent<SplineMesh>();
    mesh->SegmentLength = 2;
    mesh->Width = 1;
    if (m_roadDeformer) {
        // Build leaves the deformer's grid unset, so it is given here. All roads share this one
        // deformer, and therefore the same grid.
        m_roadDeformer->Grid = m_grid;
        mesh->Deformers = {m_roadDeformer};
    }
    // ApplyMaterials only reaches roads that exist when it runs, so a new road takes the material
    // itself.
    if (m_roadMaterial) renderer->SetSharedMaterial(m_roadMaterial);
}

// The marker's defaults select the first prop of the first set and project it, so it drops to the
// ground and is drawn from the next DrawProps on.
void TerrianSystem::AddProp() {
    AddChild("Prop", m_propsGO)->AddComponent<PlayerBasePropCatagoy>();
}

// Null when there is no grid or the grid has no mesh data yet.
Ref<Engine::Mesh> TerrianSystem::GenerateMesh() const {
    return m_grid && m_grid->MeshData() ? m_grid->MeshData()->ToMesh() : nullptr;
}

void TerrianSystem::SetupRandomSplatMap() {
    m_splatBuilder = GetSceneObject()->GetComponent<SplatMaskBuilder>();
    if (!m_splatBuilder) m_splatBuilder = GetSceneObject()->AddComponent<SplatMaskBuilder>();
    m_splatBuilder->ImageSize = {128, 128};
    m_splatBuilder->Extents = {150, 150};
    // With no stamps the builder is still created and sized, but gets no new splats.
    if (m_splats.empty()) return;
    for (const auto& member : DescribeEnum(SplatMaskChannels()).Members()) {
        // Must precede GetCurrentSplats, which takes no channel and goes by this field. After the
        // loop the builder stays on the last channel.
        m_splatBuilder->CurrentChannel = static_cast<SplatMaskChannels>(member.Value);
        auto& splats = m_splatBuilder->GetCurrentSplats();
        // A draw of 0.5 gives 7.5, which rounds to the even 8; a draw near 0 leaves the channel
        // without new splats.
        const int count = ToInt(RoundHalfEven(15.0f * Engine::Random::Value()));
        for (int i = 0; i < count; ++i) {
            auto splat = Make<Splat>();
            splat->Scale = RandomVec2({1, 1}, {180, 180});
            splat->Position = RandomVec2({-80, -80}, {80, 80});
            splat->Alpha = Engine::Random::Value();
            // Only the first stamp is used, however many the list holds.
            splat->Image = m_splats.front();
            splats.push_back(splat);
        }
    }
}

// The mask is handed over every frame, so a replaced material or builder needs no step of its own.
// Props must be redrawn too, since DrawMeshOnce lasts one frame.
void TerrianSystem::OnFrame() {
    if (m_material && m_splatBuilder) m_material->SetTexture("_mask", m_splatBuilder->SplatMask());
    DrawProps();
}

void TerrianSystem::DrawProps() {
    for (const auto& marker : GetSceneObject()->GetComponentsInChildren<PlayerBasePropCatagoy>()) {
        const auto& object = marker->GetSceneObject();
        // Done before the prop is looked up, so markers settle on the ground even without prop
        // data, and before the transform is read below, so the prop is drawn at its new height.
        if (marker->Project) ProjectToGround(object);
        if (m_propData.empty()) continue;
        // Negative numbers count as 0 and large ones wrap round: with 3 sets, category 5 picks set
        // 5 % 3 = 2. The emptiness checks keep the modulo from dividing by zero.
        const auto& set = m_propData[static_cast<size_t>(std::max(marker->PropCatagory, 0)) % m_propData.size()];
        if (set.Props.empty()) continue;
        const auto& prop = set.Props[static_cast<size_t>(std::max(marker->PropIndex, 0)) % set.Props.size()];
        if (!prop || !prop->Default) continue;
        const auto& transform = *object->GetTransform();
        DrawTemplate(*prop->Default,
                     Engine::ComposeMatrix(transform.Position(), transform.Rotation(), transform.LocalScale()));
    }
}

// Walks the triangles in order and stops at the first hit. This runs each frame for every
// projecting marker, so its cost grows with both markers and grid size.
void TerrianSystem::ProjectToGround(const Ref<Engine::SceneObject>& object) const {
    if (!m_grid || !m_grid->MeshData() || !object) return;
    const auto data = m_grid->MeshData();
    const auto& verts = data->Verts();
    const auto& tris = data->Tris();
    const Vector3 origin = m_grid->GetTransform()->Position();
    const Vector3 position = object->GetTransform()->Position();
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        // Skips triangles whose indices point past the vertices, and the loop bound ignores an
        // incomplete last triple.
        if (tris[i] >= verts.size() || tris[i + 1] >= verts.size() || tris[i + 2] >= verts.size()) continue;
        // Only the grid's position is added, so the result holds for a grid that is neither
        // rotated nor scaled.
        const Vector3 a = verts[tris[i]] + origin;
        const Vector3 b = verts[tris[i + 1]] + origin;
        const Vector3 c = verts[tris[i + 2]] + origin;
        if (!Grid::PointInTriangle(position, a, b, c)) continue;
        Vector3 hit;
        // The line is vertical through the object: from (3, 20, 4) its end points are (3, 1020, 4)
        // and (3, -980, 4). Starting above lets an object below the surface be lifted onto it.
        if (Grid::IntersectRayTriangle(position + Vector3(0, 1000, 0), position - Vector3(0, 1000, 0), a, b, c, hit)) {
            object->GetTransform()->SetPosition(hit);
            return;
        }
    }
}

}  // namespace Brask

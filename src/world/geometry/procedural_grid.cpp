/*
 * Builds a flat grid mesh, runs it through its deformers, and lets a projecting deformer lay other
 * meshes on the result. A size change noticed in OnUpdate, or a deformer or transform callback,
 * leads to Generate, which calls Deform and copies the outcome into the render mesh. Deform
 * rebuilds the flat grid each time, so deformations do not pile up, then raises Deformed. The
 * projecting deformer listens to that event and reads the grid through MeshData(), which is null
 * until the first generation.
 */
#include "world/geometry/procedural_grid.h"

#include <array>

#include "core/numbers.h"
#include "engine/scene/scene_object.h"

namespace Brask {

// --- Grid data ------------------------------------------------------------------------------------------------------

void ProceduralGridData::Generate() {
    const int rows = Rows;
    const int columns = Columns;
    m_numRows = rows;
    m_numColumns = columns;
    m_vertRows = rows + 1;
    m_vertColumns = columns + 1;
    auto& verts = MeshData->Verts();
    auto& uvs = MeshData->UVs(0);
    auto& tris = MeshData->Tris();
    verts.clear();
    uvs.clear();
    tris.clear();
    // Leaves the arrays empty and also keeps the divisions by rows and columns below from dividing
    // by zero.
    if (rows < 1 || columns < 1) {
        m_numVerts = m_numTris = 0;
        return;
    }
    m_numVerts = m_vertRows * m_vertColumns;
    // Counts indices, not triangles: 2 rows by 2 columns give 9 vertices and 4 cells of 6 indices,
    // so 24.
    m_numTris = rows * columns * 6;
    verts.resize(m_numVerts);
    uvs.assign(m_numVerts, Vector2(0));
    tris.resize(m_numTris);
    const auto width = static_cast<float>(Width);
    const auto height = static_cast<float>(Height);
    for (int b = 0; b <= rows; ++b) {
        for (int i = 0; i <= columns; ++i) {
            // With Width 10 and 4 columns, i = 1 lands at 10 * 0.25 - 5 = -2.5.
            verts[i + (columns + 1) * b] =
                Vector3(width * (static_cast<float>(i) / static_cast<float>(columns)) - width * 0.5f, 0,
                        height * (static_cast<float>(b) / static_cast<float>(rows)) - height * 0.5f);
        }
    }
    for (int b = 0; b < rows; ++b) {
        for (int i = 0; i < columns; ++i) {
            const auto v = static_cast<uint32_t>(i + (columns + 1) * b);
            const auto c = static_cast<uint32_t>(columns);
            const size_t at = static_cast<size_t>(i + columns * b) * 6;
            // Both triangles of a cell wind the same way, so they face the same side. With 2
            // columns the first cell has v = 0 and c = 2, giving 0, 3, 1 and 1, 3, 4.
            const std::array<uint32_t, 6> cell{v, v + c + 1, v + 1, v + 1, v + c + 1, v + c + 2};
            std::ranges::copy(cell, tris.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
}

// --- Grid -----------------------------------------------------------------------------------------------------------

void ProceduralGrid::Describe(Fields<ProceduralGrid>& fields) {
    fields.Base<DeformableMesh>()
        .Add("Width", &ProceduralGrid::Width)
        .Add("Height", &ProceduralGrid::Height)
        .Add("Rows", &ProceduralGrid::Rows)
        .Add("Columns", &ProceduralGrid::Columns);
}

void ProceduralGrid::Init() {
    m_mesh = Make<Engine::Mesh>();
    m_mesh->MarkDynamic();
    if (const auto renderer = GetComponent<Engine::MeshRenderer>()) renderer->SetMesh(m_mesh);
    m_gridData = Make<ProceduralGridData>(Width, Height, Rows, Columns);
    // Both m_mesh and m_gridData must be set by now, because Deform calls Init again while either
    // is null. This first pass uses the m_ sizes, which start at 1, and OnUpdate takes up the
    // public ones later.
    Generate();
}

void ProceduralGrid::Generate() {
    // Must come before m_mesh is dereferenced, since Deform creates the mesh when Init has not run
    // yet.
    const auto data = Deform();
    auto& verts = data->Verts();
    auto& tris = data->Tris();
    DeformableMeshData shown;
    shown.Verts() = verts;
    shown.Tris() = tris;
    shown.CopyTo(*m_mesh);
    m_mesh->RecalculateNormals();
    m_mesh->RecalculateBounds();
}

Ref<IDeformableMeshData> ProceduralGrid::Deform() {
    if (!m_gridData || !m_mesh) Init();
    m_gridData->Rows = m_rows;
    m_gridData->Columns = m_columns;
    m_gridData->Width = m_width;
    m_gridData->Height = m_height;
    m_gridData->Generate();
    std::array<DeformerData, 1> entry{DeformerData{GetTransform()->Position(), m_gridData->MeshData}};
    RunDeformers(entry);
    // Set before the event is raised, so that a listener calling MeshData() finds the new geometry
    // even on the first generation.
    m_meshData = m_gridData->MeshData;
    Deformed.Raise();
    return m_meshData;
}

void ProceduralGrid::OnUpdate() {
    if (Rows == m_rows && Columns == m_columns && Width == m_width && Height == m_height) return;
    m_rows = Rows;
    m_columns = Columns;
    m_width = Width;
    m_height = Height;
    Generate();
}

// --- Projection -----------------------------------------------------------------------------------------------------

void ProjectToProceduralGridDeformer::Describe(Fields<ProjectToProceduralGridDeformer>& fields) {
    fields.Base<MeshDeformer>()
        .Add("Grid", &ProjectToProceduralGridDeformer::Grid)
        .Add("Distance", &ProjectToProceduralGridDeformer::Distance);
}

// Follows edits to Grid and Distance. The handler leaves the old grid before m_grid is
// overwritten, as the old grid could not be reached afterwards. When only the distance changed,
// the same grid loses and regains the handler, which leaves one subscription.
void ProjectToProceduralGridDeformer::OnFrame() {
    const auto current = m_grid.Lock();
    const bool sameGrid = (Grid ? Grid.Get() : nullptr) == (current ? current.Get() : nullptr);
    if (sameGrid && Approximately(Distance, m_distance)) return;
    if (current) current->Deformed.Remove(Bind(this, &ProjectToProceduralGridDeformer::OnGridDeformed));
    m_grid = Grid;
    m_distance = Distance;
    if (Grid) Grid->Deformed.Add(Bind(this, &ProjectToProceduralGridDeformer::OnGridDeformed));
    UpdateDeformed(DeformerChangeType::PropertiesChanged);
}

void ProjectToProceduralGridDeformer::OnDeformerDestroyed() {
    if (const auto grid = m_grid.Lock())
        grid->Deformed.Remove(Bind(this, &ProjectToProceduralGridDeformer::OnGridDeformed));
}

// Twice the signed area of the triangle in (x, z). The points (0, 0), (1, 0), (0, 1) give 1, and
// swapping two of them gives -1.
float ProjectToProceduralGridDeformer::sign(const Vector3& p1, const Vector3& p2, const Vector3& p3) {
    return (p1.x - p3.x) * (p2.z - p3.z) - (p2.x - p3.x) * (p1.z - p3.z);
}

bool ProjectToProceduralGridDeformer::PointInTriangle(const Vector3& point, const Vector3& triPoint0,
                                                      const Vector3& triPoint1, const Vector3& triPoint2) {
    // The point is inside when no two signs oppose, whichever way the triangle winds. For the
    // corners (0, 0), (1, 0), (0, 1), the point (1, 1) gives d1 = 1 and d2 = -1, so it is outside.
    const float d1 = sign(point, triPoint0, triPoint1);
    const float d2 = sign(point, triPoint1, triPoint2);
    const float d3 = sign(point, triPoint2, triPoint0);
    // A zero sign (on an edge) agrees with either side.
    const bool hasNegative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool hasPositive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(hasNegative && hasPositive);
}

bool ProjectToProceduralGridDeformer::IntersectRayTriangle(const Vector3& rayStart, const Vector3& rayEnd,
                                                           const Vector3& tp0, const Vector3& tp1, const Vector3& tp2,
                                                           Vector3& intersection) {
    const Vector3 u = tp1 - tp0;
    const Vector3 v = tp2 - tp0;
    const Vector3 n = glm::cross(u, v);
    // A triangle without area has no plane to hit, and would make the divisor d below zero.
    if (Approximately(glm::length(n), 0)) return false;
    const Vector3 dir = rayEnd - rayStart;
    const Vector3 w0 = rayStart - tp0;
    const float a = -glm::dot(n, w0);
    const float b = glm::dot(n, dir);
    if (std::abs(b) < SMALL_NUM) return false;
    // The fraction of dir at which the plane is met. Deform's ray is 2000 long and starts 1000
    // above the vertex, so a surface 10 below the vertex gives 1010 / 2000 = 0.505. A surface over
    // 1000 above gives a negative r and is missed.
    const float r = a / b;
    if (r < 0) return false;
    // Written before the inside test, so the caller may use it only when the result is true.
    intersection = rayStart + dir * r;
    const float uu = glm::dot(u, u);
    const float uv = glm::dot(u, v);
    const float vv = glm::dot(v, v);
    const Vector3 w = intersection - tp0;
    const float wu = glm::dot(w, u);
    const float wv = glm::dot(w, v);
    const float d = uv * uv - uu * vv;
    // The hit equals tp0 + s * u + t * v, and lies inside when s and t are not negative and sum to
    // at most 1.
    const float s = (uv * wv - vv * wu) / d;
    if (s < 0 || s > 1) return false;
    const float t = (uv * wu - uu * wv) / d;
    return !(t < 0 || s + t > 1);
}

void ProjectToProceduralGridDeformer::Deform(std::span<DeformerData> deformerDataObjects) {
    if (!IsActiveAndEnabled() || !Grid) return;
    const auto& gridData = Grid->MeshData();
    if (!gridData) return;
    const auto& gridTris = gridData->Tris();
    const auto& gridVerts = gridData->Verts();
    const Vector3 gridPosition = Grid->GetTransform()->Position();
    for (const auto& entry : deformerDataObjects) {
        if (!entry.MeshData) continue;
        auto& verts = entry.MeshData->Verts();
        // Each vertex is placed once, by the first triangle in index order that takes it, even if
        // a later one lies higher.
        std::vector<bool> done(verts.size(), false);
        for (size_t t = 0; t + 3 <= gridTris.size(); t += 3) {
            if (gridTris[t] >= gridVerts.size() || gridTris[t + 1] >= gridVerts.size() ||
                gridTris[t + 2] >= gridVerts.size()) {
                continue;
            }
            // Only the grid's position is added, so the vertices being projected must be in the
            // same space as these moved corners.
            const Vector3 c0 = gridVerts[gridTris[t]] + gridPosition;
            const Vector3 c1 = gridVerts[gridTris[t + 1]] + gridPosition;
            const Vector3 c2 = gridVerts[gridTris[t + 2]] + gridPosition;
            for (size_t i = 0; i < verts.size(); ++i) {
                if (done[i]) continue;
                Vector3& vertex = verts[i];
                if (!PointInTriangle(vertex, c0, c1, c2)) continue;
                Vector3 hit;
                const Vector3 start(vertex.x, vertex.y + 1000, vertex.z);
                const Vector3 end(vertex.x, vertex.y - 1000, vertex.z);
                if (IntersectRayTriangle(start, end, c0, c1, c2, hit)) {
                    vertex = hit;
                    vertex.y += m_distance;
                    done[i] = true;
                }
            }
        }
    }
}

}  // namespace Brask

#pragma once

#include "engine/render/mesh_renderer.h"
#include "world/geometry/deformable_mesh.h"

namespace Brask {

/// The vertices and triangles of a flat grid of `Rows` by `Columns` cells, `Width` by `Height` units, centred on the
/// origin: columns along x, rows along z.
class ProceduralGridData : public Object {
public:
    ProceduralGridData() = default;
    ProceduralGridData(int width, int height, int rows, int columns)
        : Rows(rows), Columns(columns), Width(width), Height(height) {}

    /// Rebuilds the arrays of `MeshData`. Fewer than one row or column makes an empty grid.
    void Generate();

    Ref<IDeformableMeshData> MeshData = Make<DeformableMeshData>();
    int Rows = 0;
    int Columns = 0;
    int Width = 0;
    int Height = 0;

private:
    int m_numRows = 0;
    int m_numColumns = 0;
    int m_vertRows = 0;
    int m_vertColumns = 0;
    int m_numVerts = 0;
    int m_numTris = 0;
};

/// A generated grid mesh, run through its deformers. It regenerates when its size, a deformer, the deformer list or
/// its placement changes, and says so through `Deformed`.
class ProceduralGrid final : public DeformableMesh {
public:
    static void Describe(Fields<ProceduralGrid>& fields);

    void Init();
    void Generate();
    /// Regenerates the grid at the size last taken up, deforms it and returns it.
    Ref<IDeformableMeshData> Deform();
    /// The geometry of the last generation, or null before the first.
    const Ref<IDeformableMeshData>& MeshData() const { return m_meshData; }
    const Ref<Engine::Mesh>& GetMesh() const { return m_mesh; }

    Event<> Deformed;

    int Width = 0;
    int Height = 0;
    int Rows = 0;
    int Columns = 0;

private:
    void OnWake() override { Init(); }
    void OnUpdate() override;
    void OnDeformerChanged(DeformerChangeType /*changeType*/, IMeshDeformer& /*deformer*/) override { Generate(); }
    void OnDeformerListChanged() override { Generate(); }
    void OnTransformed() override { Generate(); }

    int m_width = 1;
    int m_height = 1;
    int m_rows = 1;
    int m_columns = 1;
    Ref<Engine::Mesh> m_mesh;
    Ref<ProceduralGridData> m_gridData;
    Ref<IDeformableMeshData> m_meshData;
};

/// Drops the vertices of other meshes straight down (or up) onto the deformed surface of a grid, `Distance` above it,
/// and deforms them again whenever the grid changes.
class ProjectToProceduralGridDeformer final : public MeshDeformer {
public:
    static constexpr float SMALL_NUM = 1e-7f;

    static void Describe(Fields<ProjectToProceduralGridDeformer>& fields);
    void Deform(std::span<DeformerData> deformerDataObjects) override;

    /// Whether the point lies in the triangle in (x, z). Points on an edge or corner are inside, so that a vertex on
    /// the line between two cells is placed by the first of them.
    static bool PointInTriangle(const Vector3& point, const Vector3& triPoint0, const Vector3& triPoint1,
                                const Vector3& triPoint2);
    /// Where the ray from `rayStart` through `rayEnd` (not ending there) meets the triangle.
    static bool IntersectRayTriangle(const Vector3& rayStart, const Vector3& rayEnd, const Vector3& tp0,
                                     const Vector3& tp1, const Vector3& tp2, Vector3& intersection);
    static float sign(const Vector3& p1, const Vector3& p2, const Vector3& p3);

    Ref<ProceduralGrid> Grid;
    float Distance = 0;

private:
    void OnFrame() override;
    void OnDeformerDestroyed() override;
    void OnGridDeformed() { UpdateDeformed(DeformerChangeType::PropertiesChanged); }

    WeakRef<ProceduralGrid> m_grid;
    float m_distance = 0;
};

}  // namespace Brask

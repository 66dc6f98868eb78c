#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/scene/engine_object.h"

namespace Brask::Engine {

/// Triangles built at run time or loaded. The lists may be set in any order: a vertex that a list is too short for gets
/// a default (facing back, coordinate zero, white), and a triangle that names a missing vertex is not drawn.
class Mesh final : public Asset {
public:
    static void Describe(Fields<Mesh>& fields);

    // One unit across, around the origin. The quad faces back, towards a camera that looks forward.
    static Ref<Mesh> CreateQuad();
    static Ref<Mesh> CreateCube();
    static Ref<Mesh> CreateSphere(int segments = 32);

    const std::vector<Vector3>& Vertices() const { return m_vertices; }
    /// Also works out the bounds.
    void SetVertices(std::vector<Vector3> vertices);
    const std::vector<Vector3>& Normals() const { return m_normals; }
    void SetNormals(std::vector<Vector3> normals);
    const std::vector<Vector2>& Uvs() const { return m_uvs; }
    void SetUvs(std::vector<Vector2> uvs);
    const std::vector<Vector2>& SecondUvs() const { return m_secondUvs; }
    void SetSecondUvs(std::vector<Vector2> uvs);
    const std::vector<Color>& Colors() const { return m_colors; }
    void SetColors(std::vector<Color> colors);
    /// Three vertex indices each, clockwise as seen from the front.
    const std::vector<int>& Triangles() const { return m_triangles; }
    void SetTriangles(std::vector<int> triangles);
    void Clear();

    int VertexCount() const { return static_cast<int>(m_vertices.size()); }
    /// The indices of the whole triangles whose vertices all exist.
    std::vector<uint32_t> ValidIndices() const;
    const Bounds& GetBounds() const { return m_bounds; }
    void SetBounds(const Bounds& bounds) { m_bounds = bounds; }
    void RecalculateBounds();
    void RecalculateNormals();

    /// Grows with every change to the lists.
    uint32_t Version() const { return m_version; }

private:
    template <class T>
    void Replace(std::vector<T>& list, std::vector<T> content);

    std::vector<Vector3> m_vertices;
    std::vector<Vector3> m_normals;
    std::vector<Vector2> m_uvs;
    std::vector<Vector2> m_secondUvs;
    std::vector<Color> m_colors;
    std::vector<int> m_triangles;
    Bounds m_bounds;
    uint32_t m_version = 1;
};

}  // namespace Brask::Engine

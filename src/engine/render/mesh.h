#pragma once

#include <array>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/scene/engine_object.h"

namespace Brask::Engine {

/// Triangles built at run time or loaded. The lists may be set in any order: a vertex that a list is too short for gets
/// a default (facing back, coordinate zero, white), and a triangle that names a missing vertex is not drawn.
///
/// The renderer uploads the mesh when it next draws it after a change. A mesh that changes every frame, such as a
/// deformed one, should be marked dynamic, so that the device keeps it where rewriting it is cheap.
class Mesh final : public Asset {
public:
    /// Texture coordinate sets. The first is the one that textures are read with; the others are for shaders.
    static constexpr int UvChannelCount = 4;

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
    /// Throws `OutOfRangeError` for a channel outside 0 to 3.
    const std::vector<Vector2>& Uvs(int channel = 0) const;
    void SetUvs(int channel, std::vector<Vector2> uvs);
    void SetUvs(std::vector<Vector2> uvs) { SetUvs(0, std::move(uvs)); }
    const std::vector<Vector2>& SecondUvs() const { return Uvs(1); }
    void SetSecondUvs(std::vector<Vector2> uvs) { SetUvs(1, std::move(uvs)); }
    const std::vector<Color>& Colors() const { return m_colors; }
    void SetColors(std::vector<Color> colors);
    /// The colours in bytes.
    std::vector<Color32> Colors32() const;
    void SetColors32(std::span<const Color32> colors);
    /// Three vertex indices each, clockwise as seen from the front.
    const std::vector<uint32_t>& Triangles() const { return m_triangles; }
    void SetTriangles(std::vector<uint32_t> triangles);
    /// Empties every list, keeps the name and whether it is dynamic.
    void Clear();

    int VertexCount() const { return static_cast<int>(m_vertices.size()); }
    /// The indices of the whole triangles whose vertices all exist.
    std::vector<uint32_t> ValidIndices() const;
    const Bounds& GetBounds() const { return m_bounds; }
    void SetBounds(const Bounds& bounds);
    /// Grows whenever the bounds of any mesh change, so that those who keep world bounds know to look again.
    static uint64_t BoundsEpoch();
    void RecalculateBounds();
    /// Smooth normals: each vertex gets the area-weighted average of the faces that use it.
    void RecalculateNormals();

    bool IsDynamic() const { return m_dynamic; }
    void MarkDynamic() { m_dynamic = true; }

    /// Grows with every change to the lists.
    uint32_t Version() const { return m_version; }
    /// Of the lists.
    int64_t MemorySize() const override;

private:
    template <class T>
    void Replace(std::vector<T>& list, std::vector<T> content);
    std::vector<Vector2>& UvList(int channel);
    // For the field table, which takes a getter and a setter of one list each.
    const std::vector<Vector2>& FirstUvs() const { return m_uvs[0]; }
    void SetFirstUvs(std::vector<Vector2> uvs) { SetUvs(0, std::move(uvs)); }
    const std::vector<Vector2>& ThirdUvs() const { return m_uvs[2]; }
    void SetThirdUvs(std::vector<Vector2> uvs) { SetUvs(2, std::move(uvs)); }
    const std::vector<Vector2>& FourthUvs() const { return m_uvs[3]; }
    void SetFourthUvs(std::vector<Vector2> uvs) { SetUvs(3, std::move(uvs)); }

    std::vector<Vector3> m_vertices;
    std::vector<Vector3> m_normals;
    std::array<std::vector<Vector2>, UvChannelCount> m_uvs;
    std::vector<Color> m_colors;
    std::vector<uint32_t> m_triangles;
    Bounds m_bounds;
    uint32_t m_version = 1;
    bool m_dynamic = false;
};

}  // namespace Brask::Engine

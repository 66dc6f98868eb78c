/*
 * Builds the stock shapes from grids of vertices and keeps the lists of a mesh with their bounds.
 * Every list setter ends in `Replace`, which raises the version by which a change can be noticed;
 * setting vertices also renews the bounds and with them an epoch shared by all meshes. The lists
 * are not checked against each other when set, so code that follows triangle indices goes through
 * `ValidIndices` first.
 */
#include "engine/render/mesh.h"

#include "engine/math/rotation.h"
#include "engine/scene/shown_changes.h"

namespace Brask::Engine {
namespace {

/// Collects curved or flat patches into a mesh.
class PatchBuilder {
public:
    /// `surface` gives the position and normal at a texture coordinate; u runs right and v up, seen from the front.
    template <class Surface>
    void Add(int columns, int rows, Surface surface) {
        for (int row = 0; row <= rows; ++row) {
            for (int column = 0; column <= columns; ++column) {
                // Counted from the vertices already there, so further patches can be added to the
                // same mesh without their indices clashing.
                const auto corner = static_cast<uint32_t>(m_vertices.size());
                const auto above = corner + static_cast<uint32_t>(columns) + 1;
                // Both counts must be at least 1, or this divides by zero.
                m_uvs.push_back(Vector2(column, row) / Vector2(columns, rows));
                const auto [position, normal] = surface(m_uvs.back());
                m_vertices.push_back(position);
                m_normals.push_back(normal);
                // The last row and column only close the cells before them. A 1 by 1 patch has 4
                // vertices and one cell, with corner 0 and above 2: triangles 0, 2, 3 and 0, 3, 1.
                if (row == rows || column == columns) continue;
                m_triangles.insert(m_triangles.end(), {corner, above, above + 1, corner, above + 1, corner + 1});
            }
        }
    }

    Ref<Mesh> Build(String name) {
        auto mesh = Make<Mesh>();
        mesh->SetName(std::move(name));
        // The lists are moved out, so a builder makes one mesh.
        mesh->SetVertices(std::move(m_vertices));
        mesh->SetNormals(std::move(m_normals));
        mesh->SetUvs(std::move(m_uvs));
        mesh->SetTriangles(std::move(m_triangles));
        return mesh;
    }

private:
    std::vector<Vector3> m_vertices, m_normals;
    std::vector<Vector2> m_uvs;
    std::vector<uint32_t> m_triangles;
};

}  // namespace

void Mesh::Describe(Fields<Mesh>& fields) {
    fields.Add("Name", &Mesh::m_name)
        .Property("Vertices", &Mesh::Vertices, &Mesh::SetVertices)
        .Property("Normals", &Mesh::Normals, &Mesh::SetNormals)
        .Property("Uvs", &Mesh::FirstUvs, &Mesh::SetFirstUvs)
        .Property("SecondUvs", &Mesh::SecondUvs, &Mesh::SetSecondUvs)
        .Property("ThirdUvs", &Mesh::ThirdUvs, &Mesh::SetThirdUvs)
        .Property("FourthUvs", &Mesh::FourthUvs, &Mesh::SetFourthUvs)
        .Property("Colors", &Mesh::Colors, &Mesh::SetColors)
        .Property("Triangles", &Mesh::Triangles, &Mesh::SetTriangles);
}

Ref<Mesh> Mesh::CreateQuad() {
    PatchBuilder builder;
    builder.Add(1, 1, [](const Vector2& uv) { return std::pair(Vector3(uv - 0.5f, 0), Axis::Back); });
    return builder.Build("Quad");
}

Ref<Mesh> Mesh::CreateCube() {
    PatchBuilder builder;
    for (const Vector3& normal : {Axis::Back, Axis::Forward, Axis::Left, Axis::Right, Axis::Up, Axis::Down}) {
        // Each side is a quad half a unit behind the origin, turned so that its back points along
        // the normal. Sides share no vertices, which gives 24 in all and keeps the edges hard.
        const Quaternion turn = LookRotation(-normal);
        builder.Add(1, 1, [&](const Vector2& uv) { return std::pair(turn * Vector3(uv - 0.5f, -0.5f), normal); });
    }
    return builder.Build("Cube");
}

Ref<Mesh> Mesh::CreateSphere(int segments) {
    // At least 4 around leaves 2 rows from pole to pole; 256 caps the mesh at 257 * 129 = 33153
    // vertices.
    segments = Clamp(segments, 4, 256);
    PatchBuilder builder;
    builder.Add(segments, segments / 2, [](const Vector2& uv) {
        // The pitch goes from 90 degrees at v = 0 to -90 at v = 1, and u makes one full turn. The
        // first and last columns lie in the same place but keep u = 0 and u = 1, so a texture does
        // not run backwards across the seam.
        const Vector3 normal = FromEuler(90 - uv.y * 180, -uv.x * 360, 0) * Axis::Forward;
        return std::pair(normal * 0.5f, normal);
    });
    return builder.Build("Sphere");
}

template <class T>
void Mesh::Replace(std::vector<T>& list, std::vector<T> content) {
    // The old and new content are not compared, so setting an equal list still counts as a change.
    list = std::move(content);
    ++m_version;
    ShownChanges::Mark();
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    Replace(m_vertices, std::move(vertices));
    // Has to follow the replacement, as it reads the new vertices. It also overwrites bounds given
    // through `SetBounds`, so custom bounds must be set after the vertices.
    RecalculateBounds();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    Replace(m_normals, std::move(normals));
}

const std::vector<Vector2>& Mesh::Uvs(int channel) const {
    if (channel < 0 || channel >= UvChannelCount) throw OutOfRangeError(fmt::format("There is no UV set {}", channel));
    return m_uvs[static_cast<size_t>(channel)];
}

std::vector<Vector2>& Mesh::UvList(int channel) {
    // Borrows the range check of `Uvs`. Casting the const away is allowed because this method is
    // itself non-const.
    return const_cast<std::vector<Vector2>&>(std::as_const(*this).Uvs(channel));
}

void Mesh::SetUvs(int channel, std::vector<Vector2> uvs) {
    Replace(UvList(channel), std::move(uvs));
}

std::vector<Color32> Mesh::Colors32() const {
    return {m_colors.begin(), m_colors.end()};
}

void Mesh::SetColors32(std::span<const Color32> colors) {
    std::vector<Color> converted;
    converted.reserve(colors.size());
    for (const Color32 color : colors) converted.push_back(color.ToColor());
    SetColors(std::move(converted));
}

void Mesh::SetColors(std::vector<Color> colors) {
    Replace(m_colors, std::move(colors));
}

void Mesh::SetTriangles(std::vector<uint32_t> triangles) {
    Replace(m_triangles, std::move(triangles));
}

void Mesh::Clear() {
    // Going through the setters also resets the bounds and raises the version once per list, 8
    // times in all.
    SetVertices({});
    SetNormals({});
    for (int channel = 0; channel < UvChannelCount; ++channel) SetUvs(channel, {});
    SetColors({});
    SetTriangles({});
}

std::vector<uint32_t> Mesh::ValidIndices() const {
    std::vector<uint32_t> indices;
    indices.reserve(m_triangles.size());
    const auto exists = [&](uint32_t index) { return index < m_vertices.size(); };
    // Written as a sum because `size() - 3` would wrap around for a short list. Of 7 indices the
    // triangles at 0 and 3 are looked at and the last index is dropped.
    for (size_t first = 0; first + 3 <= m_triangles.size(); first += 3) {
        const auto corners = std::span(m_triangles).subspan(first, 3);
        if (std::ranges::all_of(corners, exists)) indices.insert(indices.end(), corners.begin(), corners.end());
    }
    return indices;
}

namespace {

// One counter for all meshes: a holder of world bounds compares a single number, at the price of
// also looking again when an unrelated mesh changed.
uint64_t s_boundsEpoch = 0;

}  // namespace

uint64_t Mesh::BoundsEpoch() {
    return s_boundsEpoch;
}

void Mesh::SetBounds(const Bounds& bounds) {
    m_bounds = bounds;
    ++s_boundsEpoch;
}

void Mesh::RecalculateBounds() {
    Vector3 min(Infinity), max(-Infinity);
    for (const Vector3& vertex : m_vertices) {
        min = glm::min(min, vertex);
        max = glm::max(max, vertex);
    }
    // Without vertices the limits are still infinite and inverted, so an empty mesh gets default
    // bounds instead.
    SetBounds(m_vertices.empty() ? Bounds() : Bounds::FromMinMax(min, max));
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> normals(m_vertices.size());
    const std::vector<uint32_t> indices = ValidIndices();
    for (size_t i = 0; i < indices.size(); i += 3) {
        const Vector3& a = m_vertices[indices[i]];
        // Left at its full length, which is twice the triangle's area, so that large faces weigh
        // more in the sum.
        const Vector3 face = glm::cross(m_vertices[indices[i + 1]] - a, m_vertices[indices[i + 2]] - a);
        for (size_t corner = i; corner < i + 3; ++corner) normals[indices[corner]] += face;
    }
    // The sum is zero for a vertex that no valid triangle uses, or where faces are degenerate or
    // cancel out. Normalising it would give NaN.
    for (Vector3& normal : normals) normal = normal == Vector3(0) ? Axis::Back : glm::normalize(normal);
    SetNormals(std::move(normals));
}

int64_t Mesh::MemorySize() const {
    // Counts the elements in use, not the spare capacity of the vectors. `sizeof` does not
    // evaluate `list[0]`, so an empty list is fine.
    const auto bytes = [](const auto& list) { return static_cast<int64_t>(list.size() * sizeof(list[0])); };
    int64_t total = bytes(m_vertices) + bytes(m_normals) + bytes(m_colors) + bytes(m_triangles);
    for (const auto& uvs : m_uvs) total += bytes(uvs);
    return total;
}

}  // namespace Brask::Engine

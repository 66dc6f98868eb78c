#include "engine/render/mesh.h"

#include "engine/math/rotation.h"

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
                const int corner = CountOf(m_vertices);
                const int above = corner + columns + 1;
                m_uvs.push_back(Vector2(column, row) / Vector2(columns, rows));
                const auto [position, normal] = surface(m_uvs.back());
                m_vertices.push_back(position);
                m_normals.push_back(normal);
                if (row == rows || column == columns) continue;
                m_triangles.insert(m_triangles.end(), {corner, above, above + 1, corner, above + 1, corner + 1});
            }
        }
    }

    Ref<Mesh> Build(String name) {
        auto mesh = Make<Mesh>();
        mesh->SetName(std::move(name));
        mesh->SetVertices(std::move(m_vertices));
        mesh->SetNormals(std::move(m_normals));
        mesh->SetUvs(std::move(m_uvs));
        mesh->SetTriangles(std::move(m_triangles));
        return mesh;
    }

private:
    std::vector<Vector3> m_vertices, m_normals;
    std::vector<Vector2> m_uvs;
    std::vector<int> m_triangles;
};

}  // namespace

void Mesh::Describe(Fields<Mesh>& fields) {
    fields.Add("Name", &Mesh::m_name)
        .Property("Vertices", &Mesh::Vertices, &Mesh::SetVertices)
        .Property("Normals", &Mesh::Normals, &Mesh::SetNormals)
        .Property("Uvs", &Mesh::Uvs, &Mesh::SetUvs)
        .Property("SecondUvs", &Mesh::SecondUvs, &Mesh::SetSecondUvs)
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
        const Quaternion turn = LookRotation(-normal);
        builder.Add(1, 1, [&](const Vector2& uv) { return std::pair(turn * Vector3(uv - 0.5f, -0.5f), normal); });
    }
    return builder.Build("Cube");
}

Ref<Mesh> Mesh::CreateSphere(int segments) {
    segments = Clamp(segments, 4, 256);
    PatchBuilder builder;
    builder.Add(segments, segments / 2, [](const Vector2& uv) {
        const Vector3 normal = FromEuler(90 - uv.y * 180, -uv.x * 360, 0) * Axis::Forward;
        return std::pair(normal * 0.5f, normal);
    });
    return builder.Build("Sphere");
}

template <class T>
void Mesh::Replace(std::vector<T>& list, std::vector<T> content) {
    list = std::move(content);
    ++m_version;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    Replace(m_vertices, std::move(vertices));
    RecalculateBounds();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    Replace(m_normals, std::move(normals));
}

void Mesh::SetUvs(std::vector<Vector2> uvs) {
    Replace(m_uvs, std::move(uvs));
}

void Mesh::SetSecondUvs(std::vector<Vector2> uvs) {
    Replace(m_secondUvs, std::move(uvs));
}

void Mesh::SetColors(std::vector<Color> colors) {
    Replace(m_colors, std::move(colors));
}

void Mesh::SetTriangles(std::vector<int> triangles) {
    Replace(m_triangles, std::move(triangles));
}

void Mesh::Clear() {
    SetVertices({});
    SetNormals({});
    SetUvs({});
    SetSecondUvs({});
    SetColors({});
    SetTriangles({});
}

std::vector<uint32_t> Mesh::ValidIndices() const {
    std::vector<uint32_t> indices;
    indices.reserve(m_triangles.size());
    const auto exists = [&](int index) { return index >= 0 && index < VertexCount(); };
    for (size_t first = 0; first + 3 <= m_triangles.size(); first += 3) {
        const auto corners = std::span(m_triangles).subspan(first, 3);
        if (std::ranges::all_of(corners, exists)) indices.insert(indices.end(), corners.begin(), corners.end());
    }
    return indices;
}

void Mesh::RecalculateBounds() {
    Vector3 min(Infinity), max(-Infinity);
    for (const Vector3& vertex : m_vertices) {
        min = glm::min(min, vertex);
        max = glm::max(max, vertex);
    }
    m_bounds = m_vertices.empty() ? Bounds() : Bounds::FromMinMax(min, max);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> normals(m_vertices.size());
    const std::vector<uint32_t> indices = ValidIndices();
    for (size_t i = 0; i < indices.size(); i += 3) {
        const Vector3& a = m_vertices[indices[i]];
        const Vector3 face = glm::cross(m_vertices[indices[i + 1]] - a, m_vertices[indices[i + 2]] - a);
        for (size_t corner = i; corner < i + 3; ++corner) normals[indices[corner]] += face;
    }
    for (Vector3& normal : normals) normal = normal == Vector3(0) ? Axis::Back : glm::normalize(normal);
    SetNormals(std::move(normals));
}

}  // namespace Brask::Engine

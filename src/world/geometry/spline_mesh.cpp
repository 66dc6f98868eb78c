/*
 * Builds a strip of triangles along a spline, four vertices to a row. Setup finds the spline on
 * the same object and registers as its listener; from then on spline, deformer and placement
 * changes meet in OnSplineChanged, which refills one reused mesh through CreateMesh and hands it
 * to the renderer.
 */
#include "world/geometry/spline_mesh.h"

#include <array>

#include "engine/scene/scene_object.h"

namespace Brask {

void SplineMesh::Describe(Fields<SplineMesh>& fields) {
    fields.Base<DeformableMesh>()
        .Add("Width", &SplineMesh::Width)
        .Add("EdgeWidthPercent", &SplineMesh::EdgeWidthPercent)
        .Add("SegmentLength", &SplineMesh::SegmentLength)
        .Add("TileX", &SplineMesh::TileX)
        .Add("TileY", &SplineMesh::TileY);
}

void SplineMesh::Setup() {
    if (!m_meshRendererComponent) m_meshRendererComponent = GetComponent<Engine::MeshRenderer>();
    if (m_splineComponent) return;
    const auto spline = GetComponent<Spline>();
    // Without a spline there is nothing to follow yet; a later frame looks again.
    if (!spline) return;
    // Must be set before OnSplineChanged runs: that method locks this reference and would call
    // Setup again if it found no spline.
    m_splineComponent = spline;
    spline->Listener = WeakRef<ISplineListener>(this);
    OnSplineChanged();
}

void SplineMesh::OnSplineChanged() {
    const auto spline = m_splineComponent.Lock();
    const auto renderer = m_meshRendererComponent.Lock();
    if (!spline || spline->ControlPoints.size() < 2) {
        if (renderer) renderer->SetMesh(nullptr);
        // A deformer or placement change can arrive before a spline is attached. Setup then
        // attaches it and calls back here to build.
        if (!spline && GetComponent<Spline>()) Setup();
        return;
    }
    CreateMesh(*spline);
    if (renderer) renderer->SetMesh(m_mesh);
}

Vector3 SplineMesh::FindPerpindicular(int index, const Spline::Points& splinePoints, float& magnitude) {
    const int count = static_cast<int>(splinePoints.size());
    Vector3 d(0);
    if (index + 1 < count) {
        d = splinePoints[index + 1]->Position - splinePoints[index]->Position;
    } else if (index > 0) {
        d = splinePoints[index]->Position - splinePoints[index - 1]->Position;
    }
    magnitude = glm::length(d);
    d = Engine::Normalized(d);
    // A quarter turn about the vertical axis: the direction (0, 0, 1) gives (1, 0, 0).
    return {d.z, d.y, -d.x};
}

Ref<Engine::Mesh> SplineMesh::CreateMesh(const Spline& spline) {
    if (!m_mesh) {
        m_mesh = Make<Engine::Mesh>();
        m_mesh->MarkDynamic();
    }
    const float t = EdgeWidthPercent / 100;
    // Half the band plus one edge, in widths. With Width 30, 50 percent and scale 1, the inner
    // vertices lie 15 from the centre line and the outer ones 30.
    const float u = t + 0.5f;
    const float width = Width;
    const auto points =
        spline.GetUniformDistanceSegments(0, static_cast<int>(spline.ControlPoints.size()) - 1, SegmentLength);
    const int n = static_cast<int>(points.size());
    auto data = Make<DeformableMeshData>();
    auto& verts = data->Verts();
    auto& colors = data->Colors();
    auto& uvs = data->UVs(0);
    auto& tris = data->Tris();
    verts.reserve(4 * n);
    colors.reserve(4 * n);
    uvs.reserve(4 * n);
    tris.reserve(n > 0 ? 18 * (n - 1) : 0);
    const Vector3 origin = GetTransform()->Position();
    float v = 0;
    const Engine::Color32 clear(255, 255, 255, 0);
    const Engine::Color32 opaque(255, 255, 255, 255);
    for (int i = 0; i < n; ++i) {
        const Vector3 p = points[i]->Position;
        const float s = points[i]->Scale;
        float magnitude = 0;
        const Vector3 r = FindPerpindicular(i, points, magnitude) * width * s;
        // Control points are read as world positions here. Taking the origin off makes the
        // vertices relative to the object, so the strip stays in place when the object moves,
        // provided it is rebuilt.
        verts.insert(verts.end(),
                     {p - r * u - origin, p - r * 0.5f - origin, p + r * 0.5f - origin, p + r * u - origin});
        // The first and last rows are fully transparent, so the strip fades out at its ends as
        // well as along its edges.
        const bool end = i == 0 || i == n - 1;
        colors.insert(colors.end(), {clear, end ? clear : opaque, end ? clear : opaque, clear});
        const float tu = v * TileX;
        const float ts = s * TileY;
        // Keeps the centre line at 0.5 across the texture when TileY is 1: at scale 2 the inner
        // band runs from 0 to 1 instead of 0.25 to 0.75.
        const float off = (s - 1) * 0.5f;
        uvs.insert(uvs.end(), {{tu, (0.25f - t * 0.5f) * ts - off},
                               {tu, 0.25f * ts - off},
                               {tu, 0.75f * ts - off},
                               {tu, (t * 0.5f + 0.75f) * ts - off}});
        if (i >= 1) {
            // a is the first vertex of this row and a - 4 that of the previous one. Three quads
            // join the rows, which makes the 18 indices reserved above.
            const auto a = static_cast<uint32_t>(4 * i);
            tris.insert(tris.end(), {a - 4, a, a - 3, a - 3, a, a + 1, a - 3, a + 1, a - 2, a - 2, a + 1, a + 2, a - 2,
                                     a + 2, a - 1, a - 1, a + 2, a + 3});
        }
        // Added after the row is written, so a row carries the distance up to itself. A gap of 40
        // at Width 30 adds 0.667, the same texture density as across the band.
        v += width != 0 ? magnitude / width * 0.5f : 0;
    }
    // Deformers edit data in place, so they must run before the copy into the mesh and its new
    // bounds.
    if (IsActiveAndEnabled()) {
        std::array<DeformerData, 1> entry{DeformerData{origin, data}};
        RunDeformers(entry);
    }
    data->CopyTo(*m_mesh);
    m_mesh->RecalculateBounds();
    return m_mesh;
}

}  // namespace Brask

/*
 * Reshapes the vertices of a list of meshes in place by welding, pulling, scattering, smoothing or
 * shifting them. OnFrame compares the public settings with private copies and, on a difference,
 * stores the new values before it announces the change, so the next frame finds them equal. Deform
 * does the vertex work and passes over entries without MeshData. The weld and the magnet add an
 * entry's Postion to a vertex before they measure distances, and subtract it again from the
 * result.
 */
#include "world/geometry/mesh_deformers.h"

#include "core/numbers.h"
#include "engine/math/vector.h"
#include "engine/scene/scene_object.h"
#include "world/geometry/seeded_random.h"

namespace Brask {

// The limit is on the squared length and equals a distance of about 0.00001.
bool SameVector(const Vector3& a, const Vector3& b) {
    return Engine::SquaredLength(a - b) < 9.99999944e-11f;
}

// --- Weld -----------------------------------------------------------------------------------------------------------

void DistanceWeldDefromer::Describe(Fields<DistanceWeldDefromer>& fields) {
    fields.Base<MeshDeformer>().Add("Threshold", &DistanceWeldDefromer::Threshold);
}

void DistanceWeldDefromer::OnFrame() {
    // The copy starts at the lowest float, so the first frame announces even an unchanged default
    // Threshold.
    if (Approximately(Threshold, m_threshold)) return;
    m_threshold = Threshold;
    UpdateDeformed(DeformerChangeType::PropertiesChanged);
}

void DistanceWeldDefromer::Deform(std::span<DeformerData> deformerDataList) {
    if (!IsActiveAndEnabled() || deformerDataList.size() < 2) return;
    // Each mesh serves as a target before its own vertices move: with meshes A, B and C, A snaps
    // to B as it was, then B snaps to C. The last mesh is only a target.
    for (size_t k = 1; k < deformerDataList.size(); ++k) {
        const DeformerData& from = deformerDataList[k - 1];
        const DeformerData& to = deformerDataList[k];
        if (!from.MeshData || !to.MeshData) continue;
        const auto& targets = to.MeshData->Verts();
        for (auto& vertex : from.MeshData->Verts()) {
            const Vector3 v = vertex + from.Postion;
            // Starting above Threshold lets a target at exactly that distance win. Distances are
            // taken from v, which keeps the starting position while vertex is overwritten by
            // nearer candidates.
            float best = Threshold + 1;
            for (const auto& target : targets) {
                const Vector3 w = target + to.Postion;
                const float e = glm::distance(w, v);
                if (e < best && e <= Threshold) {
                    vertex = w - from.Postion;
                    best = e;
                }
            }
        }
    }
}

// --- Magnet ---------------------------------------------------------------------------------------------------------

void MagnetDeformer::Describe(Fields<MagnetDeformer>& fields) {
    fields.Base<MeshDeformer>().Add("Radius", &MagnetDeformer::Radius).Add("Intensity", &MagnetDeformer::Intensity);
}

void MagnetDeformer::OnFrame() {
    const Vector3 position = GetTransform()->Position();
    // The magnet's position is watched as well, since moving it changes which vertices are
    // reached.
    if (Approximately(Intensity, m_intensity) && Approximately(Radius, m_radius) && SameVector(position, m_transform)) {
        return;
    }
    m_transform = position;
    m_intensity = Intensity;
    m_radius = Radius;
    UpdateDeformed(DeformerChangeType::PropertiesChanged);
}

void MagnetDeformer::Deform(std::span<DeformerData> deformerDataList) {
    // This form also refuses a NaN Radius, and it keeps the division by Radius below from meeting
    // zero.
    if (!IsActiveAndEnabled() || !(Radius > 0)) return;
    const Vector3 magnet = GetTransform()->Position();
    for (const auto& entry : deformerDataList) {
        if (!entry.MeshData) continue;
        for (auto& vertex : entry.MeshData->Verts()) {
            const Vector3 world = vertex + entry.Postion;
            const float distance = glm::distance(world, magnet);
            if (distance >= Radius) continue;
            // With Radius 2 and distance 1, Intensity 1 gives 0.5, while Intensity 4 gives 2,
            // clamped to 1, which lands on the magnet. A negative Intensity clamps to 0 and moves
            // nothing.
            const float pull = Engine::Clamp01(Intensity * (1 - distance / Radius));
            vertex = Engine::Lerp(world, magnet, pull) - entry.Postion;
        }
    }
}

// --- Random ---------------------------------------------------------------------------------------------------------

void RandomDeformer::Describe(Fields<RandomDeformer>& fields) {
    fields.Base<MeshDeformer>().Add("Amplitude", &RandomDeformer::Amplitude).Add("Seed", &RandomDeformer::Seed);
}

void RandomDeformer::OnFrame() {
    if (Approximately(Amplitude, m_amplitude) && Seed == m_seed) return;
    m_amplitude = Amplitude;
    m_seed = Seed;
    UpdateDeformed(DeformerChangeType::PropertiesChanged);
}

void RandomDeformer::Deform(std::span<DeformerData> deformerDataList) {
    if (!IsActiveAndEnabled()) return;
    for (const auto& entry : deformerDataList) {
        if (!entry.MeshData || Approximately(Amplitude, 0)) continue;
        // Built anew for each mesh, so the vertex at a given index gets the same offset whatever
        // meshes come before.
        SeededRandom random(Seed);
        for (auto& vertex : entry.MeshData->Verts()) vertex += random.InsideUnitSphere() * Amplitude;
    }
}

// --- Smooth ---------------------------------------------------------------------------------------------------------

void SmoothDeformer::Describe(Fields<SmoothDeformer>& fields) {
    fields.Base<MeshDeformer>().Add("Amount", &SmoothDeformer::Amount);
}

void SmoothDeformer::OnFrame() {
    if (Approximately(Amount, m_amount)) return;
    m_amount = Amount;
    UpdateDeformed(DeformerChangeType::PropertiesChanged);
}

void SmoothDeformer::Deform(std::span<DeformerData> deformerDataList) {
    if (!IsActiveAndEnabled()) return;
    for (const auto& entry : deformerDataList) {
        if (!entry.MeshData) continue;
        const auto& verts = entry.MeshData->Verts();
        const auto& tris = entry.MeshData->Tris();
        std::vector<std::vector<uint32_t>> neighbours(verts.size());
        // One or two indices left over at the end form no triangle and are ignored.
        for (size_t t = 0; t + VERTS_IN_TRI <= tris.size(); t += VERTS_IN_TRI) {
            const uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
            if (a >= verts.size() || b >= verts.size() || c >= verts.size()) continue;
            // A neighbour is listed once per shared triangle, so one across an edge common to two
            // triangles counts twice.
            neighbours[a].insert(neighbours[a].end(), {b, c});
            neighbours[b].insert(neighbours[b].end(), {a, c});
            neighbours[c].insert(neighbours[c].end(), {a, b});
        }
        // Results go to a separate array, so each vertex is smoothed from the unsmoothed positions
        // of its neighbours.
        std::vector<Vector3> smoothed(verts.size());
        for (size_t i = 0; i < verts.size(); ++i) {
            Vector3 p = verts[i];
            float sum = 0;
            for (const uint32_t k : neighbours[i]) sum += glm::distance(p, verts[k]);
            // Neighbours that all coincide with the vertex leave nothing to pull it by.
            if (sum > 0) {
                // Each share is a distance over the sum: neighbours at 1 and 3 with Amount 1 give
                // 0.25, then 0.75. The steps build on the moved p, while the distances stay those
                // of the original vertex.
                for (const uint32_t k : neighbours[i])
                    p = Engine::Lerp(p, verts[k], Amount * glm::distance(verts[i], verts[k]) / sum);
            }
            smoothed[i] = p;
        }
        entry.MeshData->Verts() = std::move(smoothed);
    }
}

// --- Translation ----------------------------------------------------------------------------------------------------

void TransformVertsDeformer::Describe(Fields<TransformVertsDeformer>& fields) {
    fields.Base<MeshDeformer>().Add("Transformation", &TransformVertsDeformer::Transformation);
}

void TransformVertsDeformer::OnFrame() {
    if (SameVector(Transformation, m_transform)) return;
    // Deform reads this copy, so it has to be stored before the change is announced.
    m_transform = Transformation;
    UpdateDeformed(DeformerChangeType::PropertiesChanged);
}

void TransformVertsDeformer::Deform(std::span<DeformerData> deformerDataList) {
    if (!IsActiveAndEnabled()) return;
    for (const auto& entry : deformerDataList) {
        if (entry.MeshData) DeformableMeshData::Transform(*entry.MeshData, m_transform);
    }
}

}  // namespace Brask

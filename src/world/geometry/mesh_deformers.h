#pragma once

#include <limits>

#include "world/geometry/deformable_mesh.h"

namespace Brask {

// Every deformer here compares its settings with the values it last announced once a frame, and announces
// `PropertiesChanged` when they differ. `Deform` changes nothing while the component is not active and enabled.

/// Snaps each vertex of a mesh to the nearest vertex of the next mesh in the list, within `Threshold`.
class DistanceWeldDefromer final : public MeshDeformer {
public:
    static void Describe(Fields<DistanceWeldDefromer>& fields);
    void Deform(std::span<DeformerData> deformerDataList) override;

    float Threshold = 0.1f;

private:
    void OnFrame() override;
    float m_threshold = std::numeric_limits<float>::lowest();
};

/// Pulls the vertices within `Radius` of the magnet towards it, harder the nearer they are; `Intensity` is the share
/// of the way that a vertex at the magnet's centre would go. No vertex is pulled past the magnet.
class MagnetDeformer final : public MeshDeformer {
public:
    static void Describe(Fields<MagnetDeformer>& fields);
    void Deform(std::span<DeformerData> deformerDataList) override;

    float Radius = 1;
    float Intensity = 1;

private:
    void OnFrame() override;
    float m_radius = 1;
    float m_intensity = 1;
    Vector3 m_transform{0};
};

/// Moves every vertex by a random point of a ball of radius `Amplitude`. The offsets come from `Seed`, the same for
/// every mesh, and do not disturb the game's shared random source.
class RandomDeformer final : public MeshDeformer {
public:
    static void Describe(Fields<RandomDeformer>& fields);
    void Deform(std::span<DeformerData> deformerDataList) override;

    float Amplitude = 1;
    int Seed = 0;

private:
    void OnFrame() override;
    float m_amplitude = 1;
    int m_seed = 0;
};

/// Pulls each vertex towards the vertices it shares triangles with, the farther ones harder.
class SmoothDeformer final : public MeshDeformer {
public:
    static constexpr int VERTS_IN_TRI = 3;

    static void Describe(Fields<SmoothDeformer>& fields);
    void Deform(std::span<DeformerData> deformerDataList) override;

    float Amount = 0;

private:
    void OnFrame() override;
    float m_amount = 0;
};

/// Moves every vertex by `Transformation` as last announced.
class TransformVertsDeformer final : public MeshDeformer {
public:
    static void Describe(Fields<TransformVertsDeformer>& fields);
    void Deform(std::span<DeformerData> deformerDataList) override;

    Vector3 Transformation{0};

private:
    void OnFrame() override;
    Vector3 m_transform{0};
};

/// Whether two points are equal within the engine's tolerance for 3-vectors.
bool SameVector(const Vector3& a, const Vector3& b);

}  // namespace Brask

#pragma once

#include "world/geometry/mesh_deformers.h"
#include "world/geometry/spline.h"

namespace Brask {

/// Rotations of points, for deformers that carry geometry along curves.
class MeshHelpers {
public:
    /// The turn by the angle between the vectors about their cross product; none for parallel or opposite vectors.
    static Quaternion RotationBetweenVectors(const Vector3& vec1, const Vector3& vec2);
    static Vector3 AxisAngleBetweenVectors(const Vector3& vec1, const Vector3& vec2) { return glm::cross(vec1, vec2); }
    /// About the origin.
    static Vector3 RotatePoint(const Vector3& startPoint, const Quaternion& rotation);
    static Vector3 RotatePointAroundPoint(const Vector3& startPoint, const Vector3& originPoint,
                                          const Quaternion& rotation);
    static Vector3 MoveAndRotateAroundPoint(const Vector3& startPoint, const Vector3& originPoint,
                                            const Quaternion& rotation, const Vector3& moveAmount);
};

/// Bends meshes that follow `BaseSpline` so that they follow `AfterSpline`: each vertex goes along with its nearest
/// samples of the one to the matching samples of the other. Both splines must have as many samples.
class CurveDeformer final : public MeshDeformer, public ISplineListener {
public:
    static void Describe(Fields<CurveDeformer>& fields);
    void Deform(std::span<DeformerData> deformerDataObjects) override;
    void OnSplineChanged() override { UpdateDeformed(DeformerChangeType::PropertiesChanged); }

    /// The `numberOfPoints` samples nearest to the position, nearest first; the lowest index wins a tie.
    static std::vector<int> GetClosestPoints(const Vector3& position, const Spline::Points& points,
                                             const Vector3& splineTransform, int numberOfPoints);
    static float GetTotalDistance(const Vector3& position, const Spline::Points& points,
                                  const std::vector<int>& indices);
    Vector3 TransformPoint(const Spline::Points& baseControlPoints, const Spline::Points& endControlPoints,
                           const Vector3& startPosition, int pointIndex) const;
    /// Backwards along the samples at the index.
    static Vector3 GetDirectionalVector(int index, const Spline::Points& points);

    Ref<Spline> BaseSpline;
    Ref<Spline> AfterSpline;
    int Influences = 1;

private:
    void OnFrame() override;

    WeakRef<Spline> m_baseSpline;
    WeakRef<Spline> m_afterSpline;
    int m_influeces = 0;
};

BRASK_ENUM(DeformerType, Point, Spline);
BRASK_ENUM(DeformerMode, Edit, Flatten);

/// Raises, lowers or shifts (`Edit`) or levels to its own height (`Flatten`) the vertices near a point, or inside a
/// closed spline region, with a soft edge.
class SoftEditDeformer final : public MeshDeformer, public ISplineListener {
public:
    /// The region's samples, in the spline's space and in the world, and the rectangle around them.
    struct CurveData {
        Spline::Points CurvePoints;
        std::vector<Vector3> SplineWorldPoints;
        /// Smallest x, smallest z, largest x, largest z.
        Vector4 SplineBBox{0};
    };

    static void Describe(Fields<SoftEditDeformer>& fields);
    void Deform(std::span<DeformerData> deformerDataObjects) override;
    void OnSplineChanged() override { UpdateDeformed(DeformerChangeType::PropertiesChanged); }

    /// A square region of side twice the radius, on a child object named "Deform Spline".
    void CreateDeformSpline();
    /// The distance to the nearest sample of the region, across the ground in `Flatten` mode.
    float GetDistance(const Vector3& position, const Spline::Points& points) const;

    DeformerType DeformType = DeformerType::Point;
    DeformerMode DeformMode = DeformerMode::Edit;
    /// The edit's target, relative to the deformer.
    Vector3 EndPoint{0};
    float Radius = 1;
    float Falloff = 0.5f;
    Ref<Spline> RegionSpline;

private:
    void OnFrame() override;

    Vector3 m_startPoint{0};
    Vector3 m_endPoint{0};
    float m_radius = 0;
    float m_fallOff = 0;
    WeakRef<Spline> m_spline;
    Vector3 m_splinePos{0};
    DeformerType m_deformType = DeformerType::Point;
    DeformerMode m_deformMode = DeformerMode::Edit;
};

}  // namespace Brask

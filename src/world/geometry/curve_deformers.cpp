#include "world/geometry/curve_deformers.h"

#include <limits>

#include "core/numbers.h"
#include "engine/math/rotation.h"
#include "engine/scene/scene_object.h"

namespace Brask {

// --- Rotations ------------------------------------------------------------------------------------------------------

Quaternion MeshHelpers::RotationBetweenVectors(const Vector3& vec1, const Vector3& vec2) {
    const float angle = Engine::Angle(vec1, vec2);
    const Vector3 axis = AxisAngleBetweenVectors(vec1, vec2);
    // Opposite directions have no cross product: half a turn about any axis at right angles does.
    if (Engine::SquaredLength(axis) < 1e-12f && angle > 90)
        return Engine::AngleAxis(180, Engine::AnyPerpendicular(vec1));
    return Engine::AngleAxis(angle, axis);
}

Vector3 MeshHelpers::RotatePoint(const Vector3& startPoint, const Quaternion& rotation) {
    return rotation * startPoint;
}

Vector3 MeshHelpers::RotatePointAroundPoint(const Vector3& startPoint, const Vector3& originPoint,
                                            const Quaternion& rotation) {
    return originPoint + RotatePoint(startPoint - originPoint, rotation);
}

Vector3 MeshHelpers::MoveAndRotateAroundPoint(const Vector3& startPoint, const Vector3& originPoint,
                                              const Quaternion& rotation, const Vector3& moveAmount) {
    return RotatePointAroundPoint(startPoint + moveAmount, originPoint, rotation);
}

// --- Curve ----------------------------------------------------------------------------------------------------------

namespace {

bool SameSpline(const Ref<Spline>& current, const WeakRef<Spline>& copy) {
    const auto held = copy.Lock();
    return (current ? current.Get() : nullptr) == (held ? held.Get() : nullptr);
}

void Detach(const WeakRef<Spline>& watched, ISplineListener& listener) {
    const auto spline = watched.Lock();
    if (spline && spline->Listener.Lock().Get() == &listener) spline->Listener = nullptr;
}

}  // namespace

void CurveDeformer::Describe(Fields<CurveDeformer>& fields) {
    fields.Base<MeshDeformer>()
        .Add("BaseSpline", &CurveDeformer::BaseSpline)
        .Add("AfterSpline", &CurveDeformer::AfterSpline)
        .Add("Influences", &CurveDeformer::Influences);
}

void CurveDeformer::OnFrame() {
    Influences = std::max(Influences, 1);
    if (SameSpline(BaseSpline, m_baseSpline) && SameSpline(AfterSpline, m_afterSpline) && Influences == m_influeces) {
        return;
    }
    Detach(m_baseSpline, *this);
    Detach(m_afterSpline, *this);
    m_baseSpline = BaseSpline;
    m_afterSpline = AfterSpline;
    if (BaseSpline) BaseSpline->Listener = WeakRef<ISplineListener>(this);
    if (AfterSpline) AfterSpline->Listener = WeakRef<ISplineListener>(this);
    m_influeces = Influences;
    UpdateDeformed(DeformerChangeType::PropertiesChanged);
}

std::vector<int> CurveDeformer::GetClosestPoints(const Vector3& position, const Spline::Points& points,
                                                 const Vector3& splineTransform, int numberOfPoints) {
    std::vector<float> distances;
    distances.reserve(points.size());
    for (const auto& point : points) distances.push_back(glm::distance(point->Position + splineTransform, position));
    std::vector<int> picked;
    for (int n = 0; n < numberOfPoints; ++n) {
        int best = 0;
        float nearest = std::numeric_limits<float>::max();
        for (size_t i = 0; i < distances.size(); ++i) {
            if (distances[i] < nearest) {
                nearest = distances[i];
                best = static_cast<int>(i);
            }
        }
        picked.push_back(best);
        if (!distances.empty()) distances[best] = std::numeric_limits<float>::max();
    }
    return picked;
}

float CurveDeformer::GetTotalDistance(const Vector3& position, const Spline::Points& points,
                                      const std::vector<int>& indices) {
    float total = 0;
    for (const int index : indices) total += glm::distance(position, points[index]->Position);
    return total;
}

Vector3 CurveDeformer::GetDirectionalVector(int index, const Spline::Points& points) {
    const int count = static_cast<int>(points.size());
    if (count < 2) return Vector3(0);
    const Vector3 direction = index == count - 1 ? points[index - 1]->Position - points[index]->Position
                                                 : points[index]->Position - points[index + 1]->Position;
    return Engine::Normalized(direction);
}

Vector3 CurveDeformer::TransformPoint(const Spline::Points& baseControlPoints, const Spline::Points& endControlPoints,
                                      const Vector3& startPosition, int pointIndex) const {
    const Vector3 base = baseControlPoints[pointIndex]->Position + BaseSpline->GetTransform()->Position();
    const Vector3 end = endControlPoints[pointIndex]->Position + AfterSpline->GetTransform()->Position();
    const Quaternion turn = MeshHelpers::RotationBetweenVectors(GetDirectionalVector(pointIndex, baseControlPoints),
                                                                GetDirectionalVector(pointIndex, endControlPoints));
    return MeshHelpers::MoveAndRotateAroundPoint(startPosition, end, turn, end - base);
}

void CurveDeformer::Deform(std::span<DeformerData> deformerDataObjects) {
    if (!BaseSpline || !AfterSpline) return;
    const auto base = BaseSpline->GetPoints();
    const auto after = AfterSpline->GetPoints();
    if (!IsActiveAndEnabled()) return;
    // Samples are paired by index: curves sampled differently cannot be matched.
    if (base.empty() || base.size() != after.size()) return;
    const Vector3 baseOffset = BaseSpline->GetTransform()->Position();
    for (const auto& entry : deformerDataObjects) {
        if (!entry.MeshData) continue;
        for (auto& vertex : entry.MeshData->Verts()) {
            const Vector3 v = vertex + entry.Postion;
            if (Influences < 1) continue;
            const auto nearest = GetClosestPoints(v, base, baseOffset, Influences);
            const float total = GetTotalDistance(v, base, nearest);
            Vector3 r = TransformPoint(base, after, v, nearest.front());
            for (size_t k = 1; k < nearest.size(); ++k) {
                const float d = glm::distance(v, base[nearest[k]]->Position);
                r = Engine::Lerp(r, TransformPoint(base, after, v, nearest[k]), total > 0 ? d / total : 0);
            }
            vertex = r - entry.Postion;
        }
    }
}

// --- Soft edit ------------------------------------------------------------------------------------------------------

void SoftEditDeformer::Describe(Fields<SoftEditDeformer>& fields) {
    fields.Base<MeshDeformer>()
        .Add("DeformType", &SoftEditDeformer::DeformType)
        .Add("DeformMode", &SoftEditDeformer::DeformMode)
        .Add("EndPoint", &SoftEditDeformer::EndPoint)
        .Add("Radius", &SoftEditDeformer::Radius)
        .Add("Falloff", &SoftEditDeformer::Falloff)
        .Add("Spline", &SoftEditDeformer::RegionSpline);
}

void SoftEditDeformer::OnFrame() {
    const Vector3 position = GetTransform()->Position();
    const auto watched = m_spline.Lock();
    const bool splineStill = SameSpline(RegionSpline, m_spline) &&
                             (!watched || SameVector(watched->GetTransform()->Position(), m_splinePos));
    if (SameVector(position, m_startPoint) && SameVector(EndPoint + m_startPoint, m_endPoint) &&
        Approximately(Radius, m_radius) && Approximately(Falloff, m_fallOff) && splineStill &&
        DeformType == m_deformType && DeformMode == m_deformMode) {
        return;
    }
    m_startPoint = position;
    m_endPoint = EndPoint + position;
    m_radius = Radius;
    m_fallOff = Falloff;
    m_deformType = DeformType;
    m_deformMode = DeformMode;
    if (DeformType == DeformerType::Spline && !RegionSpline) CreateDeformSpline();
    Detach(m_spline, *this);
    m_spline = RegionSpline;
    if (RegionSpline) {
        RegionSpline->Listener = WeakRef<ISplineListener>(this);
        m_splinePos = RegionSpline->GetTransform()->Position();
    } else {
        m_splinePos = Vector3(0);
    }
    UpdateDeformed(DeformerChangeType::PropertiesChanged);
}

void SoftEditDeformer::CreateDeformSpline() {
    const auto object = Engine::SceneObject::Create("Deform Spline", GetSceneObject());
    object->GetTransform()->SetLocalPosition(Vector3(0));
    const auto spline = object->AddComponent<Spline>();
    spline->IsClosed = true;
    spline->SplineResolution = 10;
    const float r = Radius;
    for (const Vector3& corner : {Vector3(-r, 0, -r), Vector3(-r, 0, r), Vector3(r, 0, r), Vector3(r, 0, -r)}) {
        spline->ControlPoints.push_back(Make<SplineTransform>(corner, 1.0f));
    }
    RegionSpline = spline;
}

float SoftEditDeformer::GetDistance(const Vector3& position, const Spline::Points& points) const {
    const auto spline = m_spline.Lock();
    const Vector3 offset = spline ? spline->GetTransform()->Position() : Vector3(0);
    float nearest = std::numeric_limits<float>::max();
    for (const auto& point : points) {
        Vector3 sample = point->Position + offset;
        if (m_deformMode == DeformerMode::Flatten) sample.y = position.y;
        nearest = std::min(nearest, glm::distance(position, sample));
    }
    return nearest;
}

void SoftEditDeformer::Deform(std::span<DeformerData> deformerDataObjects) {
    if (!IsActiveAndEnabled()) return;
    const auto spline = m_spline.Lock();
    const bool inRegion = m_deformType == DeformerType::Spline && RegionSpline && spline;
    CurveData region;
    if (inRegion) {
        region.CurvePoints = spline->GetPoints();
        const Vector3 offset = spline->GetTransform()->Position();
        Vector2 low(std::numeric_limits<float>::max());
        Vector2 high(std::numeric_limits<float>::lowest());
        for (const auto& sample : region.CurvePoints) {
            const Vector3 world = sample->Position + offset;
            region.SplineWorldPoints.push_back(world);
            low = glm::min(low, Vector2(world.x, world.z));
            high = glm::max(high, Vector2(world.x, world.z));
        }
        region.SplineBBox = Vector4(low.x, low.y, high.x, high.y);
    }
    const bool flatten = m_deformMode == DeformerMode::Flatten;
    for (const auto& entry : deformerDataObjects) {
        if (!entry.MeshData) continue;
        for (auto& vertex : entry.MeshData->Verts()) {
            const Vector3 w = vertex + entry.Postion;
            Vector3 target = flatten ? Vector3(w.x, m_startPoint.y, w.z) : w + (m_endPoint - m_startPoint);
            if (!inRegion) {
                const float dist = flatten ? glm::distance(m_startPoint, Vector3(w.x, m_startPoint.y, w.z))
                                           : glm::distance(m_startPoint, w);
                if (!(dist < Radius)) continue;
                if (dist > Falloff) target = Engine::Lerp(target, w, (dist - Falloff) / (Radius - Falloff));
                vertex = target - entry.Postion;
            } else {
                const Vector4& box = region.SplineBBox;
                if (!(w.x > box.x && w.x < box.z && w.z > box.y && w.z < box.w)) continue;
                if (!spline->IsPointInSpline(w, region.CurvePoints)) continue;
                const float d = GetDistance(w, region.CurvePoints);
                if (d < Falloff) target = Engine::Lerp(target, w, 1 - d / Falloff);
                vertex = target - entry.Postion;
            }
        }
    }
}

}  // namespace Brask

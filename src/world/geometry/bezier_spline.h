#pragma once

#include <array>
#include <vector>

#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace Brask {

/// One knot of a Bezier spline with the control points on either side of it. All three are positions in the spline
/// object's local space; the handles are not offsets from the knot.
class BezierKnotData : public Object {
public:
    static void Describe(Fields<BezierKnotData>& fields);

    BezierKnotData() = default;
    BezierKnotData(const Vector3& knot, const Vector3& inHandle, const Vector3& outHandle)
        : m_knot(knot), m_inHandle(inHandle), m_outHandle(outHandle) {}

    virtual Ref<BezierKnotData> Clone() const;

    const Vector3& Knot() const { return m_knot; }
    void SetKnot(const Vector3& knot) { m_knot = knot; }
    const Vector3& InHandle() const { return m_inHandle; }
    void SetInHandle(const Vector3& handle) { m_inHandle = handle; }
    const Vector3& OutHandle() const { return m_outHandle; }
    void SetOutHandle(const Vector3& handle) { m_outHandle = handle; }
    /// For the authoring tools; evaluation does not read it.
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }

private:
    Vector3 m_knot{0};
    Vector3 m_inHandle{0};
    Vector3 m_outHandle{0};
    bool m_locked = true;
};

/// The ordered knots of a spline.
class BezierSplineData : public Object {
public:
    static void Describe(Fields<BezierSplineData>& fields);

    virtual Ref<BezierSplineData> Clone() const;

    int KnotCount() const { return static_cast<int>(m_knots.size()); }
    void InsertKnot(Ref<BezierKnotData> knot, int index);
    void InsertKnot(Ref<BezierKnotData> knot) { InsertKnot(std::move(knot), KnotCount()); }
    /// Keeps at least two knots: below three it removes nothing and warns.
    void RemoveKnot(int index);
    /// Throws `OutOfRangeError` outside [0, KnotCount).
    const Ref<BezierKnotData>& GetKnot(int index) const;
    /// Swaps the handles of every knot and reverses their order, keeping the knot objects.
    void Reverse();
    void Clear() { m_knots.clear(); }

private:
    std::vector<Ref<BezierKnotData>> m_knots;
};

class BezierSplineRotationOffset;

/// A piecewise cubic Bezier spline in the scene, evaluated by arc length so that t in [0, 1] moves along the whole of
/// it at an even speed. Curve i runs from knot i to knot i + 1; a closed spline has one more, from the last knot back
/// to the first.
///
/// The world matrix is the one the object had when the component woke: a spline that moves later keeps evaluating at
/// its first placement. Editing a knot in place does not rebuild the length tables; call `SetDirty`.
class BezierSpline : public Engine::Component {
public:
    static constexpr int LENGTH_STEPS = 20;

    static void Describe(Fields<BezierSpline>& fields);

    virtual int KnotCount() const { return m_bezierSplineData->KnotCount(); }
    virtual const Ref<BezierSplineData>& SplineData() const { return m_bezierSplineData; }
    virtual void SetSplineData(Ref<BezierSplineData> data);

    bool Closed() const { return m_closed; }
    void SetClosed(bool closed);
    void SetDirty() { m_lengthCalculated = false; }
    const Engine::Matrix4& WorldMatrix() const { return m_worldMatrix; }
    const Ref<BezierSplineRotationOffset>& RotationOffset() const { return m_rotationOffset; }

    /// Caches the placement, the rotation offsets of the same object and the current world matrix. Runs when the
    /// component wakes, and before first use by a merger above it.
    virtual void Init();
    bool IsInitialized() const { return m_initialized; }

    void AddKnot(const Vector3& position, const Vector3& inHandle, const Vector3& outHandle) {
        AddKnot(position, inHandle, outHandle, KnotCount());
    }
    virtual void AddKnot(const Vector3& position, const Vector3& inHandle, const Vector3& outHandle, int knotIndex);
    /// Ignores an index outside the knots.
    virtual void RemoveKnot(int index);
    /// Null outside [0, KnotCount).
    virtual Ref<BezierKnotData> GetKnot(int knotIndex) const;
    virtual Vector3 GetTransformedKnotPoint(int knotIndex) const;
    virtual void Reverse();
    /// The cubic between two knots at the curve's own parameter, in the world.
    virtual Vector3 GetTransformedPoint(int knotIndex1, int knotIndex2, float t) const;

    /// The length in the world, worked out again when the knots changed.
    float Length();
    /// Rebuilds the length tables and returns the total.
    float GetLength();
    /// The point at the fraction t of the length. Past the last curve (rounding near the end) it is the end point.
    Vector3 GetPoint(float t);
    Vector3 GetVelocity(float t);
    Vector3 GetDirection(float t) { return Engine::Normalized(GetVelocity(t)); }
    /// The curve that holds the fraction t and the curve's own parameter there.
    void GetKnotAndT(float t, int& firstKnotIndex, int& secondKnotIndex, float& remappedT);
    /// The curve that holds the fraction t, or -1.
    int GetKnotCountAtVal(float t);
    int CurveCount() const;

    static Vector3 GetPoint(const Vector3& point1, const Vector3& handle1, const Vector3& handle2,
                            const Vector3& point2, float t);
    static Vector3 GetFirstDerivative(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                      float t);
    /// Turns a fraction of one curve's length into its parameter, from its cumulative sample lengths.
    static float MapT(float t, const std::array<float, LENGTH_STEPS + 1>& lengths);

protected:
    void OnWake() override { Init(); }
    int NextKnot(int index) const { return index + 1 == KnotCount() ? 0 : index + 1; }

    Engine::Matrix4 m_worldMatrix{1};

private:
    void EnsureLengths();

    Ref<BezierSplineData> m_bezierSplineData = Make<BezierSplineData>();
    bool m_closed = false;
    WeakRef<Engine::Transform> m_transform;
    Ref<BezierSplineRotationOffset> m_rotationOffset;
    std::vector<std::array<float, LENGTH_STEPS + 1>> m_segmentLengths;
    std::vector<float> m_curveLengths;
    float m_length = 0;
    bool m_lengthCalculated = false;
    bool m_initialized = false;
};

/// One spline made of the splines of its descendants, joined end to start in breadth-first order. Its knots are theirs;
/// it has no data of its own and cannot be edited. The children and the knot count are fixed when it wakes.
class BezierSplineMerger final : public BezierSpline {
public:
    static void Describe(Fields<BezierSplineMerger>& fields);

    int KnotCount() const override { return m_knotCount; }
    const Ref<BezierSplineData>& SplineData() const override;
    void SetSplineData(Ref<BezierSplineData> data) override;
    void Init() override;
    using BezierSpline::AddKnot;
    void AddKnot(const Vector3& position, const Vector3& inHandle, const Vector3& outHandle, int knotIndex) override;
    void RemoveKnot(int index) override;
    Ref<BezierKnotData> GetKnot(int knotIndex) const override;
    Vector3 GetTransformedKnotPoint(int knotIndex) const override;
    void Reverse() override;
    Vector3 GetTransformedPoint(int knotIndex1, int knotIndex2, float t) const override;

    /// The child and its own knot that a merged knot index names. Throws `OutOfRangeError` past the last.
    void GetSplineIndexForKnotIndex(int knotIndex, int& splineIndex, int& splineKnotIndex) const;
    static void AddChildTransforms(std::vector<Ref<Engine::Transform>>& list, const Engine::Transform& placement);
    const std::vector<Ref<BezierSpline>>& ChildSplines() const { return m_childSplines; }

private:
    std::vector<Ref<BezierSpline>> m_childSplines;
    int m_knotCount = 0;
};

/// A rotation that applies from a fraction of the spline's length on.
class RotationOffset : public Object {
public:
    static void Describe(Fields<RotationOffset>& fields);

    RotationOffset() = default;
    RotationOffset(float percentValue, const Vector3& rotation) : PercentValue(percentValue), Rotation(rotation) {}

    /// 1 against none, 0 against itself, otherwise as the fractions compare.
    int CompareTo(const RotationOffset* other) const;

    /// A fraction of the length in [0, 1].
    float PercentValue = 0;
    /// Angles in degrees.
    Vector3 Rotation{0};
};

/// Rotations along a spline on the same object, interpolated between the fractions they are set at.
class BezierSplineRotationOffset final : public Engine::Component {
public:
    static void Describe(Fields<BezierSplineRotationOffset>& fields);

    /// The angles at the fraction t, which is not clamped.
    Vector3 GetRotationOffset(float t);

    std::vector<Ref<RotationOffset>> RotationOffsets;

private:
    void OnWake() override;

    WeakRef<BezierSpline> m_spline;
    std::vector<Ref<RotationOffset>> m_sortedList;
    bool m_sorted = false;
};

}  // namespace Brask

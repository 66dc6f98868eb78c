/*
 * Evaluates cubic Bezier splines by distance travelled instead of raw curve parameter. Knots are
 * stored in local space and placed by a world matrix that Init captures. On first need each curve
 * is sampled into a table of running lengths; a lookup by t then finds the curve that holds that
 * distance and has MapT turn the share of its length into a curve parameter. A merger owns no
 * knots: it maps knot indices on to the child splines that its Init collected. Rotation offsets
 * are a separate component, blended between entries sorted by their position along the spline.
 */
#include "world/geometry/bezier_spline.h"

#include <algorithm>

#include "core/containers.h"
#include "core/engine_log.h"
#include "core/error.h"
#include "core/format.h"
#include "core/numbers.h"
#include "engine/scene/scene_object.h"

namespace Brask {

using Engine::Matrix4;

namespace {

/// The affine part of a matrix applied to a point.
Vector3 AffinePoint(const Matrix4& matrix, const Vector3& point) {
    return Engine::MultiplyPoint(matrix, point);
}

/// A full point transform with the projective divide.
Vector3 ProjectivePoint(const Matrix4& matrix, const Vector3& point) {
    const Vector4 result = matrix * Vector4(point, 1);
    // A w of 0 leaves nothing to divide by, so the undivided vector is returned.
    return result.w == 0 ? Vector3(result) : Vector3(result) / result.w;
}

}  // namespace

// --- Knots ----------------------------------------------------------------------------------------------------------

void BezierKnotData::Describe(Fields<BezierKnotData>& fields) {
    fields.Add("Knot", &BezierKnotData::m_knot)
        .Add("InHandle", &BezierKnotData::m_inHandle)
        .Add("OutHandle", &BezierKnotData::m_outHandle)
        .Add("Locked", &BezierKnotData::m_locked);
}

Ref<BezierKnotData> BezierKnotData::Clone() const {
    auto copy = Make<BezierKnotData>(m_knot, m_inHandle, m_outHandle);
    // The constructor call above passes only the three points, so the lock has to be carried over
    // separately.
    copy->m_locked = m_locked;
    return copy;
}

void BezierSplineData::Describe(Fields<BezierSplineData>& fields) {
    fields.Add("Knots", &BezierSplineData::m_knots);
}

Ref<BezierSplineData> BezierSplineData::Clone() const {
    auto copy = Make<BezierSplineData>();
    // Each knot is cloned too, so editing a knot of the copy does not change this spline.
    for (const auto& knot : m_knots) copy->m_knots.push_back(knot->Clone());
    return copy;
}

void BezierSplineData::InsertKnot(Ref<BezierKnotData> knot, int index) {
    // Any index is accepted: a negative one inserts at the front, and with three knots an index of
    // 10 becomes 3 and appends.
    m_knots.insert(m_knots.begin() + std::clamp(index, 0, KnotCount()), std::move(knot));
}

void BezierSplineData::RemoveKnot(int index) {
    // Two knots are the least that form a curve, so removal is refused, with a warning, once only
    // two remain.
    if (KnotCount() < 3) {
        EngineLog::Warning("Trying to remove too many knots from Bezier Spline.  2 Points are required.");
        return;
    }
    if (index < 0 || index >= KnotCount()) return;
    m_knots.erase(m_knots.begin() + index);
}

const Ref<BezierKnotData>& BezierSplineData::GetKnot(int index) const {
    if (index < 0 || index >= KnotCount()) throw OutOfRangeError("index outside of range of Knot count");
    return m_knots[index];
}

void BezierSplineData::Reverse() {
    for (const auto& knot : m_knots) {
        // Travel runs the other way after the reversal, so the handle that led into a knot now
        // leads out of it. Reordering the knots alone would change the shape.
        const Vector3 in = knot->InHandle();
        knot->SetInHandle(knot->OutHandle());
        knot->SetOutHandle(in);
    }
    std::ranges::reverse(m_knots);
}

// --- Spline ---------------------------------------------------------------------------------------------------------

void BezierSpline::Describe(Fields<BezierSpline>& fields) {
    fields.Base<Component>()
        .Add("SplineData", &BezierSpline::m_bezierSplineData)
        .Property("Closed", &BezierSpline::Closed, &BezierSpline::SetClosed);
}

void BezierSpline::SetSplineData(Ref<BezierSplineData> data) {
    // Null becomes an empty data object, because methods such as AddKnot and Reverse use
    // m_bezierSplineData without a check.
    m_bezierSplineData = data ? std::move(data) : Make<BezierSplineData>();
    SetDirty();
}

void BezierSpline::SetClosed(bool closed) {
    m_closed = closed;
    SetDirty();
}

void BezierSpline::Init() {
    m_initialized = true;
    const auto& transform = GetTransform();
    m_transform = transform;
    m_rotationOffset = GetComponent<BezierSplineRotationOffset>();
    // A snapshot of the placement at this moment. Points are computed from this matrix, not from
    // the live transform; an object without a transform gets the identity.
    m_worldMatrix = transform ? transform->LocalToWorld() : Matrix4(1);
}

void BezierSpline::AddKnot(const Vector3& position, const Vector3& inHandle, const Vector3& outHandle, int knotIndex) {
    m_bezierSplineData->InsertKnot(Make<BezierKnotData>(position, inHandle, outHandle), knotIndex);
    SetDirty();
}

void BezierSpline::RemoveKnot(int index) {
    // Out-of-range indices are dropped here, and the data object may still refuse the removal to
    // keep two knots.
    if (index >= 0 && index < KnotCount()) m_bezierSplineData->RemoveKnot(index);
    SetDirty();
}

Ref<BezierKnotData> BezierSpline::GetKnot(int knotIndex) const {
    // Unlike BezierSplineData::GetKnot, which throws, this answers null, and the point methods
    // here turn that null into the zero vector.
    if (knotIndex < 0 || knotIndex >= KnotCount()) return nullptr;
    return m_bezierSplineData->GetKnot(knotIndex);
}

Vector3 BezierSpline::GetTransformedKnotPoint(int knotIndex) const {
    const auto knot = GetKnot(knotIndex);
    return knot ? AffinePoint(m_worldMatrix, knot->Knot()) : Vector3(0);
}

void BezierSpline::Reverse() {
    m_bezierSplineData->Reverse();
    SetDirty();
}

Vector3 BezierSpline::GetTransformedPoint(int knotIndex1, int knotIndex2, float t) const {
    const auto first = GetKnot(knotIndex1);
    const auto second = GetKnot(knotIndex2);
    if (!first || !second) return Vector3(0);
    // The curve leaves the first knot by its out handle and arrives at the second by its in
    // handle; the other two handles belong to the neighbouring curves.
    const Vector3 local = GetPoint(first->Knot(), first->OutHandle(), second->InHandle(), second->Knot(), t);
    return AffinePoint(m_worldMatrix, local);
}

int BezierSpline::CurveCount() const {
    // Four knots make three curves when open and four when closed. The lower bound keeps an empty
    // open spline at 0 instead of -1.
    return std::max(m_closed ? KnotCount() : KnotCount() - 1, 0);
}

float BezierSpline::Length() {
    EnsureLengths();
    return m_length;
}

void BezierSpline::EnsureLengths() {
    // Sampling every curve is costly, so the result is kept until m_lengthCalculated is false
    // again.
    if (m_lengthCalculated) return;
    m_length = GetLength();
    m_lengthCalculated = true;
}

// Fills two parallel lists, one entry per curve: the table of running lengths and its total.
// Lengths add up straight chords between transformed points, so they include the object's scale
// and fall slightly short of a true curved length.
float BezierSpline::GetLength() {
    m_segmentLengths.clear();
    m_curveLengths.clear();
    const int curves = m_closed ? KnotCount() : KnotCount() - 1;
    if (curves < 1) return 0;
    float total = 0;
    for (int i = 0; i < curves; ++i) {
        const int j = NextKnot(i);
        // Entry 0 of the table below stays 0 from its initialisation, and MapT relies on that as
        // the start of the curve.
        std::array<float, LENGTH_STEPS + 1> cumulative{};
        float running = 0;
        Vector3 previous = GetTransformedPoint(i, j, 0);
        for (int k = 1; k <= LENGTH_STEPS; ++k) {
            const Vector3 point = GetTransformedPoint(i, j, static_cast<float>(k) / LENGTH_STEPS);
            const float step = glm::distance(point, previous);
            running += step;
            total += step;
            cumulative[k] = running;
            previous = point;
        }
        m_segmentLengths.push_back(cumulative);
        m_curveLengths.push_back(running);
    }
    return total;
}

Vector3 BezierSpline::GetPoint(float t) {
    t = Engine::Clamp01(t);
    // A closed spline ends where it began, at knot 0.
    const int last = m_closed ? 0 : KnotCount() - 1;
    if (Approximately(t, 0)) return GetTransformedKnotPoint(0);
    if (Approximately(t, 1)) return GetTransformedKnotPoint(last);
    // With curves of length 4 and 6, t = 0.7 gives a distance of 7. The first curve takes 4 of it,
    // and the remaining 3 is half of the second, so 0.5 goes to MapT.
    float d = t * Length();
    for (size_t i = 0; i < m_curveLengths.size(); ++i) {
        const float length = m_curveLengths[i];
        if (d <= length) {
            const int index = static_cast<int>(i);
            // A curve of zero length is entered at its start, which avoids a division by zero.
            return GetTransformedPoint(index, NextKnot(index), MapT(length > 0 ? d / length : 0, m_segmentLengths[i]));
        }
        d -= length;
    }
    // Rounding can carry a t just below 1 past the last curve: that is the end of the spline.
    return GetTransformedKnotPoint(last);
}

// Makes the same walk as GetPoint, but reports the curve's two knots and the parameter between
// them. With no curves, all three outputs stay 0.
void BezierSpline::GetKnotAndT(float t, int& firstKnotIndex, int& secondKnotIndex, float& remappedT) {
    firstKnotIndex = 0;
    secondKnotIndex = 0;
    remappedT = 0;
    float d = Engine::Clamp01(t) * Length();
    for (size_t i = 0; i < m_curveLengths.size(); ++i) {
        const float length = m_curveLengths[i];
        if (d <= length) {
            firstKnotIndex = static_cast<int>(i);
            secondKnotIndex = NextKnot(firstKnotIndex);
            remappedT = MapT(length > 0 ? d / length : 0, m_segmentLengths[i]);
            return;
        }
        d -= length;
    }
    const int curves = static_cast<int>(m_curveLengths.size());
    if (curves == 0) return;
    // The distance ran past the last curve through rounding, so the end of that curve is reported.
    firstKnotIndex = curves - 1;
    secondKnotIndex = NextKnot(firstKnotIndex);
    remappedT = 1;
}

Vector3 BezierSpline::GetVelocity(float t) {
    int first = 0;
    int second = 0;
    float remapped = 0;
    GetKnotAndT(t, first, second, remapped);
    const auto a = GetKnot(first);
    const auto b = GetKnot(second);
    if (!a || !b) return Vector3(0);
    // This is the derivative by the curve's own parameter, so its size depends on the spacing of
    // that curve's control points and is not a speed per unit of the spline's t.
    const Vector3 derivative = GetFirstDerivative(a->Knot(), a->OutHandle(), b->InHandle(), b->Knot(), remapped);
    const auto transform = m_transform.Lock();
    const Vector3 position = transform ? transform->Position() : Vector3(m_worldMatrix[3]);
    // The matrix also adds its translation, which a direction must not have; the subtraction takes
    // the object's position out again.
    return AffinePoint(m_worldMatrix, derivative) - position;
}

int BezierSpline::GetKnotCountAtVal(float t) {
    const float d = Engine::Clamp01(t) * Length();
    float start = 0;
    for (size_t i = 0; i < m_curveLengths.size(); ++i) {
        // Both ends are inclusive, so a distance right on a joint belongs to the earlier curve.
        // The result is a curve index, or -1 if no curve holds the distance, as when there are
        // none.
        if (start <= d && d <= start + m_curveLengths[i]) return static_cast<int>(i);
        start += m_curveLengths[i];
    }
    return -1;
}

Vector3 BezierSpline::GetPoint(const Vector3& point1, const Vector3& handle1, const Vector3& handle2,
                               const Vector3& point2, float t) {
    t = Engine::Clamp01(t);
    const float u = 1 - t;
    // The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    return u * u * u * point1 + 3 * u * u * t * handle1 + 3 * u * t * t * handle2 + t * t * t * point2;
}

Vector3 BezierSpline::GetFirstDerivative(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                         float t) {
    t = Engine::Clamp01(t);
    const float u = 1 - t;
    return 3 * u * u * (p1 - p0) + 6 * u * t * (p2 - p1) + 3 * t * t * (p3 - p2);
}

// Turns a share of a curve's length into the curve parameter that reaches it. For running lengths
// 0, 1, 3, 6, 10 and t = 0.5 the target is 5, which lies two thirds of the way from sample 2 to
// sample 3, so the result is (2 + 2/3) / 4, about 0.667.
float BezierSpline::MapT(float t, const std::array<float, LENGTH_STEPS + 1>& lengths) {
    t = Engine::Clamp01(t);
    if (Approximately(t, 0) || Approximately(t, 1)) return t;
    const int count = static_cast<int>(lengths.size());
    const float target = t * lengths.back();
    int low = 0;
    int high = count - 1;
    int index = 0;
    // The middle is always below high, so index never gets to the last sample and index + 1 stays
    // within the table.
    while (low < high) {
        index = low + (high - low) / 2;
        if (lengths[index] < target) {
            low = index + 1;
        } else {
            high = index;
        }
    }
    // The search may stop on the sample just above the target; stepping back makes index the lower
    // end of the interval.
    if (lengths[index] > target && index > 0) --index;
    const float span = lengths[index + 1] - lengths[index];
    // Coincident samples have no length to divide; the curve stands still there.
    const float fraction = span > 0 ? (target - lengths[index]) / span : 0;
    return (static_cast<float>(index) + fraction) / static_cast<float>(count - 1);
}

// --- Merger ---------------------------------------------------------------------------------------------------------

void BezierSplineMerger::Describe(Fields<BezierSplineMerger>& fields) {
    fields.Base<BezierSpline>();
}

// Reading or changing knot data through a merger fails loudly, since the knots belong to the child
// splines.
const Ref<BezierSplineData>& BezierSplineMerger::SplineData() const {
    throw NotSupportedError("Bezier Spline Mergers do not contain any real Spline data");
}

void BezierSplineMerger::SetSplineData(Ref<BezierSplineData> /*data*/) {
    throw NotSupportedError("Bezier Spline Mergers can not have their data set.  Data is read from child splines.");
}

void BezierSplineMerger::AddKnot(const Vector3& /*position*/, const Vector3& /*inHandle*/, const Vector3& /*outHandle*/,
                                 int /*knotIndex*/) {
    throw NotSupportedError("Bezier Spline Mergers are unable to add knots.");
}

void BezierSplineMerger::RemoveKnot(int /*index*/) {
    throw NotSupportedError("Bezier Spline Mergers are unable to remove knots.");
}

void BezierSplineMerger::Reverse() {
    throw NotSupportedError("Bezier Spline Mergers are unable be reversed.");
}

void BezierSplineMerger::Init() {
    BezierSpline::Init();
    m_childSplines.clear();
    const auto& own = GetTransform();
    std::vector<Ref<Engine::Transform>> work;
    if (own) work.push_back(own);
    // Walks the hierarchy level by level while the list grows, so it must go by index and ask for
    // the size each time.
    for (size_t i = 0; i < work.size(); ++i) {
        // Holds a reference of its own, because adding children may reallocate the list and
        // invalidate a reference into it.
        const Ref<Engine::Transform> placement = work[i];
        AddChildTransforms(work, *placement);
        auto spline = placement->GetSceneObject()->GetComponent<BezierSpline>();
        // Skips mergers, including this one, whose object is first in the list. The children of a
        // nested merger were queued already and still contribute.
        if (spline && !spline.Is<BezierSplineMerger>()) {
            // Children wake after their parent; capture their placement now.
            if (!spline->IsInitialized()) spline->Init();
            m_childSplines.push_back(std::move(spline));
        }
    }
    m_knotCount = 0;
    // The total is taken once here, whereas the index lookup below asks each child for its present
    // count.
    for (const auto& child : m_childSplines) m_knotCount += child->KnotCount();
    SetDirty();
}

void BezierSplineMerger::AddChildTransforms(std::vector<Ref<Engine::Transform>>& list,
                                            const Engine::Transform& placement) {
    for (int i = 0; i < placement.ChildCount(); ++i) list.push_back(placement.GetChild(i));
}

// Knots are numbered through the children in list order. With children of 3 and 4 knots, index 5
// is knot 2 of the second child. A negative index or one past the end throws and leaves the
// outputs untouched.
void BezierSplineMerger::GetSplineIndexForKnotIndex(int knotIndex, int& splineIndex, int& splineKnotIndex) const {
    int total = 0;
    if (knotIndex >= 0) {
        for (size_t i = 0; i < m_childSplines.size(); ++i) {
            const int before = total;
            total += m_childSplines[i]->KnotCount();
            if (total - 1 >= knotIndex) {
                splineIndex = static_cast<int>(i);
                splineKnotIndex = knotIndex - before;
                return;
            }
        }
    }
    throw OutOfRangeError(Format("Index {0} is out of bounds got Bezier Spline Merger {1}", knotIndex, Name()).Str());
}

Ref<BezierKnotData> BezierSplineMerger::GetKnot(int knotIndex) const {
    int spline = 0;
    int knot = 0;
    GetSplineIndexForKnotIndex(knotIndex, spline, knot);
    // The lookup throws for a bad index, so callers do not get the null that the base version
    // returns.
    return m_childSplines[spline]->GetKnot(knot);
}

Vector3 BezierSplineMerger::GetTransformedKnotPoint(int knotIndex) const {
    int spline = 0;
    int knot = 0;
    GetSplineIndexForKnotIndex(knotIndex, spline, knot);
    return m_childSplines[spline]->GetTransformedKnotPoint(knot);
}

Vector3 BezierSplineMerger::GetTransformedPoint(int knotIndex1, int knotIndex2, float t) const {
    int spline1 = 0;
    int knot1 = 0;
    int spline2 = 0;
    int knot2 = 0;
    GetSplineIndexForKnotIndex(knotIndex1, spline1, knot1);
    GetSplineIndexForKnotIndex(knotIndex2, spline2, knot2);
    const auto& first = m_childSplines[spline1];
    const auto& second = m_childSplines[spline2];
    const auto a = first->GetKnot(knot1);
    const auto b = second->GetKnot(knot2);
    // The two knots may come from different children, as where one spline ends and the next
    // begins, so each is placed by its own spline's matrix before the curve is evaluated.
    return GetPoint(
        ProjectivePoint(first->WorldMatrix(), a->Knot()), ProjectivePoint(first->WorldMatrix(), a->OutHandle()),
        ProjectivePoint(second->WorldMatrix(), b->InHandle()), ProjectivePoint(second->WorldMatrix(), b->Knot()), t);
}

// --- Rotation offsets -----------------------------------------------------------------------------------------------

void RotationOffset::Describe(Fields<RotationOffset>& fields) {
    fields.Add("PercentValue", &RotationOffset::PercentValue).Add("Rotation", &RotationOffset::Rotation);
}

int RotationOffset::CompareTo(const RotationOffset* other) const {
    // Any offset ranks after null, following the usual comparison convention.
    if (!other) return 1;
    if (other == this) return 0;
    return PercentValue < other->PercentValue ? -1 : PercentValue > other->PercentValue ? 1 : 0;
}

void BezierSplineRotationOffset::Describe(Fields<BezierSplineRotationOffset>& fields) {
    fields.Base<Component>().Add("RotationOffsets", &BezierSplineRotationOffset::RotationOffsets);
}

void BezierSplineRotationOffset::OnWake() {
    m_spline = GetComponent<BezierSpline>();
}

Vector3 BezierSplineRotationOffset::GetRotationOffset(float t) {
    if (RotationOffsets.empty()) return Vector3(0);
    if (RotationOffsets.size() == 1) return RotationOffsets.front() ? RotationOffsets.front()->Rotation : Vector3(0);
    // The sorted copy is built on first use and kept while m_sorted is set. The authored list
    // keeps its order, and null entries are left out of the copy.
    if (!m_sorted) {
        m_sortedList.clear();
        for (const auto& offset : RotationOffsets) {
            if (offset) m_sortedList.push_back(offset);
        }
        // A stable sort keeps offsets with equal positions in their authored order.
        StableSort(m_sortedList,
                   [](const Ref<RotationOffset>& a, const Ref<RotationOffset>& b) { return a->CompareTo(b.Get()); });
        m_sorted = true;
    }
    // Reached when every authored entry was null.
    if (m_sortedList.empty()) return Vector3(0);
    const RotationOffset* previous = m_sortedList.front().Get();
    for (size_t i = 1; i < m_sortedList.size(); ++i) {
        const RotationOffset* entry = m_sortedList[i].Get();
        if (t <= entry->PercentValue && t >= previous->PercentValue) {
            const float span = entry->PercentValue - previous->PercentValue;
            // Between offsets at 0.2 and 0.6, t = 0.3 gives a factor of 0.25. Two offsets at one
            // position have no span, so the earlier one is used.
            const float factor = span > 0 ? (t - previous->PercentValue) / span : 0;
            return Engine::Lerp(previous->Rotation, entry->Rotation, factor);
        }
        previous = entry;
    }
    const RotationOffset& first = *m_sortedList.front();
    const RotationOffset& last = *m_sortedList.back();
    // Looks the spline up again if OnWake has not found it.
    if (!m_spline) m_spline = GetComponent<BezierSpline>();
    const auto spline = m_spline.Lock();
    if (spline && spline->Closed()) {
        const float span = first.PercentValue + 1 - last.PercentValue;
        const float factor = span > 0 ? (t - last.PercentValue) / span : 0;
        return Engine::Lerp(last.Rotation, first.Rotation, factor);
    }
    return last.Rotation;
}

}  // namespace Brask

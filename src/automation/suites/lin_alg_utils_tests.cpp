/*
 * Draws rotations, raises each to a power in two ways and fails on the first pair that disagrees.
 * Both ways start from the same quaternion: `RefData` scales its angle about its axis,
 * `LinAlgUtils::QuatPow` computes the power under test, and `Test` compares the results. The
 * performance part checks its pairs while it fills the arrays, so the timed loops after it hold no
 * assertions.
 */
#include "automation/suites/lin_alg_utils_tests.h"

#include <chrono>
#include <cmath>
#include <random>

#include "core/format.h"
#include "engine/math/rotation.h"
#include "foundation/math/lin_alg_utils.h"
#include "taf/assert.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

using Taf::Assert;

constexpr int BatchSize = 100000;

/// Doubles in [0, 1) from a seed, the same on every platform.
class SeededDoubles {
public:
    explicit SeededDoubles(uint64_t seed) : m_engine(seed) {}
    // The top 53 bits of the engine's output are scaled by 2 to the power of -53, so each value
    // fits a double exactly and 1.0 cannot come out. The standard fixes the engine's sequence, but
    // not that of its distributions.
    double Next() { return static_cast<double>(m_engine() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 m_engine;
};

// A draw of 0.25 between -360 and 360 gives -180. The cast to float can round a draw just below 1
// up to 1, so the maximum itself can be returned.
float Range(SeededDoubles& r, float minimum, float maximum) {
    return (maximum - minimum) * static_cast<float>(r.Next()) + minimum;
}

Vector4 QtoV(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}

String ToText(const Quaternion& q) {
    return Format("({0:f5}, {1:f5}, {2:f5}, {3:f5})", q.x, q.y, q.z, q.w);
}

}  // namespace

LinAlgUtilsTests::RefData::RefData(const Quaternion& q) {
    Engine::ToAngleAxis(q, m_angle, m_axis);
}

// Scaling the angle about a fixed axis is the power: 90 degrees to the exponent 0.5 gives 45, and
// to 3.6 gives 324.
Quaternion LinAlgUtilsTests::RefData::Calc(float exponent) const {
    return Engine::AngleAxis(m_angle * exponent, m_axis);
}

void LinAlgUtilsTests::DescribeTests(Taf::SuiteTable<LinAlgUtilsTests>& table) {
    table.Test("QuaternionPow", &LinAlgUtilsTests::QuaternionPow,
               {.Flags = Taf::TestFlags::SelfSufficient, .Order = 1000});
}

void LinAlgUtilsTests::QuaternionPow() {
    QuaternionPowCorrectness();
    QuaternionPowPerformance();
}

// The components are compared, not the rotations they stand for: q and -q turn a vector alike but
// fail here, so both ways must also agree on the sign.
void LinAlgUtilsTests::Test(const Quaternion& a, const Quaternion& b) {
    const float difference = glm::length(QtoV(a) - QtoV(b));
    // The ordering of the comparison puts a NaN below every number, so a broken power would pass the bound.
    if (!std::isfinite(difference)) Assert::Fail(Format("{0} differs from {1} by no number", ToText(a), ToText(b)));
    Assert::Less(difference, 0.001f);
}

void LinAlgUtilsTests::QuaternionPowTest(const Vector3& eulerAngles, float scale) {
    const Quaternion q = Engine::FromEuler(eulerAngles);
    Test(RefData(q).Calc(scale), LinAlgUtils::QuatPow(q).Calc(scale));
}

void LinAlgUtilsTests::QuaternionPowCorrectness() {
    // Halves and quarters; several turns; a large exponent that wraps many times; the identity; a small rotation on
    // the general path and one so small that the power takes its near-identity path.
    const struct {
        Vector3 Euler;
        float Scale;
    } cases[] = {
        {{0, 90, 0}, 0.5f},    {{0, 90, 0}, 0.25f},      {{0, 90, 0}, 3.6f},       {{30, 90, 60}, 3.6f},
        {{30, 90, 180}, 5.9f}, {{30, 90, -145}, 674.8f}, {{35, 93, -145}, 0.783f}, {{0, 0, 0}, 10},
        {{0, 0, 0.2f}, 10},    {{0, 0, 0.01f}, 10},
    };
    for (const auto& item : cases) QuaternionPowTest(item.Euler, item.Scale);

    // The fixed seed makes a failing rotation come up again on the next run.
    SeededDoubles r(42);
    for (int i = 0; i < BatchSize; ++i) {
        const float x = Range(r, -360, 360);
        const float y = Range(r, -360, 360);
        const float z = Range(r, -360, 360);
        const float scale = Range(r, 0, 100);
        QuaternionPowTest({x, y, z}, scale);
    }
}

// The times are only logged; what can fail here is a pair that disagrees.
void LinAlgUtilsTests::QuaternionPowPerformance() {
    std::vector<LinAlgUtils::QuatPow> pow(BatchSize);
    std::vector<RefData> refData(BatchSize);
    std::vector<float> exponent(BatchSize);
    SeededDoubles r(4242);
    for (int i = 0; i < BatchSize; ++i) {
        // Separate statements fix the order of the draws, which C++ leaves open between the
        // arguments of one call.
        const float x = Range(r, -360, 360);
        const float y = Range(r, -360, 360);
        const float z = Range(r, -360, 360);
        exponent[i] = Range(r, 0, 100);
        const Quaternion q = Engine::FromEuler(x, y, z);
        refData[i] = RefData(q);
        pow[i] = LinAlgUtils::QuatPow(q);
        Test(refData[i].Calc(exponent[i]), pow[i].Calc(exponent[i]));
    }

    // Only the powers and the products are timed, over the prepared arrays.
    using Stopwatch = std::chrono::steady_clock;
    const auto refStart = Stopwatch::now();
    // Chaining every result into a product that is logged later keeps the timed work from being
    // optimised away.
    Quaternion product = Engine::IdentityRotation;
    for (int i = 0; i < BatchSize; ++i) product = product * refData[i].Calc(exponent[i]);
    const auto refTime = Stopwatch::now() - refStart;

    const auto optStart = Stopwatch::now();
    Quaternion product2 = Engine::IdentityRotation;
    for (int i = 0; i < BatchSize; ++i) product2 = product2 * pow[i].Calc(exponent[i]);
    const auto optTime = Stopwatch::now() - optStart;

    Taf::TAFCore::LogInfo(Format("refRes {0}", ToText(product)));
    Taf::TAFCore::LogInfo(Format("optRes {0}", ToText(product2)));
    const auto ms = [](auto span) { return std::chrono::duration<double, std::milli>(span).count(); };
    Taf::TAFCore::LogInfo(Format("angle-axis {0:f1} ms, power {1:f1} ms", ms(refTime), ms(optTime)));
}

}  // namespace Brask::Automation

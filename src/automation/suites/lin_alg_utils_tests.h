#pragma once

// Checks the fast power of a rotation against the angle-axis form: fixed and random rotations first, then a large
// random batch whose two products are also timed. Self-sufficient, and the last of those to run.
//
//     tools/taf-host --bin build/dev/bin --filter "+n=QuaternionPow"

#include "core/vectors.h"
#include "taf/test_info.h"

namespace Brask::Automation {

class LinAlgUtilsTests {
public:
    /// The rotation's power through its angle and axis, as the reference.
    struct RefData {
        RefData() = default;
        explicit RefData(const Quaternion& q);
        Quaternion Calc(float exponent) const;

        Vector3 m_axis{1, 0, 0};
        float m_angle = 0;  // degrees
    };

    static void QuaternionPow();
    static void QuaternionPowCorrectness();
    static void QuaternionPowPerformance();

    /// The two agree within 0.001, component by component in one length.
    static void Test(const Quaternion& a, const Quaternion& b);
    static void QuaternionPowTest(const Vector3& eulerAngles, float scale);

    static void DescribeTests(Taf::SuiteTable<LinAlgUtilsTests>& table);
};

}  // namespace Brask::Automation

#include <gmock/gmock.h>

#include "automation/helpers/brask_test_helper.h"

namespace Brask::Automation {
namespace {

TEST(BraskTestHelper, AUserNameIsItsPrefixAndTheFirstDigitsOfANewIdentifierSixteenInAll) {
    const String first = BraskTestHelper::GenerateUserName("TAF");
    const String second = BraskTestHelper::GenerateUserName("TAF");
    EXPECT_THAT(first.Str(), testing::MatchesRegex("TAF[0-9a-f]{13}"));
    EXPECT_NE(first, second);
    EXPECT_THAT(BraskTestHelper::GenerateUserName("TA7").Str(), testing::MatchesRegex("TA7[0-9a-f]{13}"));
}

}  // namespace
}  // namespace Brask::Automation

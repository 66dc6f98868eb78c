#include <gmock/gmock.h>

#include "taf/assert.h"
#include "taf/equality.h"

namespace Brask::Taf {
namespace {

TEST(EqualityTest, ComparesNumbersOfAnyKindByValueUnderTolerances) {
    struct Case {
        Value Expected;
        Value Actual;
        std::optional<Tolerance> Within;
        bool Equal;
    };
    const std::vector<Case> cases{
        {5, int64_t(5), {}, true},
        {5, 5.0, {}, true},
        {true, 1, {}, false},
        {std::nan(""), std::nan(""), Tolerance(1), true},
        {std::nan(""), 1.0, {}, false},
        {INFINITY, INFINITY, {}, true},
        {INFINITY, -INFINITY, Tolerance(1e300), false},
        {123.04f, 123.05f, {}, false},
        {123.04f, 123.05f, Tolerance(0.011), true},
        {123.04f, 123.05f, Tolerance(0.005), false},
        {123.04f, 123.05f, Tolerance(1).Percent(), true},
        {0, 1, Tolerance(50).Percent(), false},
        {100, 104, Tolerance(5), true},
        {100, 106, Tolerance(5), false},
        {1.0, std::nextafter(1.0, 2.0), Tolerance(1).Ulps(), true},
        {1.0f, 1.0f + 3 * std::numeric_limits<float>::epsilon(), Tolerance(2).Ulps(), false},
        // A positive and a negative number lie the whole range apart, not next to each other.
        {1.0, -1.0, Tolerance(int64_t(1) << 62).Ulps(), false},
        {0.0, -0.0, Tolerance(0).Ulps(), true},
    };
    for (const Case& each : cases) {
        EqualityComparer comparer;
        Tolerance tolerance = each.Within.value_or(Tolerance::Empty());
        EXPECT_EQ(comparer.AreEqual(each.Expected, each.Actual, tolerance), each.Equal)
            << each.Expected.ToString() << " against " << each.Actual.ToString();
    }
}

TEST(EqualityTest, RefusesToleranceModesThatDoNotFit) {
    const std::vector<std::pair<std::function<void()>, const char*>> cases{
        {[] { Tolerance::Empty().Ulps(); }, "Tolerance amount must be specified before setting mode"},
        {[] { Tolerance(1).Percent().Percent(); }, "Tried to use multiple tolerance modes at the same time"},
        {[] { Tolerance(Value(TimeSpan::FromSeconds(1))).Percent(); }, "A numeric tolerance is required"},
        {[] {
             Tolerance ulps = Tolerance(1).Ulps();
             EqualityComparer().AreEqual(1, 2, ulps);
         },
         "Ulps may only be specified for floating point arguments"},
    };
    for (const auto& [act, message] : cases) {
        try {
            act();
            ADD_FAILURE() << "no error for " << message;
        } catch (const InvalidOperationError& error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
}

TEST(EqualityTest, WalksListsAndRecordsWhereTheyDiffer) {
    EqualityComparer comparer;
    EXPECT_TRUE(comparer.AreEqual(ToCompared(std::vector{1, 2, 3}), ToCompared(std::vector{1, 2, 3})));
    EXPECT_FALSE(comparer.AreEqual(ToCompared(std::vector{1, 2, 3}), ToCompared(std::vector{1, 4, 3})));
    ASSERT_EQ(comparer.FailurePoints().size(), 1u);
    EXPECT_EQ(comparer.FailurePoints()[0].Position, 1);
    EXPECT_TRUE(comparer.FailurePoints()[0].ActualHasData);

    EXPECT_FALSE(comparer.AreEqual(ToCompared(std::vector{1, 2, 3, 7}), ToCompared(std::vector{1, 2, 3})));
    ASSERT_EQ(comparer.FailurePoints().size(), 1u);
    EXPECT_EQ(comparer.FailurePoints()[0].Position, 3);
    EXPECT_FALSE(comparer.FailurePoints()[0].ActualHasData);

    using Nested = std::vector<std::vector<int>>;
    EXPECT_FALSE(comparer.AreEqual(ToCompared(Nested{{1, 2}, {3, 4}}), ToCompared(Nested{{1, 2}, {3, 5}})));
    ASSERT_EQ(comparer.FailurePoints().size(), 2u);
    EXPECT_EQ(comparer.FailurePoints()[0].Position, 1);
    EXPECT_EQ(comparer.FailurePoints()[1].Position, 1);

    EXPECT_TRUE(comparer.AreEqual("abc", ToCompared(std::vector<String>{"a", "b", "c"})));
    EXPECT_TRUE(comparer.AreEqual(ToCompared(std::map<String, int>{{"a", 1}, {"b", 2}}),
                                  Value::From(ValueDictionary{{"b", 2}, {"a", 1}})));
    EXPECT_FALSE(comparer.AreEqual(ToCompared(std::map<String, int>{{"a", 1}, {"b", 2}}),
                                   ToCompared(std::map<String, int>{{"a", 1}, {"b", 3}})));
}

TEST(EqualityTest, AsksTheTestsOwnComparersFirst) {
    EqualityComparer comparer;
    comparer.ExternalComparers().push_back(EqualityAdapter::ForEquality(
        [](const Value& x, const Value& y) { return x.ToString().Size() == y.ToString().Size(); }));
    EXPECT_TRUE(comparer.AreEqual("abc", "xyz"));
    EXPECT_FALSE(comparer.AreEqual("abc", "xy"));
    // Lists go by the built-in rule, and each element by the adapter again.
    EXPECT_TRUE(comparer.AreEqual(ToCompared(std::vector<String>{"ab"}), ToCompared(std::vector<String>{"cd"})));
}

TEST(EqualityTest, ComparesTimesWithinASpan) {
    EqualityComparer comparer;
    const DateTime noon(2026, 1, 1, 12);
    Tolerance five = Tolerance(5).Seconds();
    Tolerance two = Tolerance(2).Seconds();
    EXPECT_TRUE(comparer.AreEqual(Value(noon), Value(noon.AddSeconds(3)), five));
    EXPECT_FALSE(comparer.AreEqual(Value(noon), Value(noon.AddSeconds(3)), two));
}

TEST(AssertTest, DescribesWhatFailedWithTheMessageFirst) {
    Assert::ResetState();
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[] { Assert::False(true, {"Some message {0}", {"here"}}); }, "Some message here: False( condition=True )"},
        {[] { Assert::Greater(10.0, 12.3, "Test msg"); }, "Test msg: Greater( arg1=10, arg2=12.3 )"},
        {[] { Assert::IsNotNull(Value()); }, "NotNull( anObject=null )"},
        {[] { Assert::Fail(); }, "Test is failed"},
        {[] { Assert::Fail("Keeps {0} braces"); }, "Keeps {0} braces"},
        {[] { Assert::Contains(12, std::vector{1, 2, 3}); }, "Contains( expected=12, actual=[1, 2, 3] )"},
    };
    for (const auto& [act, text] : cases) {
        try {
            act();
            ADD_FAILURE() << "passed: " << text;
        } catch (const AssertionException& error) {
            EXPECT_EQ(error.Message(), text);
        }
    }
    EXPECT_THROW(Assert::Ignore(), IgnoreException);
    EXPECT_THROW(Assert::Throws<Error>([] { throw ArgumentError("derived"); }), AssertionException);
    EXPECT_NO_THROW(Assert::Catch<Error>([] { throw ArgumentError("derived"); }));
    EXPECT_THROW(Assert::Throws<ArgumentError>([] {}), AssertionException);
}

TEST(AssertTest, TheSharedComparersSwitchesLastUntilTheNextReset) {
    Assert::ResetState();
    EXPECT_THROW(Assert::AreEqual(String("test"), String("teSt")), AssertionException);
    Assert::EqualityComparer().SetIgnoreCase(true);
    EXPECT_NO_THROW(Assert::AreEqual(String("test"), String("teSt")));
    Assert::ResetState();
    EXPECT_THROW(Assert::AreEqual(String("test"), String("teSt")), AssertionException);
}

}  // namespace
}  // namespace Brask::Taf

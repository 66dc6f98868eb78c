/*
 * Pins down how the assertion library decides that two values are equal and what its checks say
 * when they fail. Most tests run a table of cases through `EqualityComparer` or `Assert` and name
 * the failing row in the output. A comparer keeps its switches, its adapters and the failure
 * points of its last comparison, so several tests reuse one on purpose and depend on the order of
 * their steps. The `Assert` checks share one comparer, so those tests begin with
 * `Assert::ResetState()`.
 */
#include <gmock/gmock.h>

#include "taf/assert.h"
#include "taf/equality.h"

namespace Brask::Taf {
namespace {

// Numbers of different types are equal by value, but a bool is not a number here, and NaN equals
// NaN, unlike with the language's own `==`.
TEST(EqualityTest, ComparesNumbersOfAnyKindByValueUnderTolerances) {
    struct Case {
        Value Expected;
        Value Actual;
        std::optional<Tolerance> Within;
        bool Equal;
    };
    // 123.04 and 123.05 lie about 0.01 apart: within 0.011, beyond 0.005, and well within 1
    // percent, which is about 1.23. An expected 0 leaves a percentage nothing to allow, so even
    // 1e-9 is too far. In Ulps the distance is counted in representable steps: 1.0f plus three
    // epsilons is three steps away, one more than the 2 allowed.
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
        {std::nextafter(1.0f, 2.0f), 1.0f, Tolerance(1).Ulps(), true},
        {Value(), Value(), {}, true},
        {Value(), 0, {}, false},
        {0.0, 0.0, Tolerance(5).Percent(), true},
        {0.0, 1e-9, Tolerance(5).Percent(), false},
        {100, 100, Tolerance(0), true},
        {100, 101, Tolerance(0), false},
        {100, 104, Tolerance(5).Percent(), true},
        {100, 106, Tolerance(5).Percent(), false},
        // A real tolerance of whole numbers counts its whole part.
        {100, 102, Tolerance(2.4), true},
        {100, 103, Tolerance(2.4), false},
        {uint64_t(100), uint64_t(102), Tolerance(2.4), true},
        {uint64_t(100), uint64_t(103), Tolerance(2.4), false},
    };
    for (const Case& each : cases) {
        EqualityComparer comparer;
        // `AreEqual` takes the tolerance by reference and may fill it in, so each case hands over
        // a copy of its own.
        Tolerance tolerance = each.Within.value_or(Tolerance::Empty());
        EXPECT_EQ(comparer.AreEqual(each.Expected, each.Actual, tolerance), each.Equal)
            << each.Expected.ToString() << " against " << each.Actual.ToString();
    }
}

// The first three cases already throw while the tolerance is being built. Ulps of a whole number
// is a valid tolerance by itself and is refused only once it meets two integers.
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
        // Caught by hand rather than with `EXPECT_THROW`, since the message is checked too; the
        // failure after `act()` reports a case that threw nothing.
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
    // Still one point after the comparisons that follow: each comparison starts a new list, so the
    // points describe the latest one only.
    ASSERT_EQ(comparer.FailurePoints().size(), 1u);
    EXPECT_EQ(comparer.FailurePoints()[0].Position, 1);
    EXPECT_TRUE(comparer.FailurePoints()[0].ActualHasData);

    // Positions count from 0, so 3 is the place of the 7, which has no partner. `ActualHasData` is
    // false because the actual list is the one that ran out.
    EXPECT_FALSE(comparer.AreEqual(ToCompared(std::vector{1, 2, 3, 7}), ToCompared(std::vector{1, 2, 3})));
    ASSERT_EQ(comparer.FailurePoints().size(), 1u);
    EXPECT_EQ(comparer.FailurePoints()[0].Position, 3);
    EXPECT_FALSE(comparer.FailurePoints()[0].ActualHasData);

    using Nested = std::vector<std::vector<int>>;
    // One point is recorded per level: {3, 4} is element 1 of the outer list, and the 4 that
    // differs from 5 is element 1 of the inner one. Hence two points, both at position 1.
    EXPECT_FALSE(comparer.AreEqual(ToCompared(Nested{{1, 2}, {3, 4}}), ToCompared(Nested{{1, 2}, {3, 5}})));
    ASSERT_EQ(comparer.FailurePoints().size(), 2u);
    EXPECT_EQ(comparer.FailurePoints()[0].Position, 1);
    EXPECT_EQ(comparer.FailurePoints()[1].Position, 1);

    // A text is the sequence of its characters, and a character is not a one-letter text.
    EXPECT_TRUE(comparer.AreEqual("abc", ToCompared(std::vector{'a', 'b', 'c'})));
    // A text is walked by code points and not by bytes: in UTF-8 the é takes two bytes, yet it
    // matches a single char32_t.
    EXPECT_TRUE(comparer.AreEqual(ToCompared(std::vector<char32_t>{U'é', U't'}), "ét"));
    EXPECT_FALSE(comparer.AreEqual("abc", ToCompared(std::vector<String>{"a", "b", "c"})));
    // The first two characters agree, so the difference lies at 2, where the shorter sequence
    // ends.
    EXPECT_FALSE(comparer.AreEqual("abc", ToCompared(std::vector{'a', 'b'})));
    EXPECT_EQ(comparer.FailurePoints()[0].Position, 2);
}

TEST(EqualityTest, ComparesEachKindByItsOwnRule) {
    struct Case {
        Value Expected;
        Value Actual;
        bool Equal;
    };
    // Characters, texts and numbers do not mix: 'A' is neither 65 nor "A". UINT64_MAX equals the
    // real number beside it because a double cannot hold 2^64 - 1, and both become 2^64. INT64_MAX
    // against INT64_MIN has a difference that does not fit an int64_t, and must still come out as
    // unequal.
    const std::vector<Case> cases{
        {'A', 65, false},
        {'A', 'A', true},
        {'A', "A", false},
        {"1", 1, false},
        {UINT64_MAX, UINT64_MAX, true},
        {uint64_t(5), 5, true},
        {uint64_t(5), 5.0, true},
        {UINT64_MAX, 18446744073709551615.0, true},
        {int64_t(INT64_MAX), INT64_MIN, false},
    };
    for (const Case& each : cases) {
        EqualityComparer comparer;
        EXPECT_EQ(comparer.AreEqual(each.Expected, each.Actual), each.Equal)
            << each.Expected.ToString() << " against " << each.Actual.ToString();
    }
    EqualityComparer comparer;
    Tolerance three = Tolerance(3);
    // Taken the other way, 7 - 10 would wrap round to a number near 2^64 and miss the tolerance of
    // 3. The next line swaps the arguments to cover both orders.
    EXPECT_TRUE(comparer.AreEqual(uint64_t(7), uint64_t(10), three));  // the larger minus the smaller
    EXPECT_TRUE(comparer.AreEqual(uint64_t(10), uint64_t(7), three));
    // -1 is no unsigned number: the conversion fails rather than wrapping round to the largest one.
    EXPECT_THROW(comparer.AreEqual(UINT64_MAX, -1), OverflowError);
    // Fails with the signed number on either side; the value is out of range for the conversion,
    // so this is an error and not a plain "unequal".
    EXPECT_THROW(comparer.AreEqual(int64_t(-1), UINT64_MAX), OverflowError);
    // So is a real tolerance of unsigned numbers that lies below the smallest one.
    Tolerance below = Tolerance(-2.5);
    EXPECT_THAT(
        [&] { comparer.AreEqual(uint64_t(7), uint64_t(10), below); },
        testing::ThrowsMessage<OverflowError>(testing::StrEq("Value was either too large or too small for a UInt64.")));
}

// The adapter calls everything equal, so a false result shows that it was not asked, or that the
// sequence rule decided before it.
TEST(EqualityTest, AnAdapterComparesNoSequence) {
    EqualityComparer comparer;
    comparer.ExternalComparers().push_back(
        EqualityAdapter::ForEquality([](const Value&, const Value&) { return true; }));
    // A text is a sequence, so a text against a number is not handed to it, in either order.
    EXPECT_FALSE(comparer.AreEqual("1", 1));
    EXPECT_FALSE(comparer.AreEqual(1, "1"));
    // Two texts and two plain values are; a list goes by the built-in rule and each element to the adapter.
    EXPECT_TRUE(comparer.AreEqual("a", "b"));
    EXPECT_TRUE(comparer.AreEqual(1, 2));
    // The text "2" is a sequence of one character, so its length matches the list's and the
    // adapter accepts the one pair. Against "23" the lengths differ, which no element comparison
    // can mend.
    EXPECT_TRUE(comparer.AreEqual(ToCompared(std::vector{1}), "2"));
    EXPECT_FALSE(comparer.AreEqual(ToCompared(std::vector{1}), "23"));
}

TEST(EqualityTest, ComparesArraysByShapeUnlessAsCollections) {
    // The same six values fill the shapes below, so where two of those arrays differ it is by
    // their shape.
    const ValueList six{1, 2, 3, 4, 5, 6};
    EqualityComparer comparer;
    EXPECT_TRUE(comparer.AreEqual(MakeArray({2, 3}, six), MakeArray({2, 3}, six)));
    EXPECT_FALSE(comparer.AreEqual(MakeArray({2, 3}, six), MakeArray({3, 2}, six)));
    EXPECT_FALSE(comparer.AreEqual(MakeArray({6}, six), MakeArray({2, 3}, six)));
    // The first dimension is left to the elements: 3x2 against 2x2 differs where the shorter one ends.
    EXPECT_FALSE(comparer.AreEqual(MakeArray({3, 2}, six), MakeArray({2, 2}, {1, 2, 3, 4})));
    // The position counts through the elements row by row: 2x2 holds four, so the fifth element of
    // the 3x2 array, position 4, has no partner.
    ASSERT_EQ(comparer.FailurePoints().size(), 1u);
    EXPECT_EQ(comparer.FailurePoints()[0].Position, 4);
    EXPECT_FALSE(comparer.FailurePoints()[0].ActualHasData);
    // A one-dimensional array is a collection like a list.
    EXPECT_TRUE(comparer.AreEqual(MakeArray({6}, six), Value::From(six)));

    // From here on only the sequence of elements counts, so pairs refused above, 2x3 against 3x2
    // and against a plain six, become equal.
    comparer.SetCompareAsCollection(true);
    EXPECT_TRUE(comparer.AreEqual(MakeArray({2, 3}, six), MakeArray({3, 2}, six)));
    EXPECT_TRUE(comparer.AreEqual(MakeArray({2, 3}, six), MakeArray({6}, six)));
    // A 4x2 array needs 8 values and is given 6, so it cannot even be made.
    EXPECT_THROW(MakeArray({4, 2}, six), ArgumentError);
}

// Entries are paired by key, so their order does not matter, and a key that only the actual side
// has makes the two unequal.
TEST(EqualityTest, MatchesDictionaryKeysByTheSameEquality) {
    EqualityComparer comparer;
    EXPECT_TRUE(comparer.AreEqual(ToCompared(std::map<String, int>{{"a", 1}, {"b", 2}}),
                                  Value::From(ValueDictionary{{"b", 2}, {"a", 1}})));
    EXPECT_FALSE(comparer.AreEqual(ToCompared(std::map<String, int>{{"a", 1}, {"b", 2}}),
                                   ToCompared(std::map<String, int>{{"a", 1}, {"b", 3}})));
    EXPECT_FALSE(comparer.AreEqual(ToCompared(std::map<String, int>{{"a", 1}}),
                                   ToCompared(std::map<String, int>{{"a", 1}, {"b", 2}})));
    // Keys of different kinds but equal values, and keys that differ only in case once case is ignored.
    EXPECT_TRUE(comparer.AreEqual(Value::From(ValueDictionary{{1, "x"}, {int64_t(2), "y"}}),
                                  Value::From(ValueDictionary{{int64_t(2), "y"}, {1.0, "x"}})));
    const Value upper = Value::From(ValueDictionary{{"A", 1}}), lower = Value::From(ValueDictionary{{"a", 1}});
    EXPECT_FALSE(comparer.AreEqual(upper, lower));
    // The same comparer now pairs "A" with "a". Only the keys are matched more loosely: the values
    // are still compared, so 1 against 2 fails below.
    comparer.SetIgnoreCase(true);
    EXPECT_TRUE(comparer.AreEqual(upper, lower));
    EXPECT_FALSE(comparer.AreEqual(upper, Value::From(ValueDictionary{{"a", 2}})));
}

TEST(EqualityTest, ComparesStreamsByteByByteAndPutsThemBack) {
    std::vector<uint8_t> bytes(5000);
    // The cast keeps the low 8 bits, so the pattern repeats every 256 bytes while neighbouring
    // bytes always differ.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    auto x = Make<MemoryByteStream>(bytes);
    auto y = Make<MemoryByteStream>(bytes);
    // The streams start at different places, with 4990 bytes left in one and 1 in the other. They
    // can be equal only if both are read from the beginning, and both positions must be put back
    // afterwards.
    x->SetPosition(10);
    y->SetPosition(4999);
    EqualityComparer comparer;
    EXPECT_TRUE(comparer.AreEqual(Value(x), Value(y)));
    EXPECT_EQ(x->Position(), 10);
    EXPECT_EQ(y->Position(), 4999);

    // Flips one bit of one byte. The point found is the offset from the start of the stream,
    // although `x` stands at 10.
    bytes[4100] ^= 1;
    EXPECT_FALSE(comparer.AreEqual(Value(x), Value(Make<MemoryByteStream>(bytes))));
    ASSERT_EQ(comparer.FailurePoints().size(), 1u);
    EXPECT_EQ(comparer.FailurePoints()[0].Position, 4100);
    bytes.pop_back();
    EXPECT_FALSE(comparer.AreEqual(Value(x), Value(Make<MemoryByteStream>(bytes))));

    // The first flag of the stream switches reading off, the second seeking. The error names the
    // argument at fault, so the unreadable stream is tried on both sides.
    const std::vector<std::tuple<Ref<ByteStream>, Ref<ByteStream>, const char*>> refused{
        {Make<MemoryByteStream>(bytes, false), y, "Stream is not readable (Parameter 'expected')"},
        {x, Make<MemoryByteStream>(bytes, false), "Stream is not readable (Parameter 'actual')"},
        {Make<MemoryByteStream>(bytes, true, false), y, "Stream is not seekable (Parameter 'expected')"},
    };
    for (const auto& [first, second, text] : refused) {
        try {
            comparer.AreEqual(Value(first), Value(second));
            ADD_FAILURE() << text;
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.Message(), text);
        }
    }
    // Neither the comparisons nor the refusals have moved the stream.
    EXPECT_EQ(x->Position(), 10);
}

TEST(EqualityTest, AsksTheTestsOwnComparersFirst) {
    EqualityComparer comparer;
    // Counts texts as equal when they are equally long, which the built-in rule would not, so the
    // results below can only come from the adapter.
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
    // The times below are 3 seconds apart, so they are equal within five seconds and not within
    // two.
    Tolerance five = Tolerance(5).Seconds();
    Tolerance two = Tolerance(2).Seconds();
    EXPECT_TRUE(comparer.AreEqual(Value(noon), Value(noon.AddSeconds(3)), five));
    EXPECT_FALSE(comparer.AreEqual(Value(noon), Value(noon.AddSeconds(3)), two));
}

TEST(EqualityTest, EachUnitOfATimeToleranceSpansItsOwnLength) {
    struct Case {
        Tolerance Within;
        TimeSpan Inside;
        TimeSpan Beyond;
    };
    // `Inside` is exactly as long as the tolerance, which still counts as equal, and `Beyond` goes
    // past it by a small step: 1.5 minutes takes 90 seconds and refuses 91.
    const std::vector<Case> cases{
        {Tolerance(1).Days(), TimeSpan::FromHours(24), TimeSpan::FromHours(25)},
        {Tolerance(2).Hours(), TimeSpan::FromMinutes(120), TimeSpan::FromMinutes(121)},
        {Tolerance(1.5).Minutes(), TimeSpan::FromSeconds(90), TimeSpan::FromSeconds(91)},
        {Tolerance(250).Milliseconds(), TimeSpan::FromMilliseconds(250), TimeSpan::FromMilliseconds(251)},
        {Tolerance(10).Ticks(), TimeSpan(10), TimeSpan(11)},
    };
    const DateTime noon(2026, 1, 1, 12);
    // The row is copied, not bound as const, because `AreEqual` needs a tolerance it may change.
    for (auto [within, inside, beyond] : cases) {
        EqualityComparer comparer;
        EXPECT_TRUE(comparer.AreEqual(Value(noon), Value(noon + inside), within)) << inside.Ticks();
        // The later time comes first here, so the distance must be taken without its sign.
        EXPECT_FALSE(comparer.AreEqual(Value(noon + beyond), Value(noon), within)) << beyond.Ticks();
        EXPECT_TRUE(comparer.AreEqual(Value(TimeSpan()), Value(inside), within)) << "two spans";
        EXPECT_FALSE(comparer.AreEqual(Value(TimeSpan()), Value(beyond), within)) << "two spans";
    }
    // A mode that no tolerance has is refused.
    Tolerance unknown = Tolerance(1, static_cast<ToleranceMode>(9));
    try {
        EqualityComparer().AreEqual(1.0, 1.5, unknown);
        ADD_FAILURE() << "an unknown mode compared";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.Message(), "Unknown tolerance mode specified (Parameter 'mode')");
    }
}

TEST(EqualityTest, TheSwitchesAndTheDefaultToleranceTakeEffectAndTheCallerSeesTheToleranceUsed) {
    EqualityComparer comparer;
    EXPECT_FALSE(comparer.AreEqual("test", "teSt"));
    comparer.SetIgnoreCase(true);
    EXPECT_TRUE(comparer.AreEqual("test", "teSt"));

    // A default tolerance for floating-point numbers fills an empty one, and the caller is told which was used.
    EqualityComparer::DefaultFloatingPointTolerance() = 0.5;
    Tolerance none = Tolerance::Empty();
    // 1.0 and 1.4 differ by 0.4, within the default of 0.5. The call writes that default into
    // `none`, which the checks below read back.
    const bool nearEnough = comparer.AreEqual(1.0, 1.4, none);
    Tolerance forIntegers = Tolerance::Empty();
    // Whole numbers do not take the floating-point default: 1 and 2 stay unequal, and the
    // tolerance handed in stays empty.
    const bool integersExact = comparer.AreEqual(1, 2, forIntegers);
    EqualityComparer::DefaultFloatingPointTolerance() = 0;
    EXPECT_TRUE(nearEnough);
    EXPECT_EQ(none.Mode(), ToleranceMode::Linear);
    EXPECT_EQ(none.Amount().ToDouble(), 0.5);
    EXPECT_FALSE(integersExact);
    EXPECT_TRUE(forIntegers.IsEmpty());
    // `none` holds 0.5 since the first call and would go on allowing it, so it is emptied within
    // the argument itself.
    EXPECT_FALSE(comparer.AreEqual(1.0, 1.4, none = Tolerance::Empty())) << "exact again";

    // An ordering says equal with 0.
    comparer.ExternalComparers().push_back(EqualityAdapter::For(
        [](const Value& x, const Value& y) { return static_cast<int>(x.ToInt64() / 10 - y.ToInt64() / 10); }));
    // The whole-number division sorts by tens: 12 and 17 both give 1, so the ordering returns 0
    // and they are equal; 21 gives 2, so the result is -1.
    EXPECT_TRUE(comparer.AreEqual(12, 17));
    EXPECT_FALSE(comparer.AreEqual(12, 21));
}

TEST(EqualityTest, ATallyTakesEachMatchOnceAndKeepsWhatItTookBeforeAMiss) {
    EqualityComparer comparer;
    CollectionTally tally(comparer, {1, 2, 2, "x"});
    // Takes one of the two 2s, leaving 1, 2 and "x". The int64_t matches by value, under the
    // comparer's usual rule for numbers.
    EXPECT_TRUE(tally.TryRemove(int64_t(2)));
    EXPECT_EQ(tally.Count(), 3u);
    // The list is worked through in order: 2 and 1 are found and taken, the second 2 is missed,
    // and the search stops before "x". That is why one item is left and "x" can still be removed
    // below.
    EXPECT_FALSE(tally.TryRemove(ValueList{2, 1, 2, "x"})) << "the second 2 has no match left";
    EXPECT_EQ(tally.Count(), 1u) << "2 and 1 stay removed";
    EXPECT_TRUE(tally.TryRemove(ValueList{"x"}));
    EXPECT_EQ(tally.Count(), 0u);
}

TEST(AssertTest, DescribesWhatFailedWithTheMessageFirst) {
    Assert::ResetState();
    // A caller's message comes first, followed by the check's own name and arguments. `IsNotNull`
    // reports itself as `NotNull` and `AreEqualDelta` as `AreEqual`. Braces are filled in only
    // when arguments come with the message, so "Keeps {0} braces" stays as written.
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[] { Assert::False(true, {"Some message {0}", {"here"}}); }, "Some message here: False( condition=True )"},
        {[] { Assert::Greater(10.0, 12.3, "Test msg"); }, "Test msg: Greater( arg1=10, arg2=12.3 )"},
        {[] { Assert::IsNotNull(Value()); }, "NotNull( anObject=null )"},
        {[] { Assert::Fail(); }, "Test is failed"},
        {[] { Assert::Fail("Keeps {0} braces"); }, "Keeps {0} braces"},
        {[] { Assert::Contains(12, std::vector{1, 2, 3}); }, "Contains( expected=12, actual=[1, 2, 3] )"},
        {[] { Assert::AreEqual(1, 2); }, "AreEqual( actual=2, expected=1, tolerance=Brask::Taf::Tolerance )"},
        {[] { Assert::AreEqualDelta(1.0, 2.0, 0.5); },
         "AreEqual( actual=2, expected=1, tolerance=Brask::Taf::Tolerance )"},
        // The predicate shows by what it captured, not under a name of its own; an exception that never came as
        // null.
        {[] { Assert::Throws<ArgumentError>([] {}); },
         "Throws( expectedExceptionType=Brask::ArgumentError, caughtException=null )"},
        {[] { Assert::Catch<ArgumentError>([] { throw InvalidOperationError("no"); }); },
         "Throws( expectedExceptionType=Brask::ArgumentError, caughtException=Brask::InvalidOperationError: no )"},
        {[] {
             Assert::Throws(
                 "IsTimeout", {{"limit", 5}}, [](const std::exception* caught) { return caught != nullptr; }, [] {});
         },
         "Throws( limit=5, caughtException=null )"},
    };
    for (const auto& [act, text] : cases) {
        try {
            act();
            ADD_FAILURE() << "passed: " << text;
        } catch (const AssertionException& error) {
            EXPECT_EQ(error.Message(), text);
        }
    }
    // Ignoring a test is signalled by an exception type of its own, so that it can be told from a
    // failure.
    EXPECT_THROW(Assert::Ignore(), IgnoreException);
    // `Throws` wants exactly the named type, so a derived error fails it, while `Catch` accepts
    // derived ones, as the next line shows.
    EXPECT_THROW(Assert::Throws<Error>([] { throw ArgumentError("derived"); }), AssertionException);
    EXPECT_NO_THROW(Assert::Catch<Error>([] { throw ArgumentError("derived"); }));
    EXPECT_THROW(Assert::Throws<ArgumentError>([] {}), AssertionException);
}

/// An object with an order of its own.
struct Rank : Object {
    explicit Rank(int n) : N(n) {}
    // The only comparison that `Rank` declares, so `Greater` and `LessOrEqual` on such objects
    // have to get by with it.
    bool operator<(const Rank& other) const { return N < other.N; }
    int N;
};

TEST(AssertTest, EachCheckPassesAndFailsOnItsOwnCondition) {
    Assert::ResetState();
    const auto one = Make<Object>(), other = Make<Object>();
    const float nan = std::nanf("");
    // The flag says whether the check should pass. The ordering checks place NaN below every
    // number and level with itself, and an absent object below any present one, where plain `<` on
    // NaN would be false throughout. A value of the wrong kind, such as the text "NaN" for `IsNaN`
    // or a plain 2 for `Contains`, is an ordinary failed assertion.
    const std::vector<std::tuple<const char*, std::function<void()>, bool>> cases{
        {"AreSame itself", [&] { Assert::AreSame(one, one); }, true},
        {"AreSame another", [&] { Assert::AreSame(one, other); }, false},
        {"AreSame two absent", [] { Assert::AreSame(nullptr, nullptr); }, true},
        {"AreNotSame another", [&] { Assert::AreNotSame(one, other); }, true},
        {"AreNotSame itself", [&] { Assert::AreNotSame(one, one); }, false},
        {"IsNaN of NaN", [&] { Assert::IsNaN(nan); }, true},
        {"IsNaN of a number", [] { Assert::IsNaN(1.0); }, false},
        {"IsNaN of a text", [] { Assert::IsNaN(String("NaN")); }, false},
        {"Null of none", [] { Assert::IsNull(Value()); }, true},
        {"Null of an empty text", [] { Assert::Null(String("")); }, false},
        {"NotContains", [] { Assert::NotContains(12, std::vector{1, 2, 3}); }, true},
        {"NotContains a member", [] { Assert::NotContains(2, std::vector{1, 2, 3}); }, false},
        {"AreNotEqualDelta", [] { Assert::AreNotEqualDelta(1.0, 1.5, 0.1); }, true},
        {"GreaterOrEqual", [] { Assert::GreaterOrEqual(2, 2); }, true},
        {"NaN below every number", [&] { Assert::Less(nan, -1e30f); }, true},
        {"NaN equal to NaN", [&] { Assert::LessOrEqual(nan, nan); }, true},
        {"Contains of no list", [] { Assert::Contains(2, 2); }, false},
        {"a number above NaN", [&] { Assert::Greater(-1e30f, nan); }, true},
        {"an absent object below one", [] { Assert::Less(Ref<Rank>(), Make<Rank>(0)); }, true},
        {"one above an absent object", [] { Assert::Greater(Make<Rank>(0), Ref<Rank>()); }, true},
        {"two absent objects in order", [] { Assert::LessOrEqual(Ref<Rank>(), Ref<Rank>()); }, true},
        {"two absent objects not apart", [] { Assert::Less(Ref<Rank>(), Ref<Rank>()); }, false},
        {"objects by their own order", [] { Assert::Greater(Make<Rank>(2), Make<Rank>(1)); }, true},
        {"2 is not at most 1", [] { Assert::LessOrEqual(Make<Rank>(2), Make<Rank>(1)); }, false},
        {"DoesNotThrow", [] { Assert::DoesNotThrow([] {}); }, true},
    };
    for (const auto& [what, act, passes] : cases) {
        if (passes) {
            EXPECT_NO_THROW(act()) << what;
        } else {
            EXPECT_THROW(act(), AssertionException) << what;
        }
    }
    // The foreign exception must not escape as it is: it comes back as an `AssertionException`
    // whose text still carries the original message.
    try {
        Assert::DoesNotThrow([] { throw ArgumentError("late"); });
        ADD_FAILURE() << "passed";
    } catch (const AssertionException& error) {
        EXPECT_THAT(error.Message(), testing::StartsWith("Unexpected exception: "));
        EXPECT_THAT(error.Message(), testing::HasSubstr("late"));
    }
    // Neither is a check, whatever it is given.
    for (const auto& [refuse, text] : std::vector<std::pair<std::function<void()>, const char*>>{
             {[] { Assert::Equals(1, 1); }, "Assert.Equals should not be used for Assertions"},
             {[] { Assert::ReferenceEquals(1, 1); }, "Assert.ReferenceEquals should not be used for Assertions"}}) {
        // The arguments are equal, so a real check would pass; these two throw all the same, and
        // not as a failed assertion but as a wrong use of the library.
        try {
            refuse();
            ADD_FAILURE() << text;
        } catch (const InvalidOperationError& error) {
            EXPECT_EQ(error.Message(), text);
        }
    }
}

// The same comparison is made three times, and only the state of the shared comparer changes
// between them. The second reset also leaves that comparer as new for the tests that run later.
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

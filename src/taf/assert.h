#pragma once

// The checks of a test body. A failed check throws `AssertionException`, which ends the test as a failure and
// reports the text: the optional message, ": ", then what failed and with which values:
//
//     Assert::AreEqual(3, CountFleets());                        // AreEqual( actual=2, expected=3, tolerance=... )
//     Assert::AreEqualDelta(12.3, measured, 1e-6);
//     Assert::True(panel.IsShown(), "Panel {0} hidden", {panelId});
//     Assert::Greater(credits, 0);
//     Assert::That("IsDocked", {{"fleet", fleetId}}, [&] { return IsDocked(fleetId); });
//     auto* error = Assert::Throws<InvalidOperationError>([] { Parse(""); });
//     Assert::Ignore("Needs a second device");                   // Ignored, not failed
//
// Equality goes through the shared comparer (equality.h), reset before each test.

#include <memory>
#include <optional>
#include <typeinfo>

#include "core/error.h"
#include "core/format.h"
#include "core/value.h"
#include "taf/equality.h"
#include "taf/outcomes.h"
#include "taf/taf_format.h"
#include "taf/test_info.h"

namespace Brask::Taf {

/// The one failure that a failed check throws.
class AssertionException : public Error {
public:
    AssertionException() : Error("") {}
    using Error::Error;
};

/// A message and its format arguments; a message with no arguments is used as it stands, braces included.
struct AssertMessage {
    AssertMessage() = default;
    AssertMessage(const char* text) : Text(text) {}
    AssertMessage(String text, Values args = {}) : Text(std::move(text)), Args(std::move(args)) {}

    String Text;
    Values Args;
};

class Assert {
public:
    Assert() = delete;

    /// Shared by the equality checks of one test.
    static Taf::EqualityComparer& EqualityComparer();
    /// A fresh comparer; the runner calls it before each test.
    static void ResetState();

    /// `condition` as described by `name` and its captured values.
    static void That(const String& name, const std::vector<Captured>& captured, const std::function<bool()>& condition,
                     const AssertMessage& message = {});
    static void That(bool condition, const AssertMessage& message = {});
    static void True(bool condition, const AssertMessage& message = {});
    static void IsTrue(bool condition, const AssertMessage& message = {}) { True(condition, message); }
    static void False(bool condition, const AssertMessage& message = {});
    static void IsFalse(bool condition, const AssertMessage& message = {}) { False(condition, message); }
    static void NotNull(const Value& anObject, const AssertMessage& message = {});
    static void IsNotNull(const Value& anObject, const AssertMessage& message = {}) { NotNull(anObject, message); }
    static void Null(const Value& anObject, const AssertMessage& message = {});
    static void IsNull(const Value& anObject, const AssertMessage& message = {}) { Null(anObject, message); }

    template <class T>
    static void AreEqual(const T& expected, const T& actual, const AssertMessage& message = {}) {
        CheckEqual(true, ToCompared(expected), ToCompared(actual), std::nullopt, message);
    }
    template <class T>
    static void AreEqual(const T& expected, const T& actual, const Tolerance& tolerance,
                         const AssertMessage& message = {}) {
        CheckEqual(true, ToCompared(expected), ToCompared(actual), tolerance, message);
    }
    template <class T>
    static void AreEqualDelta(const T& expected, const T& actual, const T& delta, const AssertMessage& message = {}) {
        AreEqual(expected, actual, Tolerance(Value::From(delta)), message);
    }
    template <class T>
    static void AreNotEqual(const T& expected, const T& actual, const AssertMessage& message = {}) {
        CheckEqual(false, ToCompared(expected), ToCompared(actual), std::nullopt, message);
    }
    template <class T>
    static void AreNotEqual(const T& expected, const T& actual, const Tolerance& tolerance,
                            const AssertMessage& message = {}) {
        CheckEqual(false, ToCompared(expected), ToCompared(actual), tolerance, message);
    }
    template <class T>
    static void AreNotEqualDelta(const T& expected, const T& actual, const T& delta,
                                 const AssertMessage& message = {}) {
        AreNotEqual(expected, actual, Tolerance(Value::From(delta)), message);
    }
    static void AreSame(const Ref<Object>& expected, const Ref<Object>& actual, const AssertMessage& message = {});
    static void AreNotSame(const Ref<Object>& expected, const Ref<Object>& actual, const AssertMessage& message = {});
    template <class T>
    static void IsNaN(const T& actual, const AssertMessage& message = {}) {
        Check("IsNaN", {{"actual", Value::From(actual)}}, IsNaNPred(Value::From(actual)), message);
    }
    template <class T>
    static void Greater(const T& arg1, const T& arg2, const AssertMessage& message = {}) {
        Check("Greater", {{"arg1", Value::From(arg1)}, {"arg2", Value::From(arg2)}}, ComparePred(arg1, arg2) > 0,
              message);
    }
    template <class T>
    static void GreaterOrEqual(const T& arg1, const T& arg2, const AssertMessage& message = {}) {
        Check("GreaterOrEqual", {{"arg1", Value::From(arg1)}, {"arg2", Value::From(arg2)}},
              ComparePred(arg1, arg2) >= 0, message);
    }
    template <class T>
    static void Less(const T& arg1, const T& arg2, const AssertMessage& message = {}) {
        Check("Less", {{"arg1", Value::From(arg1)}, {"arg2", Value::From(arg2)}}, ComparePred(arg1, arg2) < 0, message);
    }
    template <class T>
    static void LessOrEqual(const T& arg1, const T& arg2, const AssertMessage& message = {}) {
        Check("LessOrEqual", {{"arg1", Value::From(arg1)}, {"arg2", Value::From(arg2)}}, ComparePred(arg1, arg2) < 1,
              message);
    }
    template <class T, class List>
    static void Contains(const T& expected, const List& actual, const AssertMessage& message = {}) {
        Value list = ToCompared(actual);
        Check("Contains", {{"expected", ToCompared(expected)}, {"actual", list}},
              ContainsPred(ToCompared(expected), list), message);
    }
    template <class T, class List>
    static void NotContains(const T& expected, const List& actual, const AssertMessage& message = {}) {
        Value list = ToCompared(actual);
        Check("NotContains", {{"expected", ToCompared(expected)}, {"actual", list}},
              !ContainsPred(ToCompared(expected), list), message);
    }

    /// "Test is failed", or the message.
    [[noreturn]] static void Fail(const AssertMessage& message = {});
    /// Throws `IgnoreException`: "Test is ignored", or the message.
    [[noreturn]] static void Ignore(const AssertMessage& message = {});

    /// Runs `code` and checks that it threw exactly a `T`; returns what it threw.
    template <class T>
    static std::shared_ptr<T> Throws(const TestDelegate& code, const AssertMessage& message = {}) {
        return Caught<T>(ThrowsImpl(
            typeid(T), true, [](const std::exception& e) { return dynamic_cast<const T*>(&e); }, code, message));
    }
    /// Runs `code` and checks that it threw a `T` or something derived from it.
    template <class T = std::exception>
    static std::shared_ptr<T> Catch(const TestDelegate& code, const AssertMessage& message = {}) {
        return Caught<T>(ThrowsImpl(
            typeid(T), false, [](const std::exception& e) { return dynamic_cast<const T*>(&e); }, code, message));
    }
    /// Runs `code` and checks that what it threw satisfies `expression` (none when it threw nothing). A failure is
    /// described as "Throws( captured..., caughtException=... )": the predicate by its captured values, not its name.
    static std::exception_ptr Throws(const String& name, const std::vector<Captured>& captured,
                                     const std::function<bool(const std::exception* caught)>& expression,
                                     const TestDelegate& code, const AssertMessage& message = {});
    /// "Unexpected exception: {0}: {1}" when `code` throws.
    static void DoesNotThrow(const TestDelegate& code, const AssertMessage& message = {});

    /// Not for checks: throws `InvalidOperationError`, whatever it is given.
    [[noreturn]] static void Equals(const Value&, const Value&) {
        throw InvalidOperationError("Assert.Equals should not be used for Assertions");
    }
    [[noreturn]] static void ReferenceEquals(const Value&, const Value&) {
        throw InvalidOperationError("Assert.ReferenceEquals should not be used for Assertions");
    }

    /// An ordering for the comparison checks: NaN below every number, an absent object below a present one.
    template <class T>
    static int ComparePred(const T& actual, const T& expected) {
        if constexpr (std::is_floating_point_v<T>) {
            if (actual != actual) return expected != expected ? 0 : -1;
            if (expected != expected) return 1;
        }
        if constexpr (IsRef<T>) {
            if (actual.Get() == expected.Get()) return 0;
            if (!actual) return -1;
            if (!expected) return 1;
            return ComparePred(*actual, *expected);
        } else {
            return actual < expected ? -1 : (expected < actual ? 1 : 0);
        }
    }
    static bool IsNaNPred(const Value& value);
    static bool ContainsPred(const Value& expected, const Value& list);

private:
    /// Throws `AssertionException` with the message and "name( captured )" unless `passed`.
    static void Check(const String& name, const std::vector<Captured>& captured, bool passed,
                      const AssertMessage& message);
    static void CheckEqual(bool wantEqual, const Value& expected, const Value& actual,
                           const std::optional<Tolerance>& tolerance, const AssertMessage& message);
    static std::exception_ptr ThrowsImpl(const std::type_info& type, bool exact,
                                         const std::function<bool(const std::exception&)>& isA,
                                         const TestDelegate& code, const AssertMessage& message);
    template <class T>
    static std::shared_ptr<T> Caught(const std::exception_ptr& caught) {
        try {
            std::rethrow_exception(caught);
        } catch (T& error) {
            return std::make_shared<T>(error);
        } catch (...) {
            return nullptr;
        }
    }
};

}  // namespace Brask::Taf

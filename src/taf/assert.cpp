/*
 * Implements the checks that a test body calls. Most of them compute a verdict and hand it to
 * Check with a name and the values to list; on failure Check throws AssertionException through
 * FailWith. Equality and list membership share one comparer, whose state lasts until ResetState
 * replaces it. The exception checks run the test's code, hold on to what it threw and let a
 * predicate judge it. Fail, Ignore and DoesNotThrow throw without going through Check.
 */
#include "taf/assert.h"

#include <cmath>

#include "core/global.h"

namespace Brask::Taf {
namespace {

/// A value shown by its own text form, not quoted as a text is: a type's full name, an exception.
class ShownAs final : public Object {
public:
    explicit ShownAs(String text) : m_text(std::move(text)) {}
    String ToString() const override { return m_text; }

private:
    String m_text;
};

/// A callable captured by another one: its description lists its captured values, without a name of its own.
class CapturedCallable final : public IDescribed {
public:
    explicit CapturedCallable(std::vector<Captured> captured) : m_captured(std::move(captured)) {}
    String Description() const override { return TAFFormat::DescribeCaptured(m_captured); }

private:
    std::vector<Captured> m_captured;
};

struct SharedComparer {
    std::unique_ptr<Taf::EqualityComparer> Comparer = std::make_unique<Taf::EqualityComparer>();
};

String Compose(const AssertMessage& message) {
    if (message.Args.empty()) return message.Text;
    return FormatList(message.Text.View(), message.Args);
}

// Tests the text for null, not for empty. The message "Fleet count" gives "Fleet count: AreEqual(
// actual=2, ... )", while no message gives the description alone.
[[noreturn]] void FailWith(const AssertMessage& message, const String& description) {
    if (message.Text.IsNull()) throw AssertionException(description.Str());
    throw AssertionException(Compose(message).Str() + ": " + description.Str());
}

}  // namespace

// The reference holds only until the next ResetState, which destroys the comparer behind it; fetch
// it anew rather than keep it.
Taf::EqualityComparer& Assert::EqualityComparer() {
    return *Global<SharedComparer, Assert>::Get().Comparer;
}

void Assert::ResetState() {
    Global<SharedComparer, Assert>::Get().Comparer = std::make_unique<Taf::EqualityComparer>();
}

void Assert::Check(const String& name, const std::vector<Captured>& captured, bool passed,
                   const AssertMessage& message) {
    if (!passed) FailWith(message, TAFFormat::Describe(name, captured));
}

// Runs the condition once, before Check. An exception out of it leaves as it is, without the name
// and captured values.
void Assert::That(const String& name, const std::vector<Captured>& captured, const std::function<bool()>& condition,
                  const AssertMessage& message) {
    Check(name, captured, condition(), message);
}

void Assert::That(bool condition, const AssertMessage& message) {
    Check("That", {{"condition", condition}}, condition, message);
}

void Assert::True(bool condition, const AssertMessage& message) {
    Check("True", {{"condition", condition}}, condition, message);
}

void Assert::False(bool condition, const AssertMessage& message) {
    Check("False", {{"condition", condition}}, !condition, message);
}

void Assert::NotNull(const Value& anObject, const AssertMessage& message) {
    Check("NotNull", {{"anObject", anObject}}, !anObject.IsNull(), message);
}

void Assert::Null(const Value& anObject, const AssertMessage& message) {
    Check("Null", {{"anObject", anObject}}, anObject.IsNull(), message);
}

void Assert::CheckEqual(bool wantEqual, const Value& expected, const Value& actual,
                        const std::optional<Tolerance>& tolerance, const AssertMessage& message) {
    Tolerance used = tolerance.value_or(Tolerance::Empty());
    // A tolerance has no text of its own: it shows as its type's full name.
    Value shown = Make<ShownAs>(FullTypeName(typeid(Tolerance)));
    bool equal = EqualityComparer().AreEqual(actual, expected, used);
    // AreNotEqual of 3 and 3 has equal true and wantEqual false, so it fails; for 3 and 4 both are
    // false and it passes.
    Check(wantEqual ? "AreEqual" : "AreNotEqual", {{"actual", actual}, {"expected", expected}, {"tolerance", shown}},
          equal == wantEqual, message);
}

void Assert::AreSame(const Ref<Object>& expected, const Ref<Object>& actual, const AssertMessage& message) {
    // Compares addresses, not contents: two separate objects with equal values fail here, and two
    // empty references pass.
    Check("AreSame", {{"actual", Value(actual)}, {"expected", Value(expected)}}, expected.Get() == actual.Get(),
          message);
}

void Assert::AreNotSame(const Ref<Object>& expected, const Ref<Object>& actual, const AssertMessage& message) {
    Check("AreNotSame", {{"actual", Value(actual)}, {"expected", Value(expected)}}, expected.Get() != actual.Get(),
          message);
}

// Kinds other than Double and Float give false, so IsNaN on an integer is a failed check, not a
// type error.
bool Assert::IsNaNPred(const Value& value) {
    if (value.GetKind() == Value::Kind::Double) return std::isnan(value.As<double>());
    if (value.GetKind() == Value::Kind::Float) return std::isnan(value.As<float>());
    return false;
}

bool Assert::ContainsPred(const Value& expected, const Value& list) {
    auto items = list.TryAs<ValueList>();
    // A value that is not a list contains nothing: Contains fails on it and NotContains passes,
    // the same as for an empty list.
    if (!items) return false;
    for (const Value& item : *items) {
        Tolerance none = Tolerance::Empty();
        if (EqualityComparer().AreEqual(item, expected, none)) return true;
    }
    return false;
}

void Assert::Fail(const AssertMessage& message) {
    throw AssertionException(message.Text.IsNull() ? std::string("Test is failed") : Compose(message).Str());
}

void Assert::Ignore(const AssertMessage& message) {
    throw IgnoreException(message.Text.IsNull() ? std::string("Test is ignored") : Compose(message).Str());
}

// Runs the code first and judges it afterwards, so an exception from the predicate is not mistaken
// for one from the code. The predicate runs once on each path: with the exception if it derives
// from std::exception, with null if something else or nothing was thrown. The result is null only
// when nothing was thrown and the predicate accepted that.
std::exception_ptr Assert::Throws(const String& /*name*/, const std::vector<Captured>& captured,
                                  const std::function<bool(const std::exception* caught)>& expression,
                                  const TestDelegate& code, const AssertMessage& message) {
    std::exception_ptr caught;
    const std::exception* error = nullptr;
    String caughtText;
    try {
        code();
    } catch (...) {
        caught = std::current_exception();
    }
    bool passed = false;
    if (caught) {
        try {
            std::rethrow_exception(caught);
        } catch (const std::exception& thrown) {
            error = &thrown;
            caughtText = FullTypeName(typeid(thrown)) + ": " + thrown.what();
            passed = expression(error);
        } catch (...) {
            passed = expression(nullptr);
        }
    } else {
        passed = expression(nullptr);
    }
    // The predicate is listed by what it captured alone, without its name.
    Value caughtValue = caught ? Value(Make<ShownAs>(caughtText)) : Value();
    Check("Throws", {{"", Make<CapturedCallable>(captured)}, {"caughtException", caughtValue}}, passed, message);
    return caught;
}

std::exception_ptr Assert::ThrowsImpl(const std::type_info& type, bool exact,
                                      const std::function<bool(const std::exception&)>& isA, const TestDelegate& code,
                                      const AssertMessage& message) {
    return Throws(
        "", {{"expectedExceptionType", Make<ShownAs>(FullTypeName(type))}},
        [&](const std::exception* caught) {
            // Null fails the check, so a normal return from ThrowsImpl means that an exception was
            // caught, as Caught needs for its rethrow.
            if (!caught) return false;
            // The exact test looks at the dynamic type: for a thrown AssertionException, Throws of
            // Error fails and Catch of Error passes.
            return exact ? typeid(*caught) == type : isA(*caught);
        },
        code, message);
}

// Turns only exceptions derived from std::exception into a failure; anything else passes through
// unchanged.
void Assert::DoesNotThrow(const TestDelegate& code, const AssertMessage&) {
    try {
        code();
    } catch (const std::exception& error) {
        throw AssertionException("Unexpected exception: " + TAFFormat::Describe("code", {}).Str() + ": " +
                                 FullTypeName(typeid(error)).Str() + ": " + DescribeError(error));
    }
}

}  // namespace Brask::Taf

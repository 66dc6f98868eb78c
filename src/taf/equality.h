#pragma once

// What "equal" means for the assertions: numbers of different kinds by value, lists element by element, texts with
// or without case, times within a span, everything else by its own equality.
//
//     EqualityComparer comparer;
//     Tolerance tolerance = Tolerance(0.011);                          // linear
//     comparer.AreEqual(123.04f, 123.05f, tolerance);                  // true
//     Tolerance percent = Tolerance(1).Percent();
//     Tolerance seconds = Tolerance(5).Seconds();                      // for dates and spans
//     comparer.AreEqual(ToCompared(std::vector{1, 2, 3}), ToCompared(std::vector{1, 4, 3}), tolerance);  // false;
//     comparer.FailurePoints();                                        // where: position 1
//
// Values are `Value`s; `ToCompared` turns vectors into lists and maps into dictionaries so that they compare by
// content.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/date_time.h"
#include "core/error.h"
#include "core/value.h"

namespace Brask::Taf {

BRASK_ENUM(ToleranceMode, None, Linear, Percent, Ulps);

/// How far two numbers or times may differ.
class Tolerance {
public:
    static constexpr const char* ModeMustFollowTolerance = "Tolerance amount must be specified before setting mode";
    static constexpr const char* MultipleToleranceModes = "Tried to use multiple tolerance modes at the same time";
    static constexpr const char* NumericToleranceRequired = "A numeric tolerance is required";

    explicit Tolerance(Value amount, ToleranceMode mode = ToleranceMode::Linear)
        : m_mode(mode), m_amount(std::move(amount)) {}
    static Tolerance Empty() { return Tolerance(0, ToleranceMode::None); }

    ToleranceMode Mode() const { return m_mode; }
    const Value& Amount() const { return m_amount; }
    bool IsEmpty() const { return m_mode == ToleranceMode::None; }

    /// Each throws `InvalidOperationError` unless this is a linear, numeric tolerance.
    Tolerance Percent() const;
    Tolerance Ulps() const;
    Tolerance Days() const;
    Tolerance Hours() const;
    Tolerance Minutes() const;
    Tolerance Seconds() const;
    Tolerance Milliseconds() const;
    Tolerance Ticks() const;

    /// Its full type name, as the assertions' texts show it.
    String ToString() const { return "Brask.Taf.Tolerance"; }

private:
    void CheckLinearAndNumeric() const;

    ToleranceMode m_mode;
    Value m_amount;
};

/// A list, as the comparer walks it.
using ValueList = Values;
/// A dictionary, keys in their order.
using ValueDictionary = std::vector<std::pair<Value, Value>>;

/// Lists and dictionaries as values that the comparer walks; anything else as `Value::From` makes it.
template <class T>
Value ToCompared(const T& value);

/// A comparer of a test's own, which the shared comparer asks before its own rules.
class EqualityAdapter {
public:
    virtual ~EqualityAdapter() = default;
    virtual bool AreEqual(const Value& x, const Value& y) const = 0;
    /// Two texts, or anything but lists.
    virtual bool CanCompare(const Value& x, const Value& y) const;

    /// Equal where the ordering gives 0.
    static std::shared_ptr<EqualityAdapter> For(std::function<int(const Value&, const Value&)> ordering);
    static std::shared_ptr<EqualityAdapter> ForEquality(std::function<bool(const Value&, const Value&)> equality);
};

/// Compares dynamically typed values. One per test; the assertions share it (`Assert::EqualityComparer`).
class EqualityComparer {
public:
    /// Where two lists first differed, the outermost list first. "Expected" is the first operand.
    struct FailurePoint {
        int32_t Position = 0;
        Value ExpectedValue;
        Value ActualValue;
        bool ExpectedHasData = false;
        bool ActualHasData = false;
    };

    /// Tolerance passed by reference: an empty one may be replaced by the default floating-point tolerance.
    bool AreEqual(const Value& x, const Value& y, Tolerance& tolerance);
    bool AreEqual(const Value& x, const Value& y) {
        Tolerance none = Tolerance::Empty();
        return AreEqual(x, y, none);
    }

    bool IgnoreCase() const { return m_ignoreCase; }
    void SetIgnoreCase(bool ignore) { m_ignoreCase = ignore; }
    const std::vector<FailurePoint>& FailurePoints() const { return m_failurePoints; }
    /// The first that can compare two values decides.
    std::vector<std::shared_ptr<EqualityAdapter>>& ExternalComparers() { return m_externalComparers; }

    /// For a floating-point pair compared without a tolerance; 0, exact, unless a test sets it.
    static double& DefaultFloatingPointTolerance();

private:
    bool ListsEqual(const ValueList& x, const ValueList& y, Tolerance& tolerance);
    bool DictionariesEqual(const ValueDictionary& x, const ValueDictionary& y, Tolerance& tolerance);

    bool m_ignoreCase = false;
    std::vector<std::shared_ptr<EqualityAdapter>> m_externalComparers;
    std::vector<FailurePoint> m_failurePoints;
};

/// The numeric side of the comparer.
class Numerics {
public:
    Numerics() = delete;

    static bool IsNumericType(const Value& value);
    static bool IsFloatingPointNumeric(const Value& value);
    /// Throws `InvalidOperationError` for ULPs on integers, `ArgumentError` for an unknown mode.
    static bool AreEqual(const Value& expected, const Value& actual, Tolerance& tolerance);
    /// The ULP distance of two numbers, negative ones ordered below positive ones, at most `maxUlps`.
    static bool AreAlmostEqualUlps(float left, float right, int32_t maxUlps);
    static bool AreAlmostEqualUlps(double left, double right, int64_t maxUlps);
};

template <class T>
Value ToCompared(const T& value) {
    if constexpr (std::is_same_v<T, Value>) {
        return value;
    } else if constexpr (requires {
                             typename T::key_type;
                             typename T::mapped_type;
                         }) {
        ValueDictionary dictionary;
        for (const auto& [key, item] : value) dictionary.emplace_back(ToCompared(key), ToCompared(item));
        return Value::From(dictionary);
    } else if constexpr (requires {
                             value.begin();
                             typename T::value_type;
                         } && !std::is_convertible_v<T, String>) {
        ValueList list;
        for (const auto& item : value) list.push_back(ToCompared(item));
        return Value::From(list);
    } else {
        return Value::From(value);
    }
}

}  // namespace Brask::Taf

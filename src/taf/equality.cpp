#include "taf/equality.h"

#include <bit>
#include <cmath>
#include <cstdlib>

#include "core/global.h"

namespace Brask::Taf {
namespace {

bool IsTimeSpan(const Value& value) {
    return value.Is<TimeSpan>();
}

String Lower(const String& text) {
    std::string lower = text.Str();
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

void Tolerance::CheckLinearAndNumeric() const {
    if (m_mode != ToleranceMode::Linear) {
        throw InvalidOperationError(m_mode == ToleranceMode::None ? ModeMustFollowTolerance : MultipleToleranceModes);
    }
    if (!m_amount.IsNumber()) throw InvalidOperationError(NumericToleranceRequired);
}

Tolerance Tolerance::Percent() const {
    CheckLinearAndNumeric();
    return Tolerance(m_amount, ToleranceMode::Percent);
}
Tolerance Tolerance::Ulps() const {
    CheckLinearAndNumeric();
    return Tolerance(m_amount, ToleranceMode::Ulps);
}
Tolerance Tolerance::Days() const {
    CheckLinearAndNumeric();
    return Tolerance(Value(TimeSpan::FromDays(m_amount.ToDouble())));
}
Tolerance Tolerance::Hours() const {
    CheckLinearAndNumeric();
    return Tolerance(Value(TimeSpan::FromHours(m_amount.ToDouble())));
}
Tolerance Tolerance::Minutes() const {
    CheckLinearAndNumeric();
    return Tolerance(Value(TimeSpan::FromMinutes(m_amount.ToDouble())));
}
Tolerance Tolerance::Seconds() const {
    CheckLinearAndNumeric();
    return Tolerance(Value(TimeSpan::FromSeconds(m_amount.ToDouble())));
}
Tolerance Tolerance::Milliseconds() const {
    CheckLinearAndNumeric();
    return Tolerance(Value(TimeSpan::FromMilliseconds(m_amount.ToDouble())));
}
Tolerance Tolerance::Ticks() const {
    CheckLinearAndNumeric();
    return Tolerance(Value(TimeSpan(m_amount.ToInt64())));
}

namespace {

bool IsList(const Value& value) {
    return value.AsObject() && (value.Is<ValueList>() || value.Is<ValueDictionary>());
}

class FunctionAdapter final : public EqualityAdapter {
public:
    explicit FunctionAdapter(std::function<bool(const Value&, const Value&)> equal) : m_equal(std::move(equal)) {}
    bool AreEqual(const Value& x, const Value& y) const override { return m_equal(x, y); }

private:
    std::function<bool(const Value&, const Value&)> m_equal;
};

}  // namespace

bool EqualityAdapter::CanCompare(const Value& x, const Value& y) const {
    if (x.GetKind() == Value::Kind::Text && y.GetKind() == Value::Kind::Text) return true;
    return !IsList(x) && !IsList(y);
}

std::shared_ptr<EqualityAdapter> EqualityAdapter::For(std::function<int(const Value&, const Value&)> ordering) {
    return std::make_shared<FunctionAdapter>(
        [ordering = std::move(ordering)](const Value& x, const Value& y) { return ordering(x, y) == 0; });
}

std::shared_ptr<EqualityAdapter> EqualityAdapter::ForEquality(
    std::function<bool(const Value&, const Value&)> equality) {
    return std::make_shared<FunctionAdapter>(std::move(equality));
}

double& EqualityComparer::DefaultFloatingPointTolerance() {
    return Global<double, EqualityComparer>::Get();
}

bool EqualityComparer::AreEqual(const Value& x, const Value& y, Tolerance& tolerance) {
    m_failurePoints.clear();
    if (x.IsNull() && y.IsNull()) return true;
    if (x.IsNull() || y.IsNull()) return false;
    if (x.GetKind() == Value::Kind::Object && x.AsObject().Get() == y.AsObject().Get()) return true;
    for (const auto& adapter : m_externalComparers) {
        if (adapter->CanCompare(x, y)) return adapter->AreEqual(x, y);
    }

    auto xList = x.AsObject() ? x.TryAs<ValueList>() : std::nullopt;
    auto yList = y.AsObject() ? y.TryAs<ValueList>() : std::nullopt;
    auto asList = [](const Value& value) -> std::optional<ValueList> {
        if (value.GetKind() != Value::Kind::Text) return std::nullopt;
        ValueList characters;
        const String text = value.As<String>();
        for (char c : text.Str()) characters.push_back(String(std::string(1, c)));
        return characters;
    };
    if (auto xMap = x.AsObject() ? x.TryAs<ValueDictionary>() : std::nullopt) {
        if (auto yMap = y.AsObject() ? y.TryAs<ValueDictionary>() : std::nullopt) {
            return DictionariesEqual(*xMap, *yMap, tolerance);
        }
    }
    // A text against a list compares as a sequence of characters.
    if (xList && !yList) yList = asList(y);
    if (yList && !xList) xList = asList(x);
    if (xList && yList) return ListsEqual(*xList, *yList, tolerance);

    if (x.GetKind() == Value::Kind::Text && y.GetKind() == Value::Kind::Text) {
        return m_ignoreCase ? Lower(x.As<String>()) == Lower(y.As<String>()) : x.As<String>() == y.As<String>();
    }
    if (Numerics::IsNumericType(x) && Numerics::IsNumericType(y)) return Numerics::AreEqual(x, y, tolerance);
    if (IsTimeSpan(tolerance.Amount())) {
        TimeSpan amount = tolerance.Amount().As<TimeSpan>();
        if (x.Is<DateTime>() && y.Is<DateTime>()) {
            TimeSpan difference = x.As<DateTime>() - y.As<DateTime>();
            return std::llabs(difference.Ticks()) <= amount.Ticks();
        }
        if (x.Is<TimeSpan>() && y.Is<TimeSpan>()) {
            return std::llabs((x.As<TimeSpan>() - y.As<TimeSpan>()).Ticks()) <= amount.Ticks();
        }
    }
    return x == y;
}

bool EqualityComparer::ListsEqual(const ValueList& x, const ValueList& y, Tolerance& tolerance) {
    for (size_t i = 0;; ++i) {
        bool xHas = i < x.size();
        bool yHas = i < y.size();
        if (!xHas && !yHas) return true;
        std::vector<FailurePoint> inner;
        bool equal = xHas && yHas && AreEqual(x[i], y[i], tolerance);
        if (xHas && yHas) inner = m_failurePoints;
        if (!equal) {
            FailurePoint point{static_cast<int32_t>(i), xHas ? x[i] : Value(), yHas ? y[i] : Value(), xHas, yHas};
            m_failurePoints = {point};
            m_failurePoints.insert(m_failurePoints.end(), inner.begin(), inner.end());
            return false;
        }
    }
}

bool EqualityComparer::DictionariesEqual(const ValueDictionary& x, const ValueDictionary& y, Tolerance& tolerance) {
    if (x.size() != y.size()) return false;
    for (const auto& [key, value] : x) {
        auto match = std::ranges::find_if(y, [&](const auto& entry) { return entry.first == key; });
        if (match == y.end()) return false;
        if (!AreEqual(value, match->second, tolerance)) return false;
    }
    return true;
}

bool Numerics::IsNumericType(const Value& value) {
    return value.IsNumber() || value.GetKind() == Value::Kind::Double || value.GetKind() == Value::Kind::Float;
}

bool Numerics::IsFloatingPointNumeric(const Value& value) {
    return value.GetKind() == Value::Kind::Double || value.GetKind() == Value::Kind::Float;
}

namespace {

template <class F>
bool FloatsEqual(F e, F a, Tolerance& tolerance) {
    if (std::isnan(e) && std::isnan(a)) return true;
    if (std::isinf(e) || std::isnan(e) || std::isnan(a)) return e == a;
    if (tolerance.IsEmpty() && EqualityComparer::DefaultFloatingPointTolerance() > 0) {
        tolerance = Tolerance(EqualityComparer::DefaultFloatingPointTolerance());
    }
    switch (tolerance.Mode()) {
        case ToleranceMode::None: return e == a;
        case ToleranceMode::Linear: return static_cast<double>(std::abs(e - a)) <= tolerance.Amount().ToDouble();
        case ToleranceMode::Percent:
            if (e == 0) return e == a;
            return std::abs((e - a) / e) <= static_cast<F>(tolerance.Amount().ToDouble()) / 100;
        case ToleranceMode::Ulps:
            if constexpr (std::is_same_v<F, float>) {
                return Numerics::AreAlmostEqualUlps(e, a, static_cast<int32_t>(tolerance.Amount().ToInt64()));
            } else {
                return Numerics::AreAlmostEqualUlps(e, a, tolerance.Amount().ToInt64());
            }
    }
    throw ArgumentError("Unknown tolerance mode specified");
}

bool IntegersEqual(int64_t e, int64_t a, const Tolerance& tolerance) {
    switch (tolerance.Mode()) {
        case ToleranceMode::None: return e == a;
        case ToleranceMode::Linear: {
            int64_t amount = tolerance.Amount().ToInt64();
            return amount > 0 ? std::llabs(e - a) <= amount : e == a;
        }
        case ToleranceMode::Percent:
            if (e == 0) return e == a;
            return std::abs(static_cast<double>(e - a) / static_cast<double>(e)) <= tolerance.Amount().ToDouble() / 100;
        case ToleranceMode::Ulps: break;
    }
    throw ArgumentError("Unknown tolerance mode specified");
}

/// Maps the bits so that negative numbers order below positive ones: the full sign mask, not its lowest bit.
template <class U>
U Ordered(U bits) {
    constexpr U sign = U(1) << (sizeof(U) * 8 - 1);
    return (bits & sign) ? sign - (bits & ~sign) : bits + sign;
}

}  // namespace

bool Numerics::AreEqual(const Value& expected, const Value& actual, Tolerance& tolerance) {
    if (expected.GetKind() == Value::Kind::Double || actual.GetKind() == Value::Kind::Double) {
        return FloatsEqual(expected.ToDouble(), actual.ToDouble(), tolerance);
    }
    if (expected.GetKind() == Value::Kind::Float || actual.GetKind() == Value::Kind::Float) {
        return FloatsEqual(static_cast<float>(expected.ToDouble()), static_cast<float>(actual.ToDouble()), tolerance);
    }
    if (tolerance.Mode() == ToleranceMode::Ulps) {
        throw InvalidOperationError("Ulps may only be specified for floating point arguments");
    }
    return IntegersEqual(expected.ToInt64(), actual.ToInt64(), tolerance);
}

bool Numerics::AreAlmostEqualUlps(float left, float right, int32_t maxUlps) {
    uint32_t a = Ordered(std::bit_cast<uint32_t>(left));
    uint32_t b = Ordered(std::bit_cast<uint32_t>(right));
    uint32_t distance = a > b ? a - b : b - a;
    return maxUlps >= 0 && distance <= static_cast<uint32_t>(maxUlps);
}

bool Numerics::AreAlmostEqualUlps(double left, double right, int64_t maxUlps) {
    uint64_t a = Ordered(std::bit_cast<uint64_t>(left));
    uint64_t b = Ordered(std::bit_cast<uint64_t>(right));
    uint64_t distance = a > b ? a - b : b - a;
    return maxUlps >= 0 && distance <= static_cast<uint64_t>(maxUlps);
}

}  // namespace Brask::Taf

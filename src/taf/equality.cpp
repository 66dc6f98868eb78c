/*
 * Decides whether two dynamically typed values are equal. EqualityComparer::AreEqual is the hub:
 * it settles nulls and identity, asks the external adapters, then picks a rule by the kinds of the
 * two values, and the container rules call back into it for their elements. The failure points are
 * shared state: entering AreEqual clears them, and a sequence that differs puts its own in front
 * as the recursion unwinds. The tolerance travels by reference through the walk, so a default
 * filled in by one floating-point pair stays for the pairs after it.
 */
#include "taf/equality.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "core/format.h"
#include "core/global.h"
#include "core/numbers.h"

namespace Brask::Taf {
namespace {

bool IsTimeSpan(const Value& value) {
    return value.Is<TimeSpan>();
}

}  // namespace

// The mode is checked first, so Empty() is told that an amount must come before the mode, and
// Tolerance(1).Percent().Ulps() that modes cannot be combined.
void Tolerance::CheckLinearAndNumeric() const {
    if (m_mode != ToleranceMode::Linear) {
        throw InvalidOperationError(m_mode == ToleranceMode::None ? ModeMustFollowTolerance : MultipleToleranceModes);
    }
    // A time unit leaves the mode linear, so Tolerance(5).Seconds().Minutes() gets past the mode
    // check; its amount, by then a TimeSpan, is left to this one.
    if (!m_amount.IsNumber()) throw InvalidOperationError(NumericToleranceRequired);
}

// The amount is kept as given, 1 for one percent; the division by 100 happens in the comparison.
Tolerance Tolerance::Percent() const {
    CheckLinearAndNumeric();
    return Tolerance(m_amount, ToleranceMode::Percent);
}
Tolerance Tolerance::Ulps() const {
    CheckLinearAndNumeric();
    return Tolerance(m_amount, ToleranceMode::Ulps);
}
// The time units change the type of the amount and leave the mode linear by the constructor's
// default. AreEqual recognises a time tolerance by that type alone.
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
// Ticks are taken as a whole 64-bit number, not through a double, which cannot hold every count
// above 2^53.
Tolerance Tolerance::Ticks() const {
    CheckLinearAndNumeric();
    return Tolerance(Value(TimeSpan(m_amount.ToInt64())));
}

namespace {

std::optional<ValueArray> ArrayOf(const Value& value) {
    return value.AsObject() ? value.TryAs<ValueArray>() : std::nullopt;
}
std::optional<ValueDictionary> DictionaryOf(const Value& value) {
    return value.AsObject() ? value.TryAs<ValueDictionary>() : std::nullopt;
}
Ref<ByteStream> StreamOf(const Value& value) {
    return value.AsObject<ByteStream>();
}
bool IsText(const Value& value) {
    return value.GetKind() == Value::Kind::Text;
}
bool IsCollection(const Value& value) {
    return value.AsObject() && (value.Is<ValueList>() || value.Is<ValueArray>() || value.Is<ValueDictionary>());
}
// A stream is not a sequence here, so two streams pass the default CanCompare of an adapter and
// have a rule of their own in AreEqual.
bool IsSequence(const Value& value) {
    return IsText(value) || IsCollection(value);
}

/// The elements in the order a walk meets them: a text's characters, a dictionary's entries as [key, value].
ValueList ElementsOf(const Value& value) {
    if (IsText(value)) {
        ValueList characters;
        // Decoded to UTF-32 so that one code point is one element and failure positions count code
        // points, not bytes or code units.
        for (char32_t character : ToUtf32(value.As<String>().View())) characters.emplace_back(character);
        return characters;
    }
    // The lengths are dropped here, which is what lets a {2, 3} array equal a {3, 2} one, or a
    // plain list, with the same six elements.
    if (auto array = ArrayOf(value)) return array->Elements;
    if (auto dictionary = DictionaryOf(value)) {
        ValueList entries;
        for (const auto& [key, item] : *dictionary) entries.push_back(Value::From(ValueList{key, item}));
        return entries;
    }
    // The caller must have checked IsSequence: what is left at this point is taken to be a list.
    return value.As<ValueList>();
}

// Inherits CanCompare, so the function is asked about two texts or two non-sequences, but not
// about whole lists or dictionaries.
class FunctionAdapter final : public EqualityAdapter {
public:
    explicit FunctionAdapter(std::function<bool(const Value&, const Value&)> equal) : m_equal(std::move(equal)) {}
    bool AreEqual(const Value& x, const Value& y) const override { return m_equal(x, y); }

private:
    std::function<bool(const Value&, const Value&)> m_equal;
};

/// Puts a stream back where it was, however the comparison ends.
class PositionKeeper {
public:
    explicit PositionKeeper(ByteStream& stream) : m_stream(stream), m_position(stream.Position()) {}
    ~PositionKeeper() { m_stream.SetPosition(m_position); }
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;

private:
    ByteStream& m_stream;
    int64_t m_position;
};

}  // namespace

Value MakeArray(std::vector<size_t> lengths, ValueList elements) {
    size_t count = 1;
    for (size_t length : lengths) count *= length;
    // The product of no lengths is 1, so without the test for empty lengths a single element would
    // pass as an array of no dimensions. A length of 0 is allowed and demands no elements.
    if (lengths.empty() || count != elements.size()) {
        throw ArgumentError(fmt::format("An array of {} elements does not have that shape", elements.size()));
    }
    return Value::From(ValueArray{std::move(lengths), std::move(elements)});
}

size_t MemoryByteStream::Read(std::span<uint8_t> buffer) {
    if (!m_canRead) throw NotSupportedError("Stream does not support reading");
    // SetPosition accepts any number, so the position may be negative or past the end; the
    // subtraction below relies on this check. With 10 bytes, position 8 and a buffer of 4, the
    // read gives 2 bytes and the next one gives 0.
    if (m_position < 0 || m_position >= Length()) return 0;
    size_t count = std::min(buffer.size(), m_bytes.size() - static_cast<size_t>(m_position));
    std::copy_n(m_bytes.begin() + m_position, count, buffer.begin());
    m_position += static_cast<int64_t>(count);
    return count;
}

bool EqualityAdapter::CanCompare(const Value& x, const Value& y) const {
    // A text against a number, or against a list, is refused by both lines and goes on to the next
    // adapter or the built-in rules.
    if (IsText(x) && IsText(y)) return true;
    return !IsSequence(x) && !IsSequence(y);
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
    // Nested calls clear too, so an element that compared equal leaves nothing from the elements
    // before it.
    m_failurePoints.clear();
    if (x.IsNull() && y.IsNull()) return true;
    if (x.IsNull() || y.IsNull()) return false;
    // Comes before the adapters, so an adapter cannot make an object unequal to itself.
    if (x.GetKind() == Value::Kind::Object && x.AsObject().Get() == y.AsObject().Get()) return true;
    // Elements of containers come through here as well, so an adapter that refuses a list still
    // decides about the list's items. Nulls are settled above and do not reach an adapter.
    for (const auto& adapter : m_externalComparers) {
        if (adapter->CanCompare(x, y)) return adapter->AreEqual(x, y);
    }

    // The shape matters only when both sides are arrays. An array against a list, or two arrays
    // compared as collections, fall through to the flat sequence rule.
    if (!m_compareAsCollection) {
        auto xArray = ArrayOf(x), yArray = ArrayOf(y);
        if (xArray && yArray) return ArraysEqual(*xArray, *yArray, tolerance);
    }
    // Must come before the sequence rule: dictionaries are collections too and would be compared
    // there entry by entry in their stored order.
    if (auto xDictionary = DictionaryOf(x)) {
        if (auto yDictionary = DictionaryOf(y)) return DictionariesEqual(*xDictionary, *yDictionary, tolerance);
    }
    // Collections, and any two sequences but two texts, element by element: a text against the list of its
    // characters is equal.
    if (IsSequence(x) && IsSequence(y) && !(IsText(x) && IsText(y))) {
        return SequencesEqual(ElementsOf(x), ElementsOf(y), tolerance);
    }
    // Two texts are compared whole and leave no failure point.
    if (IsText(x) && IsText(y)) {
        return m_ignoreCase ? ToLower(x.As<String>().View()) == ToLower(y.As<String>().View())
                            : x.As<String>() == y.As<String>();
    }
    if (auto xStream = StreamOf(x)) {
        if (auto yStream = StreamOf(y)) return StreamsEqual(*xStream, *yStream);
    }
    if (Numerics::IsNumericType(x) && Numerics::IsNumericType(y)) return Numerics::AreEqual(x, y, tolerance);
    // Dates and spans get leeway only from a TimeSpan amount, limit included: under
    // Tolerance(5).Seconds(), two dates exactly 5 seconds apart are equal in either order. A plain
    // Tolerance(5) does not affect them, and they are compared exactly below.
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

bool EqualityComparer::SequencesEqual(const ValueList& x, const ValueList& y, Tolerance& tolerance) {
    // The loop ends only through its returns, one step past the shorter list at the latest. [1, 2]
    // against [1, 2, 3] stops at i = 2 with a point that has no expected value and an actual value
    // of 3.
    for (size_t i = 0;; ++i) {
        bool xHas = i < x.size();
        bool yHas = i < y.size();
        if (!xHas && !yHas) return true;
        if (xHas && yHas && AreEqual(x[i], y[i], tolerance)) continue;
        // The nested comparison left its own points: this level's goes in front of them.
        if (!(xHas && yHas)) m_failurePoints.clear();
        FailurePoint point{static_cast<int64_t>(i), xHas ? x[i] : Value(), yHas ? y[i] : Value(), xHas, yHas};
        // Inserting in front keeps the outermost position first: [[1, 2]] against [[1, 3]] leaves
        // position 0, then position 1.
        m_failurePoints.insert(m_failurePoints.begin(), point);
        return false;
    }
}

bool EqualityComparer::ArraysEqual(const ValueArray& x, const ValueArray& y, Tolerance& tolerance) {
    if (x.Lengths.size() != y.Lengths.size()) return false;
    // The first dimension is not compared: a difference there shows as a difference of the elements.
    for (size_t dimension = 1; dimension < x.Lengths.size(); ++dimension) {
        // A {2, 3} array against a {3, 3} one with the same first six elements passes here and
        // fails at position 6; against a {2, 4} one it fails here without a failure point.
        if (x.Lengths[dimension] != y.Lengths[dimension]) return false;
    }
    return SequencesEqual(x.Elements, y.Elements, tolerance);
}

bool EqualityComparer::DictionariesEqual(const ValueDictionary& x, const ValueDictionary& y, Tolerance& tolerance) {
    if (x.size() != y.size()) return false;
    ValueList xKeys, yKeys;
    for (const auto& entry : x) xKeys.push_back(entry.first);
    for (const auto& entry : y) yKeys.push_back(entry.first);
    // Keys are matched first, as a whole and in any order, then the values are looked up. The
    // tally compares through this same comparer, so case and adapters apply to keys and the
    // failure points are overwritten on the way.
    CollectionTally tally(*this, xKeys);
    if (!tally.TryRemove(yKeys) || tally.Count() != 0) return false;
    for (const auto& [key, value] : x) {
        // y's value under the same key by y's own key equality; where the keys are equal only by this comparer (a
        // 32-bit against a 64-bit number, a text under IgnoreCase), under the key that matched it.
        auto match = std::ranges::find_if(y, [&](const auto& entry) { return entry.first == key; });
        if (match == y.end()) {
            match = std::ranges::find_if(y, [&](const auto& entry) {
                // The caller's tolerance is for values, not keys. A new one for each comparison
                // also keeps a filled-in default from being carried along.
                Tolerance none = Tolerance::Empty();
                return AreEqual(key, entry.first, none);
            });
        }
        // When the values differ, the failure points are those from inside the value; none of them
        // names the key.
        if (match == y.end() || !AreEqual(value, match->second, tolerance)) return false;
    }
    m_failurePoints.clear();  // what the key matching left behind
    return true;
}

bool EqualityComparer::StreamsEqual(ByteStream& x, ByteStream& y) {
    if (&x == &y) return true;
    if (!x.CanRead()) throw ArgumentError("Stream is not readable (Parameter 'expected')");
    if (!y.CanRead()) throw ArgumentError("Stream is not readable (Parameter 'actual')");
    if (!x.CanSeek()) throw ArgumentError("Stream is not seekable (Parameter 'expected')");
    if (!y.CanSeek()) throw ArgumentError("Stream is not seekable (Parameter 'actual')");
    // Streams of different lengths are unequal without a failure point.
    if (x.Length() != y.Length()) return false;

    // The keepers must be made before the rewinding below, since they save the position when
    // constructed. The comparison covers the whole stream wherever it stood.
    PositionKeeper keepX(x), keepY(y);
    x.SetPosition(0);
    y.SetPosition(0);
    std::vector<uint8_t> xBuffer(BUFFER_SIZE), yBuffer(BUFFER_SIZE);
    for (int64_t start = 0; start < x.Length(); start += BUFFER_SIZE) {
        // The inner loop compares full blocks, so the unread tail must be the same on both sides.
        // For 5000 bytes the second block holds 904, and its other 3192 places stay zero in both
        // buffers.
        std::ranges::fill(xBuffer, 0);
        std::ranges::fill(yBuffer, 0);
        x.Read(xBuffer);
        y.Read(yBuffer);
        for (int64_t i = 0; i < BUFFER_SIZE; ++i) {
            if (xBuffer[i] != yBuffer[i]) {
                m_failurePoints.insert(m_failurePoints.begin(), FailurePoint{.Position = start + i});
                return false;
            }
        }
    }
    return true;
}

bool CollectionTally::TryRemove(const Value& value) {
    for (auto it = m_list.begin(); it != m_list.end(); ++it) {
        Tolerance none = Tolerance::Empty();
        if (m_comparer.AreEqual(*it, value, none)) {
            // Only one item goes per call, so duplicates count: removing 1 from [1, 1, 2] leaves
            // [1, 2]. The erase invalidates the iterator, hence the immediate return.
            m_list.erase(it);
            return true;
        }
    }
    return false;
}

bool CollectionTally::TryRemove(const ValueList& items) {
    // Each item scans what is left of the list, so matching 4 keys against 4 takes up to 4 + 3 + 2
    // + 1 = 10 comparisons.
    return std::ranges::all_of(items, [&](const Value& item) { return TryRemove(item); });
}

bool Numerics::IsNumericType(const Value& value) {
    return value.IsNumber() || value.GetKind() == Value::Kind::Double || value.GetKind() == Value::Kind::Float;
}

bool Numerics::IsFloatingPointNumeric(const Value& value) {
    return value.GetKind() == Value::Kind::Double || value.GetKind() == Value::Kind::Float;
}

namespace {

// NaN equals NaN here, unlike with ==, whatever the tolerance.
template <class F>
bool FloatsEqual(F e, F a, Tolerance& tolerance) {
    if (std::isnan(e) && std::isnan(a)) return true;
    // Infinity minus infinity is NaN, which would fail the linear test below, so an expected
    // infinity is compared directly.
    if (std::isinf(e) || std::isnan(e) || std::isnan(a)) return e == a;
    if (tolerance.IsEmpty() && EqualityComparer::DefaultFloatingPointTolerance() > 0) {
        // Written back through the reference, so the caller's tolerance is no longer empty
        // afterwards.
        tolerance = Tolerance(EqualityComparer::DefaultFloatingPointTolerance());
    }
    switch (tolerance.Mode()) {
        case ToleranceMode::None: return e == a;
        case ToleranceMode::Linear: return static_cast<double>(std::abs(e - a)) <= tolerance.Amount().ToDouble();
        case ToleranceMode::Percent:
            // Avoids dividing by zero: an expected 0 is matched only by 0.
            if (e == 0) return e == a;
            // Relative to the expected value, so the order of operands matters: at 10 percent, 100
            // against 111 is off by 0.11 and fails, while 111 against 100 is off by about 0.099
            // and passes.
            return std::abs((e - a) / e) <= static_cast<F>(tolerance.Amount().ToDouble()) / 100;
        case ToleranceMode::Ulps:
            if constexpr (std::is_same_v<F, float>) {
                return Numerics::AreAlmostEqualUlps(e, a, static_cast<int32_t>(tolerance.Amount().ToInt64()));
            } else {
                return Numerics::AreAlmostEqualUlps(e, a, tolerance.Amount().ToInt64());
            }
    }
    throw ArgumentError("Unknown tolerance mode specified (Parameter 'mode')");
}

/// The integer rule for one kind: signed 64-bit or unsigned 64-bit. An unsigned difference is the larger minus the
/// smaller.
template <class I>
bool IntegersEqual(I e, I a, const Tolerance& tolerance, I (*convert)(const Value&)) {
    using U = std::make_unsigned_t<I>;
    // Worked out unsigned because a signed difference can overflow: the largest int64_t against -1
    // is 2^63 apart.
    const U difference = e > a ? U(U(e) - U(a)) : U(U(a) - U(e));
    switch (tolerance.Mode()) {
        case ToleranceMode::None: return e == a;
        case ToleranceMode::Linear: {
            const I amount = convert(tolerance.Amount());
            // The test for a positive amount comes before the cast, which would turn -1 into the
            // largest unsigned number and accept any pair.
            return amount > 0 ? difference <= U(amount) : e == a;
        }
        case ToleranceMode::Percent:
            if (e == 0) return e == a;
            // The absolute value is needed for a negative expected number: -100 against -90 gives
            // 10 / -100.
            return std::abs(static_cast<double>(difference) / static_cast<double>(e)) <=
                   tolerance.Amount().ToDouble() / 100;
        // Numerics::AreEqual refuses ULPs for integers before calling, so this case only leads to
        // the throw below.
        case ToleranceMode::Ulps: break;
    }
    throw ArgumentError("Unknown tolerance mode specified (Parameter 'mode')");
}

// Used for the tolerance's amount, which may be a floating-point number even when both operands
// are integers.
int64_t ToSigned(const Value& value) {
    return Numerics::IsFloatingPointNumeric(value) ? ToLong(value.ToDouble()) : value.ToInt64();
}

uint64_t ToUnsigned(const Value& value) {
    // Tried first because an unsigned number above the int64_t range has no signed form to go
    // through.
    if (auto whole = value.TryAs<uint64_t>()) return *whole;
    if (Numerics::IsFloatingPointNumeric(value)) {
        const double real = value.ToDouble();
        // Negated so that NaN is refused too. The lower bound is -1, exclusive, because the cast
        // drops the fraction: -0.5 becomes 0.
        if (!(real > -1.0 && real < 18446744073709551616.0)) {
            throw OverflowError("Value was either too large or too small for a UInt64.");
        }
        return static_cast<uint64_t>(real);
    }
    const int64_t whole = value.ToInt64();
    if (whole < 0) throw OverflowError("Value was either too large or too small for a UInt64.");
    return static_cast<uint64_t>(whole);
}

/// Maps the bits so that negative numbers order below positive ones: the full sign mask, not its lowest bit.
template <class U>
U Ordered(U bits) {
    constexpr U sign = U(1) << (sizeof(U) * 8 - 1);
    // Negative numbers grow in bits as they fall in value, so they are subtracted from the middle.
    // In 32 bits both zeros map to 0x80000000, the smallest positive number to 0x80000001 and the
    // smallest negative one to 0x7FFFFFFF, so those two are 2 apart.
    return (bits & sign) ? sign - (bits & ~sign) : bits + sign;
}

}  // namespace

bool Numerics::AreEqual(const Value& expected, const Value& actual, Tolerance& tolerance) {
    // The wider floating-point kind decides for both sides, and a float against an integer is
    // compared as floats: 16777217 equals 16777216.0f, since a float cannot hold the odd number.
    if (expected.GetKind() == Value::Kind::Double || actual.GetKind() == Value::Kind::Double) {
        return FloatsEqual(expected.ToDouble(), actual.ToDouble(), tolerance);
    }
    if (expected.GetKind() == Value::Kind::Float || actual.GetKind() == Value::Kind::Float) {
        return FloatsEqual(static_cast<float>(expected.ToDouble()), static_cast<float>(actual.ToDouble()), tolerance);
    }
    if (tolerance.Mode() == ToleranceMode::Ulps) {
        throw InvalidOperationError("Ulps may only be specified for floating point arguments");
    }
    // One ULong operand makes both sides unsigned, because its upper half does not fit a signed
    // number.
    if (expected.GetKind() == Value::Kind::ULong || actual.GetKind() == Value::Kind::ULong) {
        return IntegersEqual<uint64_t>(ToUnsigned(expected), ToUnsigned(actual), tolerance, &ToUnsigned);
    }
    return IntegersEqual<int64_t>(expected.ToInt64(), actual.ToInt64(), tolerance, &ToSigned);
}

bool Numerics::AreAlmostEqualUlps(float left, float right, int32_t maxUlps) {
    uint32_t a = Ordered(std::bit_cast<uint32_t>(left));
    uint32_t b = Ordered(std::bit_cast<uint32_t>(right));
    uint32_t distance = a > b ? a - b : b - a;
    // A negative limit accepts nothing; cast without the check, -1 would accept any distance.
    return maxUlps >= 0 && distance <= static_cast<uint32_t>(maxUlps);
}

// The same in 64 bits. NaN gets no special treatment in either overload: FloatsEqual settles it
// before calling.
bool Numerics::AreAlmostEqualUlps(double left, double right, int64_t maxUlps) {
    uint64_t a = Ordered(std::bit_cast<uint64_t>(left));
    uint64_t b = Ordered(std::bit_cast<uint64_t>(right));
    uint64_t distance = a > b ? a - b : b - a;
    return maxUlps >= 0 && distance <= static_cast<uint64_t>(maxUlps);
}

}  // namespace Brask::Taf

#pragma once

// What "equal" means for the assertions: numbers of different kinds by value, lists, arrays and texts element by
// element, dictionaries by their keys in any order, streams byte by byte, texts with or without case, times within a
// span, everything else by its own equality. A character is not a number: 'A' is not 65.
//
//     EqualityComparer comparer;
//     Tolerance tolerance = Tolerance(0.011);                          // linear
//     comparer.AreEqual(123.04f, 123.05f, tolerance);                  // true
//     Tolerance percent = Tolerance(1).Percent();
//     Tolerance seconds = Tolerance(5).Seconds();                      // for dates and spans
//     comparer.AreEqual(ToCompared(std::vector{1, 2, 3}), ToCompared(std::vector{1, 4, 3}), tolerance);  // false;
//     comparer.FailurePoints();                                        // where: position 1
//
//     comparer.AreEqual(MakeArray({2, 3}, {1, 2, 3, 4, 5, 6}), MakeArray({3, 2}, {1, 2, 3, 4, 5, 6}));  // false
//     comparer.SetCompareAsCollection(true);                           // now true: the shapes are not compared
//
// Values are `Value`s; `ToCompared` turns vectors into lists and maps into dictionaries so that they compare by
// content. A text is a sequence of its characters.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <typeinfo>
#include <vector>

#include "core/date_time.h"
#include "core/error.h"
#include "core/value.h"

namespace Brask::Taf {

BRASK_ENUM(ToleranceMode, None, Linear, Percent, Ulps);

/// A number that does not fit the kind it is converted to, such as -1 compared as an unsigned number.
BRASK_ERROR(OverflowError, Error);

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
    String ToString() const { return FullTypeName(typeid(Tolerance)); }

private:
    void CheckLinearAndNumeric() const;

    ToleranceMode m_mode;
    Value m_amount;
};

/// A list, as the comparer walks it.
using ValueList = Values;
/// A dictionary, keys in their order.
using ValueDictionary = std::vector<std::pair<Value, Value>>;

/// An array of one or more dimensions: its length in each, and its elements in row-major order.
struct ValueArray {
    std::vector<size_t> Lengths;
    ValueList Elements;

    bool operator==(const ValueArray&) const = default;
};
/// An array of the given shape; the element count must be the product of the lengths.
Value MakeArray(std::vector<size_t> lengths, ValueList elements);

/// Bytes read from a position, as the comparer reads streams.
class ByteStream : public virtual Object {
public:
    virtual bool CanRead() const = 0;
    virtual bool CanSeek() const = 0;
    virtual int64_t Length() const = 0;
    virtual int64_t Position() const = 0;
    virtual void SetPosition(int64_t position) = 0;
    /// Up to `buffer.size()` bytes from the position, which moves past them; how many were read.
    virtual size_t Read(std::span<uint8_t> buffer) = 0;
};

/// A stream over bytes in memory; it can be made unreadable or unseekable, as a write-only or forward-only stream.
class MemoryByteStream final : public ByteStream {
public:
    explicit MemoryByteStream(std::vector<uint8_t> bytes, bool canRead = true, bool canSeek = true)
        : m_bytes(std::move(bytes)), m_canRead(canRead), m_canSeek(canSeek) {}

    bool CanRead() const override { return m_canRead; }
    bool CanSeek() const override { return m_canSeek; }
    int64_t Length() const override { return static_cast<int64_t>(m_bytes.size()); }
    int64_t Position() const override { return m_position; }
    void SetPosition(int64_t position) override { m_position = position; }
    size_t Read(std::span<uint8_t> buffer) override;

private:
    std::vector<uint8_t> m_bytes;
    bool m_canRead;
    bool m_canSeek;
    int64_t m_position = 0;
};

/// Lists and dictionaries as values that the comparer walks; anything else as `Value::From` makes it.
template <class T>
Value ToCompared(const T& value);

/// A comparer of a test's own, which the shared comparer asks before its own rules.
class EqualityAdapter {
public:
    virtual ~EqualityAdapter() = default;
    virtual bool AreEqual(const Value& x, const Value& y) const = 0;
    /// Two texts, or two values of which neither is a sequence (a text, a list, an array or a dictionary).
    virtual bool CanCompare(const Value& x, const Value& y) const;

    /// Equal where the ordering gives 0.
    static std::shared_ptr<EqualityAdapter> For(std::function<int(const Value&, const Value&)> ordering);
    static std::shared_ptr<EqualityAdapter> ForEquality(std::function<bool(const Value&, const Value&)> equality);
};

/// Compares dynamically typed values. One per test; the assertions share it (`Assert::EqualityComparer`).
class EqualityComparer {
public:
    /// Block size of the stream rule.
    static constexpr int64_t BUFFER_SIZE = 4096;

    /// Where two sequences first differed, the outermost first. "Expected" is the first operand. For two streams it
    /// is the byte position alone.
    struct FailurePoint {
        int64_t Position = 0;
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
    /// Arrays compare as flat sequences, whatever their shapes.
    bool CompareAsCollection() const { return m_compareAsCollection; }
    void SetCompareAsCollection(bool asCollection) { m_compareAsCollection = asCollection; }
    const std::vector<FailurePoint>& FailurePoints() const { return m_failurePoints; }
    /// The first that can compare two values decides.
    std::vector<std::shared_ptr<EqualityAdapter>>& ExternalComparers() { return m_externalComparers; }

    /// For a floating-point pair compared without a tolerance; 0, exact, unless a test sets it.
    static double& DefaultFloatingPointTolerance();

private:
    bool SequencesEqual(const ValueList& x, const ValueList& y, Tolerance& tolerance);
    bool ArraysEqual(const ValueArray& x, const ValueArray& y, Tolerance& tolerance);
    bool DictionariesEqual(const ValueDictionary& x, const ValueDictionary& y, Tolerance& tolerance);
    bool StreamsEqual(ByteStream& x, ByteStream& y);

    bool m_ignoreCase = false;
    bool m_compareAsCollection = false;
    std::vector<std::shared_ptr<EqualityAdapter>> m_externalComparers;
    std::vector<FailurePoint> m_failurePoints;
};

/// The values still unmatched of a list, removed one by one by the comparer's equality; dictionaries match their keys
/// with it, in any order.
class CollectionTally {
public:
    CollectionTally(EqualityComparer& comparer, ValueList items) : m_comparer(comparer), m_list(std::move(items)) {}

    size_t Count() const { return m_list.size(); }
    /// Removes the first item equal to the value (the item as the first operand); whether there was one.
    bool TryRemove(const Value& value);
    /// Removes each in turn; false at the first that matches nothing, those before it staying removed.
    bool TryRemove(const ValueList& items);

private:
    EqualityComparer& m_comparer;
    ValueList m_list;
};

/// The numeric side of the comparer.
class Numerics {
public:
    Numerics() = delete;

    static bool IsNumericType(const Value& value);
    static bool IsFloatingPointNumeric(const Value& value);
    /// Throws `InvalidOperationError` for ULPs on integers, `ArgumentError` for an unknown mode, `OverflowError` for
    /// a negative number against an unsigned 64-bit one.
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

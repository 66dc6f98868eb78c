#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "core/enum.h"
#include "core/object.h"

namespace Brask {

template <class T>
concept HasToString = requires(const T& value) { String(value.ToString()); };

/// A plain value (an id, a date, a list) held as an object, so that a `Value` can carry it.
template <class T>
class Boxed final : public Object {
public:
    explicit Boxed(T content) : Content(std::move(content)) {}

    bool Equals(const Object& other) const override {
        if constexpr (IsComparable()) {
            auto* same = dynamic_cast<const Boxed*>(&other);
            return same && same->Content == Content;
        } else {
            return this == &other;
        }
    }
    String ToString() const override {
        if constexpr (HasToString<T>) {
            return Content.ToString();
        } else {
            return TypeName<T>();
        }
    }

    T Content;

private:
    static constexpr bool IsComparable() {
        // A vector claims `==` whether or not its elements have it.
        if constexpr (requires { typename T::value_type; }) {
            return std::equality_comparable<T> && std::equality_comparable<typename T::value_type>;
        } else {
            return std::equality_comparable<T>;
        }
    }
};

/// A member of an enumeration whose type is known only at run time.
struct EnumValue {
    const EnumTable* Table = nullptr;
    int32_t Number = 0;

    bool operator==(const EnumValue&) const = default;
};

/// The one dynamic type: for action parameters, properties and translation arguments.
///
/// A character (`char`, `char32_t`) is a kind of its own, not a number; an unsigned 64-bit number keeps its full
/// range, and reads as a signed one where it fits (and a non-negative signed one as unsigned). Numbers, text,
/// enumerations, references and classes with a `ToString()` (ids, dates) convert to it by themselves; `Value::From`
/// takes anything, boxing what has no kind of its own. Null text and a null reference give the null value.
class Value {
public:
    enum class Kind { Null, Bool, Int, Long, Float, Double, Text, Enum, Object, Char, ULong };

    Value() = default;
    Value(std::nullptr_t) {}
    template <class T>
        requires std::is_arithmetic_v<T>
    Value(T number) : m_data(static_cast<StoredNumber<T>>(number)) {}
    Value(String text) {
        if (!text.IsNull()) m_data = std::move(text);
    }
    Value(const char* text) : Value(String(text)) {}
    Value(std::string text) : Value(String(std::move(text))) {}
    Value(std::string_view text) : Value(String(text)) {}
    Value(EnumValue value) : m_data(value) {}
    template <NamedEnum E>
    Value(E value) : m_data(EnumValue{&DescribeEnum(value), static_cast<int32_t>(value)}) {}
    template <class T>
    Value(const Ref<T>& object) {
        if (object.Identity()) m_data = Ref<Object>(const_cast<Object*>(object.Identity()));
    }
    template <std::derived_from<Object> T>
    Value(T* object) : Value(Ref<T>(object)) {}
    template <class T>
        requires(!std::is_same_v<T, Value> && !std::is_base_of_v<Object, T> && HasToString<T>)
    Value(const T& value) : Value(Make<Boxed<T>>(value)) {}

    template <class T>
    static Value From(const T& value) {
        if constexpr (std::is_convertible_v<const T&, Value>) {
            return value;
        } else if constexpr (std::is_enum_v<T>) {
            return static_cast<std::underlying_type_t<T>>(value);
        } else if constexpr (std::is_base_of_v<Object, T>) {
            return const_cast<T*>(&value);
        } else {
            return Make<Boxed<T>>(value);
        }
    }

    Kind GetKind() const { return static_cast<Kind>(m_data.index()); }
    bool IsNull() const { return GetKind() == Kind::Null; }
    bool IsNumber() const { return (GetKind() >= Kind::Int && GetKind() <= Kind::Double) || GetKind() == Kind::ULong; }

    /// The content if it is exactly a `T`: numbers are not converted. The null value is a null `String` or `Ref`.
    template <class T>
    std::optional<T> TryAs() const {
        if constexpr (std::is_same_v<T, Value>) {
            return *this;
        } else if constexpr (std::is_arithmetic_v<T>) {
            if (auto* number = std::get_if<StoredNumber<T>>(&m_data)) return static_cast<T>(*number);
            if constexpr (std::is_same_v<StoredNumber<T>, int64_t>) {
                auto* unsignedNumber = std::get_if<uint64_t>(&m_data);
                if (unsignedNumber && *unsignedNumber <= uint64_t(INT64_MAX)) return static_cast<T>(*unsignedNumber);
            } else if constexpr (std::is_same_v<StoredNumber<T>, uint64_t>) {
                auto* signedNumber = std::get_if<int64_t>(&m_data);
                if (signedNumber && *signedNumber >= 0) return static_cast<T>(*signedNumber);
            }
            return std::nullopt;
        } else if constexpr (std::is_same_v<T, String> || std::is_same_v<T, EnumValue>) {
            if (auto* content = std::get_if<T>(&m_data)) return *content;
            return IsNull() && std::is_same_v<T, String> ? std::optional(T()) : std::nullopt;
        } else if constexpr (NamedEnum<T>) {
            auto* value = std::get_if<EnumValue>(&m_data);
            if (!value || value->Table != &DescribeEnum(T())) return std::nullopt;
            return static_cast<T>(value->Number);
        } else if constexpr (std::is_enum_v<T>) {
            auto number = TryAs<std::underlying_type_t<T>>();
            return number ? std::optional(static_cast<T>(*number)) : std::nullopt;
        } else if constexpr (IsRef<T>) {
            T object = AsObject<typename T::Element>();
            return object.Get() || IsNull() ? std::optional(object) : std::nullopt;
        } else {
            auto box = AsObject<Boxed<T>>();
            return box ? std::optional(box->Content) : std::nullopt;
        }
    }
    /// Like `TryAs`, but other content throws `InvalidCastError`.
    template <class T>
    T As() const {
        auto content = TryAs<T>();
        if (!content) ThrowNotA(typeid(T));
        return *std::move(content);
    }
    /// False for the null value.
    template <class T>
    bool Is() const {
        return !IsNull() && TryAs<T>().has_value();
    }
    /// The object if it is a `T`, or else null.
    template <class T = Object>
    Ref<T> AsObject() const {
        auto* object = std::get_if<Ref<Object>>(&m_data);
        return object ? object->template As<T>() : nullptr;
    }

    /// Converts any number, bool, enumeration or numeric text (null gives 0); anything else throws. `ToInt64`
    /// truncates and saturates.
    double ToDouble() const;
    int64_t ToInt64() const;
    /// The text that `Format("{0}")` gives.
    String ToString() const;

    /// Equal kind and content (a signed and an unsigned 64-bit number of the same value are equal); objects by their
    /// own `Equals`.
    bool operator==(const Value& other) const;

private:
    template <class T>
    static constexpr bool IsCharacter =
        std::is_same_v<T, char> || std::is_same_v<T, char8_t> || std::is_same_v<T, char16_t> ||
        std::is_same_v<T, char32_t> || std::is_same_v<T, wchar_t>;
    template <class T>
    using StoredNumber = std::conditional_t<
        std::is_same_v<T, bool> || std::is_floating_point_v<T>, T,
        std::conditional_t<
            IsCharacter<T>, char32_t,
            std::conditional_t<sizeof(T) < 4 || std::is_same_v<T, int32_t>, int32_t,
                               std::conditional_t<std::is_unsigned_v<T> && sizeof(T) == 8, uint64_t, int64_t>>>>;

    [[noreturn]] void ThrowNotA(const std::type_info& type) const;

    std::variant<std::monostate, bool, int32_t, int64_t, float, double, String, EnumValue, Ref<Object>, char32_t,
                 uint64_t>
        m_data;
};

using Values = std::vector<Value>;

}  // namespace Brask

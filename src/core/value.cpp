#include "core/value.h"

#include <algorithm>

#include "core/format.h"
#include "core/numbers.h"

namespace Brask {

double Value::ToDouble() const {
    switch (GetKind()) {
        case Kind::Float: return std::get<float>(m_data);
        case Kind::Double: return std::get<double>(m_data);
        case Kind::Text: return ParseDouble(std::get<String>(m_data));
        case Kind::ULong: return static_cast<double>(std::get<uint64_t>(m_data));
        default: return static_cast<double>(ToInt64());
    }
}

int64_t Value::ToInt64() const {
    switch (GetKind()) {
        case Kind::Null: return 0;
        case Kind::Bool: return std::get<bool>(m_data);
        case Kind::Int: return std::get<int32_t>(m_data);
        case Kind::Long: return std::get<int64_t>(m_data);
        case Kind::Enum: return std::get<EnumValue>(m_data).Number;
        case Kind::Char: return std::get<char32_t>(m_data);
        // Limited before the cast, which would make 2^63 negative.
        case Kind::ULong: return static_cast<int64_t>(std::min<uint64_t>(std::get<uint64_t>(m_data), INT64_MAX));
        case Kind::Text:
            if (auto whole = TryParseLong(std::get<String>(m_data))) return *whole;
            [[fallthrough]];
        case Kind::Float:
        case Kind::Double: return ToLong(ToDouble());
        case Kind::Object: break;
    }
    ThrowNotA(typeid(int64_t));
}

String Value::ToString() const {
    return FormatValue(*this);
}

bool Value::operator==(const Value& other) const {
    if (GetKind() == Kind::Object && other.GetKind() == Kind::Object) return AsObject()->Equals(*other.AsObject());
    if ((GetKind() == Kind::Long && other.GetKind() == Kind::ULong) ||
        (GetKind() == Kind::ULong && other.GetKind() == Kind::Long)) {
        // The variant holds different kinds unequal, so both sides are read as signed. An unsigned
        // 2^63 has no such reading and equals no signed number.
        return TryAs<int64_t>() == other.TryAs<int64_t>() && TryAs<int64_t>().has_value();
    }
    return m_data == other.m_data;
}

void Value::ThrowNotA(const std::type_info& type) const {
    // `typeid` of the object itself names its actual class, not `Object`.
    if (const Object* object = AsObject().Get()) Detail::ThrowInvalidCast(typeid(*object), type);
    Detail::ThrowInvalidCast(std::visit([](const auto& content) -> auto& { return typeid(content); }, m_data), type);
}

}  // namespace Brask

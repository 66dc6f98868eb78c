#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/string.h"

namespace Brask {

/// The names of an enumeration's members. An enumeration has one when `DescribeEnum(E)` is found next to it.
class EnumTable {
public:
    struct Member {
        std::string_view Name;
        int32_t Value;
    };

    EnumTable(std::string_view name, std::initializer_list<Member> members) : m_name(name), m_members(members) {}
    /// Reads a member list as `BRASK_ENUM` spells it; both texts must outlive the table.
    static EnumTable FromDeclaration(std::string_view name, std::string_view members);

    std::string_view Name() const { return m_name; }
    const std::vector<Member>& Members() const { return m_members; }
    bool IsDefined(int32_t value) const;
    /// The member's name, or the number for an undeclared value.
    String NameOf(int32_t value) const;
    /// Takes a member's name or a number.
    std::optional<int32_t> Parse(std::string_view text, bool ignoreCase = false) const;

private:
    std::string_view m_name;
    std::vector<Member> m_members;
};

#define BRASK_ENUM_WITH(linkage, Name, ...)                                                 \
    enum class Name : int32_t { __VA_ARGS__ };                                              \
    [[maybe_unused]] linkage const ::Brask::EnumTable& DescribeEnum(Name) {                 \
        static const auto table = ::Brask::EnumTable::FromDeclaration(#Name, #__VA_ARGS__); \
        return table;                                                                       \
    }                                                                                       \
    static_assert(true)

/// Declares an enumeration with its name table: `BRASK_ENUM(Side, Left, Right = 4);`. A value is a whole number,
/// `1 << n`, an earlier member, or several of those joined by `|`.
#define BRASK_ENUM(Name, ...) BRASK_ENUM_WITH(inline, Name, __VA_ARGS__)
/// The same inside a class.
#define BRASK_NESTED_ENUM(Name, ...) BRASK_ENUM_WITH(friend, Name, __VA_ARGS__)

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E value) { DescribeEnum(value); };

template <NamedEnum E>
String EnumName(E value) {
    return DescribeEnum(value).NameOf(static_cast<int32_t>(value));
}

template <NamedEnum E>
std::optional<E> ParseEnum(std::string_view text, bool ignoreCase = false) {
    auto value = DescribeEnum(E()).Parse(text, ignoreCase);
    return value ? std::optional(static_cast<E>(*value)) : std::nullopt;
}

/// The declared members, in order.
template <NamedEnum E>
std::vector<E> EnumValues() {
    std::vector<E> values;
    for (const auto& member : DescribeEnum(E()).Members()) values.push_back(static_cast<E>(member.Value));
    return values;
}

}  // namespace Brask

/*
 * Builds an enumeration's name table from the text of its member list and looks members up in it
 * by linear search. Members are read from left to right, since a value may refer to earlier
 * members by name.
 */
#include "core/enum.h"

#include <algorithm>
#include <cstdlib>

#include "core/numbers.h"

namespace Brask {
namespace {

std::string_view TrimBlanks(std::string_view text) {
    // For text of blanks only, both searches give `npos`. The `min` then removes everything, and
    // `npos + 1` wraps to 0, so the result is empty.
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

int32_t Evaluate(std::string_view expression, const EnumTable& earlier) {
    uint64_t bits = 0;
    // With A = 1, "A | 1 << 3" yields 1 | 8 = 9.
    for (const String& alternative : Split(expression, "|")) {
        const String term = Trim(alternative, " ()");
        if (auto member = earlier.Parse(term)) {
            bits |= *member;
            continue;
        }
        const auto operands = Split(term, "<<");
        char* end = nullptr;
        const uint64_t number = std::strtoll(operands[0].CStr(), &end, 0);
        if (end == operands[0].CStr()) throw FormatError(fmt::format("Cannot read the enumeration value '{}'.", term));
        bits |= operands.size() > 1 ? number << ParseInt(operands[1]) : number;
    }
    // Bits are gathered in 64 and cut to the low 32, so `1 << 31` becomes the smallest `int32_t`.
    return static_cast<int32_t>(bits);
}

}  // namespace

EnumTable EnumTable::FromDeclaration(std::string_view name, std::string_view members) {
    EnumTable table(name, {});
    // "Left, Right = 4, Top" gives 0, 4 and 5. A comma after the last member adds nothing.
    for (int32_t next = 0; !TrimBlanks(members).empty();) {
        const auto member = members.substr(0, members.find(','));
        members.remove_prefix(std::min(member.size() + 1, members.size()));
        const size_t equals = member.find('=');
        const int32_t value = equals == member.npos ? next : Evaluate(member.substr(equals + 1), table);
        table.m_members.push_back({TrimBlanks(member.substr(0, equals)), value});
        next = WrappingAdd(value, 1);
    }
    return table;
}

bool EnumTable::IsDefined(int32_t value) const {
    return std::ranges::find(m_members, value, &Member::Value) != m_members.end();
}

String EnumTable::NameOf(int32_t value) const {
    // When several members share a value, the first declared one gives the name.
    auto found = std::ranges::find(m_members, value, &Member::Value);
    return found != m_members.end() ? String(found->Name) : String(std::to_string(value));
}

std::optional<int32_t> EnumTable::Parse(std::string_view text, bool ignoreCase) const {
    for (const Member& member : m_members) {
        if (ignoreCase ? EqualsIgnoreCase(member.Name, text) : member.Name == text) return member.Value;
    }
    return TryParseInt(text);
}

}  // namespace Brask

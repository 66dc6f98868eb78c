#pragma once

// How a failed comparison prints our own types. The build includes this first into every file of the test
// programs (cmake/tests.cmake), since gtest picks a printer as a template is made: a file that made it without these
// would print the same type another way, and the program would keep one of the two at random.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "core/enum.h"
#include "core/json.h"
#include "core/string.h"

namespace Brask {

/// A text prints as a `std::string` does, quoted and escaped; a null one as null, since it equals "".
inline void PrintTo(const String& text, std::ostream* out) {
    if (text.IsNull()) {
        *out << "null";
    } else {
        *out << testing::PrintToString(text.Str());
    }
}

}  // namespace Brask

namespace nlohmann {

/// JSON prints as its compact text: the library's own writer throws on bytes that are not UTF-8.
inline void PrintTo(const Brask::Json& json, std::ostream* out) {
    *out << Brask::PrintJson(json);
}

}  // namespace nlohmann

namespace testing::internal {

/// An enumeration with a name table prints by name, where gtest would print its bytes.
template <Brask::NamedEnum E>
class UniversalPrinter<E> {
public:
    static void Print(const E& value, std::ostream* out) { *out << Brask::EnumName(value); }
};

/// A C string compared with text of ours is text too: gtest prints it as an address unless the other side is a
/// `std::string`.
#define BRASK_FORMAT_C_STRING_AS_TEXT(CharType, OtherType) \
    template <>                                            \
    class FormatForComparison<CharType*, OtherType> {      \
    public:                                                \
        static std::string Format(CharType* value) {       \
            return ::testing::PrintToString(value);        \
        }                                                  \
    }
BRASK_FORMAT_C_STRING_AS_TEXT(char, Brask::String);
BRASK_FORMAT_C_STRING_AS_TEXT(const char, Brask::String);
BRASK_FORMAT_C_STRING_AS_TEXT(char, Brask::Json);
BRASK_FORMAT_C_STRING_AS_TEXT(const char, Brask::Json);
BRASK_FORMAT_C_STRING_AS_TEXT(char, std::string_view);
BRASK_FORMAT_C_STRING_AS_TEXT(const char, std::string_view);
#undef BRASK_FORMAT_C_STRING_AS_TEXT

}  // namespace testing::internal

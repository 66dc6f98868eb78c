#pragma once

// The value formatter of the framework's log lines and failure texts.
//
//     TAFFormat::Format(Values{"Ok", 5})                  // ["Ok", 5]
//     TAFFormat::Format(Value())                          // null
//     TAFFormat::Describe("ClickButton", {{"btnName", "Ok"}})   // ClickButton( btnName="Ok" )
//
// C++ callables carry no names or captures to read, so a callable that a line must describe carries its description
// (see `Taf::Described` and `MessageFilter`), made with `Describe`.

#include <utility>
#include <vector>

#include "core/string.h"
#include "core/value.h"

namespace Brask::Taf {

/// A value that a described callable captured, for its description.
struct Captured {
    String Name;
    Value Content;
};

class TAFFormat {
public:
    TAFFormat() = delete;

    /// A list "[a, b]", null "null", text in double quotes, a scene object or component "[its type]", a boolean
    /// "True" or "False", a described callable its description, anything else its text form.
    static String Format(const Value& value);
    static String Format(const Values& values);
    /// "name( a=1, b="x" )"; with nothing captured "name(  )".
    static String Describe(const String& name, const std::vector<Captured>& captured);
    /// Only the captured part, "a=1, b="x"", as a callable inside another callable's description shows.
    static String DescribeCaptured(const std::vector<Captured>& captured);
    /// A floating-point number as report lines write it: invariant, at least one decimal, "1.0", "0.25".
    static String FormatReportNumber(double number, bool isSingle);
};

/// A value that describes itself in the framework's lines; callables sent to the game are of this kind.
class IDescribed : public virtual Object {
public:
    virtual String Description() const = 0;
};

}  // namespace Brask::Taf

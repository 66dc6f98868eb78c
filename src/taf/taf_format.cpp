/*
 * Turns values into the text shown in log lines and failure messages, and floating-point numbers
 * into plain decimals. Lists, dictionaries and captured values go back through `Format` element by
 * element, so nested content follows the same rules as the top level. A callable's description is
 * built from its captures, and a described callable captured by another is written inside it. No
 * state is kept between calls.
 */
#include "taf/taf_format.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/engine_object.h"
#include "taf/equality.h"

namespace Brask::Taf {

// The container checks come before the switch, since a list or dictionary that reached it would be
// written by its kind and lose the formatting of its elements.
String TAFFormat::Format(const Value& value) {
    if (auto list = value.TryAs<ValueList>(); list && value.AsObject()) return Format(*list);
    if (auto dictionary = value.TryAs<ValueDictionary>(); dictionary && value.AsObject()) {
        std::string text = "[";
        for (size_t i = 0; i < dictionary->size(); ++i) {
            if (i > 0) text += ", ";
            text += Format((*dictionary)[i].first).Str() + " = " + Format((*dictionary)[i].second).Str();
        }
        return text + "]";
    }
    switch (value.GetKind()) {
        case Value::Kind::Null: return "null";
        case Value::Kind::Text: return "\"" + value.As<String>().Str() + "\"";
        case Value::Kind::Bool: return value.As<bool>() ? "True" : "False";
        case Value::Kind::Object: {
            auto object = value.AsObject();
            // Asked before the engine type, so an object that is both shows its description and
            // not its type name.
            if (auto described = object.As<IDescribed>()) return described->Description();
            // A scene object, a component or an asset.
            if (object.As<Engine::EngineObject>()) {
                const Object& engineObject = *object.Get();
                return "[" + FullTypeName(typeid(engineObject)).Str() + "]";
            }
            return object->ToString();
        }
        default: return value.ToString();
    }
}

String TAFFormat::Format(const Values& values) {
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ", ";
        text += Format(values[i]).Str();
    }
    return text + "]";
}

String TAFFormat::DescribeCaptured(const std::vector<Captured>& captured) {
    std::string text;
    for (size_t i = 0; i < captured.size(); ++i) {
        if (i > 0) text += ", ";
        // A described callable captured without a name stands alone, with no "=" before it; given
        // a name, it is written as "name=description".
        if (auto inner = captured[i].Content.AsObject<IDescribed>(); inner && captured[i].Name.IsNullOrEmpty()) {
            text += inner->Description().Str();
        } else {
            text += captured[i].Name.Str() + "=" + Format(captured[i].Content).Str();
        }
    }
    return text;
}

String TAFFormat::Describe(const String& name, const std::vector<Captured>& captured) {
    return name + "( " + DescribeCaptured(captured).Str() + " )";
}

String TAFFormat::FormatReportNumber(double number, bool isSingle) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
    // Round to the type's significant digits, then place the point by the exponent: no exponent in the text.
    char scientific[64];
    // One digit precedes the point, so precision 6 or 14 gives 7 or 15 significant digits.
    std::snprintf(scientific, sizeof scientific, "%.*e", isSingle ? 6 : 14, number);
    std::string mantissa = scientific;
    size_t e = mantissa.find('e');
    int exponent = std::atoi(mantissa.c_str() + e + 1);
    mantissa.resize(e);
    bool negative = mantissa.front() == '-';
    std::string digits;
    // Picking out digits alone drops the sign and whatever decimal separator the C locale put in.
    for (char c : mantissa) {
        if (c >= '0' && c <= '9') digits += c;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string whole, fraction;
    // For 1234.5 the digits are "12345" and the exponent 3, so 4 digits go before the point. For
    // 0.00125 the result is -2: two zeros, then "125". For 1500 the digits "15" are padded to
    // "1500", which ends as "1500.0".
    int pointAt = exponent + 1;  // digits before the point
    if (pointAt <= 0) {
        whole = "0";
        fraction = std::string(static_cast<size_t>(-pointAt), '0') + digits;
    } else if (static_cast<size_t>(pointAt) >= digits.size()) {
        whole = digits + std::string(static_cast<size_t>(pointAt) - digits.size(), '0');
    } else {
        whole = digits.substr(0, static_cast<size_t>(pointAt));
        fraction = digits.substr(static_cast<size_t>(pointAt));
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (fraction.size() > 70) fraction.resize(70);
    if (fraction.empty()) fraction = "0";
    // Negative zero, and a negative number whose digits all fell beyond the 70 decimals, lose
    // their sign here.
    bool isZero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    return (negative && !isZero ? "-" : "") + whole + "." + fraction;
}

}  // namespace Brask::Taf

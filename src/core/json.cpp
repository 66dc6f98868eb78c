/*
 * Parses and prints JSON, and converts it to and from texts, numbers, vectors, dynamic values and
 * described objects. Text comes in through `ParseJson` or `TryParseJson`, which measure its
 * nesting before the library sees it, and leaves through `PrintJson`. The `Detail` readers check
 * the kind of JSON they are given and throw a `JsonError` on a mismatch, while containers are
 * walked through callbacks. `ReadObject` and `WriteObject` leave the members of a described object
 * to its `TypeInfo`; the depth of writing, kept per thread, is the only state that outlasts a
 * call.
 */
#include "core/json.h"

#include "core/date_time.h"
#include "core/numbers.h"
#include "core/type_registry.h"

namespace Brask {
namespace {

// Bounds both the brackets open at once in a text and the described objects being written inside
// one another: 256 pass, the 257th is refused.
constexpr int MaxDepth = 256;

[[noreturn]] void ThrowExpected(std::string_view expected, const Json& json) {
    throw JsonError(fmt::format("Expected {} in {}", expected, TruncateUtf16(PrintJson(json), 80)));
}

/// The library parses any depth, but copies and prints by recursion.
bool IsTooDeep(std::string_view text) {
    int depth = 0;
    bool isInString = false;
    for (size_t i = 0; i < text.size() && depth <= MaxDepth; ++i) {
        if (text[i] == '"') {
            isInString = !isInString;
        } else if (isInString) {
            // Skips the escaped byte, so that the quote in "a\"[" does not end the string and its
            // bracket is not counted.
            if (text[i] == '\\') ++i;
        } else {
            depth += (text[i] == '[' || text[i] == '{') - (text[i] == ']' || text[i] == '}');
        }
    }
    return depth > MaxDepth;
}

constexpr const char* Axes[] = {"x", "y", "z", "w"};

// An array must have exactly one number per axis. An object may leave axes out, and those keep
// what `vector` held: {"y": 2} read into (1, 1, 1) gives (1, 2, 1).
template <class Vector>
void ReadVector(const Json& json, Vector& vector) {
    const bool isArray = json.is_array() && json.size() == Vector::length();
    if (!isArray && !json.is_object()) ThrowExpected(fmt::format("{} numbers", Vector::length()), json);
    for (int i = 0; i < Vector::length(); ++i) {
        if (isArray || json.contains(Axes[i])) vector[i] = Detail::ReadNumber(isArray ? json[i] : json[Axes[i]]);
    }
}

template <class Vector>
void WriteVector(Json& json, const Vector& vector) {
    json = Json::object();
    for (int i = 0; i < Vector::length(); ++i) Detail::WriteScalar(json[Axes[i]], vector[i]);
}

}  // namespace

Json ParseJson(std::string_view text) {
    if (IsTooDeep(text)) throw JsonError("The JSON is nested too deeply.");
    // The library's own messages quote the bytes it read, which may be anything; ours say what is wrong and where.
    try {
        // The two specific exceptions derive from `Json::exception`, so its handler must stay
        // last. A number such as 1e999 ends in `out_of_range`.
        return Json::parse(text);
    } catch (const Json::parse_error& error) {
        throw JsonError(fmt::format("The text is not JSON: it goes wrong at byte {}.", error.byte));
    } catch (const Json::out_of_range&) {
        throw JsonError("The JSON holds a number too large to read.");
    } catch (const Json::exception&) {
        throw JsonError("The text is not JSON.");
    }
}

std::optional<Json> TryParseJson(std::string_view text) {
    if (IsTooDeep(text)) return std::nullopt;
    // With exceptions turned off, a failed parse returns a discarded value instead of throwing.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return std::optional<Json>(std::in_place, std::move(json));
}

// An indent of -1 prints everything on one line. Invalid UTF-8 is replaced rather than thrown on,
// which also lets `ThrowExpected` quote any JSON.
String PrintJson(const Json& json, JsonStyle style) {
    return json.dump(style == JsonStyle::Indented ? 4 : -1, ' ', false, Json::error_handler_t::replace);
}

// The library finds this pair by argument-dependent lookup, so its own conversions of a `String`
// follow the same null rules as ours.
void to_json(Json& json, const String& text) {
    WriteJson(json, text);
}
void from_json(const Json& json, String& text) {
    ReadJson(json, text);
}

void ReadJson(const Json& json, String& value) {
    if (!json.is_string() && !json.is_null()) ThrowExpected("string", json);
    value = json.is_null() ? String() : String(json.get<std::string>());
}

void WriteJson(Json& json, const String& value) {
    json = value.IsNull() ? Json() : Json(value.Str());
}

void ReadJson(const Json& json, Value& value) {
    if (json.is_boolean()) {
        // The order matters: an unsigned number also counts as an integer, so those beyond int64
        // must be taken out first. 5 becomes an `Int`, 3000000000 a `Long` and
        // 10000000000000000000 a `ULong`, while 3.0 stays a double.
        value = json.get<bool>();
    } else if (json.is_number_unsigned() && json.get<uint64_t>() > uint64_t(INT64_MAX)) {
        value = json.get<uint64_t>();
    } else if (json.is_number_integer()) {
        const int64_t whole = Detail::ReadInteger(json, INT64_MIN, INT64_MAX);
        value = whole == ToInt(whole) ? Value(ToInt(whole)) : Value(whole);
    } else if (json.is_number()) {
        value = json.get<double>();
    } else if (json.is_structured()) {
        value = Make<Boxed<Json>>(json);
    } else {
        value = FromJson<String>(json);
    }
}

void WriteJson(Json& json, const Value& value) {
    if (value.GetKind() != Value::Kind::Object) return Detail::WriteScalar(json, value);
    Detail::WriteObject(json, value.AsObject().Get());
}

void ReadJson(const Json& json, Vector2& value) {
    ReadVector(json, value);
}
void ReadJson(const Json& json, Vector3& value) {
    ReadVector(json, value);
}
void ReadJson(const Json& json, Vector4& value) {
    ReadVector(json, value);
}
void WriteJson(Json& json, const Vector2& value) {
    WriteVector(json, value);
}
void WriteJson(Json& json, const Vector3& value) {
    WriteVector(json, value);
}
void WriteJson(Json& json, const Vector4& value) {
    WriteVector(json, value);
}
void WriteJson(Json& json, const Quaternion& value) {
    WriteVector(json, Vector4(value.x, value.y, value.z, value.w));
}

void ReadJson(const Json& json, Quaternion& value) {
    // Axes left out keep these values, so an empty object reads as the identity rotation. The
    // constructor below takes w first.
    Vector4 parts(0, 0, 0, 1);
    ReadVector(json, parts);
    value = Quaternion(parts.w, parts.x, parts.y, parts.z);
}

namespace Detail {

bool IsNull(const Json& json) {
    return json.is_null();
}
void WriteNull(Json& json) {
    json = nullptr;
}
void BeginArray(Json& json) {
    json = Json::array();
}
void BeginObject(Json& json) {
    json = Json::object();
}
Json& AppendElement(Json& array) {
    return array.emplace_back();
}

int64_t ReadInteger(const Json& json, int64_t min, int64_t max) {
    if (!json.is_number()) ThrowExpected("number", json);
    // Tested before the conversion, because casting a double outside the range of int64 is
    // undefined. The negated comparison also catches NaN. A fraction that passes is cut off: 3.7
    // reads as 3.
    const bool isHuge = json.is_number_unsigned() ? json.get<uint64_t>() > INT64_MAX
                                                  : json.is_number_float() && !(std::abs(json.get<double>()) < 0x1p63);
    const int64_t whole = isHuge ? 0 : json.get<int64_t>();
    if (isHuge || whole < min || whole > max) ThrowExpected(fmt::format("a number from {} to {}", min, max), json);
    return whole;
}

double ReadNumber(const Json& json) {
    if (json.is_number()) return json.get<double>();
    if (json == "NaN" || json == "Infinity" || json == "-Infinity") return ParseDouble(json.get<std::string>());
    ThrowExpected("number", json);
}

bool ReadBool(const Json& json) {
    if (!json.is_boolean()) ThrowExpected("true or false", json);
    return json.get<bool>();
}

// A number is taken without asking the table, so it need not belong to a member; only text must
// name one.
int32_t ReadEnum(const Json& json, const EnumTable& table) {
    if (json.is_number()) return ReadInteger(json, INT32_MIN, INT32_MAX);
    const auto value = json.is_string() ? table.Parse(json.get_ref<const std::string&>()) : std::nullopt;
    if (!value) ThrowExpected(fmt::format("a member of {}", table.Name()), json);
    return *value;
}

void WriteScalar(Json& json, const Value& value) {
    switch (value.GetKind()) {
        case Value::Kind::Null: json = nullptr; break;
        case Value::Kind::Bool: json = value.As<bool>(); break;
        case Value::Kind::Int:
        case Value::Kind::Long:
        case Value::Kind::Char: json = value.ToInt64(); break;
        case Value::Kind::ULong: json = value.As<uint64_t>(); break;
        case Value::Kind::Float:
        case Value::Kind::Double:
            // JSON has no number for NaN or the infinities, so they are written as text.
            if (!std::isfinite(value.ToDouble())) {
                json = value.ToString();
            } else {
                // By way of its shortest text, so that 0.1f is written as 0.1.
                json = value.Is<float>() ? ParseDouble(fmt::to_string(value.As<float>())) : value.ToDouble();
            }
            break;
        default: json = value.ToString();
    }
}

// Null reads as an empty list, since iterating it yields nothing.
void ReadElements(const Json& json, const std::function<void(const Json&)>& read) {
    if (!json.is_array() && !json.is_null()) ThrowExpected("array", json);
    for (const Json& element : json) read(element);
}

// Takes an object, or a list of {"Key": ..., "Value": ...} pairs. Names in an object are always
// text, so `numericKeys` parses them: "12" reaches `read` as the number 12.
void ReadEntries(const Json& json, bool numericKeys, const std::function<void(const Json&, const Json&)>& read) {
    if (json.is_object()) {
        for (const auto& entry : json.items())
            read(numericKeys ? ParseJson(entry.key()) : Json(entry.key()), entry.value());
        return;
    }
    ReadElements(json, [&](const Json& pair) {
        if (!pair.contains("Key") || !pair.contains("Value")) ThrowExpected("Key and Value", pair);
        read(pair["Key"], pair["Value"]);
    });
}

// `object` must already be an object, as `BeginObject` makes it. A key that is not text is named
// by its JSON, so 12 becomes "12". A key already present gives back its old entry, to be
// overwritten. Adding another entry may move the entries, so use the reference before that.
Json& AppendEntry(Json& object, const std::function<void(Json&)>& writeKey) {
    Json key;
    writeKey(key);
    std::string name = key.is_string() ? std::move(key.get_ref<std::string&>()) : key.dump();
    // As `operator[]` does, without copying the key again.
    auto& entries = object.get_ref<Json::object_t&>();
    const auto named = std::ranges::find_if(entries, [&](const auto& entry) { return entry.first == name; });
    return named != entries.end() ? named->second : entries.emplace_back(std::move(name), nullptr).second;
}

Ref<Object> ReadObject(const Json& json, const ReferenceType& wanted, Ref<Object> (*create)(), ReadContext& context) {
    if (json.is_null()) return nullptr;
    // What the context resolves is used as it is, without being filled again, and may be null.
    auto object = context.Resolve(json, wanted);
    if (!object) {
        // A type named in the JSON wins over `create`, but only when the context has a registry to
        // look it up in.
        const bool namesType = context.Types && json.contains("$type");
        if (!json.is_object() || !(namesType || create)) ThrowExpected(TypeName(wanted.Type), json);
        object = namesType ? context.Types->Create(FromJson<String>(json["$type"])) : create();
        if (const TypeInfo* type = (*object)->DescribedType()) type->Read(json, **object, context);
    }
    // Needed even after a successful read, since neither a resolved object nor one made from
    // "$type" has yet been held against the wanted type.
    if (object->Get() && !wanted.Accepts(**object)) ThrowExpected(TypeName(wanted.Type), json);
    return *object;
}

void WriteObject(Json& json, const Object* object) {
    thread_local int depth = 0;
    if (!object) {
        json = nullptr;
    } else if (auto* boxed = dynamic_cast<const Boxed<Json>*>(object)) {
        json = boxed->Content;
    } else if (auto* list = dynamic_cast<const Boxed<Values>*>(object)) {
        WriteValue(json, list->Content);
    } else if (const TypeInfo* type = object->DescribedType()) {
        // An object that reaches itself through its members would otherwise recurse until the
        // stack ran out.
        if (depth >= MaxDepth) throw JsonError(fmt::format("A {} holds itself, or is nested too deeply.", type->Name));
        ++depth;
        // Lowers the depth on every way out, including a throw from `Write`; otherwise later
        // writes on this thread would start too deep.
        const std::unique_ptr<int, void (*)(int*)> leave(&depth, [](int* level) { --*level; });
        type->Write(json, *object);
    } else {
        json = object->ToString();
    }
}

}  // namespace Detail
}  // namespace Brask

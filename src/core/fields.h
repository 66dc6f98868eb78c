#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <vector>

#include "core/containers.h"
#include "core/enum.h"
#include "core/object.h"
#include "core/value.h"
#include "core/vectors.h"

// A class that is loaded, cloned, injected or saved lists its members once, in its .cpp:
//
//     void Door::Describe(Fields<Door>& fields) {
//         fields.Base<Component>()
//             .Add("Speed", &Door::m_speed)
//             .Property("IsOpen", &Door::IsOpen, &Door::SetIsOpen)
//             .Inject("Sector", &Door::m_sector, Injection::Required)
//             .Method("Open", &Door::Open);
//     }
//
// A member may be a number, bool, String, enumeration, vector, quaternion, Value, Json, Ref or WeakRef, a described
// struct, a std::vector, std::optional or Map of those, or any type with these two functions next to it:
//
//     void ReadJson(const Json& json, T& value);
//     void WriteJson(Json& json, const T& value);

namespace Brask {

using Json = nlohmann::ordered_json;

class TypeRegistry;
struct Codec;
template <class T>
class Fields;

/// The class that a reference field holds.
struct ReferenceType {
    const std::type_info& Type;
    bool (*Accepts)(const Object& object);
};

/// How JSON is read. Loaders of documents whose objects refer to each other derive from it.
class ReadContext {
public:
    virtual ~ReadContext() = default;

    /// Asked first for every `Ref` or `WeakRef` whose JSON is not null. With no answer the JSON is read as the
    /// object's own fields.
    virtual std::optional<Ref<Object>> Resolve(const Json& /*json*/, const ReferenceType& /*wanted*/) { return {}; }

    /// Where a "$type" member is looked up; without one it is passed over.
    const TypeRegistry* Types = nullptr;
    /// A member that no field has is an error. Members starting with "$" never are.
    bool RejectUnknown = false;
    /// A member that does not fit its field leaves the field as it was.
    bool SkipMismatches = false;
};

/// How a member-wise copy treats the objects that fields hold.
class CloneContext {
public:
    virtual ~CloneContext() = default;

    /// What the copy refers to in place of `original`. With no answer a described object is copied in turn, and any
    /// other is shared.
    virtual std::optional<Ref<Object>> Remap(const Ref<Object>& /*original*/) { return {}; }
};

enum class Injection { Optional, Required };

/// The object or struct whose fields are reached.
struct Instance {
    template <class T>
    Instance(const T& instance) {
        if constexpr (std::is_base_of_v<Object, T>) {
            Address = const_cast<Object*>(static_cast<const Object*>(&instance));
        } else {
            Address = const_cast<T*>(&instance);
        }
    }

    template <class T>
    T& As() const {
        if constexpr (!std::is_base_of_v<Object, T>) {
            return *static_cast<T*>(Address);
        } else if constexpr (requires(Object* object) { static_cast<T*>(object); }) {
            return *static_cast<T*>(static_cast<Object*>(Address));
        } else {
            return dynamic_cast<T&>(*static_cast<Object*>(Address));
        }
    }

    void* Address;
};

enum class FieldKind { Bool, Int, Long, Float, Double, Text, Enum, Vector, Reference, Struct, List, Map, Other };

/// Everything that is done to a member, for one C++ type. Injected members only have `Kind`, `Get` and `Set`.
struct Codec {
    FieldKind Kind = FieldKind::Other;
    Value (*Get)(const void* member) = nullptr;
    void (*Set)(void* member, const Value& value) = nullptr;
    void (*Read)(const Json& json, void* member, ReadContext& context) = nullptr;
    void (*Write)(Json& json, const void* member) = nullptr;
    void (*Clone)(void* member, CloneContext& context) = nullptr;  ///< Re-points a copy that was just assigned.
    void (*Assign)(void* member, const void* source) = nullptr;
    const Codec& (*Element)() = nullptr;       ///< Of a list, map or optional.
    const TypeInfo& (*Type)() = nullptr;       ///< Of a described struct or referent.
    const std::type_info* Referent = nullptr;  ///< Of a reference.
    const EnumTable& (*Enum)() = nullptr;
};

/// One described member or property.
struct Field {
    enum class Access { Read, Write };
    using Visitor = std::function<void(void* member)>;

    Value Get(Instance instance) const;
    /// Numbers are converted; a value of any other wrong type throws `InvalidCastError`.
    void Set(Instance instance, const Value& value) const;

    std::string_view Name;
    const Codec* Type = nullptr;
    bool IsRequired = false;  ///< Of an injectable.
    std::function<void(Instance, Access, const Visitor&)> Visit;
};

/// A method that content may call. It takes no argument or one.
struct Method {
    std::string_view Name;
    std::function<void(Instance, const Value& argument)> Invoke;
};

/// A class's field table, its bases' entries first.
class TypeInfo {
public:
    const Field* FindField(std::string_view name) const;
    const Method* FindMethod(std::string_view name) const;

    /// Fields that the JSON lacks keep their values.
    void Read(const Json& json, Instance instance, ReadContext& context) const;
    void Write(Json& json, Instance instance) const;
    void CopyFields(Instance from, Instance to, CloneContext& context) const;

    String Name;
    std::vector<const TypeInfo*> Bases;  ///< Direct and indirect.
    std::vector<Field> Members;
    std::vector<Field> Injectables;  ///< Named after the property that they take.
    std::vector<Method> Methods;
    Ref<Object> (*Create)() = nullptr;  ///< Null without a default constructor.
};

namespace Detail {

template <class T, template <class...> class Template>
inline constexpr bool IsA = false;
template <template <class...> class Template, class... Args>
inline constexpr bool IsA<Template<Args...>, Template> = true;

template <class T>
concept Builtin = requires(const Json& json, T& value) { ReadJson(json, value); };

template <class T>
concept Creatable = std::is_base_of_v<Object, T> && std::is_default_constructible_v<T>;

template <class T>
Ref<Object> Create() {
    return Make<T>();
}

template <class T, class Describer>
void Describe(TypeInfo& type, void (*describe)(Fields<Describer>&)) {
    Fields<T> fields(type);
    if constexpr (std::is_same_v<T, Describer>) {
        describe(fields);
    } else {
        fields.template Base<Describer>();
    }
}

bool IsNull(const Json& json);
void WriteNull(Json& json);
int64_t ReadInteger(const Json& json, int64_t min, int64_t max);
double ReadNumber(const Json& json);
bool ReadBool(const Json& json);
int32_t ReadEnum(const Json& json, const EnumTable& table);
void WriteScalar(Json& json, const Value& value);
void ReadElements(const Json& json, const std::function<void(const Json&)>& read);
/// Takes an object, or an array of {"Key", "Value"} pairs. An object's keys arrive as text unless they are numbers.
void ReadEntries(const Json& json, bool numericKeys, const std::function<void(const Json&, const Json&)>& read);
void BeginArray(Json& json);
void BeginObject(Json& json);
Json& AppendElement(Json& array);
Json& AppendEntry(Json& object, const std::function<void(Json&)>& writeKey);
Ref<Object> ReadObject(const Json& json, const ReferenceType& wanted, Ref<Object> (*create)(), ReadContext& context);
void WriteObject(Json& json, const Object* object);
Ref<Object> CloneObject(const Object* object, bool isOwned, CloneContext& context);
void Inherit(TypeInfo& type, const TypeInfo& base, Instance (*toBase)(Instance));

template <class T>
Ref<T> ReadReference(const Json& json, ReadContext& context) {
    const ReferenceType wanted{typeid(T), [](const Object& object) { return !!dynamic_cast<const T*>(&object); }};
    Ref<Object> (*create)() = nullptr;
    if constexpr (Creatable<T> && Described<T>) create = &Create<T>;
    return ReadObject(json, wanted, create, context).template CastTo<T>();
}

}  // namespace Detail

void ReadJson(const Json& json, String& value);
void WriteJson(Json& json, const String& value);
void ReadJson(const Json& json, Value& value);
void WriteJson(Json& json, const Value& value);
/// Objects with the members x, y, z and w; arrays are read too.
void ReadJson(const Json& json, Vector2& value);
void WriteJson(Json& json, const Vector2& value);
void ReadJson(const Json& json, Vector3& value);
void WriteJson(Json& json, const Vector3& value);
void ReadJson(const Json& json, Vector4& value);
void WriteJson(Json& json, const Vector4& value);
void ReadJson(const Json& json, Quaternion& value);
void WriteJson(Json& json, const Quaternion& value);

template <class T>
void ReadValue(const Json& json, T& value, ReadContext& context) {
    if constexpr (std::is_same_v<T, Json>) {
        value = json;
    } else if constexpr (std::is_same_v<T, bool>) {
        value = Detail::ReadBool(json);
    } else if constexpr (std::is_integral_v<T>) {
        constexpr auto max = std::min<uint64_t>(std::numeric_limits<T>::max(), INT64_MAX);
        value = static_cast<T>(Detail::ReadInteger(json, std::numeric_limits<T>::min(), max));
    } else if constexpr (std::is_floating_point_v<T>) {
        value = static_cast<T>(Detail::ReadNumber(json));
    } else if constexpr (NamedEnum<T>) {
        value = static_cast<T>(Detail::ReadEnum(json, DescribeEnum(value)));
    } else if constexpr (std::is_enum_v<T>) {
        value = static_cast<T>(Detail::ReadInteger(json, INT32_MIN, INT32_MAX));
    } else if constexpr (IsRef<T>) {
        value = Detail::ReadReference<typename T::Element>(json, context);
    } else if constexpr (Detail::IsA<T, WeakRef>) {
        value = Detail::ReadReference<typename decltype(value.Lock())::Element>(json, context);
    } else if constexpr (Detail::IsA<T, std::optional>) {
        T result;
        if (!Detail::IsNull(json)) ReadValue(json, result.emplace(), context);
        value = std::move(result);
    } else if constexpr (Detail::IsA<T, std::vector>) {
        T list;
        Detail::ReadElements(json, [&](const Json& element) {
            typename T::value_type item{};
            ReadValue(element, item, context);
            list.push_back(std::move(item));
        });
        value = std::move(list);
    } else if constexpr (Detail::IsA<T, Map>) {
        T map;
        Detail::ReadEntries(json, std::is_integral_v<typename T::Key>, [&](const Json& keyJson, const Json& itemJson) {
            typename T::Key key{};
            typename T::Mapped item{};
            ReadValue(keyJson, key, context);
            ReadValue(itemJson, item, context);
            map.Set(std::move(key), std::move(item));
        });
        value = std::move(map);
    } else if constexpr (requires { ReadJson(json, value); }) {
        ReadJson(json, value);
    } else {
        static_assert(Described<T>, "This type needs Describe(), or ReadJson() and WriteJson()");
        TypeOf<T>().Read(json, value, context);
    }
}

template <class T>
void WriteValue(Json& json, const T& value) {
    if constexpr (std::is_same_v<T, Json>) {
        std::type_identity_t<T>& target = json;
        target = value;
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        Detail::WriteScalar(json, Value::From(value));
    } else if constexpr (IsRef<T>) {
        Detail::WriteObject(json, value.Identity());
    } else if constexpr (Detail::IsA<T, WeakRef>) {
        Detail::WriteNull(json);
    } else if constexpr (Detail::IsA<T, std::optional>) {
        value ? WriteValue(json, *value) : Detail::WriteNull(json);
    } else if constexpr (Detail::IsA<T, std::vector>) {
        Detail::BeginArray(json);
        for (const typename T::value_type& item : value) WriteValue(Detail::AppendElement(json), item);
    } else if constexpr (Detail::IsA<T, Map>) {
        Detail::BeginObject(json);
        for (const auto& entry : value) {
            WriteValue(Detail::AppendEntry(json, [&](Json& key) { WriteValue(key, entry.first); }), entry.second);
        }
    } else if constexpr (requires(const Json& source, T& target) { ReadJson(source, target); }) {
        WriteJson(json, value);
    } else if constexpr (std::is_convertible_v<T, std::string_view>) {
        WriteJson(json, String(value));
    } else {
        static_assert(Described<T>, "This type needs Describe(), or ReadJson() and WriteJson()");
        TypeOf<T>().Write(json, value);
    }
}

namespace Detail {

template <class T>
void CloneInPlace(T& value, CloneContext& context) {
    if constexpr (IsRef<T>) {
        value = CloneObject(value.Identity(), true, context).template CastTo<typename T::Element>();
    } else if constexpr (IsA<T, WeakRef>) {
        auto target = value.Lock();
        value = CloneObject(target.Identity(), false, context).template CastTo<typename decltype(target)::Element>();
    } else if constexpr (IsA<T, std::optional>) {
        if (value) CloneInPlace(*value, context);
    } else if constexpr (IsA<T, std::vector> && !std::is_same_v<T, std::vector<bool>>) {
        for (auto& item : value) CloneInPlace(item, context);
    } else if constexpr (IsA<T, Map>) {
        for (auto& entry : value) CloneInPlace(entry.second, context);
    } else if constexpr (Described<T>) {
        TypeOf<T>().CopyFields(value, value, context);
    }
}

template <class T>
T Convert(const Value& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value.ToDouble() != 0;
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(value.ToDouble());
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<T>(value.ToInt64());
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (NamedEnum<T>) {
            if (auto named = value.Is<String>() ? ParseEnum<T>(value.As<String>()) : std::nullopt) return *named;
        }
        return static_cast<T>(value.ToInt64());
    } else if constexpr (IsA<T, WeakRef>) {
        return value.As<decltype(T().Lock())>();
    } else if constexpr (std::is_same_v<T, Value>) {
        return value;
    } else if constexpr (IsA<T, std::optional>) {
        return value.IsNull() ? T() : T(Convert<typename T::value_type>(value));
    } else {
        return value.IsNull() ? T() : value.As<T>();
    }
}

template <class T>
Value ToValue(const T& member) {
    if constexpr (IsA<T, WeakRef>) {
        return member.Lock();
    } else if constexpr (IsA<T, std::optional>) {
        return member ? ToValue(*member) : Value();
    } else if constexpr (std::is_same_v<T, Json>) {
        return Make<Boxed<T>>(member);
    } else {
        return Value::From(member);
    }
}

template <class T>
constexpr FieldKind KindOf() {
    using enum FieldKind;
    if (std::is_same_v<T, bool>) return Bool;
    if (std::is_integral_v<T>) return sizeof(T) <= 4 ? Int : Long;
    if (std::is_floating_point_v<T>) return sizeof(T) <= 4 ? Float : Double;
    if (std::is_same_v<T, String>) return Text;
    if (std::is_enum_v<T>) return Enum;
    if (IsRef<T> || IsA<T, WeakRef>) return Reference;
    if (IsA<T, std::vector>) return List;
    if (IsA<T, Brask::Map>) return Map;
    if (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4>) return Vector;
    return Described<T> && !Builtin<T> ? Struct : Other;
}

template <class T>
const Codec& ValueCodec() {
    static constexpr Codec codec{
        .Kind = KindOf<T>(),
        .Get = [](const void* member) { return ToValue(*static_cast<const T*>(member)); },
        .Set = [](void* member, const Value& value) { *static_cast<T*>(member) = Convert<T>(value); },
    };
    return codec;
}

template <class T>
const Codec& FullCodec() {
    static const Codec codec = [] {
        Codec made = ValueCodec<T>();
        made.Read = [](const Json& json, void* member, ReadContext& context) {
            ReadValue(json, *static_cast<T*>(member), context);
        };
        made.Write = [](Json& json, const void* member) { WriteValue(json, *static_cast<const T*>(member)); };
        made.Clone = [](void* member, CloneContext& context) { CloneInPlace(*static_cast<T*>(member), context); };
        made.Assign = [](void* member, const void* from) { *static_cast<T*>(member) = *static_cast<const T*>(from); };
        if constexpr (IsA<T, std::vector> || IsA<T, std::optional>) {
            made.Element = &FullCodec<typename T::value_type>;
        } else if constexpr (IsA<T, Map>) {
            made.Element = &FullCodec<typename T::Mapped>;
        } else if constexpr (IsRef<T> || IsA<T, WeakRef>) {
            using Referent = typename decltype(WeakRef(T()).Lock())::Element;
            made.Referent = &typeid(Referent);
            if constexpr (Described<Referent>) made.Type = &TypeOf<Referent>;
        } else if constexpr (NamedEnum<T>) {
            made.Enum = []() -> const EnumTable& { return DescribeEnum(T()); };
        } else if constexpr (KindOf<T>() == FieldKind::Struct) {
            made.Type = &TypeOf<T>;
        }
        return made;
    }();
    return codec;
}

/// A field over the member that `locate` finds.
Field MemberField(std::string_view name, const Codec& codec, std::function<void*(Instance)> locate);

}  // namespace Detail

/// What `Describe` fills. Names must outlive the program: pass literals.
template <class T>
class Fields {
public:
    explicit Fields(TypeInfo& type) : m_type(type) {}

    template <class B>
    Fields& Base() {
        Instance (*toBase)(Instance) = nullptr;
        if constexpr (!std::is_base_of_v<Object, B>) {
            toBase = [](Instance instance) { return Instance(static_cast<B&>(instance.As<T>())); };
        }
        Detail::Inherit(m_type, TypeOf<B>(), toBase);
        return *this;
    }

    /// A member that is loaded, saved and cloned.
    template <class M, class Owner>
    Fields& Add(std::string_view name, M Owner::* member) {
        m_type.Members.push_back(Detail::MemberField(name, Detail::FullCodec<M>(), Locator(member)));
        return *this;
    }

    /// The same through a getter and a setter, for a member whose change has effects.
    template <class Getter, class Setter>
    Fields& Property(std::string_view name, Getter get, Setter set) {
        using M = std::remove_cvref_t<std::invoke_result_t<Getter, T&>>;
        auto visit = [get, set](Instance instance, Field::Access access, const Field::Visitor& visitor) {
            M value = std::invoke(get, instance.As<T>());
            visitor(&value);
            if (access == Field::Access::Write) std::invoke(set, instance.As<T>(), std::move(value));
        };
        m_type.Members.push_back({name, &Detail::FullCodec<M>(), false, visit});
        return *this;
    }

    /// A member that takes the navigation property of this name. It may have any type, and is not loaded or saved.
    template <class M, class Owner>
    Fields& Inject(std::string_view property, M Owner::* member, Injection injection = Injection::Optional) {
        m_type.Injectables.push_back(Detail::MemberField(property, Detail::ValueCodec<M>(), Locator(member)));
        m_type.Injectables.back().IsRequired = injection == Injection::Required;
        return *this;
    }

    /// A method that content may call.
    template <class R, class Owner, class... Argument>
        requires(sizeof...(Argument) <= 1)
    Fields& Method(std::string_view name, R (Owner::*method)(Argument...)) {
        m_type.Methods.push_back({name, [method](Instance instance, [[maybe_unused]] const Value& argument) {
                                      (instance.As<T>().*method)(Detail::Convert<Stored<Argument>>(argument)...);
                                  }});
        return *this;
    }

private:
    template <class A>
    using Stored = std::conditional_t<std::is_same_v<A, std::string_view>, String, std::remove_cvref_t<A>>;

    template <class M, class Owner>
    static auto Locator(M Owner::* member) {
        return [member](Instance instance) -> void* { return &(instance.As<T>().*member); };
    }

    TypeInfo& m_type;
};

/// The field table of `T`; empty for a class that describes nothing.
template <class T>
const TypeInfo& TypeOf() {
    static const TypeInfo type = [] {
        TypeInfo made;
        made.Name = TypeName<T>();
        if constexpr (Described<T>) Detail::Describe<T>(made, &T::Describe);
        if constexpr (Detail::Creatable<T>) made.Create = &Detail::Create<T>;
        return made;
    }();
    return type;
}

/// A member-wise copy of a described object.
template <class T>
Ref<T> Clone(const Ref<T>& original, CloneContext&& context = CloneContext()) {
    return Detail::CloneObject(original.Identity(), true, context).template CastTo<T>();
}

}  // namespace Brask

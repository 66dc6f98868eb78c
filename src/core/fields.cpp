/*
 * Reads, writes, copies and describes objects through tables of fields. Each field joins a codec
 * for its type with a `Visit` function that passes a pointer to the member into a callback, so the
 * `TypeInfo` methods walk the table and leave the values to the codecs. `Inherit` copies a base's
 * entries into a derived table and adapts them to the derived instance. `TypeRegistry` finds these
 * tables by class name, to create objects or to describe the classes as JSON.
 */
#include "core/fields.h"

#include "core/json.h"
#include "core/type_registry.h"

namespace Brask {
namespace {

/// A class's own entry hides one of the same name in a base.
template <class Entry>
const Entry* FindLast(const std::vector<Entry>& entries, std::string_view name) {
    // Searching from the end gives the class's own entry only if the base entries were put in
    // before it, so call `Inherit` first.
    auto found = std::find_if(entries.rbegin(), entries.rend(), [&](const Entry& entry) { return entry.Name == name; });
    return found == entries.rend() ? nullptr : &*found;
}

void ReadField(const TypeInfo& type, const Field& field, const Json& json, Instance instance, ReadContext& context) {
    try {
        field.Visit(instance, Field::Access::Write, [&](void* member) { field.Type->Read(json, member, context); });
    } catch (const std::exception& error) {
        // Each level that rethrows puts its type and field in front, so the message shows the path
        // to the bad value. With `SkipMismatches` the error is dropped and reading goes on with
        // the next field.
        if (!context.SkipMismatches) throw JsonError(fmt::format("{}.{}: {}", type.Name, field.Name, error.what()));
    }
}

void DescribeType(Json& schema, const std::string& name, const TypeInfo& type);

Json DescribeCodec(Json& schema, const Codec& codec) {
    // Indexed by the number of the `FieldKind`, so the order here must match that enumeration.
    static constexpr const char* kinds[] = {"bool",   "int",       "long",   "float", "double", "text", "enum",
                                            "vector", "reference", "struct", "list",  "map",    "other"};
    // A codec of kind `Other` that has an element is described as that element, with no level of
    // its own.
    if (codec.Kind == FieldKind::Other && codec.Element) return DescribeCodec(schema, codec.Element());
    Json json = {{"kind", kinds[static_cast<int>(codec.Kind)]}};
    if (codec.Element) json["of"] = DescribeCodec(schema, codec.Element());
    if (codec.Referent) json["type"] = TypeName(*codec.Referent);
    if (codec.Type) {
        json["type"] = codec.Type().Name;
        DescribeType(schema, codec.Type().Name.Str(), codec.Type());
    }
    if (codec.Enum) {
        for (const auto& member : codec.Enum().Members()) json["members"].push_back(member.Name);
    }
    return json;
}

void DescribeType(Json& schema, const std::string& name, const TypeInfo& type) {
    // The null entry is placed before the fields are described. A class that contains a list of
    // itself finds it on the way down and stops there instead of recursing for ever.
    if (!schema.emplace(name, nullptr).second) return;
    Json json = {
        {"creatable", false}, {"bases", Json::array()}, {"methods", Json::array()}, {"fields", Json::object()}};
    for (const TypeInfo* base : type.Bases) json["bases"].push_back(base->Name);
    for (const Method& method : type.Methods) json["methods"].push_back(method.Name);
    for (const Field& field : type.Members)
        json["fields"][std::string(field.Name)] = DescribeCodec(schema, *field.Type);
    // Looked up again by name because describing the fields may have added entries to `schema` and
    // moved the existing ones.
    schema[name] = std::move(json);
}

}  // namespace

Value Field::Get(Instance instance) const {
    Value value;
    // The value is taken inside the callback, the only place where the member pointer is handed
    // out.
    Visit(instance, Access::Read, [&](void* member) { value = Type->Get(member); });
    return value;
}

void Field::Set(Instance instance, const Value& value) const {
    Visit(instance, Access::Write, [&](void* member) { Type->Set(member, value); });
}

const Field* TypeInfo::FindField(std::string_view name) const {
    return FindLast(Members, name);
}
const Method* TypeInfo::FindMethod(std::string_view name) const {
    return FindLast(Methods, name);
}

void TypeInfo::Read(const Json& json, Instance instance, ReadContext& context) const {
    if (!json.is_object()) throw JsonError(fmt::format("Expected {} but found {}", Name, json.type_name()));
    if (context.RejectUnknown) {
        // This pass comes before any field is set, so an unknown name leaves the instance
        // untouched. Names that begin with `$` are let through.
        for (const auto& member : json.items()) {
            if (member.key().starts_with('$') || FindField(member.key())) continue;
            throw JsonError(fmt::format("{} has no field {}", Name, member.key()));
        }
    }
    // In the order of the table, so that setters run in an order that the class chose.
    for (const Field& field : Members) {
        // A field missing from the JSON keeps its present value. If a base and a derived class
        // both have a field of this name, both are set from the same JSON value.
        if (auto found = json.find(field.Name); found != json.end()) ReadField(*this, field, *found, instance, context);
    }
}

void TypeInfo::Write(Json& json, Instance instance) const {
    // Saving a world writes thousands of objects: each is built in place, with its room for the members made once and
    // no key copied twice. A name given twice keeps its first place, as `operator[]` would.
    json = Json::object();
    auto& members = json.get_ref<Json::object_t&>();
    members.reserve(Members.size());
    for (const Field& field : Members) {
        // `emplace_back` does not look for duplicates, so the search must. A later field of the
        // same name is written into the existing slot.
        const auto named = std::ranges::find_if(members, [&](const auto& entry) { return entry.first == field.Name; });
        Json& target = named != members.end() ? named->second : members.emplace_back(field.Name, nullptr).second;
        field.Visit(instance, Field::Access::Read, [&](void* member) { field.Type->Write(target, member); });
    }
}

void TypeInfo::CopyFields(Instance from, Instance to, CloneContext& context) const {
    for (const Field& field : Members) {
        field.Visit(from, Field::Access::Read, [&](void* source) {
            field.Visit(to, Field::Access::Write, [&](void* target) {
                // Both visits are nested so that the two pointers are valid together. If they are
                // the same, as when a plain member is copied onto its own object, there is nothing
                // to assign, but `Clone` still runs on the target with the context.
                if (target != source) field.Type->Assign(target, source);
                field.Type->Clone(target, context);
            });
        });
    }
}

Field Detail::MemberField(std::string_view name, const Codec& codec, std::function<void*(Instance)> locate) {
    // A plain member is the same storage for reading and writing, so the access kind is ignored.
    // The field keeps the codec's address, so the codec must outlive it.
    auto visit = [locate = std::move(locate)](Instance instance, Field::Access, const Field::Visitor& visitor) {
        visitor(locate(instance));
    };
    return {.Name = name, .Type = &codec, .Visit = std::move(visit)};
}

// Copies the entries that the base has now, so the base's table must be complete before this call.
// A null `toBase` means that the instance needs no conversion.
void Detail::Inherit(TypeInfo& type, const TypeInfo& base, Instance (*toBase)(Instance)) {
    auto adapt = [toBase](auto& function) {
        if (!toBase) return;
        // `inner` holds the former function by value, so the new one does not call itself.
        // Wrappers stack up: for C from B from A, a field of A visited on a C converts C to B,
        // then B to A.
        function = [toBase, inner = function](Instance instance, const auto&... rest) {
            inner(toBase(instance), rest...);
        };
    };
    type.Bases.push_back(&base);
    // Bases are flattened with the nearest first: for that C the list is B, A.
    type.Bases.insert(type.Bases.end(), base.Bases.begin(), base.Bases.end());
    for (const Field& field : base.Members) adapt(type.Members.emplace_back(field).Visit);
    for (const Field& field : base.Injectables) adapt(type.Injectables.emplace_back(field).Visit);
    for (const Method& method : base.Methods) adapt(type.Methods.emplace_back(method).Invoke);
}

Ref<Object> Detail::CloneObject(const Object* object, bool isOwned, CloneContext& context) {
    if (!object) return nullptr;
    Ref<Object> original(const_cast<Object*>(object));
    // A replacement given by the context comes first, even for an object that is not owned.
    // Otherwise an object that is not owned, has no description or cannot be created is shared,
    // not copied.
    if (auto remapped = context.Remap(original)) return *remapped;
    const TypeInfo* type = object->DescribedType();
    if (!isOwned || !type || !type->Create) return original;
    Ref<Object> copy = type->Create();
    type->CopyFields(*object, *copy, context);
    return copy;
}

void TypeRegistry::Add(String name, const TypeInfo& type) {
    // An absent name yields `&type` itself and passes, as does adding the same class again. Only a
    // different class under the name throws. The map keeps the address, so `type` must outlive the
    // registry.
    if (m_types.GetOrDefault(name, &type) != &type) throw ArgumentError(fmt::format("Two classes are named {}.", name));
    m_types.Set(std::move(name), &type);
}

Ref<Object> TypeRegistry::Create(std::string_view name) const {
    const TypeInfo* type = Find(name);
    if (!type) throw ArgumentError(fmt::format("There is no class named {}.", name));
    if (!type->Create) throw ArgumentError(fmt::format("{} cannot be made from content.", name));
    return type->Create();
}

Json TypeRegistry::Schema() const {
    Json schema = Json::object();
    for (const auto& [name, type] : m_types) {
        DescribeType(schema, name.Str(), *type);
        // Set after the description because a class may already have been described as part of
        // another one, with `creatable` false. Classes that are reached only through fields keep
        // that false.
        schema[name.Str()]["creatable"] = type->Create != nullptr;
    }
    return schema;
}

}  // namespace Brask

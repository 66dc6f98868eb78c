/*
 * Builds scene objects from a JSON document, and fills the fields of a single asset from one. A
 * scene takes two passes: the first creates objects and components, notes their ids and keeps
 * pointers to the JSON of their fields; the second reads those fields, when every id is known.
 * References met on the way come back through Resolve, which looks them up among the ids or the
 * document's assets. Errors travel up as exceptions and gain their place in the document on the
 * way, so the JSON must stay unchanged until reading is over.
 */
#include "engine/scene/document_reader.h"

#include "core/json.h"
#include "core/type_registry.h"
#include "engine/scene/hierarchy_builder.h"

namespace Brask::Engine {
namespace {

/// Puts `where` in front of the message of whatever `work` throws.
template <class Where, class Work>
auto Within(const Where& where, Work&& work) {
    // Nested calls build the place from the outside in: a bad layer on a root object Lamp in the
    // document Level reads "Level: /Lamp: layer: ...". `where` is a callable, so its text is made
    // only on failure and from what is known by then.
    try {
        return work();
    } catch (const std::exception& error) {
        throw JsonError(fmt::format("{}: {}", where(), error.what()));
    }
}

void CheckKeys(const Json& json, std::initializer_list<std::string_view> known) {
    // Tested first, since an empty list has no keys and would pass the loop.
    if (!json.is_object()) throw JsonError("expected a JSON object");
    for (const auto& [key, value] : json.items()) {
        if (std::ranges::find(known, key) == known.end()) throw JsonError(fmt::format("unknown key \"{}\"", key));
    }
}

template <class T>
T Member(const Json& json, const char* key, T fallback = T()) {
    return json.contains(key) ? Within([&] { return key; }, [&] { return FromJson<T>(json[key]); }) : fallback;
}

const Json& ListMember(const Json& json, const char* key) {
    // Static, because the function returns a reference and a missing key needs a list that
    // outlives the call.
    static const Json empty = Json::array();
    const Json& list = json.contains(key) ? json[key] : empty;
    if (!list.is_array()) throw JsonError(fmt::format("{}: expected a list", key));
    return list;
}

/// The target itself or, where it is or lies on a scene object, whatever there fits the field.
Ref<Object> Fit(const Ref<Object>& target, const ReferenceType& wanted) {
    // The order decides: the target itself, then its scene object, then the first component there
    // that fits. So a reference to one component can fill a field that wants another on the same
    // object. The target must not be null.
    if (wanted.Accepts(*target)) return target;
    const auto component = target.As<Component>();
    const Ref<SceneObject> object = component ? component->GetSceneObject() : target.As<SceneObject>();
    if (!object) return nullptr;
    if (wanted.Accepts(*object)) return object;
    const auto found = std::ranges::find_if(object->Components(), [&](const auto& c) { return wanted.Accepts(*c); });
    return found == object->Components().end() ? nullptr : *found;
}

/// Reads one document: first its shape, then the fields, so that references can point forwards.
class DocumentReader final : public ReadContext {
public:
    explicit DocumentReader(const SceneDocument& document) : m_document(document) {
        Types = &ContentTypes();
        RejectUnknown = true;
        if (!document.Content) throw JsonError("the document is empty");
    }

    SceneLighting ReadScene(HierarchyBuilder& builder) {
        const Json& root = *m_document.Content;
        CheckKeys(root, {"lighting", "objects"});
        for (const Json& object : ListMember(root, "objects")) ReadObject(object, nullptr, builder);
        // Only now are all ids in m_ids, so a field may name an object that stands later in the
        // document. Lighting follows for the same reason.
        for (const auto& [component, fields] : m_unread) {
            Within([&] { return component->GetSceneObject()->Path() + ": " + component->DescribedType()->Name; },
                   [&] { component->DescribedType()->Read(*fields, *component, *this); });
        }
        SceneLighting lighting;
        if (root.contains("lighting")) ReadValue(root["lighting"], lighting, *this);
        return lighting;
    }

    std::optional<Ref<Object>> Resolve(const Json& json, const ReferenceType& wanted) override {
        if (!json.is_string()) {
            // Scene objects and components can only be referred to, so other JSON is an error for
            // them. For other types the empty result leaves the value to be read in place.
            if (wanted.Type == typeid(SceneObject) || NamesComponent(json, wanted))
                throw JsonError("expected a reference");
            return std::nullopt;
        }
        const std::string_view name = json.get_ref<const std::string&>();
        const Ref<Object> target = name.starts_with('@') ? FindLocal(name.substr(1)) : FindAsset(name, wanted);
        if (!target) throw JsonError(fmt::format("\"{}\" was not found", name));
        if (auto fitting = Fit(target, wanted)) return fitting;
        throw JsonError(fmt::format("\"{}\" is no {}", name, TypeName(wanted.Type)));
    }

private:
    /// Whether reading the JSON in place would make a component, which cannot exist without an object.
    bool NamesComponent(const Json& json, const ReferenceType& wanted) const {
        // "$type" may name a more derived type than the field does. JSON that is no object has no
        // such key, and the field's own type is looked up.
        const TypeInfo* type = Types->Find(Member(json, "$type", TypeName(wanted.Type)));
        return wanted.Type == typeid(Component) || (type && Contains(type->Bases, &TypeOf<Component>()));
    }

    void ReadObject(const Json& json, const Ref<SceneObject>& parent, HierarchyBuilder& builder) {
        String name = "Object";
        Ref<SceneObject> object;
        const auto where = [&] { return (parent ? parent->Path() : String()) + '/' + name; };
        Within(where, [&] {
            // Read before the keys are checked, so that an error about them already names this
            // object; until then it is called "Object".
            name = Member<String>(json, "name", name);
            CheckKeys(json, {"name", "id", "tag", "layer", "active", "components", "children"});
            std::vector<Ref<Component>> components;
            for (const Json& entry : ListMember(json, "components")) components.push_back(ReadComponent(entry));
            object = builder.AddObject(name, parent, components);
            object->SetTag(Member<String>(json, "tag"));
            object->SetLayer(Member<int>(json, "layer"));
            object->SetActive(Member(json, "active", true));
            Remember(json, object);
            // Called only for its check, so that a "children" that is no list is reported with
            // this object's path.
            ListMember(json, "children");
        });
        // Outside Within, because each child reports its own full path and would otherwise get
        // those of its ancestors in front as well.
        for (const Json& child : ListMember(json, "children")) ReadObject(child, object, builder);
    }

    Ref<Component> ReadComponent(const Json& json) {
        CheckKeys(json, {"type", "id", "enabled", "fields"});
        const auto type = Member<String>(json, "type");
        const auto component = Types->Create(type).As<Component>();
        if (!component) throw JsonError(fmt::format("{} is not a component", type));
        // The component has no scene object yet, so this only stores the flag and no hook runs.
        component->SetEnabled(Member(json, "enabled", true));
        Remember(json, component);
        // Points into the document instead of copying; ReadScene reads it after the whole
        // hierarchy is built.
        if (json.contains("fields")) m_unread.emplace_back(component, &json["fields"]);
        return component;
    }

    void Remember(const Json& json, const Ref<Object>& target) {
        const auto id = Member<String>(json, "id");
        // Objects and components share one set of ids, so a component cannot reuse the id of an
        // object.
        if (!id.IsNull() && !m_ids.TryAdd(id, target)) throw JsonError(fmt::format("the id \"{}\" is taken", id));
    }

    Ref<Object> FindLocal(std::string_view path) const {
        // A whole match wins, even for an id that contains a slash. Otherwise "room/Desk/Lamp"
        // finds the object with the id "room" and asks it for the child "Desk/Lamp". Without a
        // slash the second lookup repeats the first and gives null.
        if (auto exact = m_ids.GetOrDefault(path)) return exact;
        const size_t slash = path.find('/');
        const auto start = m_ids.GetOrDefault(path.substr(0, slash)).As<SceneObject>();
        return start ? start->FindChild(path.substr(slash + 1)) : nullptr;
    }

    Ref<Object> FindAsset(std::string_view name, const ReferenceType& wanted) const {
        return m_document.Assets ? m_document.Assets->ResolveAsset(name, wanted) : nullptr;
    }

    const SceneDocument& m_document;
    Map<String, Ref<Object>> m_ids;
    std::vector<std::pair<Ref<Component>, const Json*>> m_unread;
};

}  // namespace

SceneLighting ReadDocument(const SceneDocument& document, HierarchyBuilder& builder) {
    // The reader is constructed inside Within, so the error for an empty document carries its name
    // too.
    return Within([&] { return document.Name; }, [&] { return DocumentReader(document).ReadScene(builder); });
}

void LoadAssetFields(Object& asset, const SceneDocument& document) {
    Within([&] { return document.Name; },
           [&] {
               // No objects are read here, so m_ids stays empty and a reference that begins with
               // '@' is reported as not found. The root of the JSON holds the fields themselves.
               DocumentReader reader(document);
               if (!asset.DescribedType()) throw JsonError(fmt::format("a {} has no fields", asset.ToString()));
               asset.DescribedType()->Read(*document.Content, asset, reader);
           });
}

}  // namespace Brask::Engine

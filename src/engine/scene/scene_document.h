#pragma once

#include <memory>
#include <string_view>

#include "core/fields.h"
#include "engine/scene/scene_object.h"

// Scenes and templates are JSON documents of this shape. Every key but a component's "type" may be left out.
//
//     {
//       "lighting": {"AmbientColor": "#303040"},              // scenes only; see SceneLighting
//       "objects": [                                          // a template has exactly one
//         {
//           "name": "Panel", "id": "panel", "tag": "", "layer": 5, "active": true,
//           "components": [
//             {"type": "Transform", "fields": {"LocalPosition": [0, 1, 0], "LocalEulerAngles": [0, 90, 0]}},
//             {"type": "SpriteRenderer", "id": "icon", "enabled": false, "fields": {"Sprite": "ui/icon_fleet"}}
//           ],
//           "children": [ ...objects... ]
//         }
//       ]
//     }
//
// "type" is a name in `ContentTypes()` and "fields" follows that type's field table. An object that lists no
// transform (or subclass of it) gets a plain one.
//
// A field that holds a `Ref` or `WeakRef`, at any depth of records and lists, is written as one of:
//   null             nothing.
//   "@id"            the object or component with that "id", anywhere in the document. Where the field wants a
//                    component and the id is an object's, it is the first component of the field's type on it.
//   "@id/Bar/Fill"   the same for a descendant, by names.
//   "name"           an asset, which the `IAssetResolver` finds. If that is a template and the field wants a component,
//                    it is the first such component on the template's root.
//   {...}            a record or asset written in place, such as a material.
namespace Brask::Engine {

/// The classes that documents may name. The `Runtime` adds the engine's own; the application adds the game's.
TypeRegistry& ContentTypes();

/// How a document reaches the assets that it names. The assets layer supplies one for each bundle.
class IAssetResolver : public virtual Object {
public:
    /// The asset of that name, or null. `wanted` is the class of the field, for names that several kinds share (a
    /// texture and its sprite). For a template, return its root object whatever is wanted.
    virtual Ref<Object> ResolveAsset(std::string_view name, const ReferenceType& wanted) = 0;
};

/// A parsed document, with what is needed to build it.
struct SceneDocument {
    /// Throws if the text is not JSON.
    static SceneDocument Parse(String name, std::string_view text, Ref<IAssetResolver> assets = nullptr);

    /// The name of the scene or template; error messages start with it.
    String Name;
    std::shared_ptr<const Json> Content;
    /// May be null when the document names no assets.
    Ref<IAssetResolver> Assets;
};

/// Builds the document's one root as a template for `Instantiate`. It belongs to no loaded scene, never wakes, and
/// lives until it is destroyed or found unused. A malformed document throws an error that names the object and field,
/// and leaves nothing behind.
Ref<SceneObject> LoadTemplate(const SceneDocument& document);

/// Destroys the templates that nothing outside them holds a `Ref` into, and returns how many. A cache should hold
/// templates by `WeakRef`, or let go of them first.
int DestroyUnusedTemplates();

/// Reads the described fields of an asset (a material, an animation graph) from a document that is just those fields,
/// resolving the assets that it names.
void LoadAssetFields(Object& asset, const SceneDocument& document);

}  // namespace Brask::Engine

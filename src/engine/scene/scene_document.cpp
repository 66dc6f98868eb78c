#include "engine/scene/scene_document.h"

#include "core/global.h"
#include "core/json.h"
#include "core/type_registry.h"
#include "engine/scene/document_reader.h"
#include "engine/scene/hierarchy_builder.h"
#include "engine/scene/references.h"
#include "engine/scene/world.h"

namespace Brask::Engine {
namespace {

/// For each object and component of a subtree, how many references to it the subtree's own make-up explains.
void CountStructuralReferences(const SceneObject& object, Map<const EngineObject*, int>& counts) {
    counts.Add(&object, 1 + CountOf(object.Components()));
    for (const auto& component : object.Components()) {
        counts.Add(component.Get(), component == object.GetTransform() ? 2 : 1);
    }
    for (const auto& child : object.Children()) CountStructuralReferences(*child, counts);
}

void CountFieldReferences(const SceneObject& object, Map<const EngineObject*, int>& counts) {
    for (const auto& component : object.Components()) {
        VisitReferences(*component, [&](const EngineObject& target) {
            if (int* count = counts.Find(&target)) ++*count;
            return true;
        });
    }
    for (const auto& child : object.Children()) CountFieldReferences(*child, counts);
}

bool IsHeldFromOutside(const SceneObject& root) {
    Map<const EngineObject*, int> explained;
    CountStructuralReferences(root, explained);
    CountFieldReferences(root, explained);
    for (const auto& [target, count] : explained) {
        if (target->RefCount() > count) return true;
    }
    return false;
}

}  // namespace

TypeRegistry& ContentTypes() {
    return Global<TypeRegistry>::Get();
}

SceneDocument SceneDocument::Parse(String name, std::string_view text, Ref<IAssetResolver> assets) {
    try {
        return {name, std::make_shared<const Json>(ParseJson(text)), std::move(assets)};
    } catch (const JsonError& error) {
        throw JsonError(fmt::format("{}: {}", name, error.Message()));
    }
}

Ref<SceneObject> LoadTemplate(const SceneDocument& document) {
    HierarchyBuilder builder;
    ReadDocument(document, builder);
    if (builder.Roots().size() != 1) throw JsonError(fmt::format("{}: a template has one root object", document.Name));
    builder.Place(nullptr, World::Get().Templates());
    return builder.Roots().front();
}

int DestroyUnusedTemplates() {
    const auto& templates = World::Get().Templates()->Roots();
    const int before = CountOf(templates);
    // Newest first: a template is loaded after those that it refers to, and lets go of them when it is freed.
    for (int i = before - 1; i >= 0; --i) {
        if (!IsHeldFromOutside(*templates[i])) DestroyNow(templates[i]);
    }
    return before - CountOf(templates);
}

}  // namespace Brask::Engine

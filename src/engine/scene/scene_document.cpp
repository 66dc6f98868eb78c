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

/// How many references there are to one object or component of a template, and how many the template itself holds.
struct Tally {
    int Total;
    int Own;
};
using Tallies = Map<const EngineObject*, Tally>;

void CountStructuralReferences(const SceneObject& object, Tallies& tallies) {
    tallies.Add(&object, {object.RefCount(), 1 + CountOf(object.Components())});
    for (const auto& component : object.Components()) {
        tallies.Add(component.Get(), {component->RefCount(), component == object.GetTransform() ? 2 : 1});
    }
    for (const auto& child : object.Children()) CountStructuralReferences(*child, tallies);
}

void CountFieldReferences(const SceneObject& object, Tallies& tallies) {
    for (const auto& component : object.Components()) {
        VisitReferences(*component, [&](const EngineObject& target) {
            // The walk holds one reference of its own, and a second for a weak member or a property. Neither of those
            // is known to own its target, so they do not count: in doubt, the template is kept.
            Tally* tally = tallies.Find(&target);
            if (tally && target.RefCount() == tally->Total + 1) ++tally->Own;
            return true;
        });
    }
    for (const auto& child : object.Children()) CountFieldReferences(*child, tallies);
}

bool IsHeldFromOutside(const SceneObject& root) {
    Tallies tallies;
    CountStructuralReferences(root, tallies);
    CountFieldReferences(root, tallies);
    return std::ranges::any_of(tallies.Values(), [](const Tally& tally) { return tally.Total > tally.Own; });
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
    builder.Place(nullptr, World::Instance().Templates());
    return builder.Roots().front();
}

int DestroyUnusedTemplates() {
    const auto& templates = World::Instance().Templates()->Roots();
    const int before = CountOf(templates);
    // Newest first: a template is loaded after those that it refers to, and lets go of them when it is freed.
    for (int i = before - 1; i >= 0; --i) {
        if (!IsHeldFromOutside(*templates[i])) DestroyNow(templates[i]);
    }
    return before - CountOf(templates);
}

}  // namespace Brask::Engine

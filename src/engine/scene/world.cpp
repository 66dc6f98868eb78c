/*
 * Keeps the loaded scenes in a list, and beside it a persistent and a template scene that Unload
 * does not touch, since it acts only on listed ones. Work given to Enqueue waits until
 * RunOperations, which records its scene or error and then raises its completion. Scenes are
 * emptied through DestroyRoots, except in the destructor, which releases components directly.
 */
#include "engine/scene/world.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "core/small_blocks.h"
#include "engine/scene/document_reader.h"
#include "engine/scene/hierarchy_builder.h"

namespace Brask::Engine {

World& World::Instance() {
    return Global<World>::Get();
}

World::World() {
    m_persistent->m_loaded = true;
}

World::~World() {
    m_loaded.push_back(m_persistent);
    m_loaded.push_back(m_templates);
    // Components are gathered from all scenes first and released only once every root list has
    // been emptied.
    std::vector<Ref<Component>> released;
    for (const auto& scene : m_loaded) {
        scene->m_loaded = false;
        for (const auto& root : std::exchange(scene->m_roots, {})) root->ReleaseSubtree(released);
    }
    for (const auto& component : released) component->Release();
    for (const auto& operation : m_operations) operation->Completed.Clear();
}

const Ref<Scene>& World::Active() {
    // The active scene is chosen lazily: after an unload has cleared it, the first loaded scene
    // takes over, or a new empty one if none is left.
    if (!m_active) m_active = m_loaded.empty() ? Create("Untitled") : m_loaded.front();
    return m_active;
}

bool World::SetActive(const Ref<Scene>& scene) {
    if (!Contains(m_loaded, scene)) return false;
    m_active = scene;
    return true;
}

Ref<Scene> World::Create(String name) {
    auto scene = Make<Scene>(std::move(name));
    scene->m_loaded = true;
    m_loaded.push_back(scene);
    return scene;
}

Ref<Scene> World::Load(const SceneDocument& document, LoadSceneMode mode) {
    HierarchyBuilder builder;
    // Read before any scene is touched: if this throws, the loaded scenes and the active one stay
    // as they were.
    const SceneLighting lighting = ReadDocument(document, builder);

    Active();  // An additive scene does not become the active one just by being the first.
    // A copy, because Unload shrinks the list, and taken before Create so that the new scene is
    // not among those unloaded.
    const std::vector<Ref<Scene>> previous = m_loaded;
    const Ref<Scene> scene = Create(document.Name);
    scene->Lighting = lighting;
    if (mode == LoadSceneMode::Single) {
        // Active before the old scenes go, so destroy hooks that ask for the active scene get the
        // new one.
        m_active = scene;
        for (const auto& old : previous) Unload(old);
    }
    builder.Place(nullptr, scene);
    builder.Activate();
    CatchAndLog("the scene-loaded event", [&] { SceneLoaded.Raise(scene, mode); });
    return scene;
}

void World::Unload(const Ref<Scene>& scene) {
    // The argument may refer to an element of the list or to the active scene, both of which
    // change below; this reference keeps the scene alive to the end.
    const Ref<Scene> held = scene;
    if (!RemoveFirst(m_loaded, held)) return;
    if (m_active == held) m_active = nullptr;
    DestroyRoots(*held);
    held->m_loaded = false;
    // What the scene was made of has gone back to the blocks kept for reuse, in the order it went: put in order, they
    // let what the next view makes lie together in memory.
    Detail::OrderFreedBlocks();
}

Ref<SceneOperation> World::Enqueue(Delegate<Ref<Scene>()> work) {
    auto operation = Make<SceneOperation>();
    operation->m_work = std::move(work);
    m_operations.push_back(operation);
    return operation;
}

void World::RunOperations() {
    if (m_operations.empty()) return;
    // Work queued while these run waits for the next call. Higher priorities go first, equal ones
    // in the order they were queued.
    std::vector<Ref<SceneOperation>> pending = m_operations;
    StableSort(pending, [](const auto& a, const auto& b) { return Compare(b->Priority, a->Priority); });
    for (const auto& operation : pending) {
        // Stays in the queue and is looked at again on the next call.
        if (!operation->AllowActivation) continue;
        RemoveFirst(m_operations, operation);
        try {
            operation->m_scene = std::exchange(operation->m_work, nullptr)();
        } catch (const std::exception& error) {
            operation->m_error = error.what();
            EngineLog::Exception(error, "loading a scene");
        }
        // Set after a failure too, so whoever waits is told either way and finds the error text.
        operation->m_done = true;
        CatchAndLog("a scene operation's completion", [&] { operation->Completed.Raise(); });
        operation->Completed.Clear();
    }
}

template <class... Hook>
void World::Broadcast(Hook... hook) {
    for (const auto& component : Scenes::FindComponents<Component>()) {
        // Checked right before each call, since an earlier hook may have changed the component's
        // state.
        if (component && component->IsAwake()) component->RunHook(hook...);
    }
}

void World::BroadcastFocus(bool focused) {
    Broadcast(&Component::OnFocusChanged, focused);
}

void World::BroadcastPause(bool paused) {
    Broadcast(&Component::OnPauseChanged, paused);
}

void World::BroadcastQuit() {
    Broadcast(&Component::OnQuitting);
}

void World::DestroyAll() {
    for (const auto& scene : std::vector(m_loaded)) Unload(scene);
    DestroyRoots(*m_persistent);
    // Destroy hooks of the persistent objects may have made new ones.
    for (const auto& scene : std::vector(m_loaded)) Unload(scene);
    DestroyRoots(*m_templates);
}

void World::DestroyRoots(Scene& scene) {
    const auto isSpared = [](const auto& root) { return !root->m_dying; };
    // Destroy hooks can add roots, so passes repeat until every root left is already dying. Each
    // pass walks a copy and skips roots that have left the scene meanwhile.
    while (std::ranges::any_of(scene.m_roots, isSpared)) {
        for (const auto& root : std::vector(scene.m_roots)) {
            if (root->GetScene() == &scene) DestroyNow(root);
        }
    }
}

}  // namespace Brask::Engine

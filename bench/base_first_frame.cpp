#include <benchmark/benchmark.h>

#include "app/register_types.h"
#include "core/clock.h"
#include "core/global.h"
#include "engine/animation/animator.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/load_operation.h"
#include "engine/assets/resources.h"
#include "engine/assets/shader_variant_collection.h"
#include "engine/render/i_renderer.h"
#include "engine/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

// The first frame of the live base: its scene loaded from the packed content, with a building of each kind in its
// slots, and drawn for real in an offscreen window at a phone's size. Its floor draws the same base again, once all
// of it is loaded and on the graphics card: what is left is the cost of loading.

namespace Brask {
namespace {

constexpr const char* Kinds[] = {"headquarters", "shipyard",  "hangar",   "vault",      "cantina",    "ship_repair",
                                 "credits",      "ferralloy", "chromium", "polymerite", "xenthar_gas"};

/// The offscreen window, the game's content types and the packed bundles, which `make bench` packs.
struct LiveContent {
    LiveContent() {
        Clock::UseStepped(DateTime(2030, 1, 1, 12, 0, 0));
        RegisterTypes(Engine::ContentTypes());
        Runtime.emplace(
            Engine::RuntimeOptions{.Display = Engine::DisplayMode::Offscreen, .Width = 1280, .Height = 720});
        const Path bundles = Engine::Resources::Folder() / ".." / "server" / "Android";
        if (!std::filesystem::is_directory(bundles)) return;
        for (const auto& file : std::filesystem::directory_iterator(bundles)) {
            if (file.path().extension() != ".bundle") continue;
            if (auto bundle = Engine::AssetBundle::LoadFromFile(file.path())) Bundles.push_back(std::move(bundle));
        }
    }

    ~LiveContent() {
        for (const auto& bundle : Bundles) bundle->Unload();
        Bundles.clear();
        Runtime.reset();
        TearDownGlobals();
        Clock::UseSystem();
    }

    /// The bundle that holds the base, which holds the buildings too.
    Ref<Engine::AssetBundle> BaseBundle() const {
        for (const auto& bundle : Bundles) {
            if (bundle->FindScene("PlayerBase_Dominion")) return bundle;
        }
        return nullptr;
    }

    /// Builds the programs of the shader collection that the boot warms before the game's first screen.
    bool WarmUp() {
        for (const auto& bundle : Bundles) {
            if (const auto shaders = bundle->LoadAsset<Engine::ShaderVariantCollection>("CoreScenes")) {
                shaders->WarmUp();
                Draw();
                return true;
            }
        }
        return false;
    }

    /// Loads the base anew, puts a building in each slot as the base's view of the player's buildings does, and draws.
    void LoadAndDraw(Engine::AssetBundle& bundle) {
        Base = Engine::Scenes::Load(*bundle.FindScene("PlayerBase_Dominion"), Engine::LoadSceneMode::Single);
        for (int slot = 0; slot < std::ssize(Kinds); ++slot) {
            const auto where = Engine::SceneObject::Find(fmt::format("Slots/bld_taf_slot_{}", slot));
            const auto building = bundle.LoadAsset<Engine::SceneObject>(fmt::format("bld_dominion_{}", Kinds[slot]));
            if (where && building) Engine::Instantiate(building, where);
        }
        Draw();
    }

    /// Fires the state's trigger on every building's animator, as the base's view of a building does, and lets the
    /// animators take it.
    void SetBuildingStates(std::string_view state) {
        if (state == "None") {
            for (int slot = 0; slot < std::ssize(Kinds); ++slot) {
                const auto where = Engine::SceneObject::Find(fmt::format("Slots/bld_taf_slot_{}", slot));
                if (!where) continue;
                for (const auto& animator : where->GetComponentsInChildren<Engine::Animator>()) {
                    animator->SetEnabled(false);
                    animator->GetSceneObject()->FindChild("State")->SetActive(false);
                }
            }
            return Draw();
        }
        for (int slot = 0; slot < std::ssize(Kinds); ++slot) {
            const auto where = Engine::SceneObject::Find(fmt::format("Slots/bld_taf_slot_{}", slot));
            if (!where) continue;
            for (const auto& animator : where->GetComponentsInChildren<Engine::Animator>()) animator->SetTrigger(state);
        }
        Draw();
    }

    void Draw() {
        Clock::Step(1.0 / 60);
        Runtime->DrawNextFrame();
        Runtime->RunFrame();
    }

    /// Leaves the base and lets go of what it loaded, so that the next load starts from the bundle's files.
    void Leave() {
        Engine::Scenes::SetActive(Engine::Scenes::Create("Empty"));
        Engine::Scenes::Unload(std::exchange(Base, nullptr));
        for (const auto unload = Engine::Resources::UnloadUnusedAssets(); !unload->IsDone();) Draw();
        Draw();
    }

    std::optional<Engine::Runtime> Runtime;
    std::vector<Ref<Engine::AssetBundle>> Bundles;
    Ref<Engine::Scene> Base;
};

void BaseFirstFrame(benchmark::State& state) {
    LiveContent content;
    const auto bundle = content.BaseBundle();
    if (!bundle) return state.SkipWithError("The packed content has no base; build the target `content`");
    for (auto _ : state) {
        content.LoadAndDraw(*bundle);
        state.PauseTiming();
        content.Leave();
        state.ResumeTiming();
    }
}
BENCHMARK(BaseFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The very first frame of the base in a process, which builds every program it draws with, and the same after the
/// boot's warm-up has built those of its shader collection.
void BaseVeryFirstFrame(benchmark::State& state, bool warm) {
    LiveContent content;
    const auto bundle = content.BaseBundle();
    if (!bundle) return state.SkipWithError("The packed content has no base; build the target `content`");
    if (warm && !content.WarmUp()) return state.SkipWithError("The packed content has no shader collection");
    for (auto _ : state) content.LoadAndDraw(*bundle);
}
BENCHMARK_CAPTURE(BaseVeryFirstFrame, Cold, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BaseVeryFirstFrame, AfterWarmUp, true)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The same base, drawn again, with every building at work: each beacon pulses and turns.
void BaseFirstFrameFloor(benchmark::State& state) {
    LiveContent content;
    const auto bundle = content.BaseBundle();
    if (!bundle) return state.SkipWithError("The packed content has no base; build the target `content`");
    content.LoadAndDraw(*bundle);
    content.SetBuildingStates("Active");
    for (auto _ : state) content.Draw();
    state.counters["DrawCalls"] = content.Runtime->Renderer().Statistics().DrawCalls;
}
BENCHMARK(BaseFirstFrameFloor)->Unit(benchmark::kMillisecond);

/// The same, with the buildings in another state: idle ones show a slowly blinking lamp, upgraded ones a cage, sparks
/// and a quickly blinking lamp.
void BaseFloorInState(benchmark::State& state, std::string_view buildings) {
    LiveContent content;
    const auto bundle = content.BaseBundle();
    if (!bundle) return state.SkipWithError("The packed content has no base; build the target `content`");
    content.LoadAndDraw(*bundle);
    content.SetBuildingStates(buildings);
    for (auto _ : state) content.Draw();
}
BENCHMARK_CAPTURE(BaseFloorInState, Idle, "Inactive")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BaseFloorInState, Upgrading, "Upgrading")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BaseFloorInState, None, "None")->Unit(benchmark::kMillisecond);

/// The base left alone with a building of each kind at work, at 30 frames a second: its decorative traffic flies and
/// its beacons blink, and each frame draws again only what they change. The processor time is the process's, so that
/// it counts a software device's drawing threads; the counters give the share of frames drawn and of the screen each.
void BaseStillFrame(benchmark::State& state) {
    LiveContent content;
    const auto bundle = content.BaseBundle();
    if (!bundle) return state.SkipWithError("The packed content has no base; build the target `content`");
    content.LoadAndDraw(*bundle);
    content.SetBuildingStates("Active");
    const auto frame = [&] {
        Clock::Step(1.0 / 30);
        content.Runtime->RunFrame();
    };
    for (int i = 0; i < 300; ++i) frame();
    double drawn = 0, screen = 0;
    for (auto _ : state) {
        frame();
        if (!content.Runtime->WasDrawn()) continue;
        ++drawn;
        double area = 0;
        for (const auto& part : content.Runtime->Renderer().Statistics().Redrawn) area += part.Width * part.Height;
        screen += content.Runtime->Renderer().Statistics().Redrawn.empty() ? 1.0 : area / (1280.0 * 720.0);
    }
    state.counters["Drawn"] = drawn / static_cast<double>(state.iterations());
    state.counters["ScreenDrawn"] = drawn > 0 ? screen / drawn : 0;
}
BENCHMARK(BaseStillFrame)->Unit(benchmark::kMillisecond)->Iterations(900)->MeasureProcessCPUTime();

}  // namespace
}  // namespace Brask

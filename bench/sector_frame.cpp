#include <benchmark/benchmark.h>

#include "components/definitions/items.h"
#include "components/instances/sector_position_data.h"
#include "components/messages/fleets.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "core/clock.h"
#include "core/global.h"
#include "core/small_blocks.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/shader.h"
#include "engine/runtime.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "world/fleets/fleet_game_objects.h"
#include "world/fleets/fleet_path.h"

// One frame of the sector map with N fleets in flight: the entity store's pass, the fleet views flying their ships,
// the drawn paths, culling and the draw list, drawn by the renderer that draws nothing. Its floor moves the same fleets
// along their paths and nothing else.

namespace Brask {
namespace {

constexpr int64_t TripMillis = 60000;
constexpr int64_t FrameMillis = 16;
/// Every fleet is in flight for this long from the start, after which the runs go back to the start.
constexpr int64_t CycleMillis = TripMillis / 2;

class BenchTime final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return Millis; }
    int64_t Millis = 0;
};

class LoadedHandle final : public IAssetHandle {
public:
    explicit LoadedHandle(Ref<Engine::SceneObject> asset) : m_asset(std::move(asset)) {}
    const String& AssetName() const override { return m_name; }
    Ref<Object> Asset() const override { return m_asset; }
    Ref<Object> Placeholder() const override { return nullptr; }
    AssetStatus Status() const override { return AssetStatus::Loaded; }
    void UpdatePriority(int, bool) override {}
    void AddOnStatusChange(OnAssetStatusChangeDelegate callback) override { callback(this); }
    void RemoveOnStatusChange(const OnAssetStatusChangeDelegate&) override {}

private:
    String m_name;
    Ref<Engine::SceneObject> m_asset;
};

/// Bundles that hold one ship model.
class ShipBundles final : public IAssetBundleManager {
public:
    explicit ShipBundles(Ref<Engine::SceneObject> ship) : m_ship(std::move(ship)) {}
    Ref<IAssetHandle> RequestAssetOfType(const String&, const ReferenceType&, int) override {
        return Make<LoadedHandle>(m_ship);
    }
    void ReleaseAssetHandle(const Ref<IAssetHandle>&) override {}
    void Initialize(const Ref<IApplicationManager>&, const Ref<IDownloader>&, const String&,
                    const Ref<Brask::AssetManifestInstance>&, const Ref<IErrorHandlerService>&) override {}
    Ref<Brask::AssetManifestInstance> AssetManifestInstance() const override { return {}; }
    std::vector<Ref<IAssetBundleInstance>> DownloadBundlesWithTags(const std::vector<String>&,
                                                                   DownloadPriority) override {
        return {};
    }
    bool IsAssetAccessible(std::string_view) const override { return true; }
    std::vector<String> FindAssets(std::string_view) const override { return {}; }
    AssetHandles LoadAllAssetsFromBundlesWithBundleName(const std::vector<String>&) override { return {}; }
    AssetHandles LoadAllAssetsFromBundlesWithTags(const std::vector<String>&) override { return {}; }
    void LoadAllPlaceholderAssets() override {}
    Ref<LoadSceneOperation> LoadScene(const String&, const LoadSceneParams&, int) override { return {}; }
    void UnloadScene(const String&) override {}
    void UnloadSceneDelayed(const String&) override {}
    bool AreTemporaryResourcesAllocated() const override { return false; }
    void InitiateUnloadUnusedAssets() override {}

private:
    Ref<Engine::SceneObject> m_ship;
};

Ref<SectorPositionData> At(float x, float y) {
    auto position = Make<SectorPositionData>();
    position->Sector = RuntimeEntityRef(EntityId("sector"));
    position->Position = {x, y};
    return position;
}

/// Fleet i crosses the sector on its own line, starting up to half of the way along.
std::pair<Vector2, Vector2> LineOf(int i) {
    const float y = static_cast<float>(i % 50) * 8 - 200;
    const float x = static_cast<float>(i / 50) * 6 - 60;
    return {{x - 300, y}, {x + 300, y + 40}};
}

/// The sector with that many fleets, their views and paths, and a camera over it.
struct Sector {
    explicit Sector(int fleets) {
        // As the game does once a view is unloaded, before the next is made: a run's sectors do not lie wherever the
        // benchmarks before them left freed memory.
        Detail::OrderFreedBlocks();
        Clock::UseStepped(DateTime(2030, 1, 1, 12, 0, 0));
        Runtime.emplace(Engine::RuntimeOptions{.Display = Engine::DisplayMode::None});
        const auto camera = Engine::SceneObject::Create("Camera")->AddComponent<Engine::Camera>();
        camera->GetTransform()->SetPosition({0, 300, -210});
        camera->GetTransform()->SetEulerAngles({55, 0, 0});

        Services->Register<IEventDispatcherService>(Make<EventDispatcherService>());
        Services->Register<IEntityManagerService>(Make<EntityManagerService>(Make<EntityTemplateProvider>(Database)));
        Services->Register<IDefinitionDatabase>(Database);
        Services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(Database));
        Services->Register<ITimeProvider>(Time);
        const auto material = Make<Engine::Material>(Engine::Shader::Find(Engine::ShaderNames::Lit));
        const auto ship = Engine::SceneObject::Create("ship");
        ship->SetActive(false);
        const auto hull = ship->AddComponent<Engine::MeshRenderer>();
        hull->SetMesh(Engine::Mesh::CreateCube());
        hull->SetSharedMaterial(material);
        Services->Register<IAssetBundleManager>(Make<ShipBundles>(ship));
        const auto unit = Make<EntityTemplate>("unit");
        auto unitData = Make<UnitDefinitionData>();
        unitData->Unit = Make<UnitData>();
        unitData->Unit->PrefabName = "ship";
        unit->AddData(unitData);
        Database->AddDefinition("unit", unit);

        const auto pathTemplate = Engine::SceneObject::Create("path");
        pathTemplate->SetActive(false);
        pathTemplate->AddComponent<Engine::MeshRenderer>()->SetSharedMaterial(material);
        pathTemplate->AddComponent<FleetPathController>();
        Paths = Make<FleetPathsManager>(*Services, nullptr, pathTemplate, EntityId("sector"));

        for (int i = 0; i < fleets; ++i) {
            const auto [from, to] = LineOf(i);
            const int64_t start = -(i * 997 % (TripMillis / 2));
            auto travel = Make<FleetTravelData>();
            for (const auto& [time, point] : {std::pair(start, from), std::pair(start + TripMillis, to)}) {
                auto key = Make<PositionKeyData>();
                key->Time = time;
                key->Position = At(point.x, point.y);
                travel->PositionKeys.push_back(key);
            }
            auto summary = Make<FleetSummaryData>();
            summary->UnitToShow = "unit";
            const EntityId id(fmt::format("fleet-{}", i));
            Services->EntityManager()->UpdateEntityData(id, {}, {summary, travel});
            Services->EntityManager()->Update();
            const auto entity = Services->EntityManager()->GetEntity(id);
            const auto object = Engine::SceneObject::Create("sec_Fleet_Visualizer");
            auto view = object->AddComponent<FleetGameObjectController>();
            view->ShipNode = Engine::SceneObject::Create("ShipNode", object);
            EntityComponent::Setup(*object, entity, *Services);
            Paths->AddPath(entity);
            Travels.push_back({from, to, start, object->GetTransform()});
        }
        Step();
    }

    ~Sector() {
        Paths->OnCleanUp();
        Runtime.reset();
        TearDownGlobals();
    }

    void Step() {
        Time->Millis += FrameMillis;
        Clock::Step(FrameMillis / 1000.0);
        Services->EntityManager()->Update();
        Runtime->RunFrame();
    }

    /// Past the cycle, sets the time back to the start, with one frame there, untimed.
    void Rewind(benchmark::State& state, bool withFrame) {
        if (Time->Millis < CycleMillis) return;
        state.PauseTiming();
        Time->Millis = 0;
        if (withFrame) Step();
        state.ResumeTiming();
    }

    struct Travel {
        Vector2 From, To;
        int64_t Start;
        Ref<Engine::Transform> Transform;
    };

    std::optional<Engine::Runtime> Runtime;
    Ref<ServiceContext> Services = Make<ServiceContext>();
    Ref<DefinitionDatabase> Database = Make<DefinitionDatabase>();
    Ref<BenchTime> Time = Make<BenchTime>();
    Ref<FleetPathsManager> Paths;
    std::vector<Travel> Travels;
};

void SectorFrame(benchmark::State& state) {
    Sector sector(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        sector.Rewind(state, true);
        sector.Step();
    }
    state.counters["Paths"] = static_cast<double>(sector.Paths->Renderers().size());
}
// A frame this short that waits on memory varies with whatever else the machine does: each figure is the median of a
// few repetitions.
constexpr int Repetitions = 5;

BENCHMARK(SectorFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

/// The least such a frame takes: each fleet's position worked out from its two keys and written to its object.
void SectorFrameFloor(benchmark::State& state) {
    Sector sector(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        sector.Rewind(state, false);
        sector.Time->Millis += FrameMillis;
        const auto now = static_cast<float>(sector.Time->Millis);
        for (auto& travel : sector.Travels) {
            const float t = std::clamp((now - static_cast<float>(travel.Start)) / TripMillis, 0.0f, 1.0f);
            const Vector2 at = travel.From + (travel.To - travel.From) * t;
            travel.Transform->SetLocalPosition({at.x, 0, at.y});
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SectorFrameFloor)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace Brask

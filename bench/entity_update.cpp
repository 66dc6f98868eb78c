/*
 * Measures what it costs to replace one component on each entity through the entity manager,
 * beside the same job on a plain hash map and an update with nothing to do. `Store` creates the
 * entities and settles them with one update before the timing. The update benchmark then hands in
 * all replacements, runs the manager once, and checks at the end that the interested processor saw
 * each of them.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>

#include "foundation/entity/entity_manager.h"

// One iteration updates each of N entities once, in random order.

namespace Brask {
namespace {

constexpr int ProcessorCount = 10;

std::vector<EntityId> MakeIds(int64_t count) {
    std::vector<EntityId> ids;
    for (int64_t i = 0; i < count; ++i) ids.push_back(EntityId::NewEntityId());
    return ids;
}

// The fixed seed repeats the same order in each run, and the shuffle keeps the visits from
// following the order of creation.
void Shuffle(std::vector<EntityId>& ids) {
    std::shuffle(ids.begin(), ids.end(), std::mt19937(1));
}

// A step of 1 makes the sum of steps equal to the number of modifications seen.
struct Position : InstanceData<Position> {
    int Step = 1;
};

// Answers the same for every entity, by the flag it was built with, and adds up the steps of those
// reported as modified.
class PositionProcessor final : public DataProcessor, public IDataModifiedProcessor {
public:
    PositionProcessor(IServiceContext& services, bool isInterested)
        : DataProcessor(services), m_isInterested(isInterested) {}

    int64_t Steps = 0;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>&) override { return m_isInterested; }
    void OnDataModified(const Ref<RuntimeEntity>& entity) override { Steps += entity->Current<Position>()->Step; }

    bool m_isInterested;
};

/// N entities and ten processors, of which only the last holds them.
struct Store {
    explicit Store(int64_t count) : Ids(MakeIds(count)) {
        for (int i = 1; i <= ProcessorCount; ++i) {
            // `Interested` is overwritten in each pass, so it ends as the tenth processor, the one
            // built with `true`.
            Interested = Make<PositionProcessor>(*Services, i == ProcessorCount);
            Interested->Initialize();
            Manager->AddProcessor(Interested);
        }
        for (const auto& id : Ids) Manager->CreateEntity(id, nullptr, {Make<Position>()});
        Manager->Update();
        // Cleared after the update above, so that nothing counted during creation enters the check
        // in `EntityUpdate`.
        Interested->Steps = 0;
        Shuffle(Ids);
    }

    std::vector<EntityId> Ids;
    Ref<ServiceContext> Services = Make<ServiceContext>();
    Ref<EntityManager> Manager = Make<EntityManager>();
    Ref<PositionProcessor> Interested;
};

void EntityUpdate(benchmark::State& state) {
    const Store store(state.range(0));
    const String noTemplate;
    DataList replacement(1);
    for (auto _ : state) {
        for (const auto& id : store.Ids) {
            // The one-element list is reused, but each entity gets a new component; the floor pays
            // for the same allocation.
            replacement[0] = Make<Position>();
            store.Manager->UpdateEntityData(id, noTemplate, replacement);
        }
        store.Manager->Update();
    }
    // One step is due per entity and iteration: 50 iterations over 1000 entities must give 50000.
    if (store.Interested->Steps != state.iterations() * state.range(0)) state.SkipWithError("Updates were lost");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

struct PlainPosition {
    int Step = 1;
};

struct Observer {
    virtual ~Observer() = default;
    virtual void OnModified(const PlainPosition& position) { Steps += position.Step; }

    int64_t Steps = 0;
};

/// Finds text keys by a view, without a copy.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
};

/// The least that the job takes: a hash map by id text, a new component on the heap, one virtual call.
void EntityUpdateFloor(benchmark::State& state) {
    auto ids = MakeIds(state.range(0));
    std::unordered_map<std::string, std::unique_ptr<PlainPosition>, TextHash, std::equal_to<>> positions;
    for (const auto& id : ids) positions.emplace(id.Id().Str(), std::make_unique<PlainPosition>());
    Shuffle(ids);
    Observer counter;
    Observer* observer = &counter;
    // Hides from the compiler which object the pointer refers to, so that the call below stays a
    // virtual one.
    benchmark::DoNotOptimize(observer);
    for (auto _ : state) {
        for (const auto& id : ids) {
            // The result is used without a check, which holds because each id was put in the map
            // before the timing.
            auto& position = positions.find(id.Text())->second;
            position = std::make_unique<PlainPosition>();
            observer->OnModified(*position);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The store has already taken in its entities, so this times `Update` with no new changes; the
// three sizes show whether that cost grows with the entities held.
void EntityIdleUpdate(benchmark::State& state) {
    const Store store(state.range(0));
    for (auto _ : state) store.Manager->Update();
}

BENCHMARK(EntityUpdate)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(EntityUpdateFloor)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(EntityIdleUpdate)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
}  // namespace Brask

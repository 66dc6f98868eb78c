// The dev server's friend lists among many links, against the least that any server must do with the same rows.
// `FriendListsStart` opens the lists from their rows; its floor reads the rows. `FriendChange` makes and takes away
// one link; its floor writes and removes one row. Each ratio stays the same from the smaller count to the larger:
// a start linear in the links, a change whose cost does not grow with them.

#include <benchmark/benchmark.h>

#include "core/crypto.h"
#include "devserver/platform/friendships.h"

namespace Brask {
namespace {

using namespace DevServer;

/// A folder of its own with a store of `count` links, of callers who block 400 others each, removed when done.
class KeptLinks {
public:
    explicit KeptLinks(int64_t count)
        : m_folder(std::filesystem::temp_directory_path() / ("brask-bench-" + NewGuid().Str())) {
        std::filesystem::create_directories(m_folder);
        Store store(m_folder / "store.db");
        Store::Transaction transaction(store);
        for (int64_t link = 0; link < count; ++link) {
            const Json pair = Json::array({fmt::format("a{}", link / 400), fmt::format("b{}", link % 400)});
            store.Put(std::string(Prefix) + PrintJson(pair).Str(), pair);
        }
        transaction.Commit();
    }
    ~KeptLinks() { std::filesystem::remove_all(m_folder); }

    static constexpr std::string_view Prefix = "doc/friends.json/blockedLinks/";
    const Path& Folder() const { return m_folder; }

private:
    Path m_folder;
};

/// The lists as the platform keeps them.
struct Lists {
    explicit Lists(const Path& folder) : Kept(folder / "store.db") {}

    Store Kept;
    Platform::Accounts Players{Kept, Kept.File().parent_path() / "accounts.json", nullptr};
    Platform::EventLog Events;
    std::optional<Platform::Friendships> Friends;
};

void FriendListsStart(benchmark::State& state) {
    const KeptLinks links(state.range(0));
    Lists lists(links.Folder());
    for (auto _ : state)
        lists.Friends.emplace(lists.Kept, links.Folder() / "friends.json", lists.Players, lists.Events);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// Reads every row and looks at each pair.
void FriendListsStartFloor(benchmark::State& state) {
    const KeptLinks links(state.range(0));
    Lists lists(links.Folder());
    for (auto _ : state) {
        size_t pairs = 0;
        for (const auto& [name, pair] : lists.Kept.All(KeptLinks::Prefix)) pairs += pair.size() == 2 ? 1 : 0;
        benchmark::DoNotOptimize(pairs);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void FriendChange(benchmark::State& state) {
    const KeptLinks links(state.range(0));
    Lists lists(links.Folder());
    lists.Friends.emplace(lists.Kept, links.Folder() / "friends.json", lists.Players, lists.Events);
    const Json block{{"action", "block"}, {"other", "b0"}}, unblock{{"action", "unblock"}, {"other", "b0"}};
    for (auto _ : state) {
        lists.Friends->Change({"z", block});
        lists.Friends->Change({"z", unblock});
    }
}

/// Writes one row and removes it, each in a transaction of its own.
void FriendChangeFloor(benchmark::State& state) {
    const KeptLinks links(state.range(0));
    Lists lists(links.Folder());
    const std::string row = std::string(KeptLinks::Prefix) + R"(["z","b0"])";
    for (auto _ : state) {
        lists.Kept.Put(row, Json::array({"z", "b0"}));
        lists.Kept.Remove(row);
    }
}

BENCHMARK(FriendListsStart)->Arg(10'000)->Arg(40'000)->Unit(benchmark::kMillisecond);
BENCHMARK(FriendListsStartFloor)->Arg(10'000)->Arg(40'000)->Unit(benchmark::kMillisecond);
BENCHMARK(FriendChange)->Arg(10'000)->Arg(40'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FriendChangeFloor)->Arg(10'000)->Arg(40'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Brask

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "core/containers.h"
#include "core/inline_first_allocator.h"
#include "core/inline_vector.h"
#include "core/small_blocks.h"

namespace Brask {
namespace {

// Small tables are scanned and larger ones indexed; a run of adds and removals crosses between the two both ways.
TEST(MapTest, KeepsInsertionOrderAndFindsEveryKeyAsItGrowsAndShrinks) {
    Map<int, int> map;
    std::vector<std::pair<int, int>> model;  // In insertion order.
    const auto check = [&](const std::string& step) {
        ASSERT_EQ(map.Count(), static_cast<int>(model.size())) << step;
        ASSERT_EQ(std::vector(map.begin(), map.end()), model) << step;
        for (const auto& [key, value] : model) ASSERT_EQ(map.GetOrDefault(key, -1), value) << step;
        ASSERT_FALSE(map.Contains(-5)) << step;
    };
    for (int key = 0; key < 40; ++key) {
        map.Add(key, key * 10);
        model.emplace_back(key, key * 10);
        check(fmt::format("add {}", key));
        EXPECT_THROW(map.Add(key, 0), ArgumentError);
    }
    for (int key = 0; key < 40; key += 2) {
        EXPECT_TRUE(map.Remove(key));
        EXPECT_FALSE(map.Remove(key));
        std::erase_if(model, [&](const auto& entry) { return entry.first == key; });
        check(fmt::format("remove {}", key));
    }
    for (int key = 100; key < 140; ++key) {  // Fills the holes' room again, then shrinks to a scanned table.
        map.Set(key, 1);
        model.emplace_back(key, 1);
        if (key % 2) {
            map.Remove(model.front().first);
            model.erase(model.begin());
        }
        check(fmt::format("refill {}", key));
    }
    while (model.size() > 1) {
        map.Remove(model.back().first);
        model.pop_back();
    }
    map.Add(7, 7);
    model.emplace_back(7, 7);
    check("small again");

    Set<String> set{"b", "a"};
    set.Reserve(100);
    EXPECT_FALSE(set.Add("a"));
    EXPECT_TRUE(set.Contains(std::string_view("b")));
    EXPECT_THAT(set.ToVector(), testing::ElementsAre("b", "a"));
}

TEST(MapTest, GetOrAddMakesTheValueOnlyForAMissingKey) {
    Map<String, int> map;
    int made = 0;
    const auto make = [&] { return ++made * 10; };
    EXPECT_EQ(map.GetOrAdd("b", make), 10);
    EXPECT_EQ(map.GetOrAdd("a", make), 20);
    EXPECT_EQ(map.GetOrAdd(std::string_view("b"), make), 10);
    for (int i = 0; i < 20; ++i) map.GetOrAdd(std::to_string(i), make);  // Past the scanned size, to the index.
    EXPECT_EQ(map.GetOrAdd("a", make), 20);
    EXPECT_EQ(made, 22);
    EXPECT_EQ(map.Count(), 22);
    EXPECT_EQ(map.Keys().front(), "b");
}

// A map read whole, scanned or indexed, behaves as one filled by adds: it finds every key and takes more, and a key
// that repeats leaves it empty.
TEST(MapTest, AssignReplacesTheEntriesInOrderAndARepeatedKeyLeavesTheMapEmpty) {
    for (const int count : {0, 1, 4, 8, 9, 40}) {
        Map<int, int> map{{-1, -1}, {-2, -2}};
        map.Assign(count, [](size_t i) { return std::pair(static_cast<int>(i) * 3, static_cast<int>(i)); });
        std::vector<std::pair<int, int>> expected;
        for (int i = 0; i < count; ++i) expected.emplace_back(i * 3, i);
        EXPECT_EQ(std::vector(map.begin(), map.end()), expected) << count;
        for (const auto& [key, value] : expected) EXPECT_EQ(map.At(key), value) << count;
        EXPECT_FALSE(map.Contains(-1)) << count;
        for (int key = 1000; key < 1020; ++key) map.Add(key, key);
        EXPECT_EQ(map.Count(), count + 20) << count;
        EXPECT_EQ(map.At(1019), 1019) << count;
        EXPECT_THROW(map.Add(0 < count ? 0 : 1000, 0), ArgumentError) << count;

        if (count < 2) continue;
        const auto repeatFirstLast = [&](size_t i) {
            return std::pair(i + 1 == static_cast<size_t>(count) ? 0 : static_cast<int>(i), 0);
        };
        EXPECT_THROW(map.Assign(count, repeatFirstLast), ArgumentError) << count;
        EXPECT_TRUE(map.IsEmpty()) << count;
        map.Add(5, 5);
        EXPECT_EQ(std::vector(map.begin(), map.end()), (std::vector<std::pair<int, int>>{{5, 5}})) << count;
    }
}

// Table storage comes from the thread's pool; a table may still be filled on one thread and freed on another.
TEST(MapTest, TablesMadeOnOneThreadAreFreedOnAnother) {
    std::vector<Map<int, String>> tables(200);
    for (size_t i = 0; i < tables.size(); ++i) {
        for (int key = 0; key <= static_cast<int>(i % 40); ++key) tables[i].Add(key, std::to_string(key));
    }
    std::thread([&] { tables.clear(); }).join();
    Map<int, String> again;
    for (int key = 0; key < 40; ++key) again.Add(key, "x");
    EXPECT_EQ(again.Count(), 40);
    EXPECT_EQ(again.At(39), "x");
}

TEST(SmallBlocksTest, ReusesFreedBlocksOfTheirSizeAndNeverHandsOneOutTwice) {
    std::vector<void*> taken;
    for (size_t size : {1, 16, 17, 200, 512, 513, 4096}) {
        void* block = Detail::TakeSmallBlock(size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
        std::memset(block, 0xAB, size);
        Detail::GiveSmallBlock(block, size);
        if (size <= 512) EXPECT_EQ(Detail::TakeSmallBlock(size), block) << size;
        taken.push_back(size <= 512 ? block : Detail::TakeSmallBlock(size));
    }

    // Blocks of one size never overlap, wherever they came from.
    std::vector<char*> blocks;
    for (int i = 0; i < 10000; ++i) blocks.push_back(static_cast<char*>(Detail::TakeSmallBlock(48)));
    std::thread([&] {
        for (char* block : blocks) Detail::GiveSmallBlock(block, 48);
    }).join();
    for (int i = 0; i < 10000; ++i) {
        blocks[i] = static_cast<char*>(Detail::TakeSmallBlock(48));
        std::memset(blocks[i], i % 256, 48);
    }
    std::ranges::sort(blocks);
    for (size_t i = 1; i < blocks.size(); ++i) ASSERT_GE(blocks[i] - blocks[i - 1], 48);
    for (char* block : blocks) Detail::GiveSmallBlock(block, 48);

    const size_t sizes[] = {1, 16, 17, 200, 512, 513, 4096};
    for (size_t i = 0; i < taken.size(); ++i) Detail::GiveSmallBlock(taken[i], sizes[i]);
}

TEST(SmallBlocksTest, FreedBlocksPutInOrderAreTakenAgainInTheOrderOfTheirAddresses) {
    // On a thread of its own, whose pool holds nothing else.
    std::thread([] {
        std::vector<void*> blocks;
        for (int i = 0; i < 3000; ++i) blocks.push_back(Detail::TakeSmallBlock(80));
        std::ranges::shuffle(blocks, std::mt19937(7));
        for (void* block : blocks) Detail::GiveSmallBlock(block, 80);
        void* single = Detail::TakeSmallBlock(16);
        Detail::GiveSmallBlock(single, 16);
        Detail::OrderFreedBlocks();

        std::vector<void*> again;
        for (size_t i = 0; i < blocks.size(); ++i) again.push_back(Detail::TakeSmallBlock(80));
        std::ranges::sort(blocks);
        EXPECT_EQ(again, blocks);
        // A list of one stays as it was.
        EXPECT_EQ(Detail::TakeSmallBlock(16), single);
    }).join();
}

// The owner's room serves one list at a time, and only while the list fits; elements survive each move between it and
// the pool.
TEST(InlineFirstAllocatorTest, ServesAFittingListFromItsOwnerAndMovesItOutAndBackWhole) {
    InlineBlock<String, 3> block;
    const auto* room = reinterpret_cast<const String*>(block.Bytes);
    std::vector<String, InlineFirstAllocator<String, 3>> list{InlineFirstAllocator<String, 3>(block)};
    list.reserve(3);
    EXPECT_EQ(list.data(), room);

    std::vector<String> model;
    for (int i = 0; i < 8; ++i) {
        list.push_back(fmt::format("element {}", i));
        model.push_back(list.back());
        EXPECT_EQ(list.data() == room, i < 3) << i;
        EXPECT_EQ(std::vector<String>(list.begin(), list.end()), model) << i;
    }
    EXPECT_FALSE(block.IsTaken);

    // While the room is taken, a second list of the same room goes to the pool, and the room is not handed out twice.
    list.erase(list.begin() + 2, list.end());
    model.resize(2);
    list.shrink_to_fit();
    EXPECT_EQ(list.data(), room);
    std::vector<String, InlineFirstAllocator<String, 3>> other{InlineFirstAllocator<String, 3>(block)};
    other.reserve(2);
    EXPECT_NE(other.data(), room);
    EXPECT_EQ(std::vector<String>(list.begin(), list.end()), model);
}

// A list crosses from its own room to the pool and is copied and moved on either side, as a table that grows moves it.
TEST(InlineVectorTest, KeepsItsValuesInOrderInsideItselfAndInThePoolAlikeWhenCopiedMovedAndErased) {
    for (const int size : {0, 1, 3, 4, 5, 9, 40}) {
        InlineVector<int, 4> list;
        std::vector<int> model;
        for (int i = 0; i < size; ++i) {
            list.push_back(i * 7);
            model.push_back(i * 7);
        }
        const auto values = [](const auto& of) { return std::vector<int>(of.begin(), of.end()); };
        ASSERT_EQ(values(list), model) << size;

        InlineVector<int, 4> copy = list;
        InlineVector<int, 4> assigned;
        assigned.push_back(-1);
        assigned = copy;
        InlineVector<int, 4> moved = std::move(copy);
        EXPECT_TRUE(copy.empty()) << size;
        copy.push_back(5);  // A list moved from takes values again, in its own room.
        EXPECT_EQ(values(copy), std::vector{5}) << size;
        EXPECT_EQ(values(assigned), model) << size;
        EXPECT_EQ(values(moved), model) << size;

        if (size > 0) {
            moved.erase(moved.begin() + size / 2);
            model.erase(model.begin() + size / 2);
            EXPECT_EQ(values(moved), model) << size;
        }
        list = std::move(moved);
        EXPECT_EQ(values(list), model) << size;
    }
}

}  // namespace
}  // namespace Brask

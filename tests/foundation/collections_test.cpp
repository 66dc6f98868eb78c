#include <gmock/gmock.h>

#include "foundation/collections/better_list.h"
#include "foundation/collections/better_stack.h"
#include "foundation/collections/dictionary_utils.h"
#include "foundation/collections/list_extensions.h"
#include "foundation/collections/queues.h"
#include "foundation/collections/string_dictionary.h"
#include "foundation/collections/tuple.h"

namespace Brask {
namespace {

using testing::ElementsAre;

TEST(WorryFreeListTest, AWalkSurvivesChanges) {
    using List = WorryFreeList<char>;
    const struct {
        char At;
        void (*Change)(List&);
        const char* Visited;
        const char* Left;
    } cases[] = {
        {'c', [](List& list) { list.RemoveBySwapBack('a'); }, "abced", "cbed"},
        {'b', [](List& list) { list.RemoveBySwapBack('d'); }, "abce", "abce"},
        {'b', [](List& list) { list.RemoveBySwapBack('b'); }, "abecd", "aecd"},
        {'e', [](List& list) { list.RemoveBySwapBack('a'); }, "abcde", "ebcd"},
        {'b', [](List& list) { list.Add('x'), list.RemoveBySwapBack('a'); }, "abcde", "xbcde"},
        {'b', [](List& list) { list.Add('x'), list.RemoveBySwapBack('c'); }, "abed", "abedx"},
        {'b', [](List& list) { list.Remove('b'); }, "abcde", "acde"},
        {'b', [](List& list) { list.Insert(2, 'x'); }, "abcde", "abxcde"},
        {'b', [](List& list) { list.Clear(); }, "ab", ""},
    };
    for (const auto& each : cases) {
        List list({'a', 'b', 'c', 'd', 'e'});
        std::string visited;
        list.StartIteration();
        for (int i; list.NextIteration(i);) {
            visited += list[i];
            if (visited.back() == each.At) each.Change(list);
        }
        EXPECT_EQ(visited, each.Visited);
        EXPECT_EQ(std::string(list.Data().begin(), list.Data().end()), each.Left);
    }
}

TEST(WorryFreeListTest, WalksNestAndKeepTheirCursors) {
    WorryFreeList<char> list({'a', 'b', 'c', 'd'});
    std::string visited;
    list.Walk([&](char item) {
        visited += item;
        if (item != 'b') return;
        // A callee that raises the same list again, and changes it from inside the inner walk.
        visited += '(';
        list.Walk([&](char inner) {
            visited += inner;
            if (inner == 'a') list.RemoveBySwapBack('c');
        });
        visited += ')';
    });
    EXPECT_EQ(visited, "ab(abd)d");
    EXPECT_THAT(list.Data(), ElementsAre('a', 'b', 'd'));

    std::string appended;
    list.Walk(
        [&](char item) {
            appended += item;
            if (item == 'a') list.Add('x');
        },
        WorryFreeList<char>::Added::Visit);
    EXPECT_EQ(appended, "abdx");
}

TEST(WorryFreeListTest, SortsAndSearches) {
    WorryFreeList<int> list({30, 10, 20});
    list.Sort();
    EXPECT_EQ(list.BinarySearch(20), 1);
    EXPECT_EQ(list.BinarySearch(25), ~2);
    EXPECT_EQ(ListExtensions::ExtractFirstIfExists(list), 10);
    EXPECT_THAT(list.Data(), ElementsAre(30, 20));
}

TEST(BetterListTest, CopiesToAnOffsetAndKeepsItsBuffer) {
    BetterList<int> list;
    EXPECT_EQ(list.Pop(), 0);
    list.Add(1);
    list.Insert(9, 2);
    std::vector<int> target(4);
    list.CopyTo(target, 1);
    EXPECT_THAT(target, ElementsAre(0, 1, 2, 0));
    EXPECT_THROW(list.CopyTo(target, 3), OutOfRangeError);
    list.Clear();
    EXPECT_EQ(list.Capacity(), 16);
}

TEST(QueuesTest, GiveTheirItemsInTheirOwnOrder) {
    BetterStack<int> stack;
    PriorityQueue<int> urgent;
    FixedSizeQueue<int> recent(3);
    EXPECT_THROW(stack.Pop(), InvalidOperationError);
    EXPECT_THROW(urgent.Next(), OutOfRangeError);
    for (int item : {5, 1, 9, 3}) {
        stack.Push(item);
        urgent.Add(item, item);
        recent.Enqueue(item);
    }
    EXPECT_THAT(stack.ToArray(), ElementsAre(3, 9, 1, 5));
    EXPECT_THAT((std::vector{urgent.Next(), urgent.Next(), urgent.Next(), urgent.Next()}), ElementsAre(9, 5, 3, 1));
    EXPECT_THAT(std::vector(recent.begin(), recent.end()), ElementsAre(1, 9, 3));
}

TEST(DictionaryUtilsTest, CountsAndFindsTheLargest) {
    Map<String, double> strength{{"laser", 5}, {"kinetic", 2}};
    DictionaryUtils::MergeByAddingScaledValues(strength, {{"kinetic", 1}, {"ion", 2}}, 3);
    EXPECT_EQ(DictionaryUtils::Sum(strength), 16);
    DictionaryUtils::DecrementOrRemove(strength, "ion", 6);
    EXPECT_FALSE(strength.Contains("ion"));
    EXPECT_EQ(DictionaryUtils::FindMaxKey(strength), "laser");
    EXPECT_TRUE(DictionaryUtils::FindMaxKey(DictionaryUtils::Scaled(strength, -1)).IsNull());
}

TEST(KeysTest, TuplesCompareByValueAndCaselessKeysIgnoreCase) {
    const Set<Tuple<int, int>> seen{Tuple{1, 2}};
    EXPECT_TRUE(seen.Contains({1, 2}));
    EXPECT_FALSE(seen.Contains({2, 1}));

    StringDictionary<int> ranks{{"Admiral", 1}};
    EXPECT_EQ(ranks.At("aDMIRAL"), 1);
    EXPECT_THROW(ranks.Add("ADMIRAL", 2), ArgumentError);
}

}  // namespace
}  // namespace Brask

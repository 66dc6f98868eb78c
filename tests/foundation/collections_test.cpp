/*
 * Pins the behaviour of the project's own containers and their helper functions, mainly in the
 * corners: changes during a walk, capacity growth, empty containers, ties and wrap-around. The
 * list tests compare both what a walk visited and what the list holds afterwards, because a cursor
 * error can leave one right and the other wrong. Capacities are checked as exact numbers, so a
 * change of growth policy shows up here. The dictionary and list helpers are run on small literal
 * data whose results can be worked out by hand.
 */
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

// Each case starts from abcde and makes one change when the walk reaches At. The rule is that an
// item present from the start and not removed is visited exactly once, while an item added during
// the walk is not visited at all.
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
        // NextIteration writes the index to read and returns false at the end. The index has to be
        // fetched anew on each round, since a change may have moved the items.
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
    // The inner walk removes c, so d moves into slot 2. The inner walk then sees a, b, d, and the
    // outer one, still standing at b, resumes with d alone. Each walk therefore needs a cursor of
    // its own that removals adjust.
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
    // A miss returns the complement of the insertion index: 25 belongs before 30 at index 2, hence
    // ~2, which is negative and cannot be confused with a hit.
    EXPECT_EQ(list.BinarySearch(25), ~2);
    EXPECT_EQ(ListExtensions::ExtractFirstIfExists(list), 10);
    // Extraction fills the first slot with the last item, so 10, 20, 30 becomes 30, 20. The sorted
    // order is lost, and a binary search would need another Sort first.
    EXPECT_THAT(list.Data(), ElementsAre(30, 20));
}

TEST(BetterListTest, CopiesToAnOffsetAndKeepsItsBuffer) {
    BetterList<int> list;
    EXPECT_EQ(list.Pop(), 0);
    list.Add(1);
    // Index 9 lies past the end of a list of one item, so the value is appended instead of being
    // refused.
    list.Insert(9, 2);
    std::vector<int> target(4);
    list.CopyTo(target, 1);
    EXPECT_THAT(target, ElementsAre(0, 1, 2, 0));
    // Two items starting at offset 3 would need five slots, and the target has four.
    EXPECT_THROW(list.CopyTo(target, 3), OutOfRangeError);
    list.Clear();
    // Clear drops the items but keeps the buffer, whose first allocation holds 16.
    EXPECT_EQ(list.Capacity(), 16);
}

TEST(WorryFreeListTest, GrowsToEightAndThenDoubles) {
    WorryFreeList<int> list;
    std::vector<int> capacities{list.Capacity()};
    // Seventeen additions cross each growth step once: the first makes room for 8, the ninth for
    // 16 and the seventeenth for 32.
    for (int i = 0; i < 17; ++i) {
        list.Add(i);
        if (list.Capacity() != capacities.back()) capacities.push_back(list.Capacity());
    }
    EXPECT_THAT(capacities, ElementsAre(0, 8, 16, 32));
    list.SetCapacity(20);
    EXPECT_EQ(list.Capacity(), 32) << "a smaller capacity keeps the array";
}

TEST(BetterListTest, SortsStablyReservesRangesAndHandsOverItsTrimmedBuffer) {
    using Pair = std::pair<int, char>;
    BetterList<Pair> pairs;
    for (const Pair& pair : {Pair{3, 'a'}, {1, 'b'}, {3, 'c'}, {2, 'd'}, {1, 'e'}}) pairs.Add(pair);
    // The comparison returns a signed difference, not a truth value. With keys 3, 1, 3, 2, 1 the
    // stable result is b, e, d, a, c.
    pairs.Sort([](const Pair& left, const Pair& right) { return left.first - right.first; });
    std::string order;
    for (const Pair& pair : pairs) order += pair.second;
    EXPECT_EQ(order, "bedac") << "equal keys keep their order";

    BetterList<int> list;
    EXPECT_TRUE(list.ToArray().empty());
    EXPECT_EQ(list.Capacity(), 0) << "an empty list hands over no buffer";
    list.Add(7);
    list.Clear();
    // BufferRange appends a run of slots and returns the index of its first one: 0 for the first
    // three, then 3 for the next twenty. Together that makes 23 items, which need a capacity of
    // 32.
    EXPECT_EQ(list.BufferRange(3), 0);
    EXPECT_EQ(list.BufferRange(20), 3);
    EXPECT_EQ(list.Count(), 23);
    EXPECT_EQ(list.Capacity(), 32);
    // Slot 0 held 7 before the clear. Reserving has to reset it, or the old value would show
    // through.
    EXPECT_EQ(list[0], 0) << "a slot reserved after a clear is empty";

    list.Clear();
    for (int item : {4, 5, 6}) list.Add(item);
    const std::span<int> array = list.ToArray();
    EXPECT_EQ(array.size(), 3u);
    EXPECT_EQ(list.Capacity(), 3);
    EXPECT_EQ(array.data(), &list[0]) << "the list's own buffer, not a copy";

    // A walk reads the size afresh, so what is appended during it is visited.
    std::vector<int> visited;
    for (int item : list) {
        visited.push_back(item);
        // ToArray trimmed the capacity to the three items, so this append has to move them to a
        // larger buffer in the middle of the walk. An iterator that kept a plain pointer into the
        // old buffer would be left dangling.
        if (item == 4) list.Add(9);
    }
    EXPECT_THAT(visited, ElementsAre(4, 5, 6, 9));
}

TEST(BetterStackTest, PeeksAtTheTopAndTrimsOnlyBelowNineTenths) {
    BetterStack<int> stack;
    try {
        stack.Peek();
        ADD_FAILURE() << "an empty stack has no top";
    } catch (const InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "Trying to Peek on empty stack");
    }
    stack.Push(1);
    EXPECT_EQ(stack.Capacity(), 4);
    for (int item : {2, 3, 4, 5}) stack.Push(item);
    EXPECT_EQ(stack.Capacity(), 8);
    EXPECT_EQ(stack.Peek(), 5);
    EXPECT_EQ(stack.Count(), 5) << "a peek takes nothing";

    // At a capacity of 10 the limit is nine items: nine are not below it, so the array stays,
    // while eight are, and it shrinks to fit.
    for (const auto& [count, trimmed] : {std::pair{9, 10}, {8, 8}}) {
        BetterStack<int> sized(10);
        for (int i = 0; i < count; ++i) sized.Push(i);
        sized.TrimExcess();
        EXPECT_EQ(sized.Capacity(), trimmed) << count << " items";
    }
}

TEST(QueuesTest, GiveTheirItemsInTheirOwnOrder) {
    BetterStack<int> stack;
    PriorityQueue<int> urgent;
    // Holding three, the queue pushes out its oldest item when the fourth arrives, so 5 is gone
    // and 1, 9, 3 remain, oldest first.
    FixedSizeQueue<int> recent(3);
    EXPECT_THROW(stack.Pop(), InvalidOperationError);
    EXPECT_THROW(urgent.Next(), OutOfRangeError);
    for (int item : {5, 1, 9, 3}) {
        stack.Push(item);
        urgent.Add(item, item);
        recent.Enqueue(item);
    }
    EXPECT_THAT(stack.ToArray(), ElementsAre(3, 9, 1, 5));
    // A braced list evaluates its elements from left to right, so the four calls to Next run in
    // the order written. As function arguments they would have no fixed order.
    EXPECT_THAT((std::vector{urgent.Next(), urgent.Next(), urgent.Next(), urgent.Next()}), ElementsAre(9, 5, 3, 1));
    EXPECT_THAT(std::vector(recent.begin(), recent.end()), ElementsAre(1, 9, 3));
    EXPECT_TRUE(urgent.Empty());
    urgent.Add(7, 0);
    EXPECT_EQ(urgent.Next(), 7);
    EXPECT_TRUE(urgent.Empty()) << "the last entry leaves nothing behind";
    recent.FillQueue(4);
    EXPECT_THAT(std::vector(recent.begin(), recent.end()), ElementsAre(4, 4, 4));
}

TEST(DictionaryUtilsTest, CountsAndFindsTheLargest) {
    Map<String, double> strength{{"laser", 5}, {"kinetic", 2}};
    DictionaryUtils::MergeByAddingScaledValues(strength, {{"kinetic", 1}, {"ion", 2}}, 3);
    // Scaling by 3 adds 3 to kinetic and creates ion with 6, so the sum is 5 + 5 + 6 = 16.
    EXPECT_EQ(DictionaryUtils::Sum(strength), 16);
    // Taking 6 from 6 leaves nothing, so the key itself goes and no zero entry stays behind.
    DictionaryUtils::DecrementOrRemove(strength, "ion", 6);
    EXPECT_FALSE(strength.Contains("ion"));
    // Laser and kinetic are tied at 5, and laser is the expected answer, so this also pins how a
    // tie is settled.
    EXPECT_EQ(DictionaryUtils::FindMaxKey(strength), "laser");
    // When the values are all negative, no key is found and the result is a null string. Callers
    // must allow for that even when the map is not empty.
    EXPECT_TRUE(DictionaryUtils::FindMaxKey(DictionaryUtils::Scaled(strength, -1)).IsNull());
}

/// A value that can be cloned, and that counts as equal to any other of its text.
class Label final : public Object {
public:
    explicit Label(String text) : Text(std::move(text)) {}
    Ref<Object> Clone() const { return Make<Label>(Text); }
    bool Equals(const Object& other) const override {
        const auto* label = dynamic_cast<const Label*>(&other);
        return label && label->Text == Text;
    }
    String Text;
};

TEST(DictionaryUtilsTest, ReadsWithDefaultsCreatesOnceAndCopiesOrClones) {
    Map<String, int64_t> counts{{"a", 2}};
    DictionaryUtils::SetOrIncrement(counts, "a", 3);
    DictionaryUtils::SetOrIncrement(counts, "b", -4);
    EXPECT_EQ(counts.GetOrDefault("a"), 5);
    EXPECT_EQ(counts.GetOrDefault("b"), -4) << "an absent key takes the increment itself";
    DictionaryUtils::SetOrIncrement(counts, "a", INT64_MAX);
    // The entry holds 5. Adding INT64_MAX passes the top by five, and the first step over lands on
    // INT64_MIN, which leaves INT64_MIN + 4.
    EXPECT_EQ(counts.GetOrDefault("a"), INT64_MIN + 4) << "whole numbers wrap around";

    int made = 0;
    const auto make = [&](const String& key) {
        ++made;
        return int64_t{10} * static_cast<int64_t>(key.View().size());
    };
    EXPECT_EQ(DictionaryUtils::GetValueOrDefault(counts, "b"), -4);
    EXPECT_EQ(DictionaryUtils::GetValueOrDefault(counts, "zz"), 0);
    EXPECT_EQ(DictionaryUtils::GetValueOrDefault(counts, "zz", make), 20);
    EXPECT_FALSE(counts.Contains("zz")) << "a provided default is not stored";
    EXPECT_EQ(DictionaryUtils::GetValueOrCreateAndAdd(counts, "zz", make), 20);
    EXPECT_EQ(DictionaryUtils::GetValueOrCreateAndAdd(counts, "zz", make), 20);
    EXPECT_EQ(made, 2) << "created once, then read";
    // The maker would return 10 for a key of one letter, so -4 shows that the stored value wins.
    EXPECT_EQ(DictionaryUtils::GetValueOrCreateAndAdd(counts, "b", make), -4);

    const Map<String, Ref<Label>> labels{{"x", Make<Label>("one")}};
    const auto copy = DictionaryUtils::Copy(labels);
    const auto clone = DictionaryUtils::Clone(labels);
    // Addresses are compared because two labels of the same text are equal by value, which would
    // hide the difference between sharing and cloning.
    EXPECT_EQ(copy.GetOrDefault("x").Get(), labels.GetOrDefault("x").Get()) << "a copy shares the values";
    EXPECT_NE(clone.GetOrDefault("x").Get(), labels.GetOrDefault("x").Get()) << "a clone makes its own";
    EXPECT_EQ(clone.GetOrDefault("x")->Text, "one");
}

TEST(ListExtensionsTest, ComparesInOrderJoinsAndCallsEveryCallback) {
    using Optional = std::optional<std::vector<int>>;
    const struct {
        Optional Left, Right;
        bool Equal;
    } comparisons[] = {
        {std::nullopt, std::nullopt, true},
        {std::nullopt, std::vector<int>{}, false},
        {std::vector{1, 2}, std::vector{1, 2}, true},
        {std::vector{1, 2}, std::vector{2, 1}, false},
        {std::vector{1, 2}, std::vector{1, 2, 3}, false},
    };
    for (const auto& each : comparisons) EXPECT_EQ(ListExtensions::OrderedEquals(each.Left, each.Right), each.Equal);

    const auto text = [](int item) { return String(std::to_string(item)); };
    EXPECT_EQ(ListExtensions::Join(std::vector{1, 2, 3}, ", ", text), "1, 2, 3");
    EXPECT_EQ(ListExtensions::Join(std::vector<int>{}, ", ", text), "");

    // A callback that adds another during the walk: the one added is not called in this walk, but in the next.
    WorryFreeList<std::function<void(int)>> callbacks;
    std::vector<std::string> heard;
    callbacks.Add([&](int value) {
        heard.push_back("first " + std::to_string(value));
        // The count is 1 only in the first call, so exactly one callback is added however often
        // this one runs.
        if (callbacks.Count() == 1)
            callbacks.Add([&](int later) { heard.push_back("added " + std::to_string(later)); });
    });
    ListExtensions::Invoke(callbacks, 1);
    ListExtensions::Invoke(callbacks, 2);
    // A null list is accepted and nothing is called, which is why no entry for 3 is heard.
    ListExtensions::InvokeIfNotNull(static_cast<WorryFreeList<std::function<void(int)>>*>(nullptr), 3);
    EXPECT_THAT(heard, ElementsAre("first 1", "first 2", "added 2"));

    const auto one = Make<Label>("same");
    const std::vector<Ref<Label>> list{Make<Label>("same")};
    EXPECT_FALSE(ListUtils::ContainsReference(list, one)) << "an equal object is not the object";
    EXPECT_TRUE(ListUtils::ContainsReference(list, list.front()));
}

TEST(KeysTest, TuplesCompareByValueAndCaselessKeysIgnoreCase) {
    const Set<Tuple<int, int>> seen{Tuple{1, 2}};
    EXPECT_TRUE(seen.Contains({1, 2}));
    EXPECT_FALSE(seen.Contains({2, 1}));
    // Equal hash codes force the set to compare the tuples themselves. Without that comparison the
    // lookup of {2, 1} above would succeed.
    EXPECT_EQ((Tuple{1, 2}.GetHashCode()), (Tuple{2, 1}.GetHashCode())) << "one bucket, two keys";
    EXPECT_EQ((Tuple{1, String("a"), true}.ToString()), "Tuple(1, a, True)");
    EXPECT_NE((Make<Pair<int, int>>(1, 2)), (Make<Pair<int, int>>(1, 2))) << "a pair equals only itself";

    StringDictionary<int> ranks{{"Admiral", 1}};
    EXPECT_EQ(ranks.At("aDMIRAL"), 1);
    // The key differs from the stored one only in case, so it counts as a duplicate, and Add
    // refuses it instead of overwriting.
    EXPECT_THROW(ranks.Add("ADMIRAL", 2), ArgumentError);
}

}  // namespace
}  // namespace Brask

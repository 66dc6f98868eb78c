#pragma once

#include <span>

#include "core/object.h"
#include "engine/math/random.h"
#include "foundation/collections/worry_free_list.h"

/// Everyday operations on lists. The "empty value" is `T()`.
namespace Brask::ListExtensions {

template <class List>
bool IsNullOrEmpty(const List& list) {
    return std::empty(list);
}
template <class T>
bool IsNullOrEmpty(const WorryFreeList<T>& list) {
    return list.IsEmpty();
}
template <class List>
bool IsNullOrEmpty(const std::optional<List>& list) {
    return !list || IsNullOrEmpty(*list);
}

/// These two throw `OutOfRangeError` for an empty list.
template <class T>
const T& First(const std::vector<T>& list) {
    return At(list, 0);
}
template <class T>
const T& Last(const std::vector<T>& list) {
    return At(list, CountOf(list) - 1);
}
template <class T>
T FirstOrDefault(const std::vector<T>& list) {
    return list.empty() ? T() : list.front();
}
template <class T>
T LastOrDefault(const std::vector<T>& list) {
    return list.empty() ? T() : list.back();
}

/// These two draw from the engine's shared source, and give the empty value for an empty list.
template <class T>
T GetRandom(const std::vector<T>& list) {
    return list.empty() ? T() : list[Engine::Random::Range(0, CountOf(list))];
}
template <class T>
T RemoveRandom(std::vector<T>& list) {
    if (list.empty()) return T();
    const auto chosen = list.begin() + Engine::Random::Range(0, CountOf(list));
    T item = std::move(*chosen);
    list.erase(chosen);
    return item;
}

/// In constant time, at the cost of order.
template <class T>
void RemoveAtBySwapBack(std::vector<T>& list, int index) {
    T& removed = At(list, index);
    if (&removed != &list.back()) std::swap(removed, list.back());
    list.pop_back();
}
/// Throws `OutOfRangeError` when it is absent.
template <class T, class U>
void RemoveBySwapBack(std::vector<T>& list, const U& item) {
    RemoveAtBySwapBack(list, IndexOf(list, item));
}

/// `random.Next(n)` gives a whole number in [0, n).
template <class T, class Generator>
void Shuffle(std::vector<T>& list, Generator& random) {
    for (int count = CountOf(list); count > 1; --count) {
        const int chosen = random.Next(count);
        if (chosen != count - 1) std::swap(At(list, chosen), list[count - 1]);
    }
}

/// For lists and optional lists.
template <class List>
bool OrderedEquals(const List& left, const List& right) {
    return left == right;
}

template <class T, class ToText>
String Join(const std::vector<T>& list, std::string_view separator, ToText&& toString) {
    std::vector<String> texts;
    for (const T& item : list) texts.emplace_back(std::invoke(toString, item));
    return Brask::Join(separator, texts);
}

/// Takes the first item out by swap-back; the empty value for an empty list.
template <class T>
T ExtractFirstIfExists(WorryFreeList<T>& list) {
    if (list.IsEmpty()) return T();
    T first = list[0];
    list.RemoveAtBySwapBack(0);
    return first;
}

/// Calls every callback. They may change the list, but its owner must stay alive.
template <class Callback, class... Args>
void Invoke(WorryFreeList<Callback>& list, const Args&... args) {
    list.StartIteration();
    for (int i; list.NextIteration(i);) list[i](args...);
}
template <class Callback, class... Args>
void InvokeIfNotNull(WorryFreeList<Callback>* list, const Args&... args) {
    if (list) Invoke(*list, args...);
}

/// The list's own storage, not a copy.
template <class T>
std::span<T> GetUndocumentedInternalArray(std::vector<T>& list) {
    return list;
}

}  // namespace Brask::ListExtensions

namespace Brask::ListUtils {

/// By identity, whatever the items' own `Equals` says.
template <class T, class U>
bool ContainsReference(const std::vector<Ref<T>>& list, const Ref<U>& object) {
    return Contains(list, object);
}

}  // namespace Brask::ListUtils

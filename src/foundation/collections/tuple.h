#pragma once

#include <functional>

#include "core/format.h"

namespace Brask {

/// Two or three items with value equality and a hash: a compound key for `Map` and `Set`.
template <class... T>
struct Tuple;

template <class T1, class T2>
struct Tuple<T1, T2> {
    bool operator==(const Tuple&) const = default;
    size_t GetHashCode() const { return std::hash<T1>()(Item1) ^ std::hash<T2>()(Item2); }
    String ToString() const { return Format("Tuple({0}, {1})", Item1, Item2); }

    T1 Item1{};
    T2 Item2{};
};

template <class T1, class T2, class T3>
struct Tuple<T1, T2, T3> {
    bool operator==(const Tuple&) const = default;
    size_t GetHashCode() const { return std::hash<T1>()(Item1) ^ std::hash<T2>()(Item2) ^ std::hash<T3>()(Item3); }
    String ToString() const { return Format("Tuple({0}, {1}, {2})", Item1, Item2, Item3); }

    T1 Item1{};
    T2 Item2{};
    T3 Item3{};
};

template <class... T>
Tuple(T...) -> Tuple<T...>;

/// A two-part entry that is shared, and equal only to itself.
template <class T1, class T2>
class Pair final : public Object {
public:
    Pair() = default;
    Pair(T1 first, T2 second) : First(std::move(first)), Second(std::move(second)) {}

    T1 First{};
    T2 Second{};
};

}  // namespace Brask

template <class... T>
struct std::hash<Brask::Tuple<T...>> {
    size_t operator()(const Brask::Tuple<T...>& tuple) const { return tuple.GetHashCode(); }
};

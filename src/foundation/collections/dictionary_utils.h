#pragma once

#include "core/containers.h"
#include "core/numbers.h"

/// Counting and summing in maps of numbers, and reading with defaults. Whole numbers wrap around.
namespace Brask::DictionaryUtils {

template <class V>
V Added(V left, V right) {
    if constexpr (std::is_integral_v<V>) {
        return WrappingAdd(left, right);
    } else {
        return left + right;
    }
}

template <class V>
V Multiplied(V left, V right) {
    if constexpr (std::is_integral_v<V>) {
        return WrappingMultiply(left, right);
    } else {
        return left * right;
    }
}

template <class K, class V>
void SetOrIncrement(Map<K, V>& map, const std::type_identity_t<K>& key, std::type_identity_t<V> increment) {
    V& value = map.GetOrAdd(key);
    value = Added(value, increment);
}

/// Removes the key once nothing is left of its value.
template <class K>
void DecrementOrRemove(Map<K, double>& map, const std::type_identity_t<K>& key, double decrement) {
    double* value = map.Find(key);
    if (!value) return;
    *value -= decrement;
    if (!(*value > 0)) map.Remove(key);
}

template <class K, class V>
Map<K, V> Scaled(Map<K, V> map, std::type_identity_t<V> scale) {
    for (auto& [key, value] : map) value = Multiplied(value, scale);
    return map;
}

template <class K, class V>
V Sum(const Map<K, V>& map) {
    V sum = 0;
    for (const auto& [key, value] : map) sum = Added(sum, value);
    return sum;
}

template <class K, class V>
void MergeByAddingScaledValues(Map<K, V>& into, const Map<K, V>& from, std::type_identity_t<V> scale) {
    for (const auto& [key, value] : from) SetOrIncrement(into, key, Multiplied(value, scale));
}

template <class K, class V>
void MergeByAddingValues(Map<K, V>& into, const Map<K, V>& from) {
    MergeByAddingScaledValues(into, from, 1);
}

/// The first key with the largest value; `K()` unless some value is above `V()`.
template <class K, class V>
K FindMaxKey(const Map<K, V>& map) {
    std::pair<K, V> best{};
    for (const auto& entry : map) {
        if (entry.second > best.second) best = entry;
    }
    return best.first;
}

template <class K, class V>
V GetValueOrDefault(const Map<K, V>& map, const std::type_identity_t<K>& key) {
    return map.GetOrDefault(key);
}

/// What the provider gives is not stored.
template <class K, class V, class Provider>
V GetValueOrDefault(const Map<K, V>& map, const std::type_identity_t<K>& key, Provider&& provideDefault) {
    const V* value = map.Find(key);
    return value ? *value : provideDefault(key);
}

template <class K, class V, class Provider>
V& GetValueOrCreateAndAdd(Map<K, V>& map, const std::type_identity_t<K>& key, Provider&& create) {
    V* value = map.Find(key);
    return value ? *value : map.Add(key, create(key));
}

/// Objects are shared.
template <class K, class V>
Map<K, V> Copy(const Map<K, V>& map) {
    return map;
}

/// Each object is replaced by its own `Clone()`.
template <class K, class V>
Map<K, V> Clone(Map<K, V> map) {
    for (auto& [key, value] : map) value = value->Clone().template CastTo<typename V::Element>();
    return map;
}

}  // namespace Brask::DictionaryUtils

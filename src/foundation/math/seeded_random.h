#pragma once

#include <array>

#include "core/object.h"

namespace Brask {

/// A generator that gives the same sequence for the same seed on every device. One thread at a time.
class IRandom : public virtual Object {
public:
    /// Goes on from the same place, independently.
    virtual Ref<IRandom> Clone() const = 0;
    virtual int Next() = 0;
    virtual int Next(int maxExclusive) = 0;
    virtual int Next(int minInclusive, int maxExclusive) = 0;
    /// In [0, 1].
    virtual float fNext() = 0;

    float fNext(float max) { return fNext() * max; }
    float fNext(float min, float max) { return (max - min) * fNext() + min; }
};

/// Knuth's subtractive generator, with its second index starting at 21. A copy goes on independently.
class RandomNET4 {
public:
    static constexpr int MBIG = INT32_MAX;
    static constexpr int MSEED = 161803398;
    /// Entry 0 is never used.
    using State = std::array<int, 56>;

    /// Seeded from the clock.
    RandomNET4();
    explicit RandomNET4(int seed);
    RandomNET4(int inext, int inextp, const State& seedArray);

    int Next() { return InternalSample(); }
    int Next(int maxValue);
    /// A range wider than `MBIG` takes two draws.
    int Next(int minValue, int maxValue);
    /// In [0, 1).
    double NextDouble() { return InternalSample() * (1.0 / MBIG); }

private:
    int InternalSample();

    int m_inext = 0;
    int m_inextp = 21;
    State m_seedArray{};
};

/// `RandomNET4` as an `IRandom`.
class NET4Random final : public IRandom {
public:
    explicit NET4Random(int seed) : m_random(seed) {}
    explicit NET4Random(const RandomNET4& random) : m_random(random) {}

    Ref<IRandom> Clone() const override { return Make<NET4Random>(m_random); }
    int Next() override { return m_random.Next(); }
    int Next(int maxExclusive) override { return m_random.Next(maxExclusive); }
    int Next(int minInclusive, int maxExclusive) override { return m_random.Next(minInclusive, maxExclusive); }
    using IRandom::fNext;
    float fNext() override { return static_cast<float>(m_random.NextDouble()); }

private:
    RandomNET4 m_random;
};

namespace RandomFactory {
Ref<IRandom> Create(int seed);
}

template <class T>
class Fields;

/// The position of a `PersistantRandom`, for its owner to store.
class PersistantRandomSaveData final : public Object {
public:
    static void Describe(Fields<PersistantRandomSaveData>& fields);
    Ref<PersistantRandomSaveData> Clone() const { return Make<PersistantRandomSaveData>(*this); }

    int Seed = 0;
    int TimesQueried = 0;
};

/// A generator that counts its queries in save data, and finds its place again by replaying that many draws.
class PersistantRandom final : public IRandom {
public:
    explicit PersistantRandom(Ref<PersistantRandomSaveData> data) : m_persistantData(std::move(data)) {}

    Ref<IRandom> Clone() const override { return Make<PersistantRandom>(m_persistantData->Clone()); }
    int Next() override { return Query().Next(); }
    int Next(int maxExclusive) override { return Query().Next(maxExclusive); }
    int Next(int minInclusive, int maxExclusive) override { return Query().Next(minInclusive, maxExclusive); }
    using IRandom::fNext;
    float fNext() override { return Query().fNext(); }
    /// The live generator, made on first use.
    const Ref<IRandom>& GetRandom();

private:
    IRandom& Query();

    Ref<PersistantRandomSaveData> m_persistantData;
    Ref<IRandom> m_random;
};

}  // namespace Brask

/*
 * Produces a repeatable sequence of integers from a seed, and lets a stored seed and query count
 * bring a generator back to its place. RandomNET4 walks two indices around a ring of entries, and
 * each draw overwrites an entry that later draws read. PersistantRandom shares its save data with
 * the owner and rebuilds its generator by drawing again, so changing the order or number of draws
 * changes what existing saves give.
 */
#include "foundation/math/seeded_random.h"

#include "core/clock.h"
#include "core/fields.h"
#include "core/numbers.h"

namespace Brask {
namespace {

constexpr int StateSize = 55;

/// Large seeds make the state leave [0, MBIG); the sequence is defined by what wrapping then gives.
int SubtractModulo(int left, int right) {
    const int difference = WrappingSubtract(left, right);
    return difference < 0 ? difference + RandomNET4::MBIG : difference;
}

int Advance(int index) {
    // Indices run from 1 to 55 and wrap to 1, which keeps entry 0 out of use.
    return index >= StateSize ? 1 : index + 1;
}

}  // namespace

RandomNET4::RandomNET4() : RandomNET4(static_cast<int>(ToLong(Clock::Monotonic() * 1000))) {}

RandomNET4::RandomNET4(int seed) {
    // The absolute value of INT32_MIN does not fit in an int, so INT32_MAX stands in for it.
    int previous = MSEED - (seed == INT32_MIN ? INT32_MAX : std::abs(seed));
    m_seedArray[StateSize] = previous;
    for (int i = 1, next = 1; i < StateSize; ++i) {
        // 21 and 55 share no factor, so this fills each of the entries 1 to 54 once, in the order
        // 21, 42, 8 and so on.
        m_seedArray[21 * i % StateSize] = next;
        previous = std::exchange(next, SubtractModulo(previous, next));
    }
    for (int round = 0; round < 4; ++round) {
        for (int i = 1; i <= StateSize; ++i) {
            m_seedArray[i] = SubtractModulo(m_seedArray[i], m_seedArray[1 + (i + 30) % StateSize]);
        }
    }
}

RandomNET4::RandomNET4(int inext, int inextp, const State& seedArray)
    : m_inext(inext), m_inextp(inextp), m_seedArray(seedArray) {
    if (inext < 0 || inextp < 0) throw OutOfRangeError("The indices of a generator cannot be negative.");
}

int RandomNET4::Next(int maxValue) {
    return ToInt(NextDouble() * maxValue);
}

int RandomNET4::Next(int minValue, int maxValue) {
    // Computed in 64 bits because the range may not fit in an int: from -2000000000 to 2000000000
    // it is 4000000000.
    const int64_t range = int64_t{maxValue} - minValue;
    if (range <= MBIG) return static_cast<int>(minValue + ToLong(NextDouble() * range));

    double sample = InternalSample();
    if (InternalSample() % 2 == 0) sample = -sample;
    // The second draw chose the sign. A sample within ±(MBIG - 1) is shifted to 0 up to 2 * MBIG -
    // 2, and the larger divisor keeps the fraction below 1.
    const double fraction = (sample + (MBIG - 1)) / (2.0 * MBIG - 1);
    return static_cast<int>(minValue + ToLong(fraction * range));
}

int RandomNET4::InternalSample() {
    m_inext = Advance(m_inext);
    m_inextp = Advance(m_inextp);
    const int sample = SubtractModulo(m_seedArray[m_inext], m_seedArray[m_inextp]);
    // MBIG itself is lowered by one, or NextDouble could return exactly 1.
    return m_seedArray[m_inext] = sample == MBIG ? MBIG - 1 : sample;
}

Ref<IRandom> RandomFactory::Create(int seed) {
    return Make<NET4Random>(seed);
}

void PersistantRandomSaveData::Describe(Fields<PersistantRandomSaveData>& fields) {
    fields.Add("Seed", &PersistantRandomSaveData::Seed).Add("TimesQueried", &PersistantRandomSaveData::TimesQueried);
}

const Ref<IRandom>& PersistantRandom::GetRandom() {
    if (!m_random) {
        m_random = RandomFactory::Create(m_persistantData->Seed);
        for (int i = 0; i < m_persistantData->TimesQueried; ++i) m_random->Next();
    }
    return m_random;
}

IRandom& PersistantRandom::Query() {
    // Counting comes first, so a generator made by this call also replays the current query. With
    // single draws and a saved count of 2, the next query skips three draws and returns the
    // fourth, just as it would without reloading.
    m_persistantData->TimesQueried = WrappingAdd(m_persistantData->TimesQueried, 1);
    return *GetRandom();
}

}  // namespace Brask

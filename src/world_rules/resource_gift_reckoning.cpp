#include "world_rules/resource_gift_reckoning.h"

#include <algorithm>
#include <limits>

#include "core/numbers.h"

namespace Brask {

ResourceGiftReckoning::ResourceGiftReckoning(float tax, int64_t limit)
    : m_taxRate(IsSet(tax) ? std::clamp(tax, 0.0f, 1.0f) : 0.0f), m_limit(limit) {}

int64_t ResourceGiftReckoning::TaxOn(int64_t amount) const {
    if (amount <= 0) return 0;
    // In single precision, as the settings hold the rate.
    const float tax = static_cast<float>(amount) * m_taxRate;
    return tax >= static_cast<float>(amount) ? amount : static_cast<int64_t>(tax);
}

int64_t ResourceGiftReckoning::Add(int64_t amount) {
    amount = std::max<int64_t>(amount, 0);
    const int64_t tax = TaxOn(amount);
    // However much is asked for, the total only grows: past the largest number it stays there, over any limit.
    constexpr int64_t Most = std::numeric_limits<int64_t>::max();
    m_total = amount > Most - m_total ? Most : m_total + amount;
    m_tax = tax > Most - m_tax ? Most : m_tax + tax;
    return tax;
}

}  // namespace Brask

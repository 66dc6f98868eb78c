#pragma once

#include <cstdint>

namespace Brask {

/// What a gift of resources to another member of the alliance costs and brings under the alliance settings, reckoned
/// one resource at a time: the gift screen shows it as the player sets the amounts, and the server holds a gift to it.
/// Each resource is taxed on its own, its tax truncated toward zero, so that 7 at a tax of 0.15 pays 1; the amounts of
/// every resource together are held to one limit.
class ResourceGiftReckoning {
public:
    /// `tax` is the share that the transfer takes (0.1 takes a tenth; unset takes none); `limit` is the most that one
    /// gift may hold of all its resources together.
    ResourceGiftReckoning(float tax, int64_t limit);

    /// Adds `amount` of one resource to the gift and answers its tax.
    int64_t Add(int64_t amount);
    /// The tax on `amount` of one resource.
    int64_t TaxOn(int64_t amount) const;

    int64_t Total() const { return m_total; }
    int64_t Tax() const { return m_tax; }
    /// What arrives.
    int64_t AfterTax() const { return m_total - m_tax; }
    bool IsOverLimit() const { return m_total > m_limit; }
    /// Whether the gift may be sent: it holds something, within the limit.
    bool IsSendable() const { return m_total > 0 && !IsOverLimit(); }
    /// The most that a resource of which the gift holds `amount` may be raised to without taking the total past the
    /// limit.
    int64_t MostFor(int64_t amount) const { return amount + m_limit - m_total; }

private:
    float m_taxRate;
    int64_t m_limit;
    int64_t m_total = 0;
    int64_t m_tax = 0;
};

}  // namespace Brask

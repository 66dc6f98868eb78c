/*
 * Declares the capacity interface and its in-memory implementation. Entries are found by inventory
 * id and then by capacity type, and each carries its two figures along with its listeners. Callers
 * compare an amount with what is available through HasCapacity, while changes arrive as amounts to
 * add or take back rather than as new totals.
 */
#pragma once

#include "core/containers.h"
#include "core/delegate.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

/// Capacity types besides item categories and building template names.
namespace CapacityConstants {
// These strings are keys in the same map as the other capacity types, so a category or template of
// the same name would share the entry.
inline constexpr const char* BUILDINGS_CAPACITY_TYPE = "buildings";
inline constexpr const char* UNITS_CAPACITY_TYPE = "units";
inline constexpr const char* COMMANDER_CAPACITY_TYPE = "commanders";
}  // namespace CapacityConstants

using OnCapacityChanged = Delegate<void(int64_t total, int64_t used)>;

/// The ledger of what each inventory can hold and does hold. Processors post to it; nothing is clamped, and what was
/// never posted reads as 0.
class ICapacityService : public virtual Object {
public:
    virtual int64_t GetTotalCapacity(const EntityId& inventoryId, std::string_view capacityType) const = 0;
    virtual int64_t GetUsedCapacity(const EntityId& inventoryId, std::string_view capacityType) const = 0;
    int64_t GetAvailableCapacity(const EntityId& inventoryId, std::string_view capacityType) const;
    // Only a question: it reserves nothing, so the caller must still consume. An amount of 0 fits
    // an inventory never posted to, since 0 >= 0, but not one with 12 used of 10, since -2 < 0.
    bool HasCapacity(const EntityId& inventoryId, std::string_view capacityType, int64_t amount) const {
        return GetAvailableCapacity(inventoryId, capacityType) >= amount;
    }

    // Raises the total, while ConsumeCapacity raises the used figure; neither checks whether the
    // amount fits.
    virtual void AddCapacity(const EntityId& inventoryId, const String& capacityType, int64_t amount) = 0;
    virtual void ConsumeCapacity(const EntityId& inventoryId, const String& capacityType, int64_t amount) = 0;
    // These two do nothing for a type that was never posted.
    virtual void RemoveCapacity(const EntityId& inventoryId, const String& capacityType, int64_t amount) = 0;
    virtual void ReleaseCapacity(const EntityId& inventoryId, const String& capacityType, int64_t amount) = 0;
    /// Drops its listeners too.
    virtual void RemoveCapacityForInventory(const EntityId& inventoryId) = 0;

    // The listener receives both figures after each change of either. It must be added again once
    // RemoveCapacityForInventory has dropped the entry.
    virtual void AddCapacityListener(const EntityId& inventory, const String& capacityType,
                                     OnCapacityChanged onChange) = 0;
    virtual void RemoveCapacityListener(const EntityId& inventory, const String& capacityType,
                                        const OnCapacityChanged& onChange) = 0;
};

class CapacityService final : public ICapacityService {
public:
    int64_t GetTotalCapacity(const EntityId& inventoryId, std::string_view capacityType) const override;
    int64_t GetUsedCapacity(const EntityId& inventoryId, std::string_view capacityType) const override;
    void AddCapacity(const EntityId& inventoryId, const String& capacityType, int64_t amount) override;
    void ConsumeCapacity(const EntityId& inventoryId, const String& capacityType, int64_t amount) override;
    void RemoveCapacity(const EntityId& inventoryId, const String& capacityType, int64_t amount) override;
    void ReleaseCapacity(const EntityId& inventoryId, const String& capacityType, int64_t amount) override;
    // Raises no event, so listeners do not hear that the figures are gone. A later post starts
    // again from 0.
    void RemoveCapacityForInventory(const EntityId& inventoryId) override { m_inventoryCapacities.Remove(inventoryId); }
    void AddCapacityListener(const EntityId& inventory, const String& capacityType,
                             OnCapacityChanged onChange) override;
    void RemoveCapacityListener(const EntityId& inventory, const String& capacityType,
                                const OnCapacityChanged& onChange) override;

private:
    // Held by reference so that one being posted to stays alive if the maps change meanwhile.
    struct CapacityEntry : Object {
        int64_t UsedCapacity = 0;
        int64_t TotalCapacity = 0;
        // Tells an entry with real postings from one that exists only because somebody listens;
        // removal and release need the difference.
        bool WasPosted = false;
        Event<int64_t, int64_t> Changed;
    };
    using CapacityForInventory = Map<String, Ref<CapacityEntry>>;

    // Gives null if the inventory or the type is unknown, which the readers turn into 0.
    Ref<CapacityEntry> Find(const EntityId& inventoryId, std::string_view capacityType) const;
    Ref<CapacityEntry> FindOrAdd(const EntityId& inventoryId, const String& capacityType);
    static void Post(CapacityEntry& entry, int64_t total, int64_t used);

    Map<EntityId, CapacityForInventory> m_inventoryCapacities;
};

}  // namespace Brask

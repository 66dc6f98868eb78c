/*
 * Lets several views show one sector at once: it stays visible until the last of them lets go.
 * Each add needs one matching remove.
 */
#pragma once

#include "core/containers.h"
#include "core/object.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

/// Counts the holders of each sector that is on screen.
class IVisibilityService : public virtual Object {
public:
    virtual void AddVisibleSector(const EntityId& id) = 0;
    virtual void RemoveVisibleSector(const EntityId& id) = 0;
    virtual bool IsSectorVisible(const EntityId& id) const = 0;
};

class VisibilityService final : public IVisibilityService {
public:
    void AddVisibleSector(const EntityId& id) override { ++m_visibleSectors.GetOrAdd(id); }
    void RemoveVisibleSector(const EntityId& id) override {
        int* count = m_visibleSectors.Find(id);
        // With two holders, the first removal leaves 1 and the second erases the entry, whose
        // presence is what IsSectorVisible tests. An unknown id is ignored.
        if (count && --*count <= 0) m_visibleSectors.Remove(id);
    }
    bool IsSectorVisible(const EntityId& id) const override { return m_visibleSectors.Contains(id); }

private:
    Map<EntityId, int> m_visibleSectors;
};

}  // namespace Brask

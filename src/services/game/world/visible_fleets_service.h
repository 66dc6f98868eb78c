#pragma once

#include "core/containers.h"
#include "core/delegate.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

/// The fleets that the sector map draws one by one. The events are raised even when the set did not change.
class IVisibleFleetsService : public virtual Object {
public:
    virtual const Set<RuntimeEntityRef>& VisibleFleets() const = 0;

    Event<const RuntimeEntityRef&> VisibleFleetAdded;
    Event<const RuntimeEntityRef&> VisibleFleetRemoved;
};

/// How the visibility processor reports them.
class IVisibleFleetsUpdaterService : public virtual Object {
public:
    virtual void AddFleet(const RuntimeEntityRef& fleet) = 0;
    virtual void RemoveFleet(const RuntimeEntityRef& fleet) = 0;
};

/// Lives for one stay in the game state.
class VisibleFleetsService final : public IVisibleFleetsService, public IVisibleFleetsUpdaterService {
public:
    const Set<RuntimeEntityRef>& VisibleFleets() const override { return m_visibleFleets; }

    void AddFleet(const RuntimeEntityRef& fleet) override {
        m_visibleFleets.Add(fleet);
        VisibleFleetAdded.Raise(fleet);
    }
    void RemoveFleet(const RuntimeEntityRef& fleet) override {
        m_visibleFleets.Remove(fleet);
        VisibleFleetRemoved.Raise(fleet);
    }

private:
    Set<RuntimeEntityRef> m_visibleFleets;
};

}  // namespace Brask

#pragma once

#include "core/object.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class ActivityViewDataProvider;
class CombatRoundEvent;

/// Where the activity view's states, its cinematics and its screen meet for one visit of a space node. Registered
/// from the moment the view has its placeholder until the view is left; main thread only.
class IActivityViewService : public virtual Object {
public:
    /// The screen registers and clears itself; null while no screen is open.
    virtual Ref<Brask::ActivityViewDataProvider> ActivityViewDataProvider() const = 0;
    virtual void SetActivityViewDataProvider(const Ref<Brask::ActivityViewDataProvider>& provider) = 0;
    /// Passed to the screen only when it changes.
    virtual void SetNarrationActive(bool value) = 0;
    virtual bool IsInCinematics() const = 0;
    /// Whether the screen shows its ship list; the cinematic rule that tests the ship list reads it.
    virtual bool ShipListIsShown() const = 0;
    virtual void SetShipListIsShown(bool value) = 0;
    virtual bool IsInDebugScene() const = 0;
    virtual void SetIsInDebugScene(bool value) = 0;
    /// A narrated minor event: the screen shows its resulting combat state.
    virtual void UpdateFromCombatRoundEvent(const Ref<CombatRoundEvent>& roundEvent) = 0;
    /// Stops watching the node and listening to the cinematics.
    virtual void Deactivate() = 0;
    virtual const EntityId& SectorId() const = 0;
    virtual void SetSectorId(EntityId sectorId) = 0;
    /// Only the node that is watched.
    virtual void StopWatchingSpaceNode(const EntityId& nodeId) = 0;
    virtual void WatchSpaceNode(const EntityId& nodeId) = 0;
};

}  // namespace Brask

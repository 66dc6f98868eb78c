#pragma once

#include "core/delegate.h"
#include "core/enum.h"

namespace Brask {

/// The reasons for a loading screen.
BRASK_ENUM(TransitionId, NONE, AUTH_SETUP, BOOTFLOW, CLIENT_CONFIG_DOWNLOAD, CLIENT_CONFIG_SETUP, DATA_DOWNLOAD,
           DATA_LOADING, DATA_DYNAMIC_RELOADING, DLC_LOADING, UI_STATE_SETUP, LOAD_TO_BASE, LOAD_TO_SECTOR,
           LOAD_TO_SECTOR_OVERVIEW, LOAD_TO_SECTOR_FROM_OVERVIEW, LOAD_TO_SECTOR_OVERVIEW_FROM_SECTOR,
           LOAD_TO_ACTIVITY_VIEW, LOGIN_CREATE_SESSION, LOGIN_CHECK_KIVO_ACCOUNT_STATUS, LOGIN_TO_GALAXY,
           RETURN_TO_GALAXY, VIEW_SERVICE_LOADING, RECONNECT_WEBSOCKET, LOAD_TO_TRAIN_UNITS, LOAD_TO_DESTROY_UNITS,
           DEFERRED_CONSUME, GAME_STATE_LOADING, LOGOUT_KIVO_ACCOUNT, LOAD_TO_FACTION_SELECT);

/// Shows a loading screen while any request for one is open: the full one for the boot steps, and otherwise a camera
/// wipe followed by the general one. Requests are not counted. They may be opened from any thread.
class ITransitionCoordinatorService : public virtual Object {
public:
    /// The callback runs when the next wipe has covered the screen.
    virtual void RegisterLoadingScreenRequest(TransitionId transitionId, Action callback = nullptr) = 0;
    virtual void UnregisterLoadingScreenRequest(TransitionId transitionId) = 0;

    /// Drops every request; `immediate` also takes the full loading screen down inside the call.
    virtual void Reset(bool immediate) = 0;

    /// A request is open, a wipe plays or the full loading screen shows.
    virtual bool IsLoadingScreenActive() const = 0;
    virtual bool IsAnyLoadingScreenActive() const = 0;

    /// A request is open or either loading screen shows.
    virtual bool IsGameSceneInvisible() const = 0;

    /// The requests that are open, in the order they were opened; for the log.
    virtual std::vector<TransitionId> OpenRequests() const = 0;
};

}  // namespace Brask

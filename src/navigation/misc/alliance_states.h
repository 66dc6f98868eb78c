#pragma once

#include "core/delegate.h"
#include "foundation/entity/i_entity_manager.h"
#include "states/navigation/hierarchical_navigation_state.h"

namespace Brask {

class INavigationService;
class IServiceContext;

/// Has the present state of a navigation space check its tutorials again; the application fills it.
using StateTutorialCheck = Delegate<void(IServiceContext& services, std::string_view navspace)>;

/// Sends a player who leaves an alliance to the alliance search, and lets the global screens check their tutorials
/// when the player joins one.
class AllianceChangedListenerNavState final : public HierarchicalNavigationState, public IEntityListener {
public:
    static constexpr const char* SearchTransition = "enter_search_alliance";

    static void Describe(Fields<AllianceChangedListenerNavState>& fields);
    static void SetTutorialCheck(StateTutorialCheck check);

private:
    void OnEnter() override;
    void OnLeave() override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) override {}

    Ref<INavigationService> m_navigationService;
    EntityId m_watchedPlayerId;
    bool m_wasInAlliance = false;
};

/// Opens the alliance's landing page, or the alliance's own page for a player who is in one.
class AllianceLandingPageNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<AllianceLandingPageNavState>& fields);

private:
    void OnEnter() override;
};

}  // namespace Brask

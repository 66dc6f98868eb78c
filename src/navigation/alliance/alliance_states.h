#pragma once

#include "contracts/navigation/hierarchical_navigation_state.h"
#include "core/delegate.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/i_entity_manager.h"

namespace Brask {

class INavigationService;
class IServiceContext;

/// Sends a player who leaves an alliance to the alliance search, and lets the global screens check their tutorials
/// when the player joins one.
class AllianceChangedListenerNavState final : public HierarchicalNavigationState, public IEntityListener {
public:
    static constexpr const char* SearchTransition = "enter_search_alliance";

    static void Describe(Fields<AllianceChangedListenerNavState>& fields);

private:
    void OnEnter() override;
    void OnLeave() override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) override {}

    Ref<INavigationService> m_navigationService;
    EntityId m_watchedPlayerId;
    bool m_wasInAlliance = false;
};

/// How the alliance hub reaches the HUD's game mode provider, which the screens define; the application fills it.
struct AlliancesHubMark {
    /// The live provider, or none.
    Delegate<Ref<IUIDataProvider>(IServiceContext& services)> Find;
    /// Tells it whether the hub is open, so that the HUD's alliance button closes it again.
    Delegate<void(IUIDataProvider& provider, bool isInHub)> Set;
};

/// The alliance screens, while they are open.
class AllianceHubNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<AllianceHubNavState>& fields);
    static void SetHubMark(AlliancesHubMark mark);

private:
    void OnEnter() override;
    void OnLeave() override;

    Ref<IUIDataProvider> m_gameModeDataProvider;
};

/// Opens the alliance's landing page, or the alliance's own page for a player who is in one.
class AllianceLandingPageNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<AllianceLandingPageNavState>& fields);

private:
    void OnEnter() override;
};

}  // namespace Brask

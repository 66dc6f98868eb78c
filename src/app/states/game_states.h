#pragma once

#include "components/definitions/tasks.h"
#include "contracts/navigation/hierarchical_navigation_state.h"

namespace Brask {

class AndroidAchievementService;
class DataProcessor;
class EntityManager;
class StoreRecommendationsService;
class VisibleFleetsService;

/// Opens the game session behind a loading screen: sets up its services and socket, subscribes the player's views,
/// waits until the player's data is there, and requests the first screen.
class GameStateLoading final : public HierarchicalNavigationState {
public:
    using StartScreen = TaskDefinitionData::FtueInitialStateEnum;

    /// 0 without commanders.
    static int GetHighestCommanderLevel(const EntityManager& entityManager);
    /// Where the first task in progress says the first session goes on; the base without one.
    static StartScreen FTUEStartScreen(const IServiceContext& services);
    /// The sector of the home space node, where a first session that starts in a sector opens; empty without one.
    static String HomeSectorId(const IServiceContext& services);

private:
    static constexpr float MinimumSeconds = 0.5f;

    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;

    void StartViewService();
    void OnFTUECheckComplete(bool isFTUE);
    void SubscribeToViews();
    bool IsPlayerReady() const;
    void LoadingFinished();
    void RequestStartScreen(StartScreen screen);
    /// Keeps the loading screen up past this state, until the start screen's own loading lets it go.
    void HandOverLoadingScreen();
    void DescribePlayerToTelemetry() const;

    float m_fLoadingTime = MinimumSeconds;
    /// From the start of the view service until the first screen is requested.
    bool m_isWaitingForPlayer = false;
    bool m_hasStartedViews = false;
    /// The start screen was requested, and its loading lets the loading screen go.
    bool m_hasHandedOverLoadingScreen = false;
};

/// Runs the game while it is entered: it owns the services and processors of one session, updates the entity store and
/// the flows each frame, and tears the session down when it is left.
class GameState final : public HierarchicalNavigationState {
private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;

    void ResetScreenServices();
    /// Unregisters the session's own services from the keys they were registered under, but not whatever has
    /// replaced them there since.
    void UnregisterOwnServices();
    void EndSession();

    std::vector<Ref<DataProcessor>> m_processors;
    Ref<VisibleFleetsService> m_visibleFleetsService;
    Ref<StoreRecommendationsService> m_storeRecommendationsService;
    Ref<AndroidAchievementService> m_achievementService;
};

}  // namespace Brask

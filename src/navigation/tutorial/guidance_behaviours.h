#pragma once

#include "contracts/navigation/hierarchical_navigation_state.h"
#include "core/delegate.h"
#include "states/stately/i_stately_tutorial_service.h"

// Behaviours that show a player something new on arriving at a state. They keep quiet while a link is being followed,
// and in the first session.

namespace Brask {

/// Put on a destination state, it decides whether a filtered transition may lead there.
class ITransitionRequirement : public Engine::Component {
public:
    virtual bool CanTransition(const String& eventName, IServiceContext& services) const = 0;
};

/// Met while the player's history holds exactly this many tutorial events of the name.
class PlayerHistoryRequirement final : public ITransitionRequirement {
public:
    static void Describe(Fields<PlayerHistoryRequirement>& fields);

    bool CanTransition(const String& eventName, IServiceContext& services) const override;

    int EventCountToTriggerScreen = 0;
};

class SectorIsInConflictRequirement final : public ITransitionRequirement {
public:
    bool CanTransition(const String& eventName, IServiceContext& services) const override;
};

/// Takes the first transition whose destination's requirements are all met, and counts it in the player's history.
class StatelyFilteredTransition final : public BraskStatelyBehaviour {
public:
    struct FilteredTransition {
        static void Describe(Fields<FilteredTransition>& fields);

        String TransitionName;
        String EventName;
    };

    static void Describe(Fields<StatelyFilteredTransition>& fields);

    void OnStateEnter() override;

    std::vector<FilteredTransition> Transitions;
};

BRASK_ENUM(TutorialRequirementType, NodeHasAllies, SectorInConflict, PlayerInAlliance, HasPendingOffers,
           CanAssignLeaders, LivesInNonCapitalSector, SelectedNonCargoShip, NodeHasCombat);

/// Offers each tutorial whose requirements are met; the tutorial service plays those not yet seen.
class StatelyTutorial final : public BraskStatelyBehaviour {
public:
    struct TutorialData {
        static void Describe(Fields<TutorialData>& fields);

        String TutorialFile;
        std::vector<TutorialRequirementType> Requirements;
    };

    static void Describe(Fields<StatelyTutorial>& fields);
    /// Whether the ship chosen on the open training screen is of a class other than cargo. The screens define that
    /// screen, so the application fills it; unfilled, no ship counts as chosen.
    static void SetNonCargoShipCheck(Delegate<bool(IServiceContext& services)> check);
    /// Checks again in the present state of a graph, for when the data behind a requirement may have changed.
    static void CheckStateForTutorial(IServiceContext& services, std::string_view navspace);

    void OnStateEnter() override { CheckTutorials(); }
    void CheckTutorials();
    void TryShowTutorial(const TutorialData& data);

    std::vector<TutorialData> Tutorials;
};

/// The tutorial check of the present state, for the screens that cannot reach the behaviour itself.
class StatelyTutorialService final : public IStatelyTutorialService {
public:
    explicit StatelyTutorialService(IServiceContext& services);

    void CheckStateForTutorial(std::string_view navspace) override;

private:
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask

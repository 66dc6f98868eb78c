#include <gmock/gmock.h>

#include "components/definitions/galaxy.h"
#include "core/format.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/game/governance_orders.h"
#include "first_session/content/ftue_galaxy_content.h"
#include "first_session/content/ftue_player_content.h"
#include "first_session/content/ftue_sector_content.h"
#include "first_session/content/ftue_space_node_content.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "screens/events/sector_conflict_model.h"
#include "screens/governance/governable_models.h"
#include "screens/world/sector_model.h"
#include "services/game/player/i_local_player_service.h"
#include "services/game/ui/i_shared_model_service.h"
#include "services/game/ui/screen_selections.h"
#include "states/navigation/i_navigation_service.h"
#include "support/game/game_scenario.h"
#include "ui/binding/i_ui_action_registry.h"

namespace Brask {
namespace {

constexpr const char* SectorTemplate = "sec_aurelon";

/// A Dominion player who governs the faction's capital sector, and another Dominion player who leads an alliance.
class GovernanceScenario : public GameScenario {
protected:
    void EnterGame() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Warden", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base") << Log();
        const std::string me = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
        m_server.Invoke([&] {
            auto& world = m_server.Game().Live();
            world.AddPlayer("reeve", "Dominion", "Reeve", "")->Alliance = "al_reeve";
            const auto sector = world.Galaxy()->GetSectorByTemplate(SectorTemplate);
            m_sectorId = sector->Id.Str();
            for (const auto& node : sector->SpaceNodes) {
                if (node->IsPlanet && node->Template != sector->SectorDef->CapitalSpaceNode)
                    m_planetId = node->Id.Str();
            }
            DevServer::GovernanceOrders(world).AppointSectorGovernor(m_sectorId, me);
        });
        ASSERT_FALSE(m_planetId.empty());
    }
    static void Navigate(const char* transition) {
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(String(transition));
    }
    template <class T>
    static Ref<T> Shown(std::string_view key) {
        return Services().GetProvider<IUIDataProvidingService>()->TryGetModel<T>(
            *UIDataKey::CreateDataKey(String(key)));
    }
    /// The planet's row of the sectors list, once its sector's governance arrived.
    Ref<GovernablePlanetModel> PlanetRow() {
        const auto selected = Shown<ProxyModel>("SelectedGovernorship");
        const auto sector = selected ? selected->ReferencedModel() : nullptr;
        const auto planets = sector ? sector->TryGetModel<ListModelCollection>("Planets") : nullptr;
        for (const auto& row : planets ? planets->GetIndexedModels() : ModelList{}) {
            const auto planet = row.As<GovernablePlanetModel>();
            if (planet && planet->SpaceNodeEntityId.Id() == m_planetId) return planet;
        }
        return nullptr;
    }

    std::string m_sectorId, m_planetId;
};

TEST_F(GovernanceScenario, AGovernorOffersAPlanetWhichTheOtherLeaderAcceptsAndTheListFollows) {
    EnterGame();
    // The HUD's governance button opens the hub.
    Services().GetProvider<IUIActionRegistry>()->TriggerAction("OpenGovernanceSectors");
    ASSERT_TRUE(Await([] { return IsIn("global", "Governance Hub"); })) << StateOf("global") << Log();
    ASSERT_TRUE(Await([] { return Shown<ListModelCollection>("GovernanceHub.GovernanceCards") != nullptr; })) << Log();
    EXPECT_GE(Shown<ListModelCollection>("GovernanceHub.GovernanceCards")->Count(), 1) << "the list of leaders";
    Step(30);
    SaveScreenshot("governance_hub");

    Navigate("open_governance_root");
    ASSERT_TRUE(Await([] { return IsIn("global", "Governance Root"); })) << StateOf("global") << Log();
    Step(30);
    SaveScreenshot("governance_root");

    // The list opens on the governed sector, whose governance the server sends on subscription.
    const auto properties = Services().GetProvider<INavigationService>()->PropertyBlock();
    properties->SetProperty("GovernanceListSelectedSector", String(m_sectorId));
    properties->SetProperty("GovernanceListFilterResults", true);
    properties->SetProperty("GovernanceListSelectedFaction", String("Dominion"));
    Navigate("global_menu_advance");
    ASSERT_TRUE(Await([] { return IsIn("global", "Governance Sectors"); })) << StateOf("global") << Log();
    ASSERT_TRUE(Await([&] { return PlanetRow() != nullptr; })) << "the planets arrive; " << Log();
    EXPECT_FALSE(PlanetRow()->TryGetModel<BoolModel>("OfferPending")->AsBool());
    Step(30);
    SaveScreenshot("governance_sectors");

    // The governor offers the planet to the other alliance's leader; the list shows the offer.
    m_server.Invoke([&] {
        const auto result =
            DevServer::GovernanceOrders(m_server.Game().Live())
                .AppointPlanetaryGovernor(Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str(),
                                          m_sectorId, m_planetId, "reeve");
        EXPECT_EQ(result->AppointOutcome, AppointPlanetaryGovernorResultData::AppointOutcomeEnum::Success);
        const Bytes summary = DevServer::GovernanceOrders(m_server.Game().Live()).Summary(m_sectorId);
        m_server.Game().Broker().PushTo(DevServer::GovernanceOrders::SummaryDestination(m_sectorId),
                                        std::string(reinterpret_cast<const char*>(summary.data()), summary.size()));
    });
    ASSERT_TRUE(Await([&] { return PlanetRow() && PlanetRow()->TryGetModel<BoolModel>("OfferPending")->AsBool(); }))
        << Log();

    // The other leader accepts: the offer clears and the planet has its governor.
    m_server.Invoke([&] {
        std::string sector;
        auto& world = m_server.Game().Live();
        EXPECT_EQ(DevServer::GovernanceOrders(world).Reply("reeve", m_planetId, true, sector)->GovernorshipReplyStatus,
                  GovernorshipReplyResultData::GovernorshipReplyStatusEnum::Success);
        const Bytes summary = DevServer::GovernanceOrders(world).Summary(sector);
        m_server.Game().Broker().PushTo(DevServer::GovernanceOrders::SummaryDestination(sector),
                                        std::string(reinterpret_cast<const char*>(summary.data()), summary.size()));
    });
    ASSERT_TRUE(Await([&] { return PlanetRow() && !PlanetRow()->TryGetModel<BoolModel>("OfferPending")->AsBool(); }))
        << Log();
    const auto governor = PlanetRow()->TryGetModel<NamedModelCollection>("Governor");
    ASSERT_TRUE(governor);
    Step(30);
    SaveScreenshot("governance_sectors_governed");

    // The planet, once chosen, opens its assignment screen, which lists the candidates that the server ranks.
    const auto tree = Shown<TreeModelCollection>("GovernanceSectors");
    int row = 0;
    while (row < tree->Count() && tree->Item(row) != PlanetRow()) ++row;
    ASSERT_LT(row, tree->Count()) << "the planet shows under its sector";
    Services().GetProvider<IUIDataProvidingService>()->HandleDataAction(
        *UIDataKey::CreateDataKey(Format("GovernanceSectors[{0}]", row)), "Select");
    ASSERT_EQ(Services().GetProvider<IGovernanceMenuInfoService>()->SelectedPlanet.Id(), String(m_planetId));
    Navigate("open_planet_governor_assignment");
    ASSERT_TRUE(Await([] { return IsIn("global", "Planet Governor Assignment"); })) << StateOf("global") << Log();
    ASSERT_TRUE(Await([] {
        const auto candidates = Shown<TreeModelCollection>("EligiblePlayers");
        return candidates && candidates->Count() > 2;
    })) << "both sections and the other leader's alliance; "
        << Log();
    Step(30);
    SaveScreenshot("planet_governor_assignment");
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
}

TEST_F(GovernanceScenario, TheSectorsConflictOpensOnItsScheduleAndClosesWhenItsPhaseIsOver) {
    EnterGame();
    int64_t opens = 0;
    int64_t now = 0;
    m_server.Invoke([&] {
        DevServer::ConflictOrders orders(m_server.Game().Live());
        orders.StepSchedule();
        opens = orders.NextScheduledStart(SectorTemplate);
        now = m_server.Game().Live().CurrentTime();
    });
    ASSERT_GT(opens, now) << "a new server keeps the peace first";
    m_server.AdvanceClock(std::chrono::milliseconds(opens - now));
    m_server.Invoke([&] { m_server.Game().Step(); });
    const auto proxy = Services().GetProvider<ISharedModelService>()->GetEntityModelProxy<SectorModel>(
        "Sector", EntityId(String(m_sectorId)));
    const auto conflict = [&] {
        const auto& model = proxy->ReferencedModel();
        return model ? model->TryGetModel<SectorConflictModel>("Conflict") : nullptr;
    };
    Services().GetProvider<INavigationService>()->PropertyBlock()->SetProperty("Sector", String(m_sectorId));
    Navigate("enter_sector");
    ASSERT_TRUE(Await([&] { return conflict() && conflict()->Active(); })) << "the conflict opened; " << Log();
    EXPECT_GT(conflict()->TryGetModel<LongModel>("NextStateChangeTime")->Get(), 0);

    m_server.AdvanceClock(std::chrono::hours(2));
    m_server.Invoke([&] { m_server.Game().Step(); });
    EXPECT_TRUE(Await([&] { return conflict() && !conflict()->Active(); })) << "the conflict closed; " << Log();
}

}  // namespace
}  // namespace Brask

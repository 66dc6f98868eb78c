#include "screens/events/faction_leadership_event_provider.h"

#include "components/messages/leaderboards.h"
#include "components/messages/player_base.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "screens/world/world_fixture.h"
#include "server_api/requests/i_sector_requests_service.h"
#include "support/game/service_stand_ins.h"
#include "support/game/silent_sector_requests.h"
#include "support/game/starter_services.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

/// Keeps the contribution callbacks of the conflict rows, to answer them when the test says.
class HeldSectorRequests final : public SilentSectorRequests {
public:
    void GetPlayerConflictContribution(const String& sectorId, const String&,
                                       AnswerCallback<PlayerContributionData> callback) override {
        // Nothing is answered here. A rebuilt list asks again, so the same sector can be held
        // several times.
        Asked.emplace_back(sectorId, callback);
    }

    // Sends one shared answer to each callback held for the sector. Callbacks stay in Asked
    // afterwards, so a later call with new figures reaches the same rows again.
    void Answer(const String& sectorId, float total, float solo) {
        auto data = Make<PlayerContributionData>();
        data->Contribution = total;
        data->SoloContribution = solo;
        for (const auto& [id, callback] : Asked) {
            if (id == sectorId) callback(data);
        }
    }

    std::vector<std::pair<String, AnswerCallback<PlayerContributionData>>> Asked;
};

class FactionLeadershipConflicts : public WorldModels {
protected:
    // m_requests is already made when this body runs, since member initializers come first. A
    // provider made in a test body therefore finds the held requests.
    FactionLeadershipConflicts() { m_services->Register<ISectorRequestsService>(m_requests); }

    // Builds the whole chain from the summary down to the interval's end, with the conflict
    // active. The summary is returned so that a test can keep it and end the conflict later.
    Ref<SectorSummaryData> InConflict(int64_t end) {
        auto summary = Make<SectorSummaryData>();
        summary->ConflictSummary = Make<ConflictSummaryData>();
        summary->ConflictSummary->Active = true;
        summary->ConflictSummary->ConflictSchedule = Make<ConflictDetailScheduleData>();
        auto interval = Make<ScheduledIntervalData>();
        interval->UniverseTimeEndDate = Make<NullableDateLongData>();
        interval->UniverseTimeEndDate->MilliTime = end;
        summary->ConflictSummary->ConflictSchedule->ScheduledInterval = interval;
        return summary;
    }
    // Reads the sector ids in the list's current index order, so comparing the result checks both
    // which rows are there and how they are sorted.
    static std::vector<String> Order(const Ref<ListModelCollection>& list) {
        std::vector<String> ids;
        for (const auto& row : list->GetIndexedModels()) {
            ids.push_back(row.CastTo<ConflictInfoModel>()->SectorEntity()->UniqueId().Id());
        }
        return ids;
    }

    Ref<HeldSectorRequests> m_requests = Make<HeldSectorRequests>();
};

TEST_F(FactionLeadershipConflicts, ActiveConflictsAreListedInTheChosenOrderAndLeaveWhenTheyEnd) {
    const auto early = InConflict(1000);
    AddEntity("sec_a", "", {InConflict(5000)});
    AddEntity("sec_b", "", {early});
    AddEntity("sec_c", "", {Make<SectorSummaryData>()});  // No conflict: not listed.

    auto provider = Make<FactionLeadershipEventDataProvider>();
    provider->Initialize(*m_services);
    const auto conflicts = provider->TryGetModel<ListModelCollection>("Conflicts");
    ASSERT_EQ(conflicts->Count(), 2);

    // 500.9 and 500 count as equal totals, so the fraction does not decide the order. The solo
    // figures do: 300 for sec_b beats 100 for sec_a.
    m_requests->Answer("sec_a", 500.9f, 100);
    m_requests->Answer("sec_b", 500, 300);
    const auto modes = provider->TryGetModel<SelectionListModel>("SortingModes");
    ASSERT_EQ(modes->Count(), 3);
    EXPECT_EQ(modes->Item(2).CastTo<StringModel>()->AsString(),
              "txt_btn_event_factionleadership_how_pointsgenerated_filter");
    RaiseAction(modes, "Set", {2});
    EXPECT_EQ(Order(conflicts), (std::vector<String>{"sec_b", "sec_a"}));  // Equal totals: the larger solo share.
    m_requests->Answer("sec_a", 800, 0);
    // The mode is set again after the new answer, so the order checked below is sorted on 800
    // against 500. sec_a leads although its solo share is now 0.
    RaiseAction(modes, "Set", {2});
    EXPECT_EQ(Order(conflicts), (std::vector<String>{"sec_a", "sec_b"})) << "the larger total, whatever the solo share";
    RaiseAction(modes, "Set", {1});
    EXPECT_EQ(Order(conflicts), (std::vector<String>{"sec_b", "sec_a"}));  // Sooner end first.

    // The earlier one ends: the list is rebuilt, and its new row asks again.
    early->ConflictSummary->Active = false;
    // The summary was changed in place, so the entity has to be marked as modified and the store
    // updated before the list can react.
    Entities()->GetEntity(EntityId("sec_b"))->MarkModified(early);
    Entities()->Update();
    EXPECT_EQ(Order(conflicts), (std::vector<String>{"sec_a"}));
    provider->Dispose();
}

// The list opens nearest first: by how far each conflict's sector lies from the sector of the player's base.
TEST_F(FactionLeadershipConflicts, TheListOpensWithTheConflictNearestTheBaseFirst) {
    const auto at = [](float x) {
        auto position = Make<PositionData>();
        position->Position = Vector2(x, 0);
        return position;
    };
    // All sectors lie on the x axis with home at 0, so each distance is simply the sector's x: 300
    // for the far one and 100 for the near one.
    AddEntity("sec_home", "", {Make<SectorSummaryData>(), at(0)});
    AddEntity("sec_far", "", {InConflict(1000), at(300)});
    AddEntity("sec_near", "", {InConflict(5000), at(100)});
    auto node = Make<SpaceNodeSummaryData>();
    // The player's sector is reached in steps: the player's HomePOI names the entity "base", and
    // that node's Sector names sec_home.
    node->Sector = RuntimeEntityRef(EntityId("sec_home"));
    AddEntity("base", "", {node});
    auto base = Make<PlayerBaseUpdateData>();
    base->HomePOI = RuntimeEntityRef(EntityId("base"));
    // A player whose base the store holds.
    m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(EntityId("me"));
    Entities()->UpdateEntityData(EntityId("me"), {}, {base});
    // The player and base are in the store before the provider is made, because the first order is
    // checked with no sorting mode chosen.
    Entities()->Update();

    auto provider = Make<FactionLeadershipEventDataProvider>();
    provider->Initialize(*m_services);
    const auto conflicts = provider->TryGetModel<ListModelCollection>("Conflicts");
    EXPECT_EQ(Order(conflicts), (std::vector<String>{"sec_near", "sec_far"})) << "though the far one ends sooner";
    EXPECT_FLOAT_EQ(conflicts->Item(0)->TryGetModel<FloatModel>("Distance")->Get(), 100);
    const auto modes = provider->TryGetModel<SelectionListModel>("SortingModes");
    // By end time the order flips, as 1000 comes before 5000. Going back to mode 0 then has a
    // different order to undo.
    RaiseAction(modes, "Set", {1});
    EXPECT_EQ(Order(conflicts), (std::vector<String>{"sec_far", "sec_near"}));
    RaiseAction(modes, "Set", {0});
    EXPECT_EQ(Order(conflicts), (std::vector<String>{"sec_near", "sec_far"})) << "nearest first again";
    provider->Dispose();
}

TEST_F(FactionLeadershipConflicts, ARowsGotoAsksFirstAndTakesThePlayerToItsSectorOnlyOnYes) {
    const auto popups = m_services->Register<IUIPopupService>(Make<RecordingPopups>());
    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>());
    const auto links = m_services->Register<INavigationFlowService>(Make<RecordingLinks>());
    AddTexts(*m_services, {{"txt_governance_goto_sector_confirm_title", "Go to {0}?"},
                           {"txt_governance_goto_sector_confirm_body", "Your view moves to {0}."},
                           {"txt_sec_velmora_name", "Velmora"}});
    // The sector's name text is "Velmora", which is what fills {0} in both the title and the body
    // of the popup.
    AddEntity("sec_velmora", "sec_velmora", {InConflict(5000)});
    auto provider = Make<FactionLeadershipEventDataProvider>();
    provider->Initialize(*m_services);
    // The key leads through the first row of the list to its Sector, so the provider has to find
    // the row from the path.
    const auto key = UIDataKey::CreateDataKey("Conflicts[0].Sector");

    EXPECT_TRUE(provider->HandleDataAction(*key, "Goto"));
    ASSERT_EQ(popups->Open.Count(), 1);
    EXPECT_EQ(popups->Front().Title.Text, "Go to Velmora?");
    EXPECT_EQ(popups->Front().Message.Text, "Your view moves to Velmora.");
    // Button 1 is the no and button 0 the yes. After a no, neither a link nor a navigation request
    // may have been recorded.
    popups->Press(1);
    EXPECT_TRUE(links->Links.empty()) << "no stays where the player is";
    EXPECT_TRUE(navigation->Requests.empty());

    // The first popup has been answered, so the action is raised again to get a new one for the
    // yes.
    provider->HandleDataAction(*key, "Goto");
    popups->Press(0);
    EXPECT_EQ(links->Links, (std::vector<String>{"goto://sector/sectorId=sec_velmora"}));
    // Yes does two things: it follows the sector link and asks navigation to close the global
    // menu.
    EXPECT_EQ(navigation->Requests, (std::vector<String>{"global_menu_close"}));
    // A key that does not lead to a row's sector is refused with an Error rather than ignored.
    EXPECT_THROW(provider->HandleDataAction(UIDataKey("SortingModes"), "Goto"), Error);
    provider->Dispose();
}

}  // namespace
}  // namespace Brask

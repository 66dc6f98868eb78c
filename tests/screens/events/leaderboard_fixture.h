#pragma once

#include "components/messages/alliances.h"
#include "components/messages/coalitions.h"
#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "foundation/property_block.h"
#include "screens/world/world_fixture.h"
#include "server_api/requests/i_faction_leadership_requests_service.h"
#include "server_api/requests/i_sector_requests_service.h"
#include "server_api/requests/i_special_project_service.h"
#include "support/game/alliance_requests_stand_in.h"
#include "support/game/player_requests_stand_in.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

/// Keeps every leaderboard and contribution request with its callbacks, for the test to answer or fail when it says.
class HeldBoardRequests final : public AllianceRequestsStandIn,
                                public IFactionLeadershipRequestsService,
                                public ISectorRequestsService,
                                public ISpecialProjectService,
                                public PlayerRequestsStandIn {
public:
    // Start is the zero-based index of the first row asked for. Either callback can be called by
    // the test, at a time of its choosing or not at all.
    struct AlliancePage {
        int Start;
        AnswerCallback<LeaderBoardAllianceViewData> Answer;
        RequestCallback Fail;
    };
    // There is no Fail here, because the three sector board requests are made without an error
    // callback.
    struct SectorPage {
        String Board, Sector, Faction;
        int Start;
        AnswerCallback<SectorLeaderboardData> Answer;
    };
    // Board tells the two sources of player pages apart: "unaligned" for the unaligned players'
    // board, otherwise the id of the special project.
    struct PlayerPage {
        String Board;
        int Start;
        AnswerCallback<LeaderboardPlayerViewData> Answer;
        RequestCallback Fail;
    };

    // Alliances
    void GetAllianceDetails(const String& id, AnswerCallback<AllianceDetailsData> callback, Action error) override {
        Details.push_back({id, callback, error});
    }
    void GetCoalitionSLEContribution(const String& id, const String& sector,
                                     AnswerCallback<CoalitionSLEContributionResponseData> callback,
                                     Action error) override {
        // The two arguments are joined with a space, so that a test can check both with one
        // comparison, such as "a1 sec_aurelon".
        CoalitionSLE.push_back({id + " " + sector, callback, error});
    }
    void OnReceivedAllianceViewData(const std::vector<Ref<AllianceSummaryData>>& summaries,
                                    const std::vector<Ref<CoalitionTreeResponseData>>&) override {
        // Counts summaries without keeping them. The sum runs on over all pages: three pages of
        // ten make 30.
        ReceivedSummaries += CountOf(summaries);
    }

    // Faction leadership
    void GetLeaderboard(int start, AnswerCallback<LeaderBoardAllianceViewData> callback,
                        RequestCallback error) override {
        FLEPages.push_back({start, callback, error});
    }
    void GetBreakdown(const String& player, AnswerCallback<FactionLeadershipEntryBreakdownData> callback,
                      RequestCallback) override {
        // The error callback is dropped, so Fail of this entry stays default-made and is not there
        // for a test to call. PlayerSLE and PrizeTrackStandings entries are the same.
        Breakdowns.push_back({player, callback});
    }
    void GetUnalignedLeaderboard(int start, AnswerCallback<LeaderboardPlayerViewData> callback,
                                 RequestCallback error) override {
        PlayerPages.push_back({"unaligned", start, callback, error});
    }

    // Sectors
    void GetPlayerConflictContribution(const String&, const String&, AnswerCallback<PlayerContributionData>) override {}
    // Like the request above it, this one is neither answered nor kept, so a model that sends it
    // goes on waiting.
    void GetPlayerConflictPhaseContribution(const String&, const String&, AnswerCallback<PlayerContributionData>,
                                            RequestCallback) override {}
    void FetchSectorConflictEventTotalLeaderboard(const String& sector, const String& faction, int start,
                                                  AnswerCallback<SectorLeaderboardData> callback) override {
        // The three sector boards share one list and are told apart by the Board text, which also
        // lets a test check the order in which different boards asked.
        SectorPages.push_back({"total", sector, faction, start, callback});
    }
    void FetchSectorConflictEventPhaseLeaderboard(const String& sector, const String& faction, int start,
                                                  AnswerCallback<SectorLeaderboardData> callback) override {
        SectorPages.push_back({"phase", sector, faction, start, callback});
    }
    void FetchSectorLeadershipEventLeaderboard(const String& sector, const String& faction, int start,
                                               AnswerCallback<SectorLeaderboardData> callback) override {
        SectorPages.push_back({"leadership", sector, faction, start, callback});
    }
    void GetPlayerSLEContribution(const String& sector, const String& faction, const String& player,
                                  AnswerCallback<PlayerContributionData> callback, RequestCallback,
                                  RequestCallback) override {
        PlayerSLE.push_back({sector + " " + faction + " " + player, callback});
    }

    // Special projects
    void MarkSpecialProjectViewed(const String&) override {}
    void FetchSpecialProjectLeaderboard(const String& project, int start,
                                        AnswerCallback<LeaderboardPlayerViewData> callback) override {
        // This request has no error callback, so Fail is null and must not be called for a
        // project's page.
        PlayerPages.push_back({project, start, callback, nullptr});
    }

    // Players
    void GetSLEPrizeTrackContribution(const String& player, const String& sector,
                                      AnswerCallback<SLEPrizeTrackContributionData> callback,
                                      RequestCallback) override {
        PrizeTrackStandings.push_back({player + " " + sector, callback});
    }

    // One request that is still out: what was asked, joined to one text, and how to answer it.
    // Error defaults to Action, the type the alliance requests use for failures.
    template <class Answer, class Error = Action>
    struct Held {
        String Asked;
        AnswerCallback<Answer> Callback;
        Error Fail;
    };
    // Each list is in the order of asking, so index 0 is the first request since the list was last
    // cleared.
    std::vector<Held<AllianceDetailsData>> Details;
    std::vector<Held<CoalitionSLEContributionResponseData>> CoalitionSLE;
    std::vector<Held<PlayerContributionData>> PlayerSLE;
    std::vector<Held<SLEPrizeTrackContributionData>> PrizeTrackStandings;
    std::vector<Held<FactionLeadershipEntryBreakdownData>> Breakdowns;
    std::vector<AlliancePage> FLEPages;
    std::vector<SectorPage> SectorPages;
    std::vector<PlayerPage> PlayerPages;
    int ReceivedSummaries = 0;
};

/// The world models with every board request held, an action registry and navigation over a property block.
class LeaderboardModels : public WorldModels {
protected:
    // The same object is registered under five interfaces, so whichever service a model asks, the
    // request ends up in m_requests. This happens before a test body or a derived fixture makes
    // its models.
    LeaderboardModels() {
        m_services->Register<IAllianceRequestsService>(m_requests);
        m_services->Register<IFactionLeadershipRequestsService>(m_requests);
        m_services->Register<ISectorRequestsService>(m_requests);
        m_services->Register<ISpecialProjectService>(m_requests);
        m_services->Register<IPlayerRequestService>(m_requests);
        m_services->Register<IUIActionRegistry>(m_actions);
        m_services->Register<INavigationService>(m_navigation);
    }

    // Sets the range and total that all page types share and leaves the entries to the caller. The
    // end index is inclusive: 0 to 9 of 25 is a page of ten rows, and 0 to -1 is an empty page.
    template <class Page>
    static Ref<Page> PageOf(int32_t start, int32_t end, int32_t size) {
        auto page = Make<Page>();
        page->StartIndex = start;
        page->EndIndex = end;
        page->LeaderboardSize = size;
        return page;
    }
    static Ref<LeaderBoardEntryData> Entry(const String& id, double score) {
        auto entry = Make<LeaderBoardEntryData>();
        entry->Id = id;
        entry->Score = score;
        return entry;
    }
    // Ranks start at one while page indexes start at zero, so a page that starts at index 10 shows
    // 11 for its first row.
    static std::vector<int> Ranks(ModelBase& board) {
        std::vector<int> ranks;
        for (const auto& row : board.TryGetModel<ListModelCollection>("LeaderboardEntries")->GetIndexedModels()) {
            ranks.push_back(row->TryGetModel<IntModel>("Rank")->Get());
        }
        return ranks;
    }
    // The key must name a LongModel of the model, as the result is used without a check.
    static int64_t Long(ModelBase& model, std::string_view key) { return model.TryGetModel<LongModel>(key)->Get(); }

    Ref<HeldBoardRequests> m_requests = Make<HeldBoardRequests>();
    Ref<UIActionRegistry> m_actions = Make<UIActionRegistry>();
    Ref<PropertyBlock> m_block = Make<PropertyBlock>();
    // Must stay declared after m_block: members are made in order of declaration, and the
    // navigation is built over the block.
    Ref<RecordingNavigation> m_navigation = Make<RecordingNavigation>(m_block);
};

}  // namespace Brask

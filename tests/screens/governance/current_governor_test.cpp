#include "screens/shared/governance/current_governor_data_provider.h"

#include "contracts/services/i_shared_model_service.h"
#include "screens/governance/governable_models.h"
#include "screens/governance/governance_fixture.h"
#include "services/account/remote_player_info_service.h"

namespace Brask {
namespace {

/// Keeps the summary requests, to answer them when the test says.
class HeldSummaries final : public IRemotePlayerInfoService {
public:
    void RequestSummary(const String& playerId, SummaryCallback callback) override {
        Asked.emplace_back(playerId, callback);
    }
    void GetBraskIdsFromPersonaIds(const std::vector<String>&, PlayersCallback) override {}
    void GetBraskIdsByPersonaIds(const std::vector<String>&, PlayersByPersonaCallback) override {}
    void RequestMetricsSummary(const String&, MetricsCallback) override {}
    void RequestPersonaIdFromPlayerId(const String&, Delegate<void(const String&)>) override {}

    /// Each request asked for fails: its callers are answered without a summary.
    void Fail() {
        for (const auto& [id, callback] : std::exchange(Asked, {})) callback(id, nullptr);
    }
    void Answer(const String& name, const String& alliance) {
        auto summary = Make<PlayerSummaryContentsData>();
        summary->DisplayName = name;
        summary->AllianceId = alliance;
        for (const auto& [id, callback] : std::exchange(Asked, {})) callback(id, summary);
    }

    std::vector<std::pair<String, SummaryCallback>> Asked;
};

class CurrentGovernor : public GovernanceScreens {
protected:
    CurrentGovernor() { m_services->Register<IRemotePlayerInfoService>(m_summaries); }

    Ref<RuntimeEntity> GovernedBy(const String& governor) {
        auto summary = Make<SectorSummaryData>();
        summary->Governor = RuntimeEntityRef(EntityId(governor));
        summary->GovernorContribution = 77;
        if (Entities()->GetEntity(EntityId("sec_v"))) return Push("sec_v", summary);
        return AddSector("sec_v", "sec_velmora", "Dominion", summary);
    }

    Ref<HeldSummaries> m_summaries = Make<HeldSummaries>();
    Ref<CurrentSectorGovernorDataProvider> m_governor =
        Make<CurrentSectorGovernorDataProvider>(*m_services, "Governor");
};

TEST_F(CurrentGovernor, AGovernorIsAskedForOnceAndNoGovernorIsToldEachTime) {
    int told = 0;
    const auto tell = [&](const String& id, const Ref<PlayerSummaryContentsData>& summary) {
        EXPECT_TRUE(id.IsNullOrEmpty());
        EXPECT_FALSE(summary);
        ++told;
    };
    m_governor->Update(GovernedBy(""), tell);
    m_governor->Update(GovernedBy(""), tell);
    EXPECT_EQ(told, 2);
    EXPECT_FALSE(Flag(*m_governor, "HasGovernor"));

    String heard;
    const auto listen = [&](const String& id, const Ref<PlayerSummaryContentsData>&) { heard = id; };
    m_governor->Update(GovernedBy("me"), listen);
    EXPECT_TRUE(Flag(*m_governor, "LocalPlayerIsGovernor"));  // Before the summary arrives.
    EXPECT_EQ(Text(*m_governor, "Contribution"), "77");
    m_governor->Update(GovernedBy("me"), listen);
    ASSERT_EQ(m_summaries->Asked.size(), 1u);
    m_summaries->Answer("Kestrel", "al");
    EXPECT_EQ(heard, "me");
    EXPECT_EQ(Text(*m_governor, "Name"), "Kestrel");
    EXPECT_EQ(Text(*m_governor, "Alliance"), "al");
    // The governor's player keys answer under the collection.
    EXPECT_TRUE(m_governor->TryGetModel<ModelBase>("Avatar"));

    // The governor leaves: the former alliance and player stay until another comes.
    const auto player = m_governor->TryGetModel<ProxyModel>("Governor")->ReferencedModel();
    EXPECT_NE(player,
              m_services->GetProvider<ISharedModelService>()->GetEmptyPlayerModelProxy("Empty")->ReferencedModel());
    m_governor->Update(GovernedBy(""));
    EXPECT_EQ(m_governor->TryGetModel<ProxyModel>("Governor")->ReferencedModel(), player);
    EXPECT_EQ(Text(*m_governor, "Name"), "");
    EXPECT_EQ(Text(*m_governor, "Alliance"), "al");
    EXPECT_FALSE(Flag(*m_governor, "LocalPlayerIsGovernor"));
    m_governor->Dispose();
}

// A new governor whose summary cannot be had leaves the former one's name, alliance and player as they were, and its
// caller is not told; whether there is a governor, and whether it is the player, is known at once all the same.
TEST_F(CurrentGovernor, AGovernorWhoseSummaryFailsLeavesTheFormerNamesAndTellsNobody) {
    m_governor->Update(GovernedBy("me"));
    m_summaries->Answer("Kestrel", "al");
    const auto player = m_governor->TryGetModel<ProxyModel>("Governor")->ReferencedModel();
    bool told = false;
    m_governor->Update(GovernedBy("them"), [&](const String&, const Ref<PlayerSummaryContentsData>&) { told = true; });
    ASSERT_EQ(m_summaries->Asked.size(), 1u);
    m_summaries->Fail();
    EXPECT_FALSE(told);
    EXPECT_EQ(Text(*m_governor, "Name"), "Kestrel");
    EXPECT_EQ(Text(*m_governor, "Alliance"), "al");
    EXPECT_EQ(m_governor->TryGetModel<ProxyModel>("Governor")->ReferencedModel(), player);
    EXPECT_TRUE(Flag(*m_governor, "HasGovernor"));
    EXPECT_FALSE(Flag(*m_governor, "LocalPlayerIsGovernor"));
    m_governor->Dispose();
}

// A sector's row says "you govern" to its own governor alone.
TEST_F(CurrentGovernor, ASectorRowNotesWhetherTheLocalPlayerGovernsIt) {
    for (const auto& [governor, mine] : {std::pair("me", true), std::pair("them", false)}) {
        const auto row = Make<GovernableSectorModel>("", *m_services, GovernedBy(governor));
        EXPECT_EQ(row->TryGetModel<BoolModel>("IsSelectedSectorGovernor")->AsBool(), mine) << governor;
        row->Dispose();
    }
}

}  // namespace
}  // namespace Brask

/*
 * Gives the rally tests a fixture whose rally requests and navigation only record what they are
 * asked. The constructor registers both recorders, so models made from the services afterwards
 * reach them. A test builds summaries and fleets with the helpers, adds them to the entity store,
 * fetches the rally's shared model and compares its values or the recorded strings.
 */
#pragma once

#include "components/messages/fleets.h"
#include "components/messages/rallies.h"
#include "components/messages/unit_stacks.h"
#include "foundation/property_block.h"
#include "screens/shared/alliance/rally_model.h"
#include "screens/world/world_fixture.h"
#include "server_api/requests/i_rally_requests_service.h"

namespace Brask {

/// Keeps what was asked of the rallies.
class RecordingRallyRequests final : public IRallyRequestsService {
public:
    // Like the other requests here, it leaves the callback uncalled, so a test that needs an
    // answer must register another service.
    void CreateRally(const String& fleetId, const String& node, RallyType,
                     AnswerCallback<RallyCreateResultData>) override {
        Requests.push_back("create " + fleetId + " " + node);
    }
    void JoinRally(const String& rallyId, const String& fleetId, AnswerCallback<RallyJoinResultData>) override {
        Requests.push_back("join " + rallyId + " " + fleetId);
    }
    // Records only the rally, without a fleet id, so "join r1" can be told from the "join r1 f1"
    // of an existing fleet.
    void JoinRallyWithNewFleet(const String& rallyId, const Ref<FleetCreateParamsData>&,
                               AnswerCallback<RallyJoinResultData>, RequestCallback) override {
        Requests.push_back("join " + rallyId);
    }
    void CreateRallyWithNewFleet(const String& node, RallyType, const Ref<FleetCreateParamsData>&,
                                 AnswerCallback<RallyCreateResultData>, RequestCallback) override {
        Requests.push_back("create " + node);
    }
    void CancelRally(const String& rallyId) override { Requests.push_back("cancel " + rallyId); }
    void LaunchRally(const String& rallyId) override { Requests.push_back("launch " + rallyId); }
    // Leaves no record, so asking for a travel time does not disturb a comparison of the whole
    // list.
    void GetETAToPoi(const String&, const String&, int64_t, AnswerCallback<ETAToRallyResultData>) override {}
    void GetRallyFleetDetails(const Ref<GetFleetUnitStacksParamData>&, AnswerCallback<UnitStackListData>,
                              RequestCallback) override {
        Requests.push_back("fleet details");
    }

    std::vector<String> Requests;
};

/// The world models with rally requests and navigation that record, and helpers that put rallies and fleets in the
/// store.
class RallyModels : public WorldModels {
protected:
    RallyModels() {
        m_services->Register<IRallyRequestsService>(m_requests);
        m_services->Register<INavigationService>(m_navigation);
    }

    // The defaults give a gathering alliance rally with 5 slots and no fleets; a test changes the
    // returned summary for anything else.
    static Ref<RallySummaryData> RallyOf(const String& leader, RallyType type = RallyType::Alliance,
                                         RallyPhase phase = RallyPhase::Gathering) {
        auto summary = Make<RallySummaryData>();
        summary->PlayerId = RuntimeEntityRef(EntityId(leader));
        summary->RallyType = type;
        summary->Phase = phase;
        summary->MaxSlotCount = 5;
        return summary;
    }
    static Ref<RallyFleetTotalsData> Totals(int fleets, int players) {
        auto totals = Make<RallyFleetTotalsData>();
        totals->FleetCount = fleets;
        totals->PlayerCount = players;
        return totals;
    }
    /// A fleet of `ships` starfighters of 10 blaster strength each.
    Ref<RuntimeEntity> AddFleet(const String& id, int ships, const String& rally = "") {
        auto summary = Make<FleetSummaryData>();
        summary->Strength = Make<FleetStrengthData>();
        // Three ships give a strength of 30, which the rally tests expect to find in the tooltip's
        // sum.
        summary->Strength->DamageStrengths.Set(DamageType::Blaster, 10.0 * ships);
        summary->Rally = RuntimeEntityRef(EntityId(rally));
        auto stacks = Make<FleetUnitStacksData>();
        auto stack = Make<UnitStackData>();
        stack->Type = "ship_dominion_starfighter";
        stack->ActiveCount = ships;
        stacks->Stacks = {stack};
        return AddEntity(id, "", {summary, stacks});
    }
    // Keeps the proxy in m_proxy, so each call replaces the one before. A test that needs several
    // rally models at once has to hold the proxies itself.
    Ref<RallyModel> SharedRally(const String& id) {
        m_proxy = m_shared->GetEntityModelProxy<RallyModel>("Rally", EntityId(id));
        return m_proxy->ReferencedModel().CastTo<RallyModel>();
    }
    // Reads through the common primitive type, so the caller need not know which number model
    // stands behind the key. The key must exist in the model.
    static int Number(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(key)->AsInt();
    }

    Ref<RecordingRallyRequests> m_requests = Make<RecordingRallyRequests>();
    // Declared before m_navigation, which is constructed with it; tests read here the properties
    // that a navigation has set.
    Ref<PropertyBlock> m_block = Make<PropertyBlock>();
    Ref<RecordingNavigation> m_navigation = Make<RecordingNavigation>(m_block);
};

}  // namespace Brask

#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_debug_requests.h"

namespace Brask {

namespace Engine {
class HttpResponse;
}

/// The cheats of a development build, sent to the game server's debug routes (`DebugEndpoint`). Each acts for the
/// local player and returns at once; its effect arrives as pushed records, so a caller polls the entities that it
/// changes.
///
/// A server that refuses an operation, as a dev server started without its debug switch does, or that does not
/// answer it, is reported twice: as a logged error naming the operation and the server's reason, and to the running
/// in-game test, which fails at once with that text rather than waiting for a change that will not come.
class DebugRequests final : public IDebugRequests {
public:
    explicit DebugRequests(IServiceContext& services);

    void GrantItem(const String& item, int64_t count) override;
    void RemoveItem(const String& item, int64_t count) override;
    void AddSectorConflictContribution(const String& sectorId, int amount) override;
    void CreateRemoteFakeFleet(const String& sectorId, FakeFleetPosition from, FakeFleetPosition to,
                               const String& allianceId, OnRequestFinishedDelegate finished,
                               RequestCallback errorCallback) override;
    void RemoveAllFakeFleets(const std::vector<String>& playerIds) override;
    void FillBase() override;
    void CreateBattleInPlace(const String& nodeId) override;
    void SetSectorFaction(const String& sectorId, const String& faction) override;
    void SetPOIFaction(const String& poiId, const String& faction) override;
    void AddCommanderSkillPoints(const EntityId& player, const EntityId& commander, int amount) override;
    void ModifyRelocateCooldown(int64_t relocateCooldownPeriod) override;
    void UpdatePlayerBase() override;
    void SetBuildingLevel(BuildingType buildingType, int level) override;
    void TriggerConflict(const String& sectorId, const UrlParameters& urlParameters,
                         const std::vector<std::vector<String>>& beachheadsForRound,
                         const std::vector<std::vector<int>>& thresholdsForRounds) override;

    /// The text that a refused or unanswered operation is reported with; `response` is null when none came.
    static String DescribeRefusal(std::string_view operation, const Ref<Engine::HttpResponse>& response);
    /// The error and failure callback of a debug operation sent elsewhere, which reports it as these are reported.
    static RequestCallback ReportRefusal(std::string_view operation);

private:
    /// Sends the endpoint's operation with the arguments, reporting its refusal as the class says.
    template <class Operation, class... Args>
    void Send(std::string_view name, const Operation& operation, const Args&... arguments);

    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask

#pragma once

#include "foundation/service_context.h"
#include "server_api/requests/i_special_project_service.h"

namespace Brask {

/// The `ISpecialProjectService` of a live session, which asks the game server.
class SpecialProjectService final : public ISpecialProjectService {
public:
    explicit SpecialProjectService(IServiceContext& services) : m_services(&services) {}

    void MarkSpecialProjectViewed(const String& specialProjectId) override;
    void FetchSpecialProjectLeaderboard(const String& specialProjectId, int startIndex,
                                        AnswerCallback<LeaderboardPlayerViewData> callback) override;

private:
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask

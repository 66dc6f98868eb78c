#pragma once

#include "components/enums.h"
#include "foundation/service_context.h"

namespace Brask {

/// How often the local player has done something. A recorded event counts once the server's history says so.
class IPlayerHistoryService : public virtual Object {
public:
    virtual void RecordPlayerHistoryEvent(PlayerHistoryEvent eventId, const String& subKey) = 0;
    virtual int64_t GetPlayerHistoryEventCount(PlayerHistoryEvent eventId, std::string_view subKey) const = 0;

    bool HasPlayerHistoryEvent(PlayerHistoryEvent eventId, std::string_view subKey) const {
        return GetPlayerHistoryEventCount(eventId, subKey) > 0;
    }
};

/// Reads the history from the local player's entity.
class PlayerEventHistoryService final : public IPlayerHistoryService {
public:
    explicit PlayerEventHistoryService(IServiceContext& services) : m_services(&services) {}

    void RecordPlayerHistoryEvent(PlayerHistoryEvent eventId, const String& subKey) override;
    int64_t GetPlayerHistoryEventCount(PlayerHistoryEvent eventId, std::string_view subKey) const override;

private:
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask

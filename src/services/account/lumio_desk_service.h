#pragma once

#include "foundation/service_context.h"
#include "foundation/util/url_util.h"

namespace Brask {

/// Files the player's reports with customer support. Each call returns at once; a popup tells the outcome.
class ILumioDeskService : public virtual Object {
public:
    // The "contentId" of a report, from the alliance's id or the player's persona id.
    static constexpr const char* REPORT_ALLIANCE_DESC_CONTENTID_FORMAT = "{0}|AD";
    static constexpr const char* REPORT_PLAYER_CONTENTID_FORMAT = "{0}|PP";

    /// The pairs of a report about a player's chat: `personaId` is the reported player's, `recentChat` their last
    /// messages.
    static UrlParameters PlayerPetition(const String& complaintType, const String& personaId, const String& recentChat);
    /// The pairs of a report about an alliance's description.
    static UrlParameters AllianceDescriptionPetition(const String& complaintType, const String& allianceId,
                                                     const String& allianceName, const String& description);

    virtual void ReportAllianceDescription(UrlParameters petitionParams) = 0;
    virtual void ReportPlayer(UrlParameters petitionParams) = 0;
};

class LumioDeskService final : public ILumioDeskService {
public:
    explicit LumioDeskService(IServiceContext& services) : m_services(&services) {}

    void ReportAllianceDescription(UrlParameters petitionParams) override {
        Post(std::move(petitionParams), "Inappropriate Alliance Description");
    }
    void ReportPlayer(UrlParameters petitionParams) override { Post(std::move(petitionParams), "Inappropriate chat"); }

private:
    void Post(UrlParameters petition, const char* subject);
    void ShowOutcome(bool wasReceived) const;

    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask

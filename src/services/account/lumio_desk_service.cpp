/*
 * Builds the parameters of a player's report and posts them to the support desk's server. The
 * static functions give the pairs that depend on what is reported; Post adds those common to both
 * kinds, such as the product, the reporting account and the subject. Whatever happens, the flow
 * ends in ShowOutcome, which tells the player by a popup.
 */
#include "services/account/lumio_desk_service.h"

#include "contracts/services/i_auth_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/format.h"
#include "engine/net/http.h"
#include "network/settings/brask_client_config.h"

namespace Brask {

UrlParameters ILumioDeskService::PlayerPetition(const String& complaintType, const String& personaId,
                                                const String& recentChat) {
    // The content id is the persona id with a suffix for the kind of report: "42" becomes "42|PP".
    return {{"complaintType", complaintType},
            {"contentType", "CHAT"},
            {"target1accountId", personaId},
            {"target1accountType", "HUBLINE"},
            {"contentId", Format(REPORT_PLAYER_CONTENTID_FORMAT, personaId)},
            {"petitionDetail", recentChat}};
}

UrlParameters ILumioDeskService::AllianceDescriptionPetition(const String& complaintType, const String& allianceId,
                                                             const String& allianceName, const String& description) {
    // The description fills {0} and the name {1}, so the arguments stand in the reverse order of
    // the parameters.
    return {{"complaintType", complaintType},
            {"petitionDetail", Format("Alliance Description: {0} ; Alliance Name: {1}", description, allianceName)},
            {"contentType", "NAME"},
            {"contentId", Format(REPORT_ALLIANCE_DESC_CONTENTID_FORMAT, allianceId)}};
}

void LumioDeskService::Post(UrlParameters petition, const char* subject) {
    const String server = BraskClientConfig::IsLoaded() ? BraskClientConfig::Instance().LumioDeskServer() : "";
    // Without a loaded configuration or a server address nothing is sent, and the player sees the
    // error popup at once.
    if (server.IsNullOrEmpty()) return ShowOutcome(false);
    petition.insert(petition.end(), {{"product", "vantor-zenk"},
                                     {"accountId", m_services->GetProvider<IAuthService>()->GetActivePersonaId()},
                                     {"accountType", "HUBLINE"},
                                     {"subject", subject}});

    // Another server: it gets neither the game's headers nor its queue.
    const auto request =
        Make<Engine::HttpRequest>(UrlUtil::AttachParameters(server + "/event/petition", petition),
                                  Engine::HttpMethod::Post, [self = Ref(this)](const auto&, const auto& response) {
                                      // A missing response counts as a failure, just like an
                                      // unsuccessful one. The captured reference keeps the service
                                      // alive until the answer comes.
                                      self->ShowOutcome(response && response->IsSuccess());
                                  });
    request->AddHeader("Desk-RequestorId", "DeraDaru-Portal");
    request->AddHeader("Content-Type", "application/x-www-form-urlencoded");
    request->Send();
}

void LumioDeskService::ShowOutcome(bool wasReceived) const {
    // LastInLine queues the box behind other popups instead of covering them.
    m_services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Title = wasReceived ? "txt_ui_reportbehaviour_submitted_title" : "txt_err",
        .Message = wasReceived ? "txt_ui_reportbehaviour_submitted_body" : "txt_ui_reportbehaviour_error_body",
        .Position = PopupPosition::LastInLine,
    });
}

}  // namespace Brask

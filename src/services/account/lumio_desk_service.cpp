#include "services/account/lumio_desk_service.h"

#include "engine/net/http.h"
#include "services/account/i_auth_service.h"
#include "services/game/settings/brask_client_config.h"
#include "ui/presentation/popups/i_ui_popup_service.h"

namespace Brask {

void LumioDeskService::Post(UrlParameters petition, const char* subject) {
    const String server = BraskClientConfig::IsLoaded() ? BraskClientConfig::Instance().LumioDeskServer() : "";
    if (server.IsNullOrEmpty()) return ShowOutcome(false);
    petition.insert(petition.end(), {{"product", "vantor-zenk"},
                                     {"accountId", m_services->GetProvider<IAuthService>()->GetActivePersonaId()},
                                     {"accountType", "HUBLINE"},
                                     {"subject", subject}});

    // Another server: it gets neither the game's headers nor its queue.
    const auto request =
        Make<Engine::HttpRequest>(UrlUtil::AttachParameters(server + "/event/petition", petition),
                                  Engine::HttpMethod::Post, [self = Ref(this)](const auto&, const auto& response) {
                                      self->ShowOutcome(response && response->IsSuccess());
                                  });
    request->AddHeader("Desk-RequestorId", "DeraDaru-Portal");
    request->AddHeader("Content-Type", "application/x-www-form-urlencoded");
    request->Send();
}

void LumioDeskService::ShowOutcome(bool wasReceived) const {
    m_services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Title = wasReceived ? "txt_ui_reportbehaviour_submitted_title" : "txt_err",
        .Message = wasReceived ? "txt_ui_reportbehaviour_submitted_body" : "txt_ui_reportbehaviour_error_body",
        .Position = PopupPosition::LastInLine,
    });
}

}  // namespace Brask

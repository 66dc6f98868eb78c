/*
 * Sends the account calls that create a player, log in and validate an identifier, through one
 * shared instance that stores no state. The services come in with each call, as there is no
 * session object to hold them. Where the caller supplies only an answer callback, an adapter turns
 * errors into a null answer, so that callback has to test its record before use.
 */
#include "server_api/requests/player_requests.h"

#include "network/settings/brask_server_settings.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/requests/outcomes.h"

namespace Brask {
namespace {

// Adapts an answer callback to the error signature: the HTTP request is dropped and the callback
// gets nullptr. The callback is captured by value, so the adapter can outlive the call that made
// it.
template <class Record>
RequestCallback AnswerWithNull(AnswerCallback<Record> callback) {
    return [callback](const Ref<Engine::HttpRequest>&) { callback(nullptr); };
}

}  // namespace

Ref<PlayerRequests> PlayerRequests::getInstance() {
    // Built on the first call and shared by later ones; the language guarantees that this happens
    // once even if threads race to it.
    static const auto instance = Make<PlayerRequests>();
    return instance;
}

void PlayerRequests::CreatePlayer(IServiceContext& services, const String& displayName, const String& personaId,
                                  const String& braskSecret, const String& tesselToken, const String& locale,
                                  const String& identifier, const String& avatar, const String& factionId,
                                  AnswerCallback<CreateSessionResultData> callback) {
    const auto request = Make<CreateAccountRequestData>();
    request->DisplayName = displayName;
    request->PersonaId = personaId;
    request->BraskSecret = braskSecret;
    request->TesselToken = tesselToken;
    request->Locale = locale;
    request->Identifier = identifier;
    request->Avatar = avatar;
    request->Faction = factionId;
    // The galaxy is the one field not supplied by the caller; it is read from the settings at the
    // time of the call.
    request->PreferredGalaxyId = BraskServerSettings::Instance().PreferredGalaxyId();
    const auto onError = AnswerWithNull(callback);
    PlayerEndpoint::CreatePlayerFromKivoAccount(services, request, callback, onError, ReportFailure(services, onError));
}

void PlayerRequests::LoginToKivoAccount(IServiceContext& services, const String& tesselToken, bool isUnderage,
                                        AnswerCallback<LoginResponseData> callback, RequestCallback errorCallback) {
    // The flag travels as text, so true becomes "true". The same error callback fills both error
    // positions and, unlike in the other two calls, does not pass through ReportFailure.
    PlayerEndpoint::LoginToKivoAccount(services, nullptr, tesselToken, isUnderage ? "true" : "false", callback,
                                       errorCallback, errorCallback);
}

void PlayerRequests::ValidatePlayerIdentifier(IServiceContext& services, const String& identifier,
                                              AnswerCallback<PlayerValidationResultData> callback) {
    const auto onError = AnswerWithNull(callback);
    PlayerEndpoint::ValidatePlayerIdentifier(services, identifier, callback, onError, ReportFailure(services, onError));
}

}  // namespace Brask

/*
 * Builds the login request by hand, because Rest puts arguments only into the path or the JSON
 * body, while this call needs query parameters and headers.
 */
#include "server_api/endpoints/player_endpoint.h"

namespace Generated::Endpoint {

void PlayerEndpoint::LoginToKivoAccount(IServiceProvider& services, const String& tesselToken, const String& token,
                                        const String& isUnderage, AnswerCallback<LoginResponseData> callback,
                                        RequestCallback errorCallback, RequestCallback failureCallback) {
    RestCall call{Post, "/player/login/kivo"};
    // Only a null text is left out; an empty one is still added as a parameter.
    if (!tesselToken.IsNull()) call.UrlParams.emplace_back("token", tesselToken);
    if (!token.IsNull()) call.Headers.emplace_back("tessel_token", token);
    // The server does read a header named "false".
    if (!isUnderage.IsNull()) call.Headers.emplace_back("false", isUnderage);
    call.Send(services, Finish(services, std::move(callback)), std::move(errorCallback), std::move(failureCallback));
}

}  // namespace Generated::Endpoint

#pragma once

#include "server_api/callbacks.h"

namespace Brask {

class IServiceContext;

/// The account calls, which are made before there is a game session. Where there is no error callback, a refused or
/// unanswered request gives the callback a null record.
class PlayerRequests final : public Object {
public:
    static Ref<PlayerRequests> getInstance();

    void CreatePlayer(IServiceContext& services, const String& displayName, const String& personaId,
                      const String& braskSecret, const String& tesselToken, const String& locale,
                      const String& identifier, const String& avatar, const String& factionId,
                      AnswerCallback<CreateSessionResultData> callback);
    /// `errorCallback` also hears of a request without an answer, of which the player is then not told.
    void LoginToKivoAccount(IServiceContext& services, const String& tesselToken, bool isUnderage,
                            AnswerCallback<LoginResponseData> callback, RequestCallback errorCallback);
    /// Asks whether an e-mail address may sign in.
    void ValidatePlayerIdentifier(IServiceContext& services, const String& identifier,
                                  AnswerCallback<PlayerValidationResultData> callback);
};

}  // namespace Brask

#pragma once

#include "contracts/services/i_auth_service.h"

namespace Brask {

/// Creates game sessions for cached accounts, and knows whether the player is in the game. Going to the background logs
/// out; coming back logs in again.
class ILoginService : public virtual Object {
public:
    /// Takes the localization ids of an error's title and message; both are null for a success.
    using ResultCallback = IAuthService::LoginErrorCallback;

    /// Raised at each successful login, also when the player was logged in already.
    Event<bool> OnLoggedInChanged;

    virtual void CreateAccountLocally(const String& playerName, const String& faction) = 0;
    virtual void CreateGameSession(const Ref<BraskAccount>& account, ResultCallback resultCallback) = 0;
    virtual bool IsLoggedIntoGame() const = 0;

    /// The status "success" logs the player in.
    virtual void GenerateGameLoginTelemetry(const String& status, const String& statusCode) = 0;
    /// Logs the player out.
    virtual void GenerateGameLogoutTelemetry(const String& endReason, const String& statusCode) = 0;
};

}  // namespace Brask

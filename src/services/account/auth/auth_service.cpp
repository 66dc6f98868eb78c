#include "services/account/auth/auth_service.h"

#include "components/messages/players.h"
#include "components/messages/session.h"
#include "contracts/first_session/i_ftue_account_service.h"
#include "contracts/services/i_client_logger_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_login_service.h"
#include "contracts/services/telemetry_types.h"
#include "core/engine_log.h"
#include "engine/net/http.h"
#include "engine/platform/device.h"
#include "foundation/entity/runtime_entity.h"
#include "server_api/requests/i_player_request_service.h"
#include "server_api/requests/player_requests.h"
#include "services/account/auth/platform_logins.h"
#include "services/account/auth/session_check.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/account/watermark_controller.h"
#include "services/game/preferences/persistent_data_service.h"

namespace Brask {
namespace {

using Status = AuthService::StatusInfo::Status;

PlayerTOSStatus TermsStatus(const LoginResponseData& answer) {
    return answer.PlayerTOSState ? answer.PlayerTOSState->Status : PlayerTOSStatus::Active;
}

bool IsLockedOut(const LoginResponseData& answer) {
    return TermsStatus(answer) == PlayerTOSStatus::Banned || TermsStatus(answer) == PlayerTOSStatus::Suspended;
}

}  // namespace

void AuthService::HandleError(const Ref<TesselBridge_Error>& error) {
    if (error && !error->IsNull()) throw Error("Error with account creation!");
}

AuthService::AuthService(IServiceContext& services, Ref<TesselWrapperBase> tessel, String serverAddress,
                         const String& tesselSecret)
    : m_tessel(std::move(tessel)),
      m_persistence(services.GetProvider<IPersistentDataService>()),
      m_localPlayerService(services.GetProvider<ILocalPlayerService>()),
      m_services(&services),
      m_tesselSecret(tesselSecret),
      m_platformLogin(Make<GooglePlayLogin>(services)),
      m_authServiceMessageHandler(Make<AuthServiceMessageHandler>(*this, services)),
      m_currentServerEnvironment(std::move(serverAddress)) {
    m_statusListener = m_tessel->AddStatusUpdateListener(Bind(this, &AuthService::OnStatusUpdate));
    m_tessel->Initialize(m_tesselSecret, Bind(this, &AuthService::OnTesselConflict));
}

AuthService::~AuthService() = default;

void AuthService::Dispose() {
    if (m_statusListener) m_tessel->RemoveStatusUpdateListener(std::exchange(m_statusListener, nullptr));
}

// The SDK's identity.

Ref<IPlatformLogin> AuthService::PlatformLogin() const {
    return m_platformLogin;
}

Ref<TesselWrapperBase> AuthService::TesselWrapper() const {
    return m_tessel;
}

String AuthService::GetActivePersonaId() const {
    return m_tessel->GetPersona().personaId;
}

bool AuthService::IsLoggedIntoHubline() const {
    return m_tessel->GetLoggedInAuthenticators().Contains("HUBLINE");
}

bool AuthService::IsLoggedIntoHublineAndReady() const {
    return IsLoggedIntoHubline() && m_tesselStatus == Status::READY;
}

auto AuthService::AddKeymarkStatusUpdateListener(const TesselBridge_KeymarkService::StatusUpdateCallback& callback)
    -> Ref<StatusUpdateListener> {
    return m_tessel->AddStatusUpdateListener(callback);
}

void AuthService::RemoveKeymarkStatusUpdateListener(const Ref<StatusUpdateListener>& listener) {
    m_tessel->RemoveStatusUpdateListener(listener);
}

bool AuthService::HasAttemptedAutoPlatformLogin() const {
    return m_accountCacheData && m_accountCacheData->AutoPlatformLoginAttempted;
}

void AuthService::AttemptAutoPlatformLogin() {
    m_platformLogin->Login();
    if (!m_accountCacheData) return;
    m_accountCacheData->AutoPlatformLoginAttempted = true;
    SaveAccountCacheToDisk();
}

void AuthService::OnStatusUpdate(const StatusInfo& info) {
    HandlePlatformError(info.error);
    if (info.hasPersonaConflict) OnTesselConflict(nullptr);
    m_isReady = info.status == Status::READY;
    if (m_isReady) {
        LoadAccountCache();
        m_tesselStatus = Status::READY;
    }
    if (info.status != Status::AUTHENTICATING) OnAuthServiceReady.Raise(m_isReady);
}

void AuthService::HandlePlatformError(const Ref<TesselBridge_Error>& error) {
    if (!TesselBridge_Error::IsFailure(error)) return;
    const auto cause = error->GetCause();
    if (!TesselBridge_Error::IsFailure(cause) || cause->GetDomain() != m_platformLogin->ErrorDomain()) return;

    m_services->GetProvider<IClientLoggerService>()->Log(MakeTesselErrorInfo(error, error->GetReason()));
    using namespace AuthServiceConstants;
    if (m_platformLogin->IsLoggedIn()) {
        m_authServiceMessageHandler->OnTesselError(error, TXT_PLATFORM_AUTH_FAILED_TITLE,
                                                   m_platformLogin->AuthFailedMsg());
    } else {
        m_authServiceMessageHandler->OnTesselError(error, TXT_PLATFORM_SIGNIN_FAILED_TITLE,
                                                   m_platformLogin->SignInFailedMsg());
    }
}

void AuthService::OnTesselConflict(const Resolver& resolver) {
    if (resolver && m_platformLogin->IsLoggedIn()) {
        resolver->ContinueWithPlatformAuthenticator();
    } else if (resolver) {
        m_platformLogin->Logout();
        resolver->DropPlatformAuthenticator();
    }
    m_hasAuthConflict = true;
    if (m_autoResolveConflict) ResolveTesselConflict(resolver);
}

void AuthService::ResolveTesselConflict(const Resolver& resolver) {
    if (m_hasAuthConflict) m_authServiceMessageHandler->OnRefAuthConflict(resolver);
}

// The game session.

Ref<SessionData> AuthService::CurrentSession() const {
    return m_currentSession;
}

void AuthService::SetCurrentSession(Ref<SessionData> session) {
    m_currentSession = std::move(session);
}

void AuthService::LoginWithKivoAccount(LoginCallback onSuccess, Action onUserNotExists,
                                       LoginCallback onPlayerTOSStatusNotActive, LoginErrorCallback onLoginError) {
    const auto onAnswer = [=, this, self = Ref(this)](const Ref<LoginResponseData>& answer) {
        if (answer && TermsStatus(*answer) != PlayerTOSStatus::Active) {
            onPlayerTOSStatusNotActive(answer);
            if (IsLockedOut(*answer)) return;
        }
        if (!answer || !IsUsableSession(answer->Session)) return ReportLoginError(200, onLoginError);
        m_currentSession = answer->Session;
        RememberPlayerOfUnansweredAccount(*answer);
        m_localPlayerService->SetLocalPlayerId(EntityId::FromString(answer->Session->PlayerId));
        m_currentAccountInFTUE = false;
        onSuccess(answer);
        m_services->GetProvider<ILoginService>()->GenerateGameLoginTelemetry(TelemetryConstants::SUCCESS, "");
    };
    const auto onError = [=, this, self = Ref(this)](const Ref<Engine::HttpRequest>& request) {
        // No request: the network layer let go of it (a pause, maintenance), so there is no status.
        const int status = request && request->Response() ? request->Response()->StatusCode : 0;
        if (status != 404) return ReportLoginError(status, onLoginError);
        m_currentAccountInFTUE = true;
        onUserNotExists();
    };
    PlayerRequests::getInstance()->LoginToKivoAccount(*m_services.Lock(), m_tessel->GetAccessToken(),
                                                      !m_tessel->IsCoppaCompliant(), onAnswer, onError);
}

/// The server made a player for an account and nobody heard the answer, as when the game was closed meanwhile. The
/// player that the platform login finds, under the same persona and name, is that account's.
void AuthService::RememberPlayerOfUnansweredAccount(const LoginResponseData& answer) {
    const String persona = GetActivePersonaId();
    for (const auto& account : Accounts()) {
        if (account->InFTUE || !account->BraskId.IsNull() || account->PersonaId != persona ||
            account->Username != answer.DisplayName) {
            continue;
        }
        return UpdateAccountCacheWithSession(account, answer.Session);
    }
}

void AuthService::ReportLoginError(int httpStatus, const LoginErrorCallback& onLoginError) {
    using namespace TelemetryConstants;
    m_services->GetProvider<ILoginService>()->GenerateGameLoginTelemetry(
        ERROR, httpStatus == 401 ? INVALID_CREDENTIALS : GAME_SERVER_TIMEOUT);
    if (httpStatus == 503) return onLoginError("txt_maintenance_mode_message_title", "txt_maintenance_mode_message");
    onLoginError("txt_general_error_title", "txt_err_session_creation");
}

void AuthService::Reauthenticate(Action onSuccess, Action onFailed) {
    const auto onResult = [=](const String&, const String& message) {
        message.IsNullOrEmpty() ? onSuccess() : onFailed();
    };
    if (IsLoggedIntoHubline()) {
        const auto onTerms = [onFailed](const Ref<LoginResponseData>& answer) {
            if (IsLockedOut(*answer)) onFailed();
        };
        LoginWithKivoAccount([onSuccess](const auto&) { onSuccess(); }, onFailed, onTerms, onResult);
    } else if (const auto account = GetCurrentAccountWithSession(m_currentSession)) {
        m_services->GetProvider<ILoginService>()->CreateGameSession(account, onResult);
    } else {
        onFailed();
    }
}

void AuthService::Logout() {
    m_tessel->Logout();
    ClearIdentifier();
}

void AuthService::CheckPlayerLoginReward() {
    if (IsCurrentUserInFTUE() || !m_localPlayerService->LocalPlayerIsSet()) return;
    const auto entity = m_localPlayerService->LocalPlayerEntity();
    if (!entity) return;
    const auto state = entity->Current<PlayerInternalUpdateData>();
    if (state && state->ReceivedLoginReward) return;
    if (IsLoggedIntoHubline()) m_services->GetProvider<IPlayerRequestService>()->OnPlayerLoggedIn();
}

void AuthService::LinkNewAccount(const BraskSecretKey& accountSecret, const String& email, OnRegisterEmail callback) {
    if (!CachedAccounts().Find(accountSecret.Key)) {
        return callback(std::make_exception_ptr(KeyNotFoundError("Account with this secret could not be found")));
    }
    const auto onAnswer = [=, this, self = Ref(this)](const Json&, const Ref<TesselBridge_Error>& error) {
        if (error && !error->IsNull()) {
            return callback(std::make_exception_ptr(Error("Error registering email: " + error->GetReason().Str())));
        }
        // The cache may have been loaded anew meanwhile.
        if (const auto account = CachedAccounts().GetOrDefault(accountSecret.Key)) {
            account->IsPendingVerification = true;
            account->Email = email;
            account->InFTUE = m_currentAccountInFTUE;
            SaveAccountCacheToDisk();
        }
        callback(nullptr);
    };
    m_tessel->RegisterEmail(email, m_tessel->GetPlayerBirthdateAsString(), "EN", "CA", onAnswer);
}

// The account cache.

void AuthService::LoadAccountCache() {
    m_accountCacheData = nullptr;
    if (String sealed; m_persistence->Load(AccountCacheFile, sealed)) {
        const auto text = Engine::Device::KeyStore().OpenText(sealed);
        if (!text || !Serializer::TryDeserialize(*text, m_accountCacheData)) {
            EngineLog::Warning("The account cache cannot be read; starting an empty one.");
        }
    }
    if (!m_accountCacheData) m_accountCacheData = Make<AccountCacheData>();
}

AccountCacheData& AuthService::Cache() {
    if (!m_accountCacheData) LoadAccountCache();
    return *m_accountCacheData;
}

void AuthService::SaveAccountCacheToDisk() {
    const String sealed = Engine::Device::KeyStore().SealText(PrintJson(ToJson(Cache())));
    m_persistence->Write(AccountCacheFile, sealed);
}

std::vector<Ref<BraskAccount>> AuthService::Accounts() const {
    if (!m_accountCacheData) return {};
    return m_accountCacheData->AccountsPerEnvironment.GetOrDefault(m_currentServerEnvironment).Values();
}

Ref<BraskAccount> AuthService::FindAccount(const std::function<bool(const BraskAccount&)>& matches) const {
    for (const auto& account : Accounts()) {
        if (matches(*account)) return account;
    }
    return nullptr;
}

Ref<BraskAccount> AuthService::GetAccountWithUsername(const String& username) const {
    return FindAccount([&](const BraskAccount& account) { return account.Username == username; });
}

Ref<BraskAccount> AuthService::GetCurrentAccountWithSession(const Ref<SessionData>& session) const {
    return FindAccount([&](const BraskAccount& account) { return session && account.BraskId == session->PlayerId; });
}

Ref<BraskAccount> AuthService::GetCurrentFTUEAccount() const {
    return FindAccount(&BraskAccount::InFTUE);
}

Ref<BraskAccount> AuthService::CreateBraskAccountLocally(const String& playerName, const String& faction) {
    return CreateAccount(playerName, faction, false);
}

Ref<BraskAccount> AuthService::CreateFTUEAccountLocally(const String& faction) {
    return CreateAccount("FTUE", faction, true);
}

Ref<BraskAccount> AuthService::CreateAccount(const String& playerName, const String& faction, bool inFTUE) {
    auto account = Make<BraskAccount>(BraskSecretKey::GenerateSecretKey(), GetActivePersonaId());
    account->Username = playerName;
    account->TesselToken = m_tessel->GetAccessToken();
    account->Email = Cache().Identifier;
    account->Faction = faction;
    account->InFTUE = m_currentAccountInFTUE = inFTUE;
    WatermarkController::SetAuthUsername(playerName);
    CachedAccounts().Add(account->BraskSecret.Key, account);
    SaveAccountCacheToDisk();
    return account;
}

void AuthService::UpdateAccountCacheWithSession(const Ref<BraskAccount>& account, const Ref<SessionData>& session) {
    const auto cached = CachedAccounts().GetOrDefault(account->BraskSecret.Key);
    if (!cached) return;
    cached->BraskId = session->PlayerId;
    cached->BraskToken = session->Id;
    SaveAccountCacheToDisk();
}

void AuthService::UpdateAccountAvatar(const Ref<BraskAccount>& account, const String& avatar) {
    const auto cached = CachedAccounts().GetOrDefault(account->BraskSecret.Key);
    if (!cached) return;
    cached->Avatar = avatar;
    SaveAccountCacheToDisk();
}

void AuthService::ClearAccountCache() {
    CachedAccounts().Clear();
    SaveAccountCacheToDisk();
}

void AuthService::ClearIdentifier() {
    m_currentAccountInFTUE = false;
    Cache().Identifier = nullptr;
    Cache().TermsOfServiceAccepted = false;
    SaveAccountCacheToDisk();
}

bool AuthService::IsFTUEEnabled() const {
    return Engine::Device::LaunchParameters().Get(SKIP_FIRST_SESSION) != "true";
}

bool AuthService::IsCurrentUserInFTUE() {
    if (!IsLoggedIntoHubline()) {
        if (const auto account = GetCurrentAccountWithSession(m_currentSession))
            m_currentAccountInFTUE = account->InFTUE;
    }
    return m_currentAccountInFTUE;
}

void AuthService::RemoveFTUEAccount() {
    const auto account = GetCurrentFTUEAccount();
    if (!account) return;
    CachedAccounts().Remove(account->BraskSecret.Key);
    if (const auto firstSession = m_services->TryGetServiceProvider<IFTUEAccountService>()) {
        firstSession->ClearFTUEAccountCache();
    }
    SaveAccountCacheToDisk();
}

}  // namespace Brask

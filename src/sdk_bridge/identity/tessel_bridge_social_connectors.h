#pragma once

#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

/// What the connectors share that hand the identity service a sign-in with an outside platform. Their operations report
/// nothing back: the outcome shows in their state and in the identity's status.
class TesselBridge_SocialConnectorBase {
public:
    enum class State : int32_t { CONNECTED, DISCONNECTED };
    struct StateChangedListener final : ListenerHandle {};
    using StateChangedCallback = Delegate<void(State state)>;

protected:
    TesselBridge_SocialConnectorBase() = default;
};

/// Signs in with a Facebook token.
class TesselBridge_FacebookConnectorService final : public StatelessBinding<TesselBridge_FacebookConnectorService>,
                                                    public TesselBridge_SocialConnectorBase {
public:
    static void Connect(const String& fbToken, const String& registrationSource = {},
                        const String& authenticationSource = {});
    static void Disconnect();
    static State GetState();
    static StringMap GetParameters();
};

/// Signs in with Game Center's identity verification data.
class TesselBridge_GameCenterConnectorService final : public StatelessBinding<TesselBridge_GameCenterConnectorService>,
                                                      public TesselBridge_SocialConnectorBase {
public:
    static void Connect(const String& gcPid, const String& salt, const String& signature, const String& timestamp,
                        const String& publicKeyUrl, const String& registrationSource = {},
                        const String& authenticationSource = {});
    static void Disconnect();
    static State GetState();
    static StringMap GetParameters();
};

/// Signs in with a Twitch token.
class TesselBridge_TwitchConnectorService final : public StatelessBinding<TesselBridge_TwitchConnectorService>,
                                                  public TesselBridge_SocialConnectorBase {
public:
    static void Connect(const String& twitchToken, const String& registrationSource = {},
                        const String& authenticationSource = {});
    static void Disconnect();
    static State GetState();
    static StringMap GetParameters();
};

/// Signs in with a Twitter token.
class TesselBridge_TwitterConnectorService final : public StatelessBinding<TesselBridge_TwitterConnectorService>,
                                                   public TesselBridge_SocialConnectorBase {
public:
    static void Connect(const String& twitterToken, const String& twitterTokenSecret,
                        const String& registrationSource = {}, const String& authenticationSource = {});
    static void Disconnect();
    static State GetState();
    static StringMap GetParameters();
};

/// Signs in with a Kakao token.
class TesselBridge_KakaoConnectorService final : public StatelessBinding<TesselBridge_KakaoConnectorService>,
                                                 public TesselBridge_SocialConnectorBase {
public:
    static void Connect(const String& kakaoToken, const String& registrationSource = {},
                        const String& authenticationSource = {});
    static void Disconnect();
    static State GetState();
    static StringMap GetParameters();
};

/// Signs in with a Line token.
class TesselBridge_LineConnectorService final : public StatelessBinding<TesselBridge_LineConnectorService>,
                                                public TesselBridge_SocialConnectorBase {
public:
    static void Connect(const String& lineToken, const String& registrationSource = {},
                        const String& authenticationSource = {});
    static void Disconnect();
    static State GetState();
    static StringMap GetParameters();
};

/// Signs in with a Google account, from given parameters or from server auth codes that the module asks the game for.
class TesselBridge_GoogleConnectorService final : public StatelessBinding<TesselBridge_GoogleConnectorService>,
                                                  public TesselBridge_SocialConnectorBase {
public:
    /// `data` is a JSON object, or null.
    using RequestCallback = Delegate<void(const Json& data, const Ref<TesselBridge_Error>& error)>;
    /// The game obtains a code for `serverClientId` and answers through `reply`.
    using ServerAuthCodeCallback = Delegate<void(const String& serverClientId, const RequestCallback& reply)>;

    static Ref<StateChangedListener> AddStateChangedListener(const StateChangedCallback& callback);
    static void RemoveStateChangedListener(const Ref<StateChangedListener>& listener);
    static void Connect(const StringMap& parameters, const String& registrationSource,
                        const String& authenticationSource);
    static void Connect(const ServerAuthCodeCallback& callback);
    static void Connect(const ServerAuthCodeCallback& callback, const String& registrationSource,
                        const String& authenticationSource);
    static void RequestServerAuthCode(const String& serverClientId, const RequestCallback& callback);
    static void Disconnect();
    static State GetState();
    static StringMap GetParameters();
};

}  // namespace Brask

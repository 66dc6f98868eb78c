#pragma once

#include "core/delegate.h"

namespace Brask {

struct LocalPushNotification;

/// What the device does for local notifications. Identifiers are those of the game, without the player's id.
class ILocalPNPlatform : public virtual Object {
public:
    virtual void OnPlayerSet(const String& playerId) = 0;
    virtual void SendPush(const String& identifier, const String& playerId, const LocalPushNotification& localPn) = 0;
    virtual void CancelPush(const String& identifier, const String& playerId) = 0;
    virtual void CancelAllForPlayer(const String& playerId) = 0;
};

/// Hands notifications to the device's notification centre, tagged with their player, and tells it of each pause.
class AndroidLocalPNPlatform final : public ILocalPNPlatform {
public:
    AndroidLocalPNPlatform();

    void OnPlayerSet(const String& playerId) override;
    void SendPush(const String& identifier, const String& playerId, const LocalPushNotification& localPn) override;
    void CancelPush(const String& identifier, const String& playerId) override;
    void CancelAllForPlayer(const String& playerId) override;

private:
    void OnApplicationPaused(bool paused);

    Subscriptions m_subscriptions;
};

/// For devices without notifications.
class NoopLocalPNPlatform final : public ILocalPNPlatform {
public:
    void OnPlayerSet(const String&) override {}
    void SendPush(const String&, const String&, const LocalPushNotification&) override {}
    void CancelPush(const String&, const String&) override {}
    void CancelAllForPlayer(const String&) override {}
};

}  // namespace Brask

/*
 * Passes the game's local notifications to the Android notification centre. Player and identifier
 * together are hashed into the number of a notification, and the player's id is its tag, so one
 * player's notifications can be cancelled singly or all at once.
 */
#include "services/account/local_pn_platform.h"

#include "core/crypto.h"
#include "engine/platform/device.h"
#include "foundation/frame/i_application_manager.h"
#include "services/account/local_push_notification_service.h"

namespace Brask {
namespace {

using Engine::Device;

/// A later run cancels by this number, so the hash must never change.
int32_t NotificationId(const String& playerId, const String& identifier) {
    // The cast keeps the bits, so numbers may be negative: a checksum of 0xFFFFFFFF becomes -1.
    return static_cast<int32_t>(Crc32(AsBytes(LocalPushNotificationService::ComposeIdentifier(playerId, identifier))));
}

}  // namespace

AndroidLocalPNPlatform::AndroidLocalPNPlatform() {
    m_subscriptions.Add(IApplicationManager::Instance()->OnPause,
                        Bind(this, &AndroidLocalPNPlatform::OnApplicationPaused));
}

void AndroidLocalPNPlatform::OnPlayerSet(const String& playerId) {
    if (!playerId.IsNullOrEmpty()) Device::Notifications().ClearExpired(playerId);
}

// The delay counts from this call: with 3600 seconds, a notification sent at 10:00 UTC is due at
// 11:00 UTC.
void AndroidLocalPNPlatform::SendPush(const String& identifier, const String& playerId,
                                      const LocalPushNotification& localPn) {
    Device::Notifications().Schedule({
        .Id = NotificationId(playerId, identifier),
        .Tag = playerId,
        .Title = Device::Description().ProductName,
        .Body = localPn.Body,
        .Icon = "pn_icon",
        .Group = localPn.Group,
        .Activity = "com.kivo.tessel.plugin.TesselActivity",
        .DueUtc = Clock::UtcNow().AddSeconds(static_cast<double>(localPn.ScheduleInSeconds)),
    });
}

void AndroidLocalPNPlatform::CancelPush(const String& identifier, const String& playerId) {
    // Number and tag must both be formed as in SendPush, since Android tells notifications apart
    // by the pair.
    Device::Notifications().Cancel(NotificationId(playerId, identifier), playerId);
}

void AndroidLocalPNPlatform::CancelAllForPlayer(const String& playerId) {
    Device::Notifications().CancelWithTag(playerId);
}

void AndroidLocalPNPlatform::OnApplicationPaused(bool paused) {
    Device::Notifications().OnApplicationPaused(paused);
}

}  // namespace Brask

/*
 * Checks requests for local notifications and passes them to the platform for the current player.
 * SetCurrentPlayer has to come first: without a player, scheduling and cancelling throw, and
 * SetLocalPNsEnabled changes nothing.
 */
#include "services/account/local_push_notification_service.h"

#include "core/error.h"

namespace Brask {
namespace {

/// Counted in whole seconds, like the delay, so that a delay of 0 is not overdue an instant after it was asked for.
bool HasTimePassed(const LocalPushNotification& pn) {
    // With a delay of 0, an age of 0.9 seconds counts as 0 and passes, while 1 second is overdue.
    return (Clock::LocalNow() - pn.CreationTime).Ticks() / TimeSpan::TicksPerSecond > pn.ScheduleInSeconds;
}

}  // namespace

void LocalPushNotificationService::SetLocalPNsEnabled(bool value) {
    if (m_currentPlayer.IsNullOrEmpty()) return;
    m_bPNsEnabled = value;
    // Switching on again does not bring these back; they have to be scheduled anew.
    if (!value) m_platform->CancelAllForPlayer(m_currentPlayer);
}

void LocalPushNotificationService::SetCurrentPlayer(const String& playerId) {
    m_currentPlayer = playerId;
    m_platform->OnPlayerSet(playerId);
}

void LocalPushNotificationService::SchedulePush(const String& identifier, const LocalPushNotification& pn) {
    if (m_currentPlayer.IsNullOrEmpty())
        throw InvalidOperationError("Attempting to schedule a push but not logged into an account!");
    if (identifier.IsNullOrEmpty()) throw ArgumentError("A local push notification requires an identifier.");
    if (pn.Body.IsNullOrEmpty()) throw ArgumentError("A push notification requires a body");
    if (HasTimePassed(pn))
        throw ArgumentError("The scheduled time for this local push notification has passed already");
    // Comes after the checks, so a bad request throws even while notifications are off.
    if (!m_bPNsEnabled) return;
    // Scheduling an identifier again replaces the earlier notification.
    m_platform->CancelPush(identifier, m_currentPlayer);
    m_platform->SendPush(identifier, m_currentPlayer, pn);
}

void LocalPushNotificationService::CancelPush(const String& identifier) {
    if (m_currentPlayer.IsNullOrEmpty())
        throw InvalidOperationError("Attempting to cancel a push but not logged into an account!");
    if (identifier.IsNullOrEmpty())
        throw ArgumentError("A push notification can only be cancelled with a valid identifier.");
    m_platform->CancelPush(identifier, m_currentPlayer);
}

}  // namespace Brask

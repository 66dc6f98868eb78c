#pragma once

// Enumerations that the client shares with the server although no table carries them: they travel as text, as plain
// numbers or as bit positions.

#include "components/vocabulary.h"

namespace Generated::DataComponents {

/// How seriously an error is to be taken: the scale of an error message's operation code.
BRASK_ENUM(GeneralExceptionOperation, Ignore, Warn, Severe);
using GeneralExceptionOperationComparer = EnumComparer<GeneralExceptionOperation>;

BRASK_ENUM(SystemCapacityStatus, None, SystemCapacityNearing, SystemCapacityReached);
using SystemCapacityStatusComparer = EnumComparer<SystemCapacityStatus>;

/// The area whose capacity is meant.
BRASK_ENUM(SystemCapacityType, Galaxy, Sector, SpaceNode);
using SystemCapacityTypeComparer = EnumComparer<SystemCapacityType>;

/// Why a faction switch was refused.
BRASK_ENUM(PlayerSwitchOperationStatus, FactionNotValid, AlreadyMember, InAlliance, HasDeployedFleets, NotPermitted,
           HasRemoteDeployment, CooldownInProgress);
using PlayerSwitchOperationStatusComparer = EnumComparer<PlayerSwitchOperationStatus>;

/// The bit number of each setting in `StoredPlayerSettingsData::Settings`.
BRASK_ENUM(PlayerPreferencesFlagSequence, DisableUsageSharing, DisablePromptOnPremiumCurrencySpend,
           DisablePushNotifications);
using PlayerPreferencesFlagSequenceComparer = EnumComparer<PlayerPreferencesFlagSequence>;

/// The category of a report about a player or an alliance. The member's name is what is sent.
BRASK_ENUM(ReportConentComplaintType, Hatespeech, VulgarContent, VulgarLanguage, VulgarTitleDesc, ChildSolicitation,
           TerroristThreat, ClientHack, Harassment, Plagiarism, BrokenContent, Spam);
using ReportConentComplaintTypeComparer = EnumComparer<ReportConentComplaintType>;

BRASK_ENUM(ResearchItemStatusState, Locked, Unlocked, InProgress, WaitingToCollectReward, Complete);
using ResearchItemStatusStateComparer = EnumComparer<ResearchItemStatusState>;

}  // namespace Generated::DataComponents

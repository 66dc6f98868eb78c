#!/usr/bin/env python3
"""Fails on what the code handles, registers or publishes and the game never reaches.

- An action that a provider, a model, a navigation state or a global action listener handles (`HandleAction`, a
  comparison of the action's name in a model's own handling, `AddActionListener`, a table of global actions, an
  action registry's `Subscribe`) must be raised: named by content (a control's `ActionName`, any field of an action,
  a step or a link of a definition), or raised by the code (`TriggerAction`, `HandleDataAction`, an action
  dispatcher, a step that triggers it).
- A scene component that a folder registers (a binder, a control, a widget, a behaviour) must be placed by content
  or added by the code (`AddComponent`, `GetOrAddComponent`, `Make`).
- A model that a provider or a model publishes under a name (`Add<Model>("Name")`, `AddModel`, a lazy model) must
  be bound by content (a piece of some key: "Provider/Name.Field") or read by the code (the name in a text other than
  the one that publishes it).

What may stay so for a reason of its own is listed in ALLOWED with that reason, as "action:Name", "type:Name" or
"key:Name". What is still to be wired is listed in UNWIRED, which only shrinks: a name there that the check no longer
finds is a fault too, so that the list says what is left. `--extra-source FILE` and `--extra-content FILE` scan one
more source or content file, as a test does that plants a fault.
"""
import argparse
import bisect
import re
import sys
from collections import Counter
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "pack"))

from source import ContentError, read_documents  # noqa: E402
from templates import Templates  # noqa: E402
# The sources as the navigation check reads them, and its report.
from navigation_requests import report, sources, where  # noqa: E402

NAME = r"[A-Za-z_][A-Za-z0-9_]*"
# A literal name or a constant, as the first argument of a call.
ARGUMENT = r'\(\s*(?:String\(|std::string\(|std::string_view\()?\s*(?:"(' + NAME + r')"|((?:' + NAME + r'::)*' + \
    NAME + r'))\s*\)?\s*[,)]'
# The ways the code says that it handles an action.
HANDLERS = [
    re.compile(r'\b(?:HandleAction|AddActionListener|listen)' + ARGUMENT),
    re.compile(r'\b(?:actions|[A-Za-z_]*[Aa]ctionRegistry\(\)|m_actionRegistry|registry)\s*->\s*Subscribe' + ARGUMENT),
    # A model's own handling compares the name, either way round.
    re.compile(r'\b(?:actionName|action\.Name)\s*[!=]=\s*(?:"(' + NAME + r')"|((?:' + NAME + r'::)*' + NAME + r')\b)'),
    re.compile(r'(?:"(' + NAME + r')"|\b((?:' + NAME + r'::)*' + NAME + r'))\s*[!=]=\s*(?:actionName|action\.Name)\b'),
]
# A table of global actions: {"Craft", Bind(this, &CraftTableDataProvider::Craft)}.
ACTION_TABLE = re.compile(r'\{\s*"(' + NAME + r')"\s*,\s*(?:Bind\(|plain\(|\[|&)')
# ... and a loop that hands each name of such a table on: for (const auto& [name, handler] : Table) HandleAction(name,
TABLE_LOOP = re.compile(r'\bfor\s*\([^;{]*\[\s*(' + NAME + r')\s*,[^;{]*\)\s*\{?\s*(?:' + NAME +
                        r'\s*->\s*)?(?:HandleAction|AddActionListener)\(\s*\1\b')
# The ways the code raises one.
RAISES = [
    re.compile(r'\b(?:TriggerAction|AddDataAction|SendRangeAction)' + ARGUMENT),
    re.compile(r'\bHandleDataAction\([^;]*?,\s*(?:"(' + NAME + r')"|((?:' + NAME + r'::)*' + NAME + r'))\s*[,)]'),
    re.compile(r'Make<(?:Data)?ActionDispatcher>\([^;]*?,\s*(?:"(' + NAME + r')"|((?:' + NAME + r'::)*' + NAME +
               r'))\s*[,)]'),
    re.compile(r'Make<(?:Data)?ActionDispatcher>\(\s*(?:"(' + NAME + r')"|((?:' + NAME + r'::)*' + NAME +
               r'))\s*[,)]'),
    re.compile(r'\bActionName\s*=\s*(?:"(' + NAME + r')"|((?:' + NAME + r'::)*' + NAME + r'))\s*;'),
    re.compile(r'Add<(?:Action)?NavigationStep>\([^;]*?"(' + NAME + r')"()'),
]
CONSTANT = re.compile(r'\b(' + NAME + r')\s*(?:=|\{)\s*"(' + NAME + r')"')
# A registered class, and the one it is registered as.
REGISTERED = re.compile(r'\btypes\s*\.\s*Add<([^;]*?)>\(\s*(?:"(' + NAME + r')")?\s*\)')
CLASS = re.compile(r'\b(?:class|struct)\s+(' + NAME + r')\s+(?:final\s+)?:\s*([^{;]+)\{')
ALIAS = re.compile(r'\busing\s+(' + NAME + r')\s*=\s*([^;]+);')
ADDED = re.compile(r'\b(?:AddComponent|GetOrAddComponent|Make|TryAddComponent)<(?:' + NAME + r'::)*(' + NAME +
                   r')>')
# A model that is published under a name.
MODEL_TYPES = re.compile(r'Model(?:Collection)?$|Collection$')
PUBLISHED = [
    re.compile(r'\bAdd<(?:' + NAME + r'::)*(' + NAME + r')(?:<[^<>]*>)?>' + ARGUMENT),
    re.compile(r'\bMake<(?:' + NAME + r'::)*(' + NAME + r')(?:<[^<>]*>)?>' + ARGUMENT),
    re.compile(r'\b(' + NAME + r')::Create' + ARGUMENT),
    re.compile(r'\b()Collection' + ARGUMENT),
    re.compile(r'\bAddLazyInstantiator' + ARGUMENT),
    re.compile(r'\bAddModel\((?:[^;()]|\([^;()]*\))*?\(\s*(?:"(' + NAME + r')"|(' + NAME + r'))\s*[,)]'),
]
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
PIECE = re.compile(NAME)

# What may stay unreached, with the reason.
ALLOWED = {
    "type:SelectionListenerNavState": "a behaviour that any state may carry to turn selection changes into "
                                      "transitions; the states of these graphs that follow the selection have "
                                      "behaviours of their own for it",
    "type:SplineConstraint": "no cinematic or world scene moves an object along a spline: the fights' ships fly by "
                              "their own controllers, and the scenes hold no spline",
    "type:SkyboxChooser": "the skies of the activity view and its fights come from the skybox loader, which puts "
                          "the sky's sphere under the camera rig itself; no scene chooses one",
    "type:SkyboxRoll": "no scene has a skybox camera that follows the game camera: a sector's sky is a picture of "
                       "its own scene, and the cinematics' sky turns with their camera",
    "type:DynamicAnchorPoint": "no screen asks for content of another layer to follow a point of its own: the "
                               "screens that show a ship or a building show it on their own layer",
    "type:NamedCrossLayerAnchor": "no screen follows a named point of another layer",
    "type:NamedCrossLayerAnchorPoint": "no screen offers a named point for another layer to follow",
    "type:AdvancedVisibilityBinder": "no screen shows a part by a chain of conditions: each shows by one key or by "
                                     "several keys together, which the visibility binders of one or many keys do",
    "type:BooleanExpressionVisibilityBinder": "no screen shows a part by an expression over its keys",
    "type:BooleanExpressionColorBinder": "no screen colours a text by an expression over its keys",
    "type:BooleanExpressionColorBinderSprite": "no screen colours a picture by an expression over its keys",
    **{f"type:Framelet{kind}{part}": "no screen is made of this widget of the kit: the screens are made of the widgets "
                                     "of the shared templates"
       for kind in ("Label", "Header", "Frame") for part in ("", "Settings", "Template")},
    # The sector and skill-tree authoring scenes' markers, which the client carries for those tools; nothing in the
    # running game calls them.
    **{f"type:{name}": "a marker of the sector or skill-tree authoring scenes, which the game itself never loads"
       for name in ("EditableSector", "EditableSpaceNode", "EditableAsteroidField", "EditableAsteroidFieldShape",
                    "EditableNPCSpawnArea", "Unrotater", "Blocking_Root", "Blocking_Planet", "Blocking_POI",
                    "Blocking_Asteroid", "Blocking_Decoration", "Blocking_NPCSpawnArea", "EditableSkillTree",
                    "EditableSkillNode", "SkillNodeReqLineController")},
    "type:PerfMetricsInstantiator": "it removes itself where a scene holds it and creates nothing: the performance "
                                    "overlay comes from the development tools' key and launch parameter",
    "type:SkinnedMeshRenderer": "no model of the game is skinned: its ships, planets, buildings and props are rigid "
                                "meshes that their transforms and animators move",
    "type:TaggedDLCDownloader": "no state needs content of a tag of its own: every bundle is initial content, which "
                                "the boot downloads, or starter content, which the background content service "
                                "fetches once the boot is done",
    "type:WaitNavState": "a behaviour that any state may carry to move on after a fixed time; no screen of these "
                         "graphs moves on by itself",
}
# Handled, registered or published, and not yet raised, placed or bound: each is to be wired so that a player reaches
# it, and then taken off.
UNWIRED = {
    "action:ChatRoomListFirstPage",
    "action:ChatRoomListLastPage",
    "action:ChatRoomListNextPage",
    "action:ChatRoomListPrevPage",
    "action:ContinueAsAnonymous",
    "action:CopyId",
    "action:DebugLogout",
    "action:Deselect",
    "action:EnterDestroyUnits",
    "action:FillSlot",
    "action:Info",
    "action:NumberEntered",
    "action:ProductionBoostConsumable",
    "action:RestoreGameMode",
    "action:ShowDetails",
    "action:ShowPlayerInteractionTooltip",
    "action:ShowResearchNode",
    "action:SpecialProjectHideDialog",
    "action:SpecialProjectShowDialog",
    "key:Absent",
    "key:AdditionalPlayersCount",
    "key:AllSelected",
    "key:AllSelectedMailRead",
    "key:AllianceAndPlayerName",
    "key:AllianceCanBeJoined",
    "key:AllianceDisplayName",
    "key:AllianceMembershipApplications",
    "key:AllianceSoloSLEContribution",
    "key:AmountAndCapacity",
    "key:AmountHullRepairedCurrentUnit",
    "key:AmountHulltRepairedFormatted",
    "key:AmountUnitRepairedCurrent",
    "key:AmountUnitRepairedTotal",
    "key:AnonPlayAllowed",
    "key:ArrivedFleetStrength",
    "key:ArrivedFleetTotals",
    "key:AtCapacity",
    "key:AttackersScore",
    "key:AttackingFaction",
    "key:AutoTranslateChat",
    "key:Available",
    "key:AwardedBy",
    "key:BeachheadsDefended",
    "key:BuffMore",
    "key:BuffTop",
    "key:CanApply",
    "key:CanEditProfile",
    "key:CanReceiveDirectSupport",
    "key:CanSendFleetToRally",
    "key:CapitalDisplayData",
    "key:CapitalPlanetDisplayData",
    "key:CargoShips",
    "key:ChatRoomListIsFirstPage",
    "key:ChatRoomListIsLastPage",
    "key:ChatTitleAlliance",
    "key:ChatTitleCoalition",
    "key:ChatTitleCustom",
    "key:ChatTitleFaction",
    "key:ClientConfig",
    "key:ClientCoppaCompliant",
    "key:ClientCoppaMinAge",
    "key:ClientCoppaPlayerAge",
    "key:ClientUserAgentClientVersion",
    "key:ClientUserAgentGameCenterEnabled",
    "key:ClientUserAgentGfxDevName",
    "key:ClientUserAgentGfxDevType",
    "key:ClientUserAgentGfxTotalMem",
    "key:ClientUserAgentGooglePlayEnabled",
    "key:ClientUserAgentOs",
    "key:ClientUserAgentOsNumCores",
    "key:ClientUserAgentOsVersion",
    "key:ClientUserAgentPlatform",
    "key:ClientUserAgentProcFreq",
    "key:ClientUserAgentScreenHeight",
    "key:ClientUserAgentScreenWidth",
    "key:ClientUserAgentTotalMem",
    "key:CoalitionAndPlayerNameOnly",
    "key:CoalitionAttributedLeaderboard",
    "key:CoalitionDisplayName",
    "key:CoalitionID",
    "key:CoalitionLeader",
    "key:CoalitionSoloLeaderboard",
    "key:CombatUnit",
    "key:CommonwealthOwnedSectorCount",
    "key:CommonwealthOwner",
    "key:CommonwealthPhasesWon",
    "key:CommonwealthScore",
    "key:CommonwealthWinning",
    "key:ConflictBeachheadsCount",
    "key:ConflictBeachheadsGoal",
    "key:ConflictBeachheadsUnlocked",
    "key:ConflictPointRate",
    "key:ConflictPointRatePercentage",
    "key:ConflictPointsPerRound",
    "key:ConflictPointsTotal",
    "key:ContributionEntries",
    "key:ContributionKNotation",
    "key:ContributionReward",
    "key:CoppaAgeHasBeenModified",
    "key:CreationTime",
    "key:CurrentPhaseActive",
    "key:CurrentRewardLevelName",
    "key:CurrentSectorConflictContribution",
    "key:CurrentThreshold",
    "key:CurrentUnitTimer",
    "key:CurrentlyTraining",
    "key:DefendingFaction",
    "key:DefendingFactionName",
    "key:Delta",
    "key:DestinationSpaceNodeDisplayData",
    "key:DisableCommonwealth",
    "key:DisableDominion",
    "key:DisplayTitle",
    "key:Domain",
    "key:DominionLeader",
    "key:DominionLeaderContribution",
    "key:DominionOwnedSectorCount",
    "key:DominionOwner",
    "key:DominionPhasesWon",
    "key:DominionScore",
    "key:DominionWinning",
    "key:EnrouteFleetStrength",
    "key:EnrouteFleetTotals",
    "key:EntitySpecificDataProvider",
    "key:EquippedFlagshipMods",
    "key:ErrorButton",
    "key:ExpirationInfo",
    "key:ExpiresAt",
    "key:ExpiresAtAsNumber",
    "key:ExpiresIn",
    "key:ExpirySeconds",
    "key:FactionLeaderTitle",
    "key:Feature",
    "key:FinalPrizeTierThreshold",
    "key:FinalThreshold",
    "key:FriendCount",
    "key:FutureExpertise",
    "key:GalaxyAge",
    "key:GovernorNameAndTitle",
    "key:GovernorshipOffer",
    "key:GrantedAtAsNumber",
    "key:HasAllianceFleets",
    "key:HasBattleShips",
    "key:HasCapacityFor",
    "key:HasCapitalBattleShip",
    "key:HasCapitalMiningShip",
    "key:HasClassStrength",
    "key:HasClassWeakness",
    "key:HasCoalitionFleets",
    "key:HasConsumableBuff",
    "key:HasCustomImage",
    "key:HasGovernor",
    "key:HasMaterial",
    "key:HasNonCapitalBattleShip",
    "key:HasNonCapitalMiningShip",
    "key:HasOppositeFactionMember",
    "key:HasQuantity",
    "key:HasRarity",
    "key:HasResource",
    "key:HasSecondayAction",
    "key:HasTemporaryBuff",
    "key:HasTiers",
    "key:HasUnits",
    "key:HasViewableEvent",
    "key:HowToDesc",
    "key:HowToScoreList",
    "key:HqLevel",
    "key:IncreasingCapacity",
    "key:IncreasingProductionRate",
    "key:Instructions",
    "key:IsAllianceChat",
    "key:IsAllianceHomeSector",
    "key:IsAtMaxAllianceApplications",
    "key:IsBeachhead",
    "key:IsCapital",
    "key:IsCoalitionChat",
    "key:IsCoalitionLeader",
    "key:IsCoalitionMembershipClosed",
    "key:IsCommonwealth",
    "key:IsConflictStartPrep",
    "key:IsConnecting",
    "key:IsConsumable",
    "key:IsCulled",
    "key:IsCurrentSectorContributionValid",
    "key:IsDebugEnabled",
    "key:IsDefendingFaction",
    "key:IsDominion",
    "key:IsEmphasized",
    "key:IsEstablished",
    "key:IsExpired",
    "key:IsFaction",
    "key:IsFactionChat",
    "key:IsFactionLeader",
    "key:IsFactionOwned",
    "key:IsFinalRound",
    "key:IsFriendChat",
    "key:IsGranted",
    "key:IsHighestRarity",
    "key:IsInCinematics",
    "key:IsInLocalAlliance",
    "key:IsLocal",
    "key:IsLocalPlayer",
    "key:IsLocalPlayerFleetInRally",
    "key:IsMTX",
    "key:IsMineable",
    "key:IsNearDeath",
    "key:IsOTPValid",
    "key:IsOppositionHomeSector",
    "key:IsPVEFleet",
    "key:IsPlayerAttacking",
    "key:IsPlayerBaseAllowed",
    "key:IsPlayerDefending",
    "key:IsPlayerFactionOwned",
    "key:IsRecruiting",
    "key:IsRelocationAllowed",
    "key:IsRemoteDeployment",
    "key:IsRemoteDeploymentAllowed",
    "key:IsRequirement",
    "key:IsSector",
    "key:IsSelectedSectorGovernor",
    "key:IsThresholdReached",
    "key:IsTitle",
    "key:IsUnderage",
    "key:JobCount",
    "key:LastMessage",
    "key:LeaderAppointedWord",
    "key:LeaveAllianceButtonLabel",
    "key:LocalAllianceHasAppliedToCoalition",
    "key:LocalPlayerHasAppliedToAlliance",
    "key:LocalPlayerIsGovernor",
    "key:MTXPrice",
    "key:MailEntityModel",
    "key:MaterialCount",
    "key:MaterialRequirements",
    "key:MaxCoalitionDepth",
    "key:MaxConflictPointRate",
    "key:MaxRarity",
    "key:MemberCount",
    "key:MessageLogin",
    "key:MessageLoginURL",
    "key:MessageSentToday",
    "key:MinLevel",
    "key:MiningDropRate",
    "key:MiningExists",
    "key:MiningShips",
    "key:MiningSpeed",
    "key:ModBuffs",
    "key:ModCanBeEquipped",
    "key:ModCount",
    "key:ModLevel",
    "key:ModName",
    "key:ModRarity",
    "key:ModRequirements",
    "key:ModSlotsUsed",
    "key:ModSubclass",
    "key:ModTypeNumber",
    "key:NeutralFaction",
    "key:NewCommonwealthLeader",
    "key:NewCommonwealthLeaderContribution",
    "key:NewLeader",
    "key:NextPhase",
    "key:NextPhaseEndTime",
    "key:NextSLEChangeTime",
    "key:NumActionableCommanders",
    "key:NumDrops",
    "key:NumSelected",
    "key:NumTrainable",
    "key:OfferPendingTime",
    "key:OldPrice",
    "key:OwnedSectorsRatio",
    "key:PagingMax",
    "key:PendingItem",
    "key:PercentCurrentlyRepairing",
    "key:PercentRemaining",
    "key:PercentUsed",
    "key:PhaseList",
    "key:PlayerFleets",
    "key:PlayerProfileBuffSet",
    "key:PlayerProfileContributionEntries",
    "key:PreviousAlliance",
    "key:PreviousChat",
    "key:PrizeImage",
    "key:PrizeLevelIcon",
    "key:PrizeTiers",
    "key:ProductionIcon",
    "key:ProgressCount",
    "key:Promoted",
    "key:RalliesForActiveTab",
    "key:RallyCount",
    "key:Recipe",
    "key:RemainingResourceAmount",
    "key:RemoteDeploymentSector",
    "key:RemoteDeploymentSpaceNode",
    "key:RepairTimer",
    "key:RequiredBeachheadPercentage",
    "key:RequiredDefensivePercentage",
    "key:ResourceCount",
    "key:ResourceMail",
    "key:ResourceName",
    "key:RetryCount",
    "key:SavedLimit",
    "key:Scope",
    "key:ScoreEntries",
    "key:SecondaryAction",
    "key:SectorGovernorTitle",
    "key:SectorMatchesPlayersFaction",
    "key:SeenAtAsNumber",
    "key:SelectedCategory",
    "key:SelectedEntityType",
    "key:SelectedMaterials",
    "key:SelectedOperation",
    "key:SelectedSectorGovernanceTab",
    "key:ShortDescription",
    "key:Shortfall",
    "key:ShowBuildingUpgrade",
    "key:ShowCommander",
    "key:ShowConflictPointsPerRound",
    "key:ShowConflictPointsPerTotal",
    "key:ShowConflictUI",
    "key:ShowDialog",
    "key:ShowFleet",
    "key:ShowInfoButton",
    "key:ShowMore",
    "key:ShowOperation",
    "key:ShowRepairingFlagship",
    "key:Socket",
    "key:SoftMaxRatio",
    "key:SoftMinRatio",
    "key:SoloSLEContribution",
    "key:SortAvailable",
    "key:SpecialActions",
    "key:SpecialProjectBackground",
    "key:SpecialProjectCharacter",
    "key:SpecialProjectName",
    "key:SpecialProjectsLength",
    "key:Stat",
    "key:StyleSet",
    "key:SuddenDeath",
    "key:SuddenDeathNextCalculationAt",
    "key:SuddenDeathWinTime",
    "key:SuddenDeathWinner",
    "key:SupportWithdrawn",
    "key:TOSScrolledToEnd",
    "key:ThresholdCompletedCount",
    "key:ThresholdPercentComplete",
    "key:ThresholdTotalCount",
    "key:ThresholdTransitionDescription",
    "key:ThresholdTransitionTime",
    "key:Thresholds",
    "key:ThresholdsLocked",
    "key:ThresholdsUnlocked",
    "key:TierDisplayData",
    "key:TiersLead",
    "key:TimeToDeplete",
    "key:TitleHolderCounts",
    "key:ToastAvatars",
    "key:ToastMessages",
    "key:TotalUnacceptedOffers",
    "key:TotalUnassignedPlanets",
    "key:TransferId",
    "key:TransferName",
    "key:TypeDisplayData",
    "key:Undeletable",
    "key:UnitClassStrongVs",
    "key:UnitClassWeakVs",
    "key:UnitStats",
    "key:UnreadToasts",
    "key:Upgrades",
    "key:Usable",
    "key:UseTwoPartTitle",
    "key:Used",
    "key:VassalSLEContribution",
    "key:WinningThreshold",
    "key:XpAtNext",
    "key:XpGainedThisLevel",
    "key:XpMinusGained",
    "type:AnimatableMaterialSwitcher",
    "type:AnimatedHidableUIElement",
    "type:AnimationEventController",
    "type:AnimationTransitionStyleApplier",
    "type:AnimatorSpeedAdjuster",
    "type:ArchetypeInstantiator",
    "type:AtmosphereBillboard",
    "type:AxisAlignedBillboard",
    "type:BezierSpline",
    "type:BezierSplineMerger",
    "type:BezierSplineRotationOffset",
    "type:BooleanColorBinder",
    "type:BooleanColorBinderSprite",
    "type:BoundedCanvasScaler",
    "type:BraskAkSwitch",
    "type:BraskAudioStatelyBankLoader",
    "type:BraskAudioStatelyBankUnloader",
    "type:BraskAudioStatelyEvent",
    "type:BraskAudioStatelyState",
    "type:BraskAudioStatelySwitch",
    "type:BraskCanvaslessUIContainer",
    "type:BraskPopup",
    "type:BraskScrim",
    "type:BuildingVFXController",
    "type:ButtonStyleApplier",
    "type:CameraDistanceRenderer",
    "type:CanvaslessButtonControl",
    "type:CanvaslessUISpriteController",
    "type:CanvaslessUISpriteOrderController",
    "type:CanvaslessUITextController",
    "type:CanvaslessUITextOrderController",
    "type:CenterScrollRectOnChild",
    "type:ChildDependentActivator",
    "type:CinematicCameraCardController",
    "type:CinematicExportController",
    "type:CinematicShipTargetController",
    "type:CinematicSquadronController",
    "type:ColorTransitionStyleApplier",
    "type:CopyRotation",
    "type:CreateAccountDialog",
    "type:CurveDeformer",
    "type:CustomMailMessagePopup",
    "type:DataBoundPanel",
    "type:DeformableStaticMesh",
    "type:DestroyInvisible",
    "type:DestroySelfParticle",
    "type:DirectColorBinderSprite",
    "type:DisableCamerasNotListed",
    "type:DisableListedCameras",
    "type:DistanceWeldDefromer",
    "type:DragThresholdController",
    "type:DropdownStyleApplier",
    "type:DynamicDataReloader",
    "type:DynamicSelectableMesh",
    "type:DynamicSelectableObject",
    "type:EntityComponentRelativeBindingComponent",
    "type:FactionAnimationOverrider",
    "type:FactionStringIdLabelLocalizer",
    "type:FadingHidableUIElement",
    "type:FleetMaterialSwapController",
    "type:FleetPathSizeBinder",
    "type:FlexibleHorizontalScrollList",
    "type:FlexibleScrollListItem",
    "type:FlexibleScrollRectAutoScroller",
    "type:FlexibleScrollRectVisibilityToggler",
    "type:FlyByInstantiator",
    "type:FormattedInputField",
    "type:FullScreenPanelComponentManager",
    "type:GalaxyMapLetterformElement",
    "type:GalaxyMapSector",
    "type:GalaxyMapTextElement",
    "type:GenericBoolBinder",
    "type:GradientStyleApplier",
    "type:GuideElement",
    "type:HidableUIElement",
    "type:HighDPIDragCorrector",
    "type:ImageStyleApplier",
    "type:ImageTransition",
    "type:InputFieldStyleApplier",
    "type:IntegerAnimationMapBinder",
    "type:InteractivityBinder",
    "type:LabelStyleApplier",
    "type:LayerContent",
    "type:LayoutElementAnimationBinder",
    "type:LazyArchetypeInstantiator",
    "type:LazyPrefabInstantiator",
    "type:LifecycleEventUIActionDispatcher",
    "type:LinearGrowthNumberBinder",
    "type:LocalImageBinder",
    "type:LookAt",
    "type:LookAtCamera",
    "type:LookAtObject",
    "type:LookAtObject2D",
    "type:LookAtParent2D",
    "type:MagnetDeformer",
    "type:MatchTransforms",
    "type:MoveByVelocity",
    "type:MultiKeysAdvancedAssetBinder",
    "type:MultiKeysAssetBinder",
    "type:NodeWithPrefab",
    "type:NonUniformGridLayoutGroup",
    "type:OverviewScaleBinder",
    "type:PanelPrefetchBehaviour",
    "type:Parallax",
    "type:PatrolMiningNode",
    "type:PlayerBaseProp",
    "type:PlayerHistoryRequirement",
    "type:PooledArchetypeInstantiator",
    "type:PooledRelativeBindingContainer",
    "type:PortraitBinder",
    "type:ProportionalGridLayoutGroup",
    "type:RandomLightningController",
    "type:RandomMaterial",
    "type:RandomStartTime",
    "type:RandomStartTimeLegacy",
    "type:RectangularDynamicCameraSettings",
    "type:RenderSettingsController",
    "type:ResetableAnimator",
    "type:ResetableAnimatorPool",
    "type:RichTextBinder",
    "type:RichTextCanvasBinder",
    "type:RichTextCanvasHyperlinkDelegate",
    "type:RichTextCanvasLocalizer",
    "type:RichTextCanvasStyleApplier",
    "type:RichTextLocalizer",
    "type:RichTextStyleApplier",
    "type:SceneObjectServiceContextComponent",
    "type:ScreenAlignedBillboard",
    "type:ScrollRectControl",
    "type:ScrollbarStyleApplier",
    "type:SectorIsInConflictRequirement",
    "type:SectorVisualsController",
    "type:SliderStyleApplier",
    "type:SpaceNodeWithPrefab",
    "type:SpriteBinder",
    "type:SpriteStyleApplier",
    "type:SpriteSwapTransitionStyleApplier",
    "type:StateMachineReference",
    "type:StateMachineRunner",
    "type:StatelyAutoTransition",
    "type:StatelyDelayedLoader",
    "type:StatelyFilteredTransition",
    "type:StatelyNamePrinter",
    "type:StatelyTutorial",
    "type:StoneleafScrollRect",
    "type:SwitchTrigger",
    "type:TabListBinder",
    "type:TelemetryMenuTracker",
    "type:TerrianSystem",
    "type:TimeSpanRichTextBinder",
    "type:TimeSpanWorldTextBinder",
    "type:TimerRichTextBinder",
    "type:TimerSliderBinder",
    "type:TimerWorldTextBinder",
    "type:ToggleStyleApplier",
    "type:TooltipScrim",
    "type:Touchable",
    "type:TransformVertsDeformer",
    "type:TransitionStyleApplier",
    "type:TutorialRepositioner",
    "type:TypeOutAnimator",
    "type:UIHoloMaterialSwapper",
    "type:UILayer",
    "type:UVAnimationScroll",
    "type:UVAnimationTile",
    "type:WidgetsBinder",
    "type:WidgetsList",
    "type:WorldSpaceInstantiator",
    "type:WorldTextBinder",
    "type:WorldTextLocalizer",
    "type:WorldTextStyleApplier",
}


def content_documents(extra):
    """Every document of the content with its templates applied, and the texts of the definitions as they stand."""
    templates = Templates()
    for path in sorted((ROOT / "content" / "templates").glob("*.yaml")):
        templates.read_file(path)
    for path in sorted((ROOT / "content").rglob("*.yaml")) + [Path(each).resolve() for each in extra]:
        try:
            parts = path.relative_to(ROOT / "content").parts
        except ValueError:
            parts = ("",)
        if parts[0] in {"templates", "sounds", "texts"}:
            continue
        try:
            for document in read_documents(path):
                yield from templates.expand(document)
        except ContentError:
            # The pack reports what it cannot read.
            continue


def scan_content(value, found, key=None):
    """Gathers the components that content places, the scalars it holds and the texts of its action fields."""
    if isinstance(value, dict):
        for name, item in value.items():
            name = str(name)
            if name[:1].isupper():
                found["types"].add(name.split("#")[0])
            if name in {"$type", "type"} and isinstance(item, str):
                found["types"].add(item)
            scan_content(item, found, name)
    elif isinstance(value, list):
        for item in value:
            scan_content(item, found, key)
    elif isinstance(value, str):
        found["scalars"].add(value)
        found["pieces"].update(PIECE.findall(value))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--extra-source", action="append", default=[])
    parser.add_argument("--extra-content", action="append", default=[])
    arguments = parser.parse_args()

    used = {"types": set(), "scalars": set(), "pieces": set()}
    for document in content_documents(arguments.extra_content):
        scan_content(document, used)

    code = list(sources(arguments.extra_source))
    constants = {}
    for _, text in code:
        for match in CONSTANT.finditer(text):
            constants.setdefault(match.group(1), set()).add(match.group(2))

    def names(match):
        """The names that a match stands for: its literal, or the value of its constant when only one is known."""
        if match.group(1):
            return {match.group(1)}
        values = constants.get((match.group(2) or "").split("::")[-1], set())
        return values if len(values) == 1 else set()

    handled, raised, registered, classes, added, published = {}, set(), {}, {}, set(), {}
    # Where each published name is written: those texts are not readers of it.
    publishing_spans = {}
    for path, text in code:
        for pattern in HANDLERS:
            for match in pattern.finditer(text):
                for name in names(match):
                    handled.setdefault(name, where(path, text, match.start()))
        tables = [(body.start(1), body.group(1))
                  for body in re.finditer(r'GlobalActions\(\)\s*\{(.*?)\n\}', text, re.S)]
        if TABLE_LOOP.search(text):
            tables.append((0, text))
        for start, table in tables:
            for match in ACTION_TABLE.finditer(table):
                handled.setdefault(match.group(1), where(path, text, start + match.start()))
        for pattern in RAISES:
            for match in pattern.finditer(text):
                raised.update(names(match))
        for match in REGISTERED.finditer(text):
            listed = [each.strip().split("::")[-1] for each in re.split(r",(?![^<]*>)", match.group(1))]
            for name in listed:
                if "<" not in name:
                    registered.setdefault(name, (match.group(2) or name, where(path, text, match.start())))
        # Every name of a base clause, the arguments of a template too: a binder's base is often a template over
        # the component it derives from.
        for match in CLASS.finditer(text):
            classes.setdefault(match.group(1), set()).update(PIECE.findall(match.group(2)))
        for match in ALIAS.finditer(text):
            classes.setdefault(match.group(1), set()).update(PIECE.findall(match.group(2)))
        for match in ADDED.finditer(text):
            added.add(match.group(1))
        for index, pattern in enumerate(PUBLISHED):
            for match in pattern.finditer(text):
                if index < 4:
                    kind = match.group(1)
                    if index < 3 and not MODEL_TYPES.search(kind):
                        continue
                    literal, constant = match.group(2), match.group(3)
                else:
                    literal, constant = match.group(1), match.group(2)
                if literal:
                    published.setdefault(literal, where(path, text, match.start()))
                    publishing_spans.setdefault(path, []).append((match.start(), match.end()))
                elif constant:
                    values = constants.get(constant, set())
                    if len(values) == 1:
                        published.setdefault(next(iter(values)), where(path, text, match.start()))

    def derives(name, base, seen=()):
        bases = classes.get(name, set())
        return base in bases or any(each not in seen and derives(each, base, (*seen, name)) for each in bases)

    # The texts of the code, but for the names as they are published, and the constants they are read through.
    read_pieces = set()
    for spans in publishing_spans.values():
        spans.sort()
    for path, text in code:
        spans = publishing_spans.get(path, [])
        for match in LITERAL.finditer(text):
            at = bisect.bisect_right(spans, (match.start(), float("inf"))) - 1
            if at >= 0 and spans[at][0] <= match.start() < spans[at][1]:
                continue
            # A constant's own definition does not read it.
            before = text[max(0, match.start() - 80):match.start()]
            if re.search(r'\b' + NAME + r'\s*(?:=|\{)\s*$', before) and re.search(r'\bconst', before):
                continue
            read_pieces.update(PIECE.findall(match.group(1)))
    words = Counter(word for _, text in code for word in PIECE.findall(text))
    for name, values in constants.items():
        # Beyond its definition and the place that publishes through it.
        if len(values) == 1 and words[name] > 2:
            read_pieces |= values

    faults, found = [], set()

    def fault(entry, line):
        if entry in ALLOWED:
            return
        found.add(entry)
        if entry not in UNWIRED:
            faults.append(line)

    content_actions = used["scalars"] | used["pieces"]
    for name, at in sorted(handled.items()):
        if name not in content_actions and name not in raised:
            fault(f"action:{name}", f"{at}: handles the action \"{name}\", which no content names and no code raises")
    for name, (alias, at) in sorted(registered.items()):
        if not derives(name, "Component"):
            continue
        if alias not in used["types"] and name not in used["types"] and name not in added:
            fault(f"type:{alias}", f"{at}: registers the component {alias}, which no content places and no code adds")
    for name, at in sorted(published.items()):
        if name not in used["pieces"] and name not in read_pieces:
            fault(f"key:{name}", f"{at}: publishes the model \"{name}\", which no content binds and no code reads")
    for entry in sorted(UNWIRED - found):
        faults.append(f"{Path(__file__).name}: {entry} is reached now; take it off the list of what is still unwired")

    return report(faults, "actions, components or models cannot be reached",
                  f"Every handled action ({len(handled)}), registered component and published model "
                  f"({len(published)}) is reached, but the {len(UNWIRED)} still to be wired.")


if __name__ == "__main__":
    sys.exit(main())

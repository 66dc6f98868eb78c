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
    # Binders and controls of kinds that no screen is made of: each says what the screens use for that job.
    **{f"type:{name}": "no screen's text is cut by its widget, rewritten before it is shown or followed as a link: the "
                       "screens' texts are canvas texts that LabelBinder, TimerLabelBinder, TimeSpanLabelBinder and "
                       "LabelLocalizer fill"
       for name in ("RichTextBinder", "RichTextCanvasBinder", "RichTextCanvasHyperlinkDelegate", "TimerRichTextBinder",
                    "TimeSpanRichTextBinder", "RichTextLocalizer", "RichTextCanvasLocalizer")},
    **{f"type:{name}": "no world text is bound to a model: the world's texts (a fleet group's strength, a building's "
                       "level and countdown) are written by their views (OutboundFleetGroupGameObjectController, "
                       "BuildingController, BuildingUpgradeIndicatorController)"
       for name in ("WorldTextBinder", "TimerWorldTextBinder", "TimeSpanWorldTextBinder", "WorldTextLocalizer")},
    "type:FactionStringIdLabelLocalizer": "no label's text id follows the player's side: the ids that follow a flag "
                                          "are chosen by BoolStringIdLabelBinder, the others by the providers",
    "type:BooleanColorBinder": "no screen colours a part by a flag: a screen that shows a state by colour binds the "
                               "colour itself (DirectColorBinder) or shows another part (VisibilityBinder)",
    **{f"type:{name}": "no sprite of the world is coloured by a model: the galaxy map's sprites and shapes colour "
                       "themselves by zoom and side (GalaxyMapSpriteElement, SectorShapeController)"
       for name in ("BooleanColorBinderSprite", "DirectColorBinderSprite")},
    "type:SpriteBinder": "no sprite of the world shows a picture by a model: the pictures that models choose are "
                         "canvas images (ImageBinder)",
    **{f"type:{name}": "no screen animates a part by a model: a screen shows a state by VisibilityBinder and a size "
                       "by LayoutElementPropertyBinder"
       for name in ("IntegerAnimationMapBinder", "LayoutElementAnimationBinder", "FactionAnimationOverrider")},
    "type:FleetPathSizeBinder": "no path line is widened by a model: the fleet paths are drawn by FleetPathController",
    "type:OverviewScaleBinder": "no object of the world grows with the camera's zoom range by a model",
    "type:GenericBoolBinder": "it holds a flag for other components to read, and no component of the content reads one",
    "type:InteractivityBinder": "a button's interactability follows its action's context, through its ButtonControl",
    "type:LocalImageBinder": "no screen shows a picture from the device's files: every picture is an image of the "
                             "content",
    "type:PortraitBinder": "the portraits are images of the content, shown by ImageBinder from the avatar's image model",
    **{f"type:{name}": "every object that a screen shows by a model is chosen by one key (AssetBinder)"
       for name in ("MultiKeysAssetBinder", "MultiKeysAdvancedAssetBinder")},
    "type:TimerSliderBinder": "the screens show a timer's progress as a filled image (ImageFillBinder)",
    **{f"type:{name}": "the screens' lists are FlexibleListBinder and RelativeListBinder lists, and their tabs a "
                       "BraskTabGroup"
       for name in ("WidgetsBinder", "WidgetsList", "TabListBinder")},
    "type:PooledRelativeBindingContainer": "the lists' items are pooled by their list binder and carry a "
                                           "RelativeBindingContainer",
    "type:EntityComponentRelativeBindingComponent": "no world object binds a view to its entity's models: the world's "
                                                    "views read their entity themselves (EntityListenerBehaviour)",
    "type:CanvaslessButtonControl": "no world object carries a button drawn without a canvas: the world's one button, "
                                    "a building's free rush, is a button of a world-space canvas",
    "type:ScrollRectControl": "no list loads more as it is scrolled to its end: the lists that page have page buttons",
    # Widgets, styles and bases of the presentation that no screen is made of.
    **{f"type:{name}": "no widget of the screens takes its look from a named style: their looks are the constants "
                       "and templates of content/templates"
       for name in ("AnimationTransitionStyleApplier", "ButtonStyleApplier", "ColorTransitionStyleApplier",
                    "DropdownStyleApplier", "GradientStyleApplier", "ImageStyleApplier", "InputFieldStyleApplier",
                    "LabelStyleApplier", "RichTextCanvasStyleApplier", "RichTextStyleApplier",
                    "ScrollbarStyleApplier", "SliderStyleApplier", "SpriteStyleApplier",
                    "SpriteSwapTransitionStyleApplier", "ToggleStyleApplier", "TransitionStyleApplier",
                    "WorldTextStyleApplier", "ImageTransition")},
    **{f"type:{name}": "a base: the content places the game's own kinds of it (BraskUILayer, BraskPanel, ImageScrim "
                       "and the popups of the popup manifests)"
       for name in ("HidableUIElement", "LayerContent", "UILayer", "BraskScrim", "BraskPopup", "DataBoundPanel")},
    "type:AnimatedHidableUIElement": "nothing shows or hides by an animation graph: panels and popups fade by their "
                                     "canvas group",
    "type:FadingHidableUIElement": "no part of a screen fades on its own: panels and popups fade themselves",
    "type:CreateAccountDialog": "no screen creates an account by a name: a player signs in with a Kivo ID, and names "
                                "the commander in the profile creation",
    "type:CustomMailMessagePopup": "no mail opens a popup of its own: every mail opens in the mail screen",
    "type:FlexibleHorizontalScrollList": "every virtual list of the screens scrolls vertically "
                                         "(FlexibleVerticalScrollList)",
    "type:FlexibleScrollListItem": "a base: the virtual lists' items are BoundFlexibleScrollListItem",
    **{f"type:{name}": "no list scrolls by itself or shows and hides parts by its scroll"
       for name in ("FlexibleScrollRectAutoScroller", "FlexibleScrollRectVisibilityToggler", "CenterScrollRectOnChild")},
    "type:StoneleafScrollRect": "a base: the screens' virtual lists are made of it, as FlexibleVerticalScrollList",
    **{f"type:{name}": "the screens' grids are GridLayoutGroup grids of fixed cells"
       for name in ("NonUniformGridLayoutGroup", "ProportionalGridLayoutGroup")},
    "type:BoundedCanvasScaler": "the canvases scale by the engine's CanvasScaler, matching the screen's width or height",
    "type:DragThresholdController": "the event system's drag threshold follows the screen's density by the "
                                    "HighDPIDragCorrector beside it (resources/main_scene.yaml)",
    "type:FormattedInputField": "no input field of the screens shows an abbreviated number",
    **{f"type:{name}": "no part of a screen turns to follow another"
       for name in ("LookAtObject2D", "LookAtParent2D")},
    "type:Touchable": "the screens catch touches with their images (a canvas image that is a ray-cast target)",
    "type:TypeOutAnimator": "the message boxes type their text out themselves (BootflowMessageBox, "
                            "RememberPrefMessageBox)",
    **{f"type:{name}": "nothing of the world is laid out as UI without a canvas: the world's labels are world texts "
                       "that their views place, and its markers are the HUD's"
       for name in ("BraskCanvaslessUIContainer", "CanvaslessUISpriteController", "CanvaslessUISpriteOrderController",
                    "CanvaslessUITextController", "CanvaslessUITextOrderController")},
    # Objects that scenes make, follow or hand services to.
    **{f"type:{name}": "what a scene makes from a template it makes by AssetInstantiator, and the views make theirs "
                       "through the streamed assets pool"
       for name in ("ArchetypeInstantiator", "LazyArchetypeInstantiator", "PooledArchetypeInstantiator",
                    "WorldSpaceInstantiator")},
    "type:LazyPrefabInstantiator": "its one user, the skybox chooser, is placed by no scene",
    **{f"type:{name}": "no object follows another's pose: what moves together hangs under one parent"
       for name in ("CopyRotation", "MatchTransforms")},
    "type:SceneObjectServiceContextComponent": "the scenes' components find the services in the registry, or through "
                                               "their panel's provider",
    # The states' behaviours that no state of the graphs carries.
    "type:StateMachineReference": "each graph is authored once: no state machine reuses another",
    "type:StateMachineRunner": "the graphs run under the navigation manager, none on its own",
    "type:StatelyAutoTransition": "no state moves on as it is entered: each moves on when its own work ends",
    "type:StatelyDelayedLoader": "no state takes a fixed time to load",
    "type:StatelyNamePrinter": "a debugging aid that logs that a state was entered",
    **{f"type:{name}": "no state has a tutorial or a transition counted in the player's history: the one tutorial of "
                       "the content (tut_live_tasks) plays when its task starts (TasksProcessor)"
       for name in ("StatelyTutorial", "StatelyFilteredTransition", "PlayerHistoryRequirement",
                    "SectorIsInConflictRequirement")},
    "type:GuideElement": "no task names a guide element (guide_elements of content/definitions/tasks.yaml)",
    "type:PanelPrefetchBehaviour": "panel prefetching is switched off (UISettings' PrefetchEnabled, which nothing turns "
                                   "on), and the behaviour starts no fetch",
    "type:DynamicDataReloader": "no state brings the data up to date during a session: they load in the front door's "
                                "\"Definitions\" state (DefinitionDataLoadState), which \"Refresh Data\" leads back "
                                "to after maintenance",
    **{f"type:{name}": "no state loads a bank or makes a sound as it is entered: the banks are the audio config's "
                       "InitialBanks, the music is the audio service's, and the activity view's states sound by their "
                       "scene rules (EnterSoundEvents, AkStates)"
       for name in ("BraskAudioStatelyBankLoader", "BraskAudioStatelyBankUnloader", "BraskAudioStatelyEvent",
                    "BraskAudioStatelyState", "BraskAudioStatelySwitch")},
    **{f"type:{name}": "no sound of the content differs by a switch: each is one event (the sounds.yaml of the "
                       "bundles)"
       for name in ("BraskAkSwitch", "SwitchTrigger")},
    "type:CameraDistanceRenderer": "it has no data and does nothing at run time",
    # The world's small components that no template or scene of the world carries.
    **{f"type:{name}": "the base's ground is a mesh that tools/art/base_terrain.py writes, blended by "
                       "TerrainBlendSetter: no scene shapes its geometry at run time or holds a spline"
       for name in ("TerrianSystem", "PlayerBaseProp", "DeformableStaticMesh", "DynamicSelectableMesh",
                    "DynamicSelectableObject", "CurveDeformer", "DistanceWeldDefromer", "MagnetDeformer",
                    "TransformVertsDeformer", "BezierSpline", "BezierSplineMerger", "BezierSplineRotationOffset")},
    **{f"type:{name}": "no model swaps its material: buildings show construction and upgrades by their state art "
                       "(building_states.yaml)"
       for name in ("AnimatableMaterialSwitcher", "FleetMaterialSwapController", "UIHoloMaterialSwapper")},
    **{f"type:{name}": "no building template has effects driven by animation events, or an interior to wake again: "
                       "a building's states are BuildingController's looks"
       for name in ("BuildingVFXController", "ChildDependentActivator", "AnimationEventController")},
    **{f"type:{name}": "no scene has decorative fly-bys"
       for name in ("FlyByInstantiator", "MoveByVelocity", "DestroyInvisible")},
    **{f"type:{name}": "no scene switches off another scene's cameras by name: each view switches its own"
       for name in ("DisableCamerasNotListed", "DisableListedCameras")},
    "type:RenderSettingsController": "each scene's light and fog are its scene document's own (Ambient, Fog)",
    **{f"type:{name}": "no material of the content scrolls or steps through a sprite sheet"
       for name in ("UVAnimationScroll", "UVAnimationTile")},
    **{f"type:{name}": "no template or scene of the world turns an object toward the camera or another object"
       for name in ("LookAt", "LookAtCamera", "LookAtObject", "AxisAlignedBillboard", "AtmosphereBillboard")},
    **{f"type:{name}": "no template varies or resets its animations: each animator plays its graph as authored"
       for name in ("AnimatorSpeedAdjuster", "RandomStartTime", "RandomStartTimeLegacy", "RandomMaterial",
                    "ResetableAnimator", "ResetableAnimatorPool")},
    "type:DestroySelfParticle": "no template is a particle effect that ends itself",
    **{f"type:{name}": "a base of the ship slots that the node templates carry (PatrolStarFighterNode, "
                       "PatrolCapitalShipNode, PatrolCapitalMiningShipNode)"
       for name in ("NodeWithPrefab", "SpaceNodeWithPrefab")},
    "type:PatrolMiningNode": "neither the patrol nor the combat controller has a slot for miners: their slots are the "
                             "capital-mining, capital and fighter ones",
    "type:Parallax": "a sector's backdrop is one still layer under its nodes; no layer of it moves with the camera",
    "type:RandomLightningController": "no planet's material has lightning channels: the planets are drawn by the lit "
                                      "shader, which has none",
    "type:SectorVisualsController": "it holds a camera and does nothing",
    "type:GalaxyMapLetterformElement": "the galaxy map's sector names are plain 3D text (GalaxyMapTextElement); it "
                                       "draws no rich text",
    "type:GalaxyMapSector": "the galaxy space-node processor makes each planet's map object as the planet arrives "
                            "(GalaxySpaceNodeProcessor)",
    "type:RectangularDynamicCameraSettings": "every view's camera keeps one settings asset (TouchCamera's Settings)",
    "type:SkinnedMeshRenderer": "no model of the game is skinned: its ships, planets, buildings and props are rigid "
                                "meshes that their transforms and animators move",
    "type:TaggedDLCDownloader": "no state needs content of a tag of its own: every bundle is initial content, which "
                                "the boot downloads, or starter content, which the background content service "
                                "fetches once the boot is done",
    "key:IncreasingCapacity": "the selected building publishes it and never changes it from 0: the capacity that "
                              "an upgrade adds shows as the vault's gain on the upgrade card",
    "key:AmountUnitRepairedCurrent": "the repair bay's row shows a stack's ships as one text, "
                                     "AmountUnitRepairedFormatted, which joins this count and the total",
    "key:AmountUnitRepairedTotal": "the repair bay's row shows a stack's ships as one text, "
                                   "AmountUnitRepairedFormatted, which joins the count and this total",
    "key:AmountHulltRepairedFormatted": "the repair bay's row shows the hull of the ship in work and of the whole "
                                        "stack apart, on two lines, rather than this text that joins them",
    "key:SelectedMaterials": "the tech shop publishes it empty and never fills it: the materials placed for a "
                             "craft are the crafting table's slots",
    "type:WaitNavState": "a behaviour that any state may carry to move on after a fixed time; no screen of these "
                         "graphs moves on by itself",
    # The profile, the front door and the store: what their models carry beyond what their screens show.
    "action:CopyId": "the account picker takes it and does nothing with it, so no screen offers a button that would do "
                     "nothing",
    "key:AnonPlayAllowed": "always false; the splash screen offers play on the device by its own button",
    "key:IsDebugEnabled": "always false; the account picker's tools open from their own toggle",
    "key:CoalitionAndPlayerNameOnly": "the profile names a player with the alliance's tag (\"AllianceAndPlayerName\"), "
                                      "and the coalition on a line of its own (\"CoalitionDisplayName\")",
    "key:ExpiresAt": "an expiring stack shows the time left (\"ExpiresIn\"), not the hour it ends",
    "key:ExpiresAtAsNumber": "an expiring stack shows the time left as text (\"ExpiresIn\"); no row runs a countdown "
                             "of it",
    "key:GrantedAtAsNumber": "the times an item was granted and seen decide whether it is new (\"IsNew\"), which rows "
                             "show",
    "key:SeenAtAsNumber": "the times an item was granted and seen decide whether it is new (\"IsNew\"), which rows "
                          "show",
    "key:ExpirySeconds": "an offer's end shows as its running countdown (\"TimeLeft\"), of which these seconds are the "
                         "start",
    "key:IsAtMaxAllianceApplications": "whether the player may apply is the alliance's own flag (\"CanApply\"), which "
                                       "takes this count into account",
    "key:IsConsumable": "the store's rows show consumables and materials alike, by name, count and price",
    "key:IsLocal": "a store category's tab looks the same whether its items come from the client or the server",
    "key:IsUnderage": "the flag is for the check of a leadership hand-over; no screen shows a player's age",
    "key:LeaderAppointedWord": "the leadership screens word an appointment in texts of their own",
    "key:SectorGovernorTitle": "the governance screens show the sides' governor titles from their own provider "
                               "(\"PlayerFactionSectorGovernorTitle\")",
    "key:NeutralFaction": "always the empty faction, which no screen shows",
    "key:ScoreEntries": "its entries are named by category and carry only a score; the profile shows the total "
                        "(\"TotalPower\"), and no screen lists the categories",
    "key:SelectedEntityType": "the name of the type, as the code spells it; the store's header says the kind by its "
                              "own captions (\"ShowCommander\", \"ShowFleet\" and the others)",
    "key:SelectedOperation": "the name of the operation's card, which the store's header reaches as \"SelectedEntity\"",
    "key:StyleSet": "the screens take their look from their own templates, not from a definition's style set",
    "key:ToastAvatars": "the toasts show their title and message, and no adviser's portrait",
    "key:SoftMaxRatio": "no slider marks its soft limits on its track: the gift's soft-bounded slider springs back to "
                        "them",
    "key:SoftMinRatio": "no slider marks its soft limits on its track: the gift's soft-bounded slider springs back to "
                        "them",
    **{f"key:ChatTitle{kind}": "reached through a chat message's \"DisplayTitle\", which takes the title of its room's "
                                "kind" for kind in ("Alliance", "Coalition", "Custom", "Faction")},
    # The mail's own.
    "key:UnreadToasts": "the HUD counts the unread mail on its mail button; the toasts that wait show one after "
                        "another in the toast menu, and no screen counts them",
    "key:MailEntityModel": "the name of the class that the toast service's factory makes, not a model's: the toast's "
                           "mail is published as \"MailToast\"",
    "key:TransferId": "the sender of resources is named in the mail by name and alliance; no mail screen leads on "
                      "from the mail to the sender",
    "key:AllianceMembershipApplications": "the alliance screen lists the applications among its members, from the "
                                          "list of both kinds (\"AllianceMembershipsAllTypes\"); no screen lists them "
                                          "alone",
    "key:RalliesForActiveTab": "the rally screen keeps a list for each tab, each bound to its own tab's rallies, and "
                               "shows the one of the chosen tab",
    # A sector conflict's standing by phases won and its sudden death: the conflict model publishes them at their
    # first values, and nothing of the conflict summary fills them.
    **{f"key:{name}": "the conflict summary carries no phases won, no winner and no sudden death, so the conflict "
                      "model keeps these at their first values; a screen that showed them would show a standing that "
                      "the server never sends"
       for name in ("DominionPhasesWon", "CommonwealthPhasesWon", "DominionWinning", "CommonwealthWinning",
                    "SuddenDeath", "SuddenDeathWinner", "SuddenDeathWinTime", "SuddenDeathNextCalculationAt")},
    "key:NextPhase": "no screen shows the phase after the current one on its own: the conflict's screen lists every "
                     "phase with its times, and on the last phase the model points this at the current one",
    "key:EntitySpecificDataProvider": "the collection of each world entity's models, which a world widget reaches "
                                      "by the id of the entity it sits on, never by the collection's own name",
    "key:GalaxyAge": "the time a galaxy was made, as the server sends it: the galaxy switch lists the galaxies by "
                     "number, name and counts, and no widget of ours writes a point in time as a date",
    "key:IsCulled": "a node culled by the world view, by which a label that sits on the node in the world would hide: "
                    "the sector map puts no labels on its nodes, and shows a node's facts on the card of the selected "
                    "node, which is never culled",
    "key:ResourceName": "the item template name of the resource that a node yields: the node's card names the "
                        "resource by its display data (\"Mining.DisplayData\")",
    "key:ModTypeNumber": "a mod's slot type as its number, beside the type's translated name (\"ModType\"), by which "
                         "the flagship dock names a slot's type: no widget picks a look by a number",
    "key:IsInCinematics": "the activity view's flag of a cinematic playing, which the view service sets to the "
                          "cinematic service's at each start and end of one: the view's panorama is itself a cinematic "
                          "that loops on a track of its own from the moment the view shows until it is left, so the "
                          "flag stays true all the while and a part shown or hidden by it would never change",
}
# Handled, registered or published, and not yet raised, placed or bound: each is to be wired so that a player reaches
# it, and then taken off.
UNWIRED = set()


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
                  f"({len(published)}) is reached" + (f", but the {len(UNWIRED)} still to be wired." if UNWIRED else "."))


if __name__ == "__main__":
    sys.exit(main())

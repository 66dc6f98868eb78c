#!/usr/bin/env python3
"""Fails on what the code handles, registers or publishes and the game never reaches, screen by screen.

- An action that a provider or a model handles (`HandleAction`, a comparison of the action's name in a model's own
  handling, a loop over a table of handlers) must be raised on its models: by a widget of content that raises it as a
  data action at a key whose models that code holds, or by the code that holds them (`HandleDataAction`, a data
  action's dispatcher, or a component's own data action, such as a slider's "Set", where content places the
  component). An action that a listener of the action registry takes (`AddActionListener`, a table of global actions,
  a registry's `Subscribe`, however the registry is reached) must be named by content (a control's `ActionName` that
  goes to the registry, any field of an action, a step or a link of a definition) or raised on the registry by the
  code (`TriggerAction`, a dispatcher, a step of a flow). A same-named action that another screen raises on its own
  models reaches neither, and neither does a name that the code only gives a control's field.
- A scene component that a folder registers (a binder, a control, a widget, a behaviour) must be placed by content
  or added by the code (`AddComponent`, `GetOrAddComponent`, `Make`).
- A model that a provider or a model publishes under a name (`Add<Model>("Name")`, `AddModel`, a lazy model, or a
  model added with no name whose constructor names it) must
  be bound by content where that code's models are shown, or read by other code (a text that is a key, other than the
  one that publishes it). Content binds it where the key's root is a model of code that holds the publishing code's
  models (names one of its classes, or holds one that does), and the segment before the name a model of code close
  to it; a relative key ("*.Name") continues the key of the list whose template holds it, or of the tooltip that shows
  its document. So a same-named key of another screen's models does not count.

Code is taken a group at a time (a header and its source, and a method with the class it belongs to), and then a
class at a time, since one file may hold several providers and models: a provider handles and publishes only on keys
that start from a model that its own code publishes (itself, the classes it derives from or that derive from it, and
the models that it names), and a model only below a segment that may be a model of its class: not one that the code
publishes as a model of another class, nor a list that the code fills with models of other classes.

What may stay so for a reason of its own is listed in ALLOWED, as "action:Name", "type:Name", "key:Name" or, for a
model class that no code makes, "model:Name"; "kind:Name@group" names the one of that group (the path of a header
and its source without the suffix). Each entry holds its reason and the test that runs the rules of what it allows,
as "folder:Suite.Name" (the program of tests/ and its CTest entries, and the gtest name); an entry whose test is still
to be written is listed in TESTS_TO_COME. An entry that is reached, or a test that no program holds, is a fault. What
is still to be wired is listed in UNWIRED, which only shrinks: a name there that the check no longer finds is a fault
too, so that the list says what is left. `--extra-source FILE` and `--extra-content FILE` scan one more source or
content file, as a test does that plants a fault.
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
from navigation_requests import owner_at, report, sources, where  # noqa: E402

NAME = r"[A-Za-z_][A-Za-z0-9_]*"
# A literal name or a constant, as the first argument of a call.
ARGUMENT = r'\(\s*(?:String\(|std::string\(|std::string_view\()?\s*(?:"(' + NAME + r')"|((?:' + NAME + r'::)*' + \
    NAME + r'))\s*\)?\s*[,)]'
# The ways the code says that it handles an action.
HANDLERS = [
    re.compile(r'\b(?:HandleAction|AddActionListener|listen)' + ARGUMENT),
    # A registry's `Subscribe`, however the registry is reached: a member, a getter, the service context.
    re.compile(r'\b(?:actions|[A-Za-z_]*[Aa]ctionRegistry(?:>\s*)?\(\)|m_actionRegistry|registry)\s*->\s*Subscribe' +
               ARGUMENT),
    # A model's own handling compares the name, either way round.
    re.compile(r'\b(?:actionName|action\.Name)\s*[!=]=\s*(?:"(' + NAME + r')"|((?:' + NAME + r'::)*' + NAME + r')\b)'),
    re.compile(r'(?:"(' + NAME + r')"|\b((?:' + NAME + r'::)*' + NAME + r'))\s*[!=]=\s*(?:actionName|action\.Name)\b'),
]
# A table of global actions: {"Craft", Bind(this, &CraftTableDataProvider::Craft)}.
ACTION_TABLE = re.compile(r'\{\s*"(' + NAME + r')"\s*,\s*(?:Bind\(|plain\(|\[|&)')
# ... and a loop that hands each name of such a table on: for (const auto& [name, handler] : Table) HandleAction(name,
TABLE_LOOP = re.compile(r'\bfor\s*\([^;{]*\[\s*(' + NAME + r')\s*,[^;{]*\)\s*\{?\s*(?:' + NAME +
                        r'\s*->\s*)?(?:HandleAction|AddActionListener)\(\s*\1\b')
# The ways the code raises one, each with where it goes: to the listeners of the action registry, or as a data action
# to the model at a key, which the code that raises it holds (a component's key is where content places it).
RAISES = [
    ("registry", re.compile(r'\bTriggerAction' + ARGUMENT)),
    ("data", re.compile(r'\b(?:AddDataAction|SendRangeAction)' + ARGUMENT)),
    ("data", re.compile(r'\bHandleDataAction\([^;]*?,\s*(?:"(' + NAME + r')"|((?:' + NAME + r'::)*' + NAME + r'))\s*[,)]')),
    ("data", re.compile(r'Make<DataActionDispatcher>\([^;]*?,\s*(?:"(' + NAME + r')"|((?:' + NAME + r'::)*' + NAME +
                        r'))\s*[,)]')),
    ("registry", re.compile(r'Make<ActionDispatcher>\([^;]*?,\s*(?:"(' + NAME + r')"|((?:' + NAME + r'::)*' + NAME +
                            r'))\s*[,)]')),
    ("registry", re.compile(r'Make<ActionDispatcher>\(\s*(?:"(' + NAME + r')"|((?:' + NAME + r'::)*' + NAME +
                            r'))\s*[,)]')),
    # A step of a flow triggers its action on the registry.
    ("registry", re.compile(r'Add<(?:Action)?NavigationStep>\([^;]*?"(' + NAME + r')"()')),
]
CONSTANT = re.compile(r'\b(' + NAME + r')\s*(?:=|\{)\s*"(' + NAME + r')"')
# A registered class, and the one it is registered as.
REGISTERED = re.compile(r'\btypes\s*\.\s*Add<([^;]*?)>\(\s*(?:"(' + NAME + r')")?\s*\)')
CLASS = re.compile(r'\b(?:class|struct)\s+(' + NAME + r')\s+(?:final\s+)?:\s*([^{;]+)\{')
# A class defined, with a base or without (not a specialization of another namespace's template), or a namespace of
# helpers.
DEFINED = re.compile(r'\b(?:class|struct)\s+(' + NAME + r')\b(?!::)\s*(?:final\s*)?(?::[^;{]*)?\{|'
                     r'\bnamespace\s+(?!Brask\b)(' + NAME + r')\s*\{')
# The definition of a method, a constructor too, with its class.
METHOD = re.compile(r'^(?:[^\n;(]*?[\s*&>])?(' + NAME + r')::~?' + NAME + r'\([^;{]*\{', re.M)
# ... and that of a class template's method too.
CLASS_METHOD = re.compile(r'^(?:[^\n;(]*?[\s*&>])?(' + NAME + r')(?:<[^<>;{}()]*>)?::~?' + NAME + r'\([^;{]*\{', re.M)
ALIAS = re.compile(r'\busing\s+(' + NAME + r')\s*=\s*([^;]+);')
ADDED = re.compile(r'\b(?:AddComponent|GetOrAddComponent|Make|TryAddComponent)<(?:' + NAME + r'::)*(' + NAME +
                   r')>')
# A model that is published under a name.
MODEL_TYPES = re.compile(r'Model(?:Collection)?$|Collection$')
# The models of the framework that hold others: lists, collections and references to a model.
CONTAINERS = re.compile(r'Collection$|Proxy|Reference')
PUBLISHED = [
    re.compile(r'\bAdd<(?:' + NAME + r'::)*(' + NAME + r')(?:<[^<>]*>)?>' + ARGUMENT),
    re.compile(r'\bMake<(?:' + NAME + r'::)*(' + NAME + r')(?:<[^<>]*>)?>' + ARGUMENT),
    re.compile(r'\b(' + NAME + r')::Create' + ARGUMENT),
    re.compile(r'\b()Collection' + ARGUMENT),
    re.compile(r'\bAddLazyInstantiator' + ARGUMENT),
    re.compile(r'\bAddModel\((?:[^;()]|\([^;()]*\))*?\(\s*(?:"(' + NAME + r')"|(' + NAME + r'))\s*[,)]'),
]
# A model whose constructor names it: Class::Class(...) : Base("Name"), and one added with no name among the
# arguments of its making.
SELF_NAMED = re.compile(r'\b(' + NAME + r')::\1\([^;{]*?\)\s*:\s*(?:' + NAME + r'::)*' + NAME + r'\(\s*"(' + NAME +
                        r')"\s*\)')
ADDED_UNNAMED = re.compile(r'\bAddModel\(\s*Make<(?:' + NAME + r'::)*(' + NAME + r')>\([^;"]*?\)\s*\)')
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
PIECE = re.compile(NAME)
# A key as the code writes it.
KEY_TEXT = re.compile(r'(?:\*|' + NAME + r')(?:\[\d*\])?(?:\.' + NAME + r'(?:\[\d*\])?)*')

# What may stay unreached, with the reason.
ALLOWED = {
    "type:SelectionListenerNavState": ("a behaviour that any state may carry to turn selection changes into "
                                       "transitions; the states of these graphs that follow the selection have "
                                       "behaviours of their own for it",
                                       "world:MiscStatesTest.ASelectionListenerMovesOnAsTheSelectionComesAndGoes"),
    "type:SplineConstraint": ("no cinematic or world scene moves an object along a spline: the fights' ships fly by "
                               "their own controllers, and the scenes hold no spline",
                              "cinematics:CinematicSceneTest.SplineConstraintsFollowTheirSplineByPercentAndByClip"),
    "type:SkyboxChooser": ("the skies of the activity view and its fights come from the skybox loader, which puts "
                           "the sky's sphere under the camera rig itself; no scene chooses one",
                           "cinematics:ActivityViewServiceTest.TheChosenSkyboxIsMadeOnceAndAgainOnlyWhenItIsGone"),
    "type:SkyboxRoll": ("no scene has a skybox camera that follows the game camera: a sector's sky is a picture of "
                        "its own scene, and the cinematics' sky turns with their camera",
                        "cinematics:SceneArtTest.TheSkyboxRollsByHowFarTheGameCameraPanned"),
    "type:DynamicAnchorPoint": ("no screen asks for content of another layer to follow a point of its own: the "
                                "screens that show a ship or a building show it on their own layer",
                                "ui:WidgetsTest.DynamicContentThatArrivesAfterItsReleaseIsGivenBack"),
    "type:NamedCrossLayerAnchor": ("no screen follows a named point of another layer",
                                   "ui:WidgetsTest.NamedAnchorFollowsTheLatestPointInProportionToItsLayer"),
    "type:NamedCrossLayerAnchorPoint": ("no screen offers a named point for another layer to follow",
                                        "ui:WidgetsTest.NamedAnchorFollowsTheLatestPointInProportionToItsLayer"),
    "type:AdvancedVisibilityBinder": ("no screen shows a part by a chain of conditions: each shows by one key or by "
                                      "several keys together, which the visibility binders of one or many keys do",
                                      "ui:BindersTest.ChainedConditionsShowOnlyTheFirstThatHolds"),
    "type:BooleanExpressionColorBinder": ("no screen colours a text by an expression over its keys",
                                          "ui:BindersTest.ColourBindersColourTheirGraphicsAndSpritesByAFlagAnExpressionOrAModelsColour"),
    "type:BooleanExpressionColorBinderSprite": ("no screen colours a picture by an expression over its keys",
                                                "ui:BindersTest.ColourBindersColourTheirGraphicsAndSpritesByAFlagAnExpressionOrAModelsColour"),
    **{f"type:Framelet{kind}{part}": ("no screen is made of this widget of the kit: the screens are made of the "
                                      "widgets "
                                      "of the shared templates",
                                      "ui:WidgetsTest.AFramesHeaderAppliesOnlyTheRecordsThatAreSetAndItsContentTakesTheFramesArea")
       for kind in ("Label", "Header", "Frame") for part in ("", "Settings", "Template")},
    # The sector and skill-tree authoring scenes' markers, which the client carries for those tools; nothing in the
    # running game calls them.
    **{f"type:{name}": ("a marker of the sector or skill-tree authoring scenes, which the game itself never loads",
                        "devtools:SectorAuthoringTest.AuthoringScenesPlaceTheMarkersByNameAndTheLineControllerTakesItsSixObjects")
       for name in ("EditableSector", "EditableSpaceNode", "EditableAsteroidField", "EditableAsteroidFieldShape",
                    "EditableNPCSpawnArea", "Unrotater", "Blocking_Root", "Blocking_Planet", "Blocking_POI",
                    "Blocking_Asteroid", "Blocking_Decoration", "Blocking_NPCSpawnArea", "EditableSkillTree",
                    "EditableSkillNode", "SkillNodeReqLineController")},
    "type:PerfMetricsInstantiator": ("it removes itself where a scene holds it and creates nothing: the performance "
                                     "overlay comes from the development tools' key and launch parameter",
                                     "devtools:PerfMetricsTest.AnInstantiatorRemovesItselfAndMakesNoOverlay"),
    # Binders and controls of kinds that no screen is made of: each says what the screens use for that job.
    **{f"type:{name}": ("no screen's text is cut by its widget, rewritten before it is shown or followed as a link: "
                        "the "
                        "screens' texts are canvas texts that LabelBinder, TimerLabelBinder, TimeSpanLabelBinder and "
                        "LabelLocalizer fill",
                        test)
       for name, test in (
              ("RichTextBinder", "ui:TextBindersTest.WorldTextsCutToTheirGivenWidthAndRichTextsCutThemselves"),
              ("RichTextCanvasBinder", "ui:TextBindersTest.LinksThatTheGameFollowsAreDecoratedAndOthersKeepTheirText"),
              ("RichTextCanvasHyperlinkDelegate",
               "ui:TextBindersTest.LinksThatTheGameFollowsAreDecoratedAndOthersKeepTheirText"),
              ("TimerRichTextBinder", "ui:BindersTest.TimersAndDurationsWriteOnAWorldTextOrARichTextAndATimersSliderFillsWithTheClock"),
              ("TimeSpanRichTextBinder", "ui:BindersTest.TimersAndDurationsWriteOnAWorldTextOrARichTextAndATimersSliderFillsWithTheClock"),
              ("RichTextLocalizer", "ui:TextBindersTest.ALocalizerOnAWorldTextOrARichTextShowsItsIdOnceTheLanguageIsRead"),
              ("RichTextCanvasLocalizer", "ui:TextBindersTest.ALocalizerOnAWorldTextOrARichTextShowsItsIdOnceTheLanguageIsRead"))},
    **{f"type:{name}": ("no world text is bound to a model: the world's texts (a fleet group's strength, a building's "
                        "level and countdown) are written by their views (OutboundFleetGroupGameObjectController, "
                        "BuildingController, BuildingUpgradeIndicatorController)",
                        test)
       for name, test in (
              ("WorldTextBinder", "ui:TextBindersTest.WorldTextsCutToTheirGivenWidthAndRichTextsCutThemselves"),
              ("TimerWorldTextBinder", "ui:BindersTest.TimersAndDurationsWriteOnAWorldTextOrARichTextAndATimersSliderFillsWithTheClock"),
              ("TimeSpanWorldTextBinder", "ui:BindersTest.TimersAndDurationsWriteOnAWorldTextOrARichTextAndATimersSliderFillsWithTheClock"),
              ("WorldTextLocalizer", "ui:TextBindersTest.ALocalizerOnAWorldTextOrARichTextShowsItsIdOnceTheLanguageIsRead"))},
    **{f"type:{name}": ("no sprite of the world is coloured by a model: the galaxy map's sprites and shapes colour "
                        "themselves by zoom and side (GalaxyMapSpriteElement, SectorShapeController)",
                        "ui:BindersTest.ColourBindersColourTheirGraphicsAndSpritesByAFlagAnExpressionOrAModelsColour")
       for name in ("BooleanColorBinderSprite", "DirectColorBinderSprite")},
    "type:SpriteBinder": ("no sprite of the world shows a picture by a model: the pictures that models choose are "
                          "canvas images (ImageBinder)",
                          "ui:BindersTest.SpritesPortraitsAndTemplatesShowWhatTheirModelsNameOrTheirKeysAllow"),
    **{f"type:{name}": ("no screen animates a part by a model: a screen shows a state by VisibilityBinder and a size "
                        "by LayoutElementPropertyBinder",
                        test)
       for name, test in (("IntegerAnimationMapBinder", "ui:BindersTest.SizesScalesAndAnimationsFollowTheirModels"),
                          ("LayoutElementAnimationBinder", "ui:BindersTest.SizesScalesAndAnimationsFollowTheirModels"),
                          ("FactionAnimationOverrider",
                           "ui:BindersTest.AFactionsNameGivesTheAnimatorItsFactionsControllerAndAnyOtherTheDefault"))},
    "type:FleetPathSizeBinder": ("no path line is widened by a model: the fleet paths are drawn by FleetPathController",
                                 "ui:BindersTest.SizesScalesAndAnimationsFollowTheirModels"),
    "type:OverviewScaleBinder": ("no object of the world grows with the camera's zoom range by a model",
                                 "ui:BindersTest.SizesScalesAndAnimationsFollowTheirModels"),
    "type:GenericBoolBinder": ("it holds a flag for other components to read, and no component of the content reads "
                               "one",
                               "ui:BindersTest.AFlagLetsAWidgetTakeInputOrIsOfferedToOtherComponentsAtEveryRefresh"),
    "type:LocalImageBinder": ("no screen shows a picture from the device's files: every picture is an image of the "
                              "content",
                              "ui:BindersTest.LocalImagesComeFromTheDataFolderOnly"),
    "type:PortraitBinder": ("the portraits are images of the content, shown by ImageBinder from the avatar's image "
                            "model",
                            "ui:BindersTest.SpritesPortraitsAndTemplatesShowWhatTheirModelsNameOrTheirKeysAllow"),
    **{f"type:{name}": ("every object that a screen shows by a model is chosen by one key (AssetBinder)",
                        "ui:BindersTest.SpritesPortraitsAndTemplatesShowWhatTheirModelsNameOrTheirKeysAllow")
       for name in ("MultiKeysAssetBinder", "MultiKeysAdvancedAssetBinder")},
    "type:TimerSliderBinder": ("the screens show a timer's progress as a filled image (ImageFillBinder)",
                               "ui:BindersTest.TimersAndDurationsWriteOnAWorldTextOrARichTextAndATimersSliderFillsWithTheClock"),
    **{f"type:{name}": ("the screens' lists are FlexibleListBinder and RelativeListBinder lists, and their tabs a "
                        "BraskTabGroup",
                        test)
       for name, test in (("WidgetsBinder", "ui:BindersTest.AWidgetListMakesTheWidgetOfEachItemsTypeAndIsMadeAgainOnlyByBinding"),
                          ("WidgetsList", "ui:BindersTest.AWidgetListMakesTheWidgetOfEachItemsTypeAndIsMadeAgainOnlyByBinding"),
                          ("TabListBinder", "ui:ShipyardTest.ShortListsAndTabsShowEveryItem"))},
    "type:PooledRelativeBindingContainer": ("the lists' items are pooled by their list binder and carry a "
                                            "RelativeBindingContainer",
                                            "ui:BindersTest.APooledContainerMovedToAnotherParentBindsUnderItsKey"),
    "type:EntityComponentRelativeBindingComponent": ("no world object binds a view to its entity's models: the world's "
                                                     "views read their entity themselves (EntityListenerBehaviour)",
                                                     "services:UiServicesTest.AnEntitysObjectBindsUnderItsIdAndKeepsItsModelsWhileItShowsIt"),
    "type:CanvaslessButtonControl": ("no world object carries a button drawn without a canvas: the world's one button, "
                                     "a building's free rush, is a button of a world-space canvas",
                                     "world:TouchSelectionTest.AWorldButtonInFrontTakesTheTap"),
    # Widgets, styles and bases of the presentation that no screen is made of.
    **{f"type:{name}": ("no widget of the screens takes its look from a named style: their looks are the constants "
                        "and templates of content/templates",
                        test)
       for name, test in (
              ("AnimationTransitionStyleApplier", "ui:Styles.EachApplierGivesItsStyleToTheWidgetOfItsKindOnItsObject"),
              ("ButtonStyleApplier", "ui:Styles.AnAuthoredButtonFollowsItsThemeModel"),
              ("ColorTransitionStyleApplier", "ui:Styles.EachApplierGivesItsStyleToTheWidgetOfItsKindOnItsObject"),
              ("DropdownStyleApplier", "ui:Styles.ADropdownStylesItsCaptionAndItsItemsByTheStylesItNames"),
              ("GradientStyleApplier", "ui:Styles.AGradientWritesWhatItsFlagsSayOnEffectsAndMaterials"),
              ("ImageStyleApplier", "ui:Styles.AnImageHidesUntilItsSpriteArrivesOrFails"),
              ("InputFieldStyleApplier", "ui:Styles.EachApplierGivesItsStyleToTheWidgetOfItsKindOnItsObject"),
              ("LabelStyleApplier", "ui:Styles.EachApplierGivesItsStyleToTheWidgetOfItsKindOnItsObject"),
              ("RichTextCanvasStyleApplier", "ui:Styles.EachApplierGivesItsStyleToTheWidgetOfItsKindOnItsObject"),
              ("RichTextStyleApplier", "ui:Styles.EachApplierGivesItsStyleToTheWidgetOfItsKindOnItsObject"),
              ("ScrollbarStyleApplier",
               "ui:Styles.AScrollbarTakesItsDirectionWhateverItsFlagAndASliderOnlyWhenItIsSet"),
              ("SliderStyleApplier", "ui:Styles.AScrollbarTakesItsDirectionWhateverItsFlagAndASliderOnlyWhenItIsSet"),
              ("SpriteStyleApplier", "ui:Styles.EachApplierGivesItsStyleToTheWidgetOfItsKindOnItsObject"),
              ("SpriteSwapTransitionStyleApplier", "ui:Styles.ASpriteSwapLoadsOnlyTheSpritesThatDiffer"),
              ("ToggleStyleApplier", "ui:Styles.EachApplierGivesItsStyleToTheWidgetOfItsKindOnItsObject"),
              ("TransitionStyleApplier", "ui:Styles.ATransitionSetsItsTypeOnlyWhenOneOfItsTransitionsIsEnabled"),
              ("WorldTextStyleApplier", "ui:Styles.EachApplierGivesItsStyleToTheWidgetOfItsKindOnItsObject"))},
    "type:ImageTransition": ("nothing in the game forces a widget's shown state: it is there for the bindings of a scene, "
                             "and no scene binds it",
                             "ui:Styles.AnImageTransitionShowsTheStateItIsToldAndAnUnknownOneAsNormal"),
    **{f"type:{name}": ("a base: the content places the game's own kinds of it (BraskUILayer, BraskPanel, ImageScrim "
                        "and the popups of the popup manifests)",
                        test)
       for name, test in (
              ("HidableUIElement", "ui:WidgetsTest.AHidableElementStepsThroughItsStatesAndAnAnimatedOneWaitsForItsAnimator"),
              ("LayerContent", "ui:WidgetsTest.ContentCountsOnItsLayerWhileItShowsAndMovesItsCountWithIt"),
              ("UILayer", "ui:Presentation.AStateShowsItsPanelAndLeavesNothingBehind"),
              ("BraskScrim", "ui:Presentation.AScrimIsHandedOutByItsTypeAndGoesBackToItsPoolOnceItHasFadedOut"),
              ("BraskPopup", "ui:Presentation.APopupFadesInAndAnswersTheBackKeyAsItsShowingAsks"),
              ("DataBoundPanel", "ui:WidgetsTest.ABoundPanelIsReadyAFrameAfterItsLastBinderAndBindsWhileItIsShown"))},
    "type:AnimatedHidableUIElement": ("nothing shows or hides by an animation graph: panels and popups fade by their "
                                      "canvas group",
                                      "ui:WidgetsTest.AHidableElementStepsThroughItsStatesAndAnAnimatedOneWaitsForItsAnimator"),
    "type:FadingHidableUIElement": ("no part of a screen fades on its own: panels and popups fade themselves",
                                    "ui:WidgetsTest.ReversedFadeGoesOnFromWhereItIs"),
    "type:CreateAccountDialog": ("no screen creates an account by a name: a player signs in with a Kivo ID, and names "
                                 "the commander in the profile creation",
                                 "ui:Presentation.TheAccountNameDialogTakesThreeLettersAndRefusesTheKeptWordInAnyCase"),
    "type:CustomMailMessagePopup": ("no mail opens a popup of its own: every mail opens in the mail screen",
                                    "ui:Presentation.AMailsOwnPopupBindsUnderItsMessage"),
    "type:FlexibleHorizontalScrollList": ("every virtual list of the screens scrolls vertically "
                                          "(FlexibleVerticalScrollList)",
                                          "ui:ShipyardTest.AHorizontalStripShowsOnceFilledAndScrollsItselfToItsEnd"),
    "type:FlexibleScrollListItem": ("a base: the virtual lists' items are BoundFlexibleScrollListItem",
                                    "ui:WidgetsTest.AListItemIsReadyOnceItHasAnIndexAndALayoutSizedOneAFrameLater"),
    **{f"type:{name}": ("no list scrolls by itself or shows and hides parts by its scroll",
                        test)
       for name, test in (("FlexibleScrollRectAutoScroller", "ui:ShipyardTest.AHorizontalStripShowsOnceFilledAndScrollsItselfToItsEnd"),
                          ("FlexibleScrollRectVisibilityToggler", "ui:ShipyardTest.AHorizontalStripShowsOnceFilledAndScrollsItselfToItsEnd"),
                          ("CenterScrollRectOnChild", "ui:WidgetsTest.AScrollViewCentresAnItemOnItsMaskAsFarAsItsContentGoes"))},
    "type:StoneleafScrollRect": ("a base: the screens' virtual lists are made of it, as FlexibleVerticalScrollList",
                                 "ui:ShipyardTest.TenThousandRowsScrollWithAScreenfulOfItems"),
    **{f"type:{name}": ("the screens' grids are GridLayoutGroup grids of fixed cells",
                        test)
       for name, test in (
              ("NonUniformGridLayoutGroup", "ui:ShipyardTest.ANonUniformGridKeepsItsCellsWhileItScrolls"),
              ("ProportionalGridLayoutGroup", "ui:WidgetsTest.AProportionalGridATouchableAndTheDragThresholdFollowTheScreen"))},
    "type:BoundedCanvasScaler": ("the canvases scale by the engine's CanvasScaler, matching the screen's width or "
                                 "height",
                                 "ui:WidgetsTest.BoundedScalerKeepsTheFlexDimensionWithinItsBounds"),
    "type:DragThresholdController": ("the event system's drag threshold follows the screen's density by the "
                                     "HighDPIDragCorrector beside it (resources/main_scene.yaml)",
                                     "ui:WidgetsTest.AProportionalGridATouchableAndTheDragThresholdFollowTheScreen"),
    "type:FormattedInputField": ("no input field of the screens shows an abbreviated number",
                                 "ui:TextBindersTest.ANumberFieldIsAbbreviatedExceptWhileThePlayerEditsIt"),
    **{f"type:{name}": ("no part of a screen turns to follow another",
                        "ui:WidgetsTest.AnElementTurnsItsUpAxisToItsTargetsPointOrItsParentsOriginOnlyWhenSomethingMoved")
       for name in ("LookAtObject2D", "LookAtParent2D")},
    "type:Touchable": ("the screens catch touches with their images (a canvas image that is a ray-cast target)",
                       "ui:WidgetsTest.AProportionalGridATouchableAndTheDragThresholdFollowTheScreen"),
    "type:TypeOutAnimator": ("the message boxes type their text out themselves (BootflowMessageBox, "
                             "RememberPrefMessageBox)",
                             "ui:WidgetsTest.TypingOutRevealsTheFirstCapturedTextAfterItsDelay"),
    **{f"type:{name}": ("nothing of the world is laid out as UI without a canvas: the world's labels are world texts "
                        "that their views place, and its markers are the HUD's",
                        test)
       for name, test in (
              ("BraskCanvaslessUIContainer", "ui:WidgetsTest.CanvaslessSpriteSortsRelativeToItsContainersDistance"),
              ("CanvaslessUISpriteController", "ui:WidgetsTest.CanvaslessSpriteSortsRelativeToItsContainersDistance"),
              ("CanvaslessUISpriteOrderController", "ui:WidgetsTest.CanvaslessOrdersFollowTheirContainerAndATextMeasuresItsLongestLineAndEveryLine"),
              ("CanvaslessUITextController", "ui:WidgetsTest.CanvaslessOrdersFollowTheirContainerAndATextMeasuresItsLongestLineAndEveryLine"),
              ("CanvaslessUITextOrderController", "ui:WidgetsTest.CanvaslessOrdersFollowTheirContainerAndATextMeasuresItsLongestLineAndEveryLine"))},
    # Objects that scenes make, follow or hand services to.
    **{f"type:{name}": ("what a scene makes from a template it makes by AssetInstantiator, and the views make theirs "
                        "through the streamed assets pool",
                        test)
       for name, test in (
              ("ArchetypeInstantiator", "foundation:FoundationSceneTest.AnInstantiatorCopiesAsItWakesOrIsEnabledAndPoolsByTheTemplatesName"),
              ("LazyArchetypeInstantiator", "foundation:FoundationSceneTest.AnInstantiatorCopiesAsItWakesOrIsEnabledAndPoolsByTheTemplatesName"),
              ("PooledArchetypeInstantiator",
               "foundation:FoundationSceneTest.APooledCopyPassesFromOwnerToOwnerUntilItIsPurged"),
              ("WorldSpaceInstantiator", "foundation:FoundationSceneTest.AWorldSpaceCopyIsARootAtItsOwnersPlaceAndGoesWithItUnlessToldNot"))},
    "type:LazyPrefabInstantiator": ("its one user, the skybox chooser, is placed by no scene",
                                    "cinematics:ActivityViewServiceTest.TheChosenSkyboxIsMadeOnceAndAgainOnlyWhenItIsGone"),
    **{f"type:{name}": ("no object follows another's pose: what moves together hangs under one parent",
                        test)
       for name, test in (
              ("CopyRotation", "foundation:FoundationSceneTest.ARotationCopierTakesItsTargetsWorldRotationEveryFrame"),
              ("MatchTransforms",
               "foundation:FoundationSceneTest.ARotatorTurnsOnlyWhileEnabledAndAFollowerMatchesIt"))},
    "type:SceneObjectServiceContextComponent": ("the scenes' components find the services in the registry, or through "
                                                "their panel's provider",
                                                "boot:AssetBundleManagerTest.AnInstantiatorShowsTheTemplateThatWasNamedLast"),
    # The states' behaviours that no state of the graphs carries.
    "type:StateMachineReference": ("each graph is authored once: no state machine reuses another",
                                   "app:StatelyRunnerTest.ARunnerMovesThroughItsGraphByItsBehavioursAndKeepsItsHistory"),
    "type:StateMachineRunner": ("the graphs run under the navigation manager, none on its own",
                                "app:StatelyRunnerTest.ARunnerMovesThroughItsGraphByItsBehavioursAndKeepsItsHistory"),
    "type:StatelyAutoTransition": ("no state moves on as it is entered: each moves on when its own work ends",
                                   "app:StatelyRunnerTest.ARunnerMovesThroughItsGraphByItsBehavioursAndKeepsItsHistory"),
    "type:StatelyDelayedLoader": ("no state takes a fixed time to load",
                                  "app:StatelyRunnerTest.ARunnerMovesThroughItsGraphByItsBehavioursAndKeepsItsHistory"),
    "type:StatelyNamePrinter": ("a debugging aid that logs that a state was entered",
                                "app:StatelyRunnerTest.ARunnerMovesThroughItsGraphByItsBehavioursAndKeepsItsHistory"),
    **{f"type:{name}": ("no state has a tutorial or a transition counted in the player's history: the one tutorial of "
                        "the content (tut_live_tasks) plays when its task starts (TasksProcessor)",
                        test)
       for name, test in (
              ("StatelyTutorial", "world:GuidanceTest.AStateOffersEachTutorialWhoseConditionsAllHoldAsItIsEntered"),
              ("StatelyFilteredTransition",
               "world:GuidanceTest.AFilteredTransitionIsTakenWhileItsDestinationsRequirementsHoldAndCountsItsVisits"),
              ("PlayerHistoryRequirement",
               "world:GuidanceTest.AFilteredTransitionIsTakenWhileItsDestinationsRequirementsHoldAndCountsItsVisits"),
              ("SectorIsInConflictRequirement",
               "world:GuidanceTest.AFilteredTransitionIsTakenWhileItsDestinationsRequirementsHoldAndCountsItsVisits"))},
    "type:PanelPrefetchBehaviour": ("panel prefetching is switched off (UISettings' PrefetchEnabled, which nothing "
                                    "turns "
                                    "on), and the behaviour starts no fetch",
                                    "world:MiscStatesTest.AStateThatNamesPanelsToPrefetchLoadsWithoutFetchingThem"),
    "type:DynamicDataReloader": ("no state brings the data up to date during a session: they load in the front door's "
                                 "\"Definitions\" state (DefinitionDataLoadState), which \"Refresh Data\" leads back "
                                 "to after maintenance",
                                 "world:MiscStatesTest.TheReloaderHoldsItsStateUntilWaitingPackagesAreLoaded"),
    **{f"type:{name}": ("no state loads a bank or makes a sound as it is entered: the banks are the audio config's "
                        "InitialBanks, the music is the audio service's, and the activity view's states sound by their "
                        "scene rules (EnterSoundEvents, AkStates)",
                        test)
       for name, test in (
              ("BraskAudioStatelyBankLoader",
               "cinematics:StatelySoundTest.AStatesBankIsTheFactionsWhenBothFactionsHaveOneAndIsLoadedOrUnloadedAsItSays"),
              ("BraskAudioStatelyBankUnloader",
               "cinematics:StatelySoundTest.AStatesBankIsTheFactionsWhenBothFactionsHaveOneAndIsLoadedOrUnloadedAsItSays"),
              ("BraskAudioStatelyEvent",
               "cinematics:StatelySoundTest.AStatePostsItsSoundsOnEnteringAndLeavingAndASwitchTriggerSetsItsSwitchWhereItSays"),
              ("BraskAudioStatelyState",
               "cinematics:StatelySoundTest.AStateSetsItsSoundStateOrMusicSwitchAndBringsBackTheOneBeforeAsItIsLeft"),
              ("BraskAudioStatelySwitch",
               "cinematics:StatelySoundTest.AStateSetsItsSoundStateOrMusicSwitchAndBringsBackTheOneBeforeAsItIsLeft"))},
    **{f"type:{name}": ("no sound of the content differs by a switch: each is one event (the sounds.yaml of the "
                        "bundles)",
                        "cinematics:StatelySoundTest.AStatePostsItsSoundsOnEnteringAndLeavingAndASwitchTriggerSetsItsSwitchWhereItSays")
       for name in ("BraskAkSwitch", "SwitchTrigger")},
    "type:CameraDistanceRenderer": ("it has no data and does nothing at run time",
                                    "cinematics:SceneArtTest.ADistanceRendererMarkerIsPlacedByNameAndHoldsNoData"),
    # The world's small components that no template or scene of the world carries.
    **{f"type:{name}": ("the base's terrain is a grid of mounds levelled under the slots, with no roads or props of "
                        "its own: no other scene shapes its geometry at run time or holds a spline",
                        test)
       for name, test in (
              ("PlayerBaseProp", "world:TerrainTest.EachPropMarkerDrawsTheDefaultOfItsBiomesPropEveryFrameAtItsPlace"),
              ("DeformableStaticMesh", "world:DeformerTest.AStaticMeshIsDeformedFromItsAuthoredGeometryEachTime"),
              ("DynamicSelectableMesh",
               "world:DynamicSelectablesTest.CopiesOfPooledMeshesAreDeformedAndDrawnAtTheirPositions"),
              ("DynamicSelectableObject",
               "world:DynamicSelectablesTest.CopiesOfTemplatesDrawEveryMeshOfTheirHierarchy"),
              ("CurveDeformer", "world:CurveDeformerTest.VerticesGoAlongWithTheirSamples"),
              ("DistanceWeldDefromer",
               "world:DeformerTest.AWeldSnapsEachVertexToTheNearestOfTheNextMeshWithinTheThreshold"),
              ("MagnetDeformer", "world:DeformerTest.AMagnetPullsWhatIsWithinItsRadiusAndNotPastIt"),
              ("TransformVertsDeformer", "world:DeformerTest.TheStackRunsFromTheRootDownToTheMeshsOwnList"),
              ("BezierSpline", "cinematics:CinematicSceneTest.SplineConstraintsFollowTheirSplineByPercentAndByClip"),
              ("BezierSplineMerger", "world:BezierSplineTest.AMergerJoinsItsDescendantsSplines"),
              ("BezierSplineRotationOffset",
               "world:BezierSplineTest.RotationOffsetsInterpolateBetweenTheirFractions"))},
    **{f"type:{name}": ("no model swaps its material: buildings show construction and upgrades by their state art "
                        "(building_states.yaml)",
                        test)
       for name, test in (
              ("AnimatableMaterialSwitcher", "world:CommonVisuals.SwitchingTwiceGivesEveryRendererItsOwnMaterialBack"),
              ("FleetMaterialSwapController", "world:CommonVisuals.AFleetsMaterialSwapGoesToTheSwitcherUnderItsContainerOnceThereIsOne"),
              ("UIHoloMaterialSwapper", "world:CommonVisuals.AHologramGivesEveryPictureBelowItItsMaterialOnceAndAgainForNewChildren"))},
    **{f"type:{name}": ("no building template has effects driven by animation events, or an interior to wake again: "
                        "a building's states are BuildingController's looks",
                        test)
       for name, test in (
              ("BuildingVFXController", "world:CommonVisuals.ABuildingsEffectsGlowOnTheirOwnMaterialAndSpawnOrToggleByIndex"),
              ("ChildDependentActivator",
               "world:CommonVisuals.TheReactivatorSwitchesItsTargetOffAndOnAgainWhenItsChildrenChange"),
              ("AnimationEventController", "world:SceneBehavioursTest.ToggleTargetIgnoresIndicesOutsideTheList"))},
    **{f"type:{name}": ("no scene has decorative fly-bys",
                        "world:FlyBysTest.AFlyByIsSentEachIntervalMovesByItsVelocityAndGoesOnceUnseenForItsDelay")
       for name in ("FlyByInstantiator", "MoveByVelocity", "DestroyInvisible")},
    **{f"type:{name}": ("no scene switches off another scene's cameras by name: each view switches its own",
                        test)
       for name, test in (
              ("DisableCamerasNotListed", "world:CommonVisuals.EveryCameraNotListedIsSwitchedOffAndOnlyThoseComeBack"),
              ("DisableListedCameras", "world:CommonVisuals.ListedCamerasAreSwitchedOffAndOnlyTheyComeBack"))},
    "type:RenderSettingsController": ("each scene's light and fog are its scene document's own (Ambient, Fog)",
                                      "world:CommonVisuals.ASceneTakesItsLightAndFogWhileItsSettingsAreEnabledAndGivesThePreviousBack"),
    **{f"type:{name}": ("no material of the content scrolls or steps through a sprite sheet",
                        test)
       for name, test in (
              ("UVAnimationScroll", "world:CommonVisuals.ScrolledOffsetsKeepTheirFractionTowardsZero"),
              ("UVAnimationTile", "world:CommonVisuals.ASpriteSheetRunsFromTheTopLeftAndWraps"))},
    **{f"type:{name}": ("no template or scene of the world turns an object toward the camera or another object",
                        test)
       for name, test in (
              ("LookAt", "world:SceneBehavioursTest.TheLookAtsFindTheirTargetByNameOrTheMainCameraAndLookOnceOrEveryFrame"),
              ("LookAtCamera", "world:SceneBehavioursTest.TheLookAtsFindTheirTargetByNameOrTheMainCameraAndLookOnceOrEveryFrame"),
              ("LookAtObject", "world:SceneBehavioursTest.BillboardsAndLookAtsTurnAsTheirRulesSay"),
              ("AxisAlignedBillboard", "world:SceneBehavioursTest.BillboardsAndLookAtsTurnAsTheirRulesSay"),
              ("AtmosphereBillboard", "world:SceneBehavioursTest.BillboardsAndLookAtsTurnAsTheirRulesSay"))},
    **{f"type:{name}": ("no template varies or resets its animations: each animator plays its graph as authored",
                        test)
       for name, test in (
              ("AnimatorSpeedAdjuster", "world:SceneBehavioursTest.TheAnimationVariationsSetTheirAnimatorOrRendererAsTheyStart"),
              ("RandomStartTime", "world:SceneBehavioursTest.TheAnimationVariationsSetTheirAnimatorOrRendererAsTheyStart"),
              ("RandomStartTimeLegacy", "world:SceneBehavioursTest.TheAnimationVariationsSetTheirAnimatorOrRendererAsTheyStart"),
              ("RandomMaterial", "world:SceneBehavioursTest.TheAnimationVariationsSetTheirAnimatorOrRendererAsTheyStart"),
              ("ResetableAnimator", "world:SceneBehavioursTest.PoolHandsOutFreeAnimatorsInOrder"),
              ("ResetableAnimatorPool", "world:SceneBehavioursTest.PoolHandsOutFreeAnimatorsInOrder"))},
    "type:DestroySelfParticle": ("no template is a particle effect that ends itself",
                                 "world:SceneBehavioursTest.AParticleEffectThatEndsItselfGoesWhenItsDurationIsOver"),
    **{f"type:{name}": ("a base of the ship slots that the node templates carry (PatrolStarFighterNode, "
                        "PatrolCapitalShipNode, PatrolCapitalMiningShipNode)",
                        test)
       for name, test in (
              ("NodeWithPrefab", "world:SpaceNodeActivityTest.ASlotShowsOnePooledCopyOfItsTemplateAndLetsGoOfItForAnother"),
              ("SpaceNodeWithPrefab", "scenarios:FleetsOnScreen.TheNodesCardLeavesTheShipsOfTheNodesAroundItInView"))},
    "type:PatrolMiningNode": ("neither the patrol nor the combat controller has a slot for miners: their slots are the "
                              "capital-mining, capital and fighter ones",
                              "world:SpaceNodeActivityTest.SlotsTakeUnitsByTheirShipClasses"),
    "type:Parallax": ("a sector's backdrop is one still layer under its nodes; no layer of it moves with the camera",
                      "world:SectorBackdropTest.AParallaxLayerScrollsItsOwnMaterialByItsPositionOverItsScaleAndAmount"),
    "type:RandomLightningController": ("no planet's material has lightning channels: the planets are drawn by the lit "
                                       "shader, which has none",
                                       "world:SectorBackdropTest.LightningBiasDecidesHowOftenTheChannelsLight"),
    "type:SectorVisualsController": ("it holds a camera and does nothing",
                                     "world:SectorBackdropTest.TheSectorsVisualsHoldTheCameraThatContentGivesThem"),
    "type:GalaxyMapLetterformElement": ("the galaxy map's sector names are plain 3D text (GalaxyMapTextElement); it "
                                        "draws no rich text",
                                        "world:GalaxyMapElementsTest.ATextHidesItsRendererAndALetterformItsTextTooWhenItFades"),
    "type:RectangularDynamicCameraSettings": ("every view's camera keeps one settings asset (TouchCamera's Settings)",
                                              "world:CameraGeometryTest.RectangularSettingsBlendAlongTheRectangle"),
    "type:SkinnedMeshRenderer": ("no model of the game is skinned: its ships, planets, buildings and props are rigid "
                                 "meshes that their transforms and animators move",
                                 "world:SlotDeformerTest.AFootprintsBoxHoldsTheOriginAndTheOwnBoundsOfEachActiveMeshSkinnedOrNot"),
    "type:TaggedDLCDownloader": ("no state needs content of a tag of its own: every bundle is initial content, which "
                                 "the boot downloads, or starter content, which the background content service "
                                 "fetches once the boot is done",
                                 "boot:DownloaderTest.AStateAsksForItsTaggedContentAsItStartsLoadingAndForNothingWithoutTags"),
    "key:CoppaAgeHasBeenModified": ("the age card keeps its hint while the age is typed: what turns Continue on is "
                                    "the submit action's context, which the first change of the age makes valid",
                                    "scenarios:FrontDoor.TheAgeIsTypedAsWellAsStepped"),
    "key:IncreasingCapacity": ("the selected building publishes it and never changes it from 0: the capacity that "
                               "an upgrade adds shows as the vault's gain on the upgrade card",
                               "screens:BuildingScreens.TheSelectedBuildingCanBeDestroyedOnlyWithASecondOfItsKindAndStaysUntilTheServerRemovesIt"),
    "key:AmountUnitRepairedCurrent": ("the repair bay's row shows a stack's ships as one text, "
                                      "AmountUnitRepairedFormatted, which joins this count and the total",
                                      "screens:UnitScreens.ARepairShowsTheShipsAndHullRepairedAndTheRoomTheyHold"),
    "key:AmountUnitRepairedTotal": ("the repair bay's row shows a stack's ships as one text, "
                                    "AmountUnitRepairedFormatted, which joins the count and this total",
                                    "scenarios:BaseResearch.ARepairSlotsRushItemOpensTheStoreAtThatSlotsCountdownAndTheStoreClosesWhenItIsDone"),
    "key:AmountHulltRepairedFormatted": ("the repair bay's row shows the hull of the ship in work and of the whole "
                                         "stack apart, on two lines, rather than this text that joins them",
                                         "screens:UnitScreens.ARepairShowsTheShipsAndHullRepairedAndTheRoomTheyHold"),
    "key:SelectedMaterials": ("the tech shop publishes it empty and never fills it: the materials placed for a "
                              "craft are the crafting table's slots",
                              "screens:Crafting.CraftableBlueprintsComeFirstAndMaterialsAreAllocatedFirstFit"),
    "type:WaitNavState": ("a behaviour that any state may carry to move on after a fixed time; no screen of these "
                          "graphs moves on by itself",
                          "world:MiscStatesTest.AWaitingStateMovesOnOnceItsTimeHasPassedAndNotAfterItWasLeft"),
    # The profile, the front door and the store: what their models carry beyond what their screens show.
    "action:CopyId": ("the account picker takes it and does nothing with it, so no screen offers a button that would "
                      "do "
                      "nothing",
                      "screens:FrontDoorProviders.TheAccountPickerPlaysAnAccountWithoutFactionOnlyAsTheFactionChosenForIt"),
    "key:AnonPlayAllowed": ("always false; the splash screen offers play on the device by its own button",
                            "screens:FrontDoorProviders.NeitherAnonymousPlayNorThePickersToolsAreEverAllowed"),
    "key:IsDebugEnabled": ("always false; the account picker's tools open from their own toggle",
                           "screens:FrontDoorProviders.NeitherAnonymousPlayNorThePickersToolsAreEverAllowed"),
    "key:CoalitionAndPlayerNameOnly": ("the profile names a player with the alliance's tag (\"AllianceAndPlayerName\"), "
                                       "and the coalition on a line of its own (\"CoalitionDisplayName\")",
                                       "screens:PlayerModels.ACoalitionNamesThePlayerWithAndWithoutTheAllianceAndTheAllianceRoomsTitleStaysEmpty"),
    "key:ExpiresAt": ("an expiring stack shows the time left (\"ExpiresIn\"), not the hour it ends",
                      "screens:ItemModels.TheTimesAreKeptAsNumbersBesideTheirTextsAndEachExpiryTimesItsStackToItsEnd"),
    "key:ExpiresAtAsNumber": ("an expiring stack shows the time left as text (\"ExpiresIn\"); no row runs a countdown "
                              "of it",
                              "screens:ItemModels.TheTimesAreKeptAsNumbersBesideTheirTextsAndEachExpiryTimesItsStackToItsEnd"),
    "key:GrantedAtAsNumber": ("the times an item was granted and seen decide whether it is new (\"IsNew\"), which rows "
                              "show",
                              "screens:ItemModels.TheTimesAreKeptAsNumbersBesideTheirTextsAndEachExpiryTimesItsStackToItsEnd"),
    "key:SeenAtAsNumber": ("the times an item was granted and seen decide whether it is new (\"IsNew\"), which rows "
                           "show",
                           "screens:ItemModels.TheTimesAreKeptAsNumbersBesideTheirTextsAndEachExpiryTimesItsStackToItsEnd"),
    "key:ExpirySeconds": ("an offer's end shows as its running countdown (\"TimeLeft\"), of which these seconds are "
                                                                                     "the "
                          "start",
                          "screens:StoreModels.AnOffersEndIsItsWholeSecondsLeftAtTheStartOfItsCountdown"),
    "key:IsAtMaxAllianceApplications": ("whether the player may apply is the alliance's own flag (\"CanApply\"), which "
                                        "takes this count into account",
                                        "screens:PlayerModels.TheLocalPlayerIsAtItsMostApplicationsUntilItsOwnDataSaysOtherwise"),
    "key:IsConsumable": ("the store's rows show consumables and materials alike, by name, count and price",
                         "screens:StoreModels.AnEntryIsConsumableExactlyWhenItHasAConsumableDefinition"),
    "key:IsLocal": ("whether an interstitial is the promotion engine's standard message; the interstitial panel shows "
                    "every kind by the same title, subtitle and link",
                    "screens:StoreModels.AStandardMessageIsLocalAndShowsItsTextureWhereAFreeFormOneShowsItsPrefab"),
    "key:IsUnderage": ("the flag is for the check of a leadership hand-over; no screen shows a player's age",
                       "screens:PlayerModels.ACoalitionNamesThePlayerWithAndWithoutTheAllianceAndTheAllianceRoomsTitleStaysEmpty"),
    "key:CanEditProfile@src/screens/profile/name_change_data_provider": (
        "the name change screen's note that the store offers the name change: the screen opens from the profile's "
        "rename button, which the profile's flag of this name shows, and shows the item and its count by what it "
        "holds (\"Consumable\", \"ConsumableCount\")",
        "screens:NameChange.WithoutAnOfferedItemNothingIsSpentAndClosingGoesBack"),
    "key:Capital@src/screens/shared/world/sector_model": (
        "the shared model of the sector's capital planet: the sector card names the capital by its display data "
        "(\"CapitalDisplayData\")",
        "screens:SectorModels.ACapitalSectorShowsItsCapitalTitleAndCounts"),
    "key:LeaderAppointedWord": ("the leadership screens word an appointment in texts of their own",
                                "screens:PlayerModels.AFactionsModelTakesItsTitlesAndPortraitsFromItsConfigurationAndKeepsTheAppointmentWordItStartedWith"),
    "key:SectorGovernorTitle": ("the governance screens show the sides' governor titles from their own provider "
                                "(\"PlayerFactionSectorGovernorTitle\")",
                                "screens:PlayerModels.AFactionsModelTakesItsTitlesAndPortraitsFromItsConfigurationAndKeepsTheAppointmentWordItStartedWith"),
    "key:ScoreEntries": ("its entries are named by category and carry only a score; the profile shows the total "
                         "(\"TotalPower\"), and no screen lists the categories",
                         "screens:PlayerModels.PowerScoresAddUpByCategory"),
    "key:SelectedEntityType": ("the name of the type, as the code spells it; the store's header says the kind by its "
                               "own captions (\"ShowCommander\", \"ShowFleet\" and the others)",
                               "scenarios:Fleets.ACommanderSpendsASkillPointOnANodeOfItsTree"),
    "key:SelectedOperation": ("the name of the operation's card, which the store's header reaches as \"SelectedEntity\"",
                              "scenarios:Tasks.AnOperationsSpeedUpsOpenTheStoreOnItByName"),
    "key:StyleSet": ("the screens take their look from their own templates, not from a definition's style set",
                     "screens:SharedModels.TheStyleSetIsTheDisplayFieldsOwnAndFollowsThemBeforeAndAfterTheStart"),
    "key:ToastAvatars": ("the toasts show their title and message, and no adviser's portrait",
                         "screens:PlayerModels.AFactionsModelTakesItsTitlesAndPortraitsFromItsConfigurationAndKeepsTheAppointmentWordItStartedWith"),
    "key:SoftMaxRatio": ("no slider marks its soft limits on its track: the gift's soft-bounded slider springs back to "
                         "them",
                         "ui:ModelsTest.TheSoftLimitsStandOnTheWholeRangeAsRatiosWhichHoldWhileTheRangeIsEmpty"),
    "key:SoftMinRatio": ("no slider marks its soft limits on its track: the gift's soft-bounded slider springs back to "
                         "them",
                         "ui:ModelsTest.TheSoftLimitsStandOnTheWholeRangeAsRatiosWhichHoldWhileTheRangeIsEmpty"),
    **{f"key:ChatTitle{kind}": ("reached through a chat message's \"DisplayTitle\", which takes the title of its "
                                                                                 "room's "
                                 "kind",
                                test) for kind, test in (
              ("Alliance", "screens:PlayerModels.ACoalitionNamesThePlayerWithAndWithoutTheAllianceAndTheAllianceRoomsTitleStaysEmpty"),
              ("Coalition", "screens:PlayerModels.ALeaderFollowsTheEntityAndLosesRankAndTitleOnLeaving"),
              ("Custom",
               "screens:PlayerModels.TheNamesWithTheAlliancesTagFollowItsNameWhenTheAllianceIsKnownOnlyAfterThePlayer"),
              ("Faction", "screens:PlayerModels.ALeaderFollowsTheEntityAndLosesRankAndTitleOnLeaving"))},
    "key:IsLoading@src/screens/shared/social/chat_channel_model": (
        "a room's wait for its history after it is subscribed: the history comes in one answer, and the room shows "
        "its greeting and the lines it has until then",
        "screens:Chat.ARoomLoadsItsHistoryAfterEachSubscriptionAndALineKnowsWhetherThePlayerSentIt"),
    "key:IsLocalPlayerGalaxy@src/screens/shared/social/chat_channel_model": (
        "always true for a room, which is of the player's galaxy: the room list tells a friend of another galaxy by "
        "the friend row's own flag",
        "screens:Chat.ARoomLoadsItsHistoryAfterEachSubscriptionAndALineKnowsWhetherThePlayerSentIt"),
    "key:IsPlayer@src/screens/shared/social/chat_channel_model": (
        "whether the player's own persona sent a line: the chat shows the player's own lines in a row of their own, "
        "which the line's template picks by its sender (\"LocalPlayer\" or \"OtherPlayers\")",
        "screens:Chat.ARoomLoadsItsHistoryAfterEachSubscriptionAndALineKnowsWhetherThePlayerSentIt"),
    # The mail's own.
    "key:UnreadToasts": ("the HUD counts the unread mail on its mail button; the toasts that wait show one after "
                         "another in the toast menu, and no screen counts them",
                         "services:MailProcessorTest.TheMailBadgeCountsTheUnreadMailAndApartTheToastsNotYetReceived"),
    "key:MailEntityModel": ("the name of the class that the toast service's factory makes, not a model's: the toast's "
                            "mail is published as \"MailToast\"",
                            "services:UiServicesTest.AToastedMailIsShownThroughTheOneMailModelThatTheToastServicePublishes"),
    "key:TransferId": ("the sender of resources is named in the mail by name and alliance; no mail screen leads on "
                       "from the mail to the sender",
                       "screens:MailModel.AResourceTransferShowsWhenItArrives"),
    "key:Outcome@src/screens/social/mail_result_content": (
        "read by the battle mails' definitions, whose subject takes \"BattleMail.Outcome\" as its first parameter, so "
        "that the mail list tells a won battle from a lost one",
        "scenarios:MailScenario.WonAndLostReportsDifferInTheListAndAFightThatCostNothingSaysSo"),
    "key:TotalPhases@src/screens/social/mail_entity_model_utils": (
        "read by the conflict phase mail's definition, whose title takes \"PhaseSummaryMail.TotalPhases\" as its "
        "second parameter (\"Conflict phase 2 of 5 is over\")",
        "screens:PhaseSummary.TheWinnersListIsHeadedAsTheConflictsLeadersAndScoresFollowThePlayersFaction"),
    **{f"key:{name}@src/screens/social/mail_entity_model_utils": (
        "the factions of a conflict phase's two sides as the server names them: the mail says which side the player "
        "fought on (\"IsPlayerAttacking\", \"IsPlayerDefending\") and names the factions by their texts "
        "(\"PlayerFaction\", \"OpposingFaction\")",
        "screens:PhaseSummary.TheWinnersListIsHeadedAsTheConflictsLeadersAndScoresFollowThePlayersFaction")
       for name in ("AttackingFaction", "DefendingFaction")},
    "key:Initial@src/screens/social/mail_entity_model": (
        "the ships that a stack of the player's fleet had before a battle: the battle report shows what the battle "
        "cost as its losses and its ship matchups",
        "screens:OpenMail.ItemRowsCarryUnitStatsTiersAndRaritiesAndUnitRowsWhatEachUnitKept"),
    "key:AllianceMembershipApplications": ("the alliance screen lists the applications among its members, from the "
                                           "list of both kinds (\"AllianceMembershipsAllTypes\"); no screen lists them "
                                           "alone",
                                           "screens:AllianceScreens.APlayerMayApplyToAnotherAllianceWhoseApplicationsWereNeverFetched"),
    "key:AllianceMembers@src/screens/shared/alliance/alliance_model": (
        "the member rows, which the alliance owns and sorts by contribution: the alliance screen lists them after the "
        "pending applications in the one list of both kinds (\"AllianceMembershipsAllTypes\"), the same rows",
        "screens:AllianceScreens.OnlyTheLeaderOfTheOwnAllianceMayKickOrPromoteAndNeverThemselves"),
    **{f"key:{name}": (
        "the alliance's place in its coalition's tree, by which the support rules decide whether it may be supported "
        "and the player model whether its leader leads the coalition: the coalition screen shows the tree's tiers "
        "from its own walk of the tree (\"HighlightedAlliance.Tier\")",
        "screens:AllianceScreens.SupportRulesFollowTheTreeTheSettingsAndThePledgeTarget")
       for name in ("CoalitionTier@src/screens/shared/alliance/alliance_model",
                    "CoalitionSize@src/screens/shared/alliance/coalition_node_model")},
    "key:Entry@src/screens/alliance/recommended_alliances_provider": (
        "the name of each row of the recommended alliances, which the list shows by its rows' own keys; no key names a "
        "row",
        "scenarios:AllianceScenario.APledgeFromTheAllianceListShowsTheCoalitionTreeAtItsNewTier"),
    "key:RalliesForActiveTab": ("the rally screen keeps a list for each tab, each bound to its own tab's rallies, and "
                                "shows the one of the chosen tab",
                                "screens:RallyScreens.TheListShowsTheRalliesThatConcernThePlayerAtOnceAndCountsTheBadge"),
    "key:TopPlayer@src/screens/alliance/rally_providers": (
        "the name of each top player's row of a rally's entries, by which the list picks the row's template; no key "
        "names a row",
        "screens:RallyScreens.DetailsListTheRallyAndItsFleetsOrItsTopPlayersWithRoundedStrengths"),
    "key:AllianceRank@src/screens/events/prize_track_models": (
        "the rank of the player's alliance in a sector's leadership event, which comes with the player's own standing "
        "on the prize track: the event's screen shows where each alliance stands on its board, and the rank of the "
        "sector's governor",
        "screens:SectorLeadershipEvent.ThePlayersOwnStandingGivesTheirAlliancesRankCountedFromOne"),
    "key:Entry@src/screens/governance/planet_governor_assignment_data_provider": (
        "the name of each candidate's row and of the paging row in the assignment's tree, which picks their templates "
        "by their template types; no key names a row",
        "screens:PlanetGovernorAssignment.CandidatesLeaveOutThePlayersOwnAllianceAndRankFromTheBoardsStart"),
    "key:CapitalDisplayData@src/screens/governance/planet_governor_assignment_data_provider": (
        "the display data of the planet chosen for a governor, whose translated name titles the assignment screen "
        "(\"SelectedSpaceNode\")",
        "screens:GovernanceScreens.TheAssignmentIsTitledByThePlanetChosenAndHoldsItsDisplayData"),
    "key:Planets@src/screens/governance/governable_models": (
        "a sector row's planets, its capital first, which the governance list places under the sector in its own tree "
        "as rows of their own when the sector is opened",
        "screens:GovernanceList.ExpandingSubscribesOnceAndANewSummaryKeepsTheSelectedPlanet"),
    **{f"key:{name}@src/screens/events/special_project_models": (
        "the kind of a project's domain: the project's screen names the domain itself, a planet, a sector or the "
        "faction (\"Domain\")",
        "screens:SpecialProjects.TheHubListsTheProjectsOfThePlayersFactionOnly")
       for name in ("IsFaction", "IsSector")},
    "key:IsLoading@src/screens/world/faction_providers": (
        "the faction leadership screen's wait for the galaxy, until which its leaders and the event's end stay empty; "
        "the event's board shows its own wait for its pages",
        "screens:GalaxyScreens.LeadersAppearWhenTheGalaxyArrivesAndALeaderWhoStepsDownGoes"),
    # A sector conflict's standing by phases won and its sudden death: the conflict model publishes them at their
    # first values, and nothing of the conflict summary fills them.
    **{f"key:{name}": ("the conflict summary carries no phases won, no winner and no sudden death, so the conflict "
                       "model keeps these at their first values; a screen that showed them would show a standing that "
                       "the server never sends",
                       "screens:ConflictModels.WhatTheSummaryDoesNotCarryKeepsItsFirstValueAndEachSidesScoreIsItsPhasesWon")
       for name in ("DominionPhasesWon", "CommonwealthPhasesWon", "DominionWinning", "CommonwealthWinning",
                    "SuddenDeath", "SuddenDeathWinner", "SuddenDeathWinTime", "SuddenDeathNextCalculationAt")},
    "key:NextPhase": ("no screen shows the phase after the current one on its own: the conflict's screen lists every "
                      "phase with its times, and on the last phase the model points this at the current one",
                      "screens:ConflictModels.TheSectorsConflictFollowsItsCurrentPhaseAndItsScoresGrowBetweenRecords"),
    **{f"key:{name}@src/screens/shared/events/sector_conflict_model": (
        "the player's side's and the other side's count of phases won, which the conflict summary does not carry, so "
        "that both stay at 0; a screen that showed them would show a standing that the server never sends",
        "screens:ConflictModels.ThePlayersScoreIsTheirFactionsPhasesWonAndTheOpposingScoreTheOthers")
       for name in ("PlayerFactionScore", "OpposingFactionScore")},
    "key:Exists@src/screens/shared/events/sector_conflict_model": (
        "whether the sector has a conflict schedule that has not ended: the screens show a conflict while the server "
        "says it is active (\"Active\"), the sector card's note and the hub's card",
        "screens:ConflictModels.TheSectorsConflictFollowsItsCurrentPhaseAndItsScoresGrowBetweenRecords"),
    "key:EntitySpecificDataProvider": ("the collection of each world entity's models, which a world widget reaches "
                                       "by the id of the entity it sits on, never by the collection's own name",
                                       "services:UiServicesTest.AnEntityHasItsModelsWhileAnyWidgetRefersToIt"),
    "key:GalaxyAge": ("the time a galaxy was made, as the server sends it: the galaxy switch lists the galaxies by "
                      "number, name and counts, and no widget of ours writes a point in time as a date",
                      "screens:GalaxyScreens.EachGalaxyListsItsNameItsAgeAndItsPlayersAsTheServerSentThem"),
    "key:IsCulled": ("a node culled by the world view, by which a label that sits on the node in the world would hide: "
                     "the sector map puts no labels on its nodes, and shows a node's facts on the card of the selected "
                     "node, which is never culled",
                     "screens:SpaceNodeModels.ANodeIsCulledOnlyWhileTheWorldViewHidesItAndNeverWithoutItsSummary"),
    "key:ResourceName": ("the item template name of the resource that a node yields: the node's card names the "
                         "resource by its display data (\"Mining.DisplayData\")",
                         "screens:MiningModels.OnlyASelectedFieldShowsItsResourceAndCountsDownEachFrame"),
    "key:ModTypeNumber": ("a mod's slot type as its number, beside the type's translated name (\"ModType\"), by which "
                          "the flagship dock names a slot's type: no widget picks a look by a number",
                          "screens:UnitModifications.AModShowsItsLevelTypeSubclassAndBuffsUntilCleared"),
    "key:IsInCinematics": ("the activity view's flag of a cinematic playing, which the view service sets to the "
                           "cinematic service's at each start and end of one: the view's panorama is itself a "
                           "cinematic "
                           "that loops on a track of its own from the moment the view shows until it is left, so the "
                           "flag stays true all the while and a part shown or hidden by it would never change",
                           "scenarios:ActivityView.AFightAtTheNodeShowsBothSidesAndIsToldRoundByRound"),
    "key:PlayersAllianceName@src/screens/alliance/alliance_screen_providers": (
        "the alliance screen's own record of the player's alliance, which holds the alliance's id and not its display "
        "name: the screens name the player's alliance by the player model's name of it (\"Player.PlayersAllianceName\" "
        "of the profile and the player's tooltip), and the alliance screen by the alliance's own model",
        "screens:AllianceScreens.AJoinRefusedSaysWhyAndTheScreenFollowsThePlayersAlliance"),
    "model:BlueprintRarityTableModel": (
        "the chance range and highest rarity of a blueprint's rarity table: no screen makes it, since the crafting "
        "table shows the chances of each rarity as the server previews them, and a blueprint's row its highest rarity",
        "screens:BlueprintBuffs.TheRarityTableGivesItsRangeAndTheHighestRarityWithAChance"),
    # Keys that their screens show under a name the code makes at run time, which the matching cannot follow, and
    # keys that the code publishes for its own use; each with the test that runs its rules.
    **{f"key:{name}@src/screens/shared/fleet/flagship_mod_slots_model": (
        "shown by the flagship dock on each type's row of slots, which the code names after the type "
        "(\"ModSlots.FlagshipModSlots_Armament\" and the others)",
        "scenarios:Fleets.AModIsFittedAtTheFlagshipDockAndItsSlotShowsItsRarityLevelAndBuff")
       for name in ("FlagshipMods", "EquippedFlagshipMods", "ModType")},
    **{f"key:{name}@src/screens/base/buildings/building_level_info_models": (
        "shown by the vault's row of the upgrade card under the item category that the definitions name "
        "(\"Resources.credits_capacity\")",
        "screens:BuildingLevelInfo.AVaultListsEachCapacityWithTheNextLevels")
       for name in ("NextCapacity", "Delta")},
    **{f"key:{name}@src/screens/base/buildings/selected_building_providers": (
        "the selected building's bar shows what it holds and produces now (\"CurrentProductionRate\", of which the "
        "total is the same) and its level; the next level, what it makes and what it adds show on the upgrade card's "
        "own rows, and the room left a level up is the room left now",
        "scenarios:BaseBuildings.AProducersCardShowsItsGainAndBoostsItsProduction")
       for name in ("TotalProductionRate", "NextProductionRate", "IncreasingProductionRate", "NextCapacity",
                    "NextLevel")},
    "key:Action@src/screens/shared/fleet/fleet_model": (
        "nothing sets it, so it stays empty: a fleet's orders are buttons of their own (rush, redirect, send), each "
        "shown by the fleet's own flags",
        "screens:CommandersAndFleets.TheDeployedListHoldsTheServersDeployedCommandersInItsOrderAndAFleetNamesNoAction"),
    "key:Deployed@src/screens/fleet/commander_and_fleets_data_provider": (
        "the fleet screens list every commander by status (\"SortedByStatus\") and mark a deployed one by its own "
        "flag (\"Commander.IsDeployed\"); none lists the deployed ones alone",
        "screens:CommandersAndFleets.TheDeployedListHoldsTheServersDeployedCommandersInItsOrderAndAFleetNamesNoAction"),
    "key:TemplateData@src/screens/shared/fleet/unit_template_model": (
        "the template of a buffed unit, which its widgets reach through the unit itself (\"Unit.Name\", "
        "\"Unit.DisplayData\"): the unit looks up in it whatever it does not hold",
        "screens:UnitModels.ABuffedUnitShowsTheServersStatsOverTheSharedTemplate"),
    "key:Expiry@src/screens/store/item_meta_info_model": (
        "the name of each entry of an item's list of expiry times (\"ExpirationInfo\"), which a row reaches by its "
        "place in the list",
        "screens:ItemModels.NewGrantedAndExpiry"),
    "key:HasChance@src/screens/base/crafting/tech_shop_data_provider": (
        "whether a rarity can come of the craft, which opens its rows (\"IsCollapsed\"); the rarity's row shows its "
        "chance, none included",
        "screens:Crafting.ChancesAreWholePercentsRoundedToEven"),
    "key:SelectedBlueprint@src/screens/base/crafting/tech_shop_data_provider": (
        "the blueprint last chosen, which the crafting table is handed as its navigation's \"Blueprint\" and shows "
        "as its own",
        "screens:Crafting.TheTableFillsItsSlotsShowsOnlyTheLatestPreviewAndCrafts"),
    **{f"key:{name}@src/screens/store/store_menus": (
        "the store categories as the definitions hold them, which no state's screen places: the store's category "
        "tabs are the inventory store's own (\"InventoryStore.StoreCategories\"), in the order its configuration "
        "gives",
        "screens:StoreModels.TheCategoryListHoldsEveryStoreCategoryOfTheDefinitionsInTheirOrder")
       for name in ("StoreCategories", "ItemList")},
    "key:IsHighlighted@src/screens/store/store_menus": (
        "always false: the premium store marks out no pack, and lists them cheapest first",
        "scenarios:HudScenario.TheResourceTooltipsGetMoreLeadsToTheStoreThatSellsIt"),
    "key:HasInstantCost@src/screens/base/research/research_models": (
        "whether the node's next level can be had at once now, the crystals included: the research screen shows the "
        "price always and dims its button by the same rule, through the \"Instant\" context",
        "scenarios:BaseResearch.ARushOrAnInstantResearchWithoutTheCrystalsForItIsDimmed"),
    "key:Available@src/screens/store/store_menus": (
        "the interstitial menu opens only while the promotion engine has an interstitial active, so the flag holds "
        "whenever the menu shows; the menu shows the interstitial itself",
        "scenarios:GoToLinks.AnInterstitialsLinkToThePlayersHomePlanetInspectsItFromTheBase"),
    # Actions that their code handles and that no screen raises on its models, each with the test that runs them.
    "action:Consume@src/foundation/binding/models/consumable_model_collection": (
        "a queue's shown model finished by an action on it: the notification lists finish the models they showed "
        "themselves, when each has had its time, and no notification offers a button of its own to dismiss it",
        "ui:ModelsTest.ConsumedModelsExpireAreBuriedAndComeBack"),
    "action:OpenSectorEventsMenu@src/navigation/sector_map/sector_map_states": (
        "the sector map's answer to the registry's action, which opens the events of the sector in view: the screens "
        "open a sector's events by the galaxy card's events button and by go-to links, and the governance hub's "
        "card raises an action of this name on its own model, which opens the sector's leadership event",
        "scenarios:ActivityView.TheSectorsMapOpensTheEventsOfItsOwnSectorOnTheRegistrysAction"),
    **{f"action:{name}@src/screens/profile/frontend/login_providers": (
        "the account picker's play with a faction chosen for an account that has none: the picker's rows offer the "
        "details and play, and an account is made with its faction by profile creation, which chooses it on its own "
        "faction screen",
        "screens:FrontDoorProviders.TheAccountPickerPlaysAnAccountWithoutFactionOnlyAsTheFactionChosenForIt")
       for name in ("PlayDominion", "PlayCommonwealth")},
    # Listeners of the action registry that no screen raises on.
    "action:CloseTooltip@src/ui/presentation/tooltips/tooltip_service": (
        "the action that closes every open tooltip: the screens' tooltips close by the tooltip scrim, which closes "
        "them all at once, and no tooltip carries a close button of its own",
        "ui:WidgetsTest.TooltipsStayInsideTheirLayerAndOneActionClosesThemAll"),
    "action:OpenURL@src/services/game/platform/url_manager_service": (
        "the action that a button of the \"OpenURL\" kind raises with its page's alias: the screens open their pages "
        "through the URL service itself (the more menu's, the login's and the privacy policy's), and no button is of "
        "that kind",
        "services:UrlManagerTest.OpenURLOpensTheAliasesPageOrTheAddressItNamesOnlyOnceThePlayerConfirms"),
    "action:TriggerTutorial@src/services/game/guidance/tutorial_service": (
        "the action that a button of the \"TriggerTutorial\" kind raises with a tutorial's name: the tutorials play "
        "by the guidance's own triggers, and no button is of that kind",
        "services:UiServicesTest.TutorialsAskedForInOneFramePlayInTurn"),
    # What a class publishes for the code beside it, where its screen shows another class's of the same name.
    **{f"key:{name}@src/screens/shared/fleet/flagship_mod_slots_model": (
        "a type's own count of its free and unlocked slots, which the container adds up: the flagship dock counts the "
        "slots of all types together (\"ModSlots.ModSlotsFree\", \"ModSlots.ModSlotsTotal\"), and each type's row "
        "shows its slots themselves",
        "screens:FlagshipModSlots.RowsShowUnlockedFilledAndLockedSlotsAndTheTotalsAddUp")
       for name in ("ModSlotsFree", "ModSlotsTotal")},
    "key:BuffAggregate@src/screens/shared/fleet/flagship_mod_slots_model": (
        "the set of a type's buffs that the container combines into the flagship's own, made when it asks and no part "
        "of a tree that a screen binds",
        "screens:FlagshipModSlots.RowsShowUnlockedFilledAndLockedSlotsAndTheTotalsAddUp"),
    "key:AllianceContribution@src/screens/events/prize_track_models": (
        "the contribution of the player's alliance in a sector's leadership event, which comes with the player's own "
        "standing on the prize track: the event's board shows each alliance's contribution on its own row "
        "(\"SectorLeaderboard.AllianceContribution\")",
        "screens:SectorLeadershipEvent.ThePlayersOwnStandingGivesTheirAlliancesRankCountedFromOne"),
    "key:FreeRush@src/screens/store/inventory_store_data_provider": (
        "always false: the store's header counts down the timer that the store was opened for, and a free rush is "
        "offered on that timer's own row, never in the store",
        "scenarios:BaseBuildings.ARushItemFromTheUpgradeTimerFinishesItAndTheStoreClosesItself"),
    # The building model's own information toggle, which the upgrade card does not offer.
    **{f"{entry}@src/screens/base/buildings/building_model": (
        "the building's own toggle of its information: the upgrade card shows the building's description at all "
        "times, and the build menu's and the requirement panel's entries toggle theirs as PurchasableBuildingModel",
        "screens:BuildingScreens.ABuildingsOwnInfoOpensAndClosesItsInformation")
       for entry in ("action:Info", "key:ShowInfo")},
    "action:CloseDetails@src/screens/activity/activity_view_data_provider": (
        "the commander details that a commander's row opens from the activity view are the HUD's own panel, whose "
        "close raises \"CloseDetails\" on the commanders' screen (\"PlayerCommanders.Selected\"); the view's rows "
        "only select",
        "screens:ActivityViewSides.SendingRalliesAndTheShipListFollowTheirRules"),
    "action:Toggle@src/screens/shared/social/chat_data_provider": (
        "the chat opens and shuts with its menu state, which sets \"Expanded\" from code: the strip's tap and the "
        "open chat's close are navigations, and no control flips it",
        "screens:ChatScreen.TogglingTheChatOpenStopsItsPreviewAndTogglingItShutStartsItAgain"),
    "key:LeadershipBuffs@src/screens/shared/world/sector_model": (
        "no sector panel places the sector's leadership buffs: the governance offers' cards show those of the office "
        "that they offer with models of their own",
        "screens:SectorModels.TheLeadershipBuffsAreThePersonalBuffsOfTheSetsOfTheSectorsDefinition"),
    "key:Reward@src/screens/social/mail_entity_model": (
        "the name of each row of a contribution mail's \"Rewards.List\", which the mail's rewards widget binds row by "
        "row through its list (\"*.DisplayName\", \"*.ItemList\"); no key names a row",
        "scenarios:MailScenario.TheEndOfTheHomeSectorsLeadershipEventTellsThePlayersPlaceAndTheRewardsEarned"),
    "key:IsLocalPlayerGalaxy@src/screens/shared/social/friends_data_provider": (
        "read by the chat through the row's own `IsSameGalaxyModel`: choosing a friend in another galaxy says where "
        "the friend is instead of opening a conversation",
        "screens:Chat.AFriendElsewhereSaysWhereAndDecliningOrRemovingAFriendAsksFirst"),
}
# The entries of ALLOWED whose rules no test runs yet, each to be given its test and then taken off.
TESTS_TO_COME: set[str] = set()
# Handled, registered or published, and not yet raised, placed or bound: each is to be wired so that a player reaches
# it, and then taken off.
UNWIRED: set[str] = set()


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


# The fields that name a key of a binder, and those that name the template of a list's items.
KEY_FIELDS = {"DataKey", "dataKey"}
KEY_LISTS = {"DataKeyList"}
TEMPLATE_FIELDS = {"Template", "TemplateItem"}
# The fields of a widget that raise an action.
ACTION_FIELDS = {"ActionName", "action"}
# What a widget raises when it does not say: a button raises a global action, a tooltip's button and an input field a
# data action.
DEFAULT_RESULTS = {"ButtonControl": "Action", "TooltipControl": "DataAction", "InputFieldControl": "DataAction"}


def key_segments(text):
    """The names of a key's segments, without list positions: "*.Items[2].Name" is ("*", "Items", "Name")."""
    return tuple(re.sub(r"\[\d*\]", "", piece) for piece in str(text).split(".") if piece)


class Document:
    """One document of the content, with what its widgets bind and raise.

    A relative key ("*.Name") continues the key of the list whose template holds it, of the container that gives it
    a key of its own, or of the tooltip that shows the document; one that stays relative is bound to whatever the
    document is shown for.
    """

    def __init__(self, document, index):
        self.index = index
        self.scene = str(document.get("scene") or "")
        self.place = getattr(document, "place", "")
        # Each object: (its mapping, its parent's index), in the order of the document.
        self.objects, self.by_name = [], {}
        self.collect(document, None)
        # An object's key prefixes, given by the lists whose template it is.
        self.template_keys = {}
        for number, (node, _, _) in enumerate(self.objects):
            for component in self.components(node):
                targets = [component.get(field) for field in TEMPLATE_FIELDS]
                targets += [entry.get("TemplateItem") for entry in component.get("TemplateMap") or []
                            if isinstance(entry, dict)]
                key = component.get("DataKey")
                for target in targets:
                    if isinstance(target, str) and target.startswith("@") and isinstance(key, str):
                        self.template_keys.setdefault(target[1:], []).append((number, key))
        self.prefix_cache = {}
        # The keys from outside: what the document is shown for, set by the widgets that show it.
        self.outer = []

    def collect(self, node, parent, field=""):
        """Every mapping of the document, each with its parent mapping and the field that holds it."""
        if isinstance(node, list):
            for item in node:
                self.collect(item, parent, field)
            return
        if not isinstance(node, dict):
            return
        number = len(self.objects)
        self.objects.append((node, parent, field))
        if isinstance(node.get("name"), str):
            self.by_name.setdefault(str(node["name"]), number)
        for name, value in node.items():
            self.collect(value, number, str(name))

    @staticmethod
    def components(node):
        return [value for name, value in node.items() if str(name)[:1].isupper() and isinstance(value, dict)]

    def prefixes(self, number, depth=0):
        """The keys that "*" stands for at an object: a list of segment tuples, None where it is not known."""
        if number is None or depth > 40:
            return self.outer or [None]
        if number in self.prefix_cache:
            return self.prefix_cache[number]
        self.prefix_cache[number] = [None]
        node, parent, _ = self.objects[number]
        found = []
        for binder, key in self.template_keys.get(str(node.get("name") or ""), []):
            found += self.resolve(key, self.prefixes(binder, depth + 1))
        if not found:
            found = self.prefixes(parent, depth + 1)
        for component in self.components(node):
            own = component.get("RelativeKey")
            if isinstance(own, str) and own:
                found = self.resolve(own, found)
        self.prefix_cache[number] = found
        return found

    @staticmethod
    def resolve(key, prefixes):
        segments = key_segments(key)
        if not segments or segments[0] != "*":
            return [segments]
        return [None if prefix is None else prefix + segments[1:] for prefix in prefixes] if len(segments) > 1 or \
            prefixes else [None]

    def keys_at(self, number, key):
        """The full keys that a key written at an object stands for, each a segment tuple; a key that stays relative
        starts with "*"."""
        segments = key_segments(key)
        if not segments or segments[0] != "*":
            return [segments] if segments else []
        found = []
        for prefix in self.prefixes(number):
            found.append(("*",) + segments[1:] if prefix is None else prefix + segments[1:])
        return found


def keyed_action(node, field):
    """The action that a widget raises on the model at its key, and the key; or None."""
    action = next((node.get(name) for name in ACTION_FIELDS if isinstance(node.get(name), str)), None)
    key = node.get("DataKey", node.get("dataKey"))
    # A data action goes to the model at its key, and from it to the provider or model that handles it; every other
    # action goes to the listeners of the action registry, whoever raises it.
    result = node.get("Result", DEFAULT_RESULTS.get(field))
    if action and isinstance(key, str) and (result == "DataAction" or "dataKey" in node):
        return str(action), key
    return None


def scan_content(documents):
    """What the content places, binds and raises.

    Gives the components placed with the texts of every field that may name a global action (all but the keyed
    actions of a widget), the keyed raises as (action, full key, document) and the bound keys as (full key, document).
    A full key is a tuple of segment names; one that stays relative starts with "*".
    """
    found = {"types": set(), "scalars": set(), "pieces": set()}
    # A document that a widget shows (a tooltip) binds under that widget's key.
    scenes = {}
    for document in documents:
        scenes.setdefault(document.scene, []).append(document)
        for node, _, _ in document.objects[:3]:
            if isinstance(node.get("name"), str) and node.get("name") != document.scene:
                scenes.setdefault(str(node["name"]), []).append(document)
    for document in documents:
        for number, (owner, _, _) in enumerate(document.objects):
            asset = next((value for name, value in owner.items() if str(name).endswith("AssetName")), None)
            key = owner.get("DataKey")
            if isinstance(asset, str) and isinstance(key, str):
                for shown in scenes.get(str(asset), []):
                    shown.outer += [full for full in document.keys_at(number, key) if full[:1] != ("*",)]
    for document in documents:
        document.prefix_cache = {}

    keyed, bound = [], []

    def texts(value, skip):
        if isinstance(value, dict):
            for name, item in value.items():
                name = str(name)
                if name[:1].isupper():
                    found["types"].add(name.split("#")[0])
                if name in {"$type", "type"} and isinstance(item, str):
                    found["types"].add(item)
                if (name, id(value)) not in skip:
                    texts(item, skip)
        elif isinstance(value, list):
            for item in value:
                texts(item, skip)
        elif isinstance(value, str):
            found["scalars"].add(value)
            found["pieces"].update(PIECE.findall(value))

    for document in documents:
        skip = set()
        for number, (owner, _, field) in enumerate(document.objects):
            for name, value in owner.items():
                name = str(name)
                values = [value] if name in KEY_FIELDS else value if name in KEY_LISTS else []
                for each in values if isinstance(values, list) else []:
                    if isinstance(each, str):
                        bound += [(full, document) for full in document.keys_at(number, each)]
            raised = keyed_action(owner, field)
            if raised:
                keyed += [(raised[0], full, document) for full in document.keys_at(number, raised[1])]
                skip |= {(field, id(owner)) for field in ACTION_FIELDS}
        if document.objects:
            texts(document.objects[0][0], skip)
    return found, keyed, bound


TEST = re.compile(r'^\s*TEST(?:_F|_P)?\(\s*(' + NAME + r')\s*,\s*(' + NAME + r')\s*\)', re.M)


def test_names():
    """Every test of the programs of tests/, as "folder:Suite.Name": the folder is the program and its CTest
    entries (`<folder>_tests`, run as "folder" or its shards "folder.1" and on), and the rest the gtest name."""
    names = set()
    for path in sorted((ROOT / "tests").rglob("*.cpp")):
        folder = path.relative_to(ROOT / "tests").parts[0]
        if folder in {"support", "fuzz", "checks"}:
            continue
        for match in TEST.finditer(path.read_text(encoding="utf-8")):
            names.add(f"{folder}:{match.group(1)}.{match.group(2)}")
    return names


def group_of(path):
    """The code of one class and its models: a header and its source."""
    return str(Path(path).with_suffix(""))


def closing_brace(text, start):
    """The offset past the brace that closes the one at `start`, stepping over texts and characters."""
    depth, at = 0, start
    while at < len(text):
        char = text[at]
        if char in "\"'":
            at += 1
            while at < len(text) and text[at] != char:
                at += 2 if text[at] == "\\" else 1
        elif char == "{":
            depth += 1
        elif char == "}":
            depth -= 1
            if depth == 0:
                return at + 1
        at += 1
    return len(text)


def class_spans(text):
    """The code of each class in a file, as (start, end, class): the body of its definition and of each method defined
    outside it, a method's up to the next one."""
    spans = []
    for match in DEFINED.finditer(text):
        if match.group(1):
            spans.append((match.start(), closing_brace(text, match.end() - 1), match.group(1)))
    methods = list(CLASS_METHOD.finditer(text))
    for index, match in enumerate(methods):
        end = methods[index + 1].start() if index + 1 < len(methods) else len(text)
        spans.append((match.start(), end, match.group(1)))
    return spans


def class_at(spans, offset):
    """The class whose code holds the offset: the innermost definition, or else the method; None for code of no
    class."""
    inside = [(end - start, owner) for start, end, owner in spans if start <= offset < end]
    return min(inside)[1] if inside else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--extra-source", action="append", default=[])
    parser.add_argument("--extra-content", action="append", default=[])
    arguments = parser.parse_args()

    documents = [Document(each, index) for index, each in enumerate(content_documents(arguments.extra_content))]
    used, keyed_raises, bindings = scan_content(documents)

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

    # Each handler: (name, group, where, how it is reached, class): "keyed" by a data action on a model of its group,
    # "global" by the action registry, "either" for a model's own handling, which may be either; each raise from code:
    # (name, where it goes, class); each published model: (name, group, where, class, the class of the model where the
    # code says it). The class is "file:group" for code of no class.
    handlers, raised, registered, classes, added, published = [], [], {}, {}, set(), []
    defined = {}
    # Where each published name is written: those texts are not readers of it.
    publishing_spans = {}
    # The group of the code that a method belongs to: where its class is defined, which for a method defined in a
    # file of its own is another group than the file's.
    for path, text in code:
        for match in DEFINED.finditer(text):
            defined.setdefault(match.group(1) or match.group(2), set()).add(group_of(path))

    def owner_group(path, methods, offset):
        owner = owner_at(methods, offset)
        groups = defined.get(owner, set()) if owner else set()
        return next(iter(groups)) if len(groups) == 1 else group_of(path)

    for path, text in code:
        methods = [(match.start(), match.group(1)) for match in METHOD.finditer(text)]
        spans = class_spans(text)
        for index, pattern in enumerate(HANDLERS):
            for match in pattern.finditer(text):
                how = "either" if index >= 2 else "global" if index == 1 or not match.group(0).startswith(
                    "HandleAction") else "keyed"
                for name in names(match):
                    handlers.append((name, owner_group(path, methods, match.start()), where(path, text, match.start()),
                                     how, class_at(spans, match.start())))
        tables = [(body.start(1), body.group(1), "global")
                  for body in re.finditer(r'GlobalActions\(\)\s*\{(.*?)\n\}', text, re.S)]
        loop = TABLE_LOOP.search(text)
        listed = [(start, start + len(table)) for start, table, _ in tables]
        if loop:
            tables.append((0, text, "keyed" if "HandleAction" in loop.group(0) else "global"))
        for start, table, how in tables:
            for match in ACTION_TABLE.finditer(table):
                # A table of global actions is not also a table of the loop's.
                if start == 0 and any(begin <= match.start() < end for begin, end in listed):
                    continue
                handlers.append((match.group(1), owner_group(path, methods, start + match.start()),
                                 where(path, text, start + match.start()), how,
                                 class_at(spans, start + match.start())))
        for goes, pattern in RAISES:
            for match in pattern.finditer(text):
                for name in names(match):
                    raised.append((name, goes, class_at(spans, match.start()) or f"file:{group_of(path)}"))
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
                group = owner_group(path, methods, match.start())
                unit = class_at(spans, match.start()) or f"file:{group_of(path)}"
                kind = match.group(1).split("<")[0] if index < 3 else None
                if literal:
                    published.append((literal, group, where(path, text, match.start()), unit, kind))
                    publishing_spans.setdefault(path, []).append((match.start(), match.end()))
                elif constant:
                    values = constants.get(constant, set())
                    if len(values) == 1:
                        published.append((next(iter(values)), group, where(path, text, match.start()), unit,
                                          kind))

    # A model whose constructor gives its base its name is published under that name wherever code adds one with no
    # name of its own: `AddModel(Make<AllianceInteractionTooltipModel>(services))`, which is named "Tooltip".
    self_named = {}
    for _, text in code:
        for match in SELF_NAMED.finditer(text):
            self_named.setdefault(match.group(1), set()).add(match.group(2))
    for path, text in code:
        methods = [(match.start(), match.group(1)) for match in METHOD.finditer(text)]
        spans = class_spans(text)
        for match in ADDED_UNNAMED.finditer(text):
            names_given = self_named.get(match.group(1), set())
            if len(names_given) == 1 and MODEL_TYPES.search(match.group(1)):
                published.append((next(iter(names_given)), owner_group(path, methods, match.start()),
                                  where(path, text, match.start()),
                                  class_at(spans, match.start()) or f"file:{group_of(path)}", match.group(1)))
                publishing_spans.setdefault(path, []).append((match.start(), match.end()))

    def derives(name, base, seen=()):
        bases = classes.get(name, set())
        return base in bases or any(each not in seen and derives(each, base, (*seen, name)) for each in bases)

    # The code that holds a group's models: the groups that name one of its classes, and those that hold them.
    words = {}
    for path, text in code:
        words.setdefault(group_of(path), set()).update(PIECE.findall(text))
    named_by = {}
    for group, pieces in words.items():
        for piece in pieces:
            for owner in defined.get(piece, ()):
                if owner != group:
                    named_by.setdefault(owner, set()).add(group)
    # A class made through a factory is held where its base is: a mail's body is made by the mail's kind, and held as
    # the body that the mail's model names; and a base is held where the classes derived from it are. The bases of the
    # binding framework are held everywhere, and say nothing.
    framework = ("src/core/", "src/engine/", "src/foundation/", "src/ui/")
    for name, group_set in defined.items():
        for group in group_set:
            for base in classes.get(name, ()):
                if not derives(base, "ModelBase"):
                    continue
                for owner in defined.get(base, ()):
                    if owner != group and not owner.startswith(framework):
                        named_by.setdefault(group, set()).add(owner)
                        # ... and what the base publishes, every model of the derived class publishes too.
                        named_by.setdefault(owner, set()).add(group)
    # A file that defines methods of a class defined elsewhere is held where that class is: its helpers publish into
    # that class's models.
    for path, text in code:
        for match in METHOD.finditer(text):
            for owner in defined.get(match.group(1), ()):
                if owner != group_of(path):
                    named_by.setdefault(group_of(path), set()).add(owner)
    holders_cache = {}

    def holders(group):
        if group not in holders_cache:
            found, pending = {group}, [group]
            while pending:
                for each in named_by.get(pending.pop(), ()):
                    if each not in found:
                        found.add(each)
                        pending.append(each)
            holders_cache[group] = found
        return holders_cache[group]

    # The groups that may publish a name: those that publish it in a form that the patterns know, and those whose
    # code holds it as a whole literal, as an argument of a model's constructor does.
    publishers, known = {}, {}
    for name, group, *_ in published:
        publishers.setdefault(name, set()).add(group)
        known.setdefault(name, set()).add(group)
    for path, text in code:
        for match in re.finditer(r'"(' + NAME + r')"', text):
            publishers.setdefault(match.group(1), set()).add(group_of(path))
    for name, values in constants.items():
        if len(values) == 1:
            for group, pieces in words.items():
                if name in pieces:
                    publishers.setdefault(next(iter(values)), set()).add(group)
    # The same a class at a time, since one file may hold several providers and models: the names that each class's
    # code holds, the models it publishes (with their class where the code says), and the texts that it holds whole.
    class_words, class_literals, publications = {}, {}, {}
    # A component raises its data actions on the model at its key, where content places it.
    own_actions = {}
    for name, goes, unit in raised:
        if goes == "data" and derives(unit, "Component"):
            for each in [unit] + [other for other in classes if derives(other, unit)]:
                for spelled in {each, registered.get(each, (each,))[0]}:
                    own_actions.setdefault(spelled, set()).add(name)
    for document in documents:
        for number, (node, _, field) in enumerate(document.objects):
            key = node.get("DataKey")
            if isinstance(key, str) and field.split("#")[0] in own_actions:
                for action in own_actions[field.split("#")[0]]:
                    keyed_raises += [(action, full, document) for full in document.keys_at(number, key)]
    for path, text in code:
        file_unit = f"file:{group_of(path)}"
        class_words.setdefault(file_unit, set()).update(PIECE.findall(text))
        for start, end, owner in class_spans(text):
            class_words.setdefault(owner, set()).update(PIECE.findall(text[start:end]))
        spans = class_spans(text)
        for match in re.finditer(r'"(' + NAME + r')"', text):
            class_literals.setdefault(match.group(1), set()).add(class_at(spans, match.start()) or file_unit)
    for name, _, _, unit, kind in published:
        publications.setdefault(name, []).append((kind, unit))
    # ... and the models made with their name among the arguments, which say their class.
    for path, text in code:
        spans = class_spans(text)
        text = re.sub(r'\b(?:String|std::string|std::string_view)\((\s*"' + NAME + r'"\s*)\)',
                      lambda match: " " * 7 + match.group(1) + " ", text)
        for match in re.finditer(r'\b(?:Make|Add)<(?:' + NAME + r'::)*(' + NAME + r')>\((?:[^;()]|\([^;()]*\))*?"(' +
                                 NAME + r')"\s*[,)]', text):
            if MODEL_TYPES.search(match.group(1)):
                publications.setdefault(match.group(2), []).append(
                    (match.group(1), class_at(spans, match.start()) or f"file:{group_of(path)}"))

    def is_model(owner):
        return bool(owner) and derives(owner, "ModelBase")

    def is_provider(owner):
        return bool(owner) and not is_model(owner) and (owner.endswith("Provider") or
                                                        derives(owner, "UIDataProviderBase"))

    def in_framework(owner):
        return any(group.startswith(framework) for group in defined.get(owner, ()))

    family_cache, kinds_cache = {}, {}

    def family(owner):
        """The classes whose code makes a provider's models: the provider, the classes it derives from and those
        derived from it, the models that its code names, and the code of no class beside it."""
        if owner not in family_cache:
            found = {owner} | {name for name in classes if derives(name, owner) or derives(owner, name)}
            found -= {name for name in found if in_framework(name)}
            found |= {piece for member in set(found) for piece in class_words.get(member, ())
                      if piece in defined and is_model(piece) and not in_framework(piece)}
            found |= {f"file:{group}" for group in defined.get(owner, ())}
            family_cache[owner] = found
        return family_cache[owner]

    def provides(owner, key, document):
        """Whether the key of a document starts from a model that the provider's own code publishes."""
        roots = [key[0]] if key and key[0] != "*" else document_roots.get(id(document), set())
        if not roots:
            return True
        members = family(owner)
        return any(unit in members for root in roots
                   for unit in {unit for _, unit in publications.get(root, [])} | class_literals.get(root, set()))

    # The models that the code puts in a list or a collection that it publishes: (name, class) to the classes.
    filled = {}
    for path, text in code:
        spans = class_spans(text)
        for match in re.finditer(r'\b(' + NAME + r')\s*=\s*(?:' + NAME + r'\s*->\s*)?Add<(?:' + NAME + r'::)*' + NAME +
                                 r'>\(\s*"(' + NAME + r')"', text):
            unit = class_at(spans, match.start()) or f"file:{group_of(path)}"
            for item in re.finditer(r'\b' + match.group(1) + r'\s*->\s*(?:Add|AddModel)\(\s*Make<(?:' + NAME + r'::)*(' +
                                    NAME + r')>', text):
                filled.setdefault((match.group(2), unit), set()).add(item.group(1))

    def specific(kind):
        return bool(kind) and kind in defined and is_model(kind) and not in_framework(kind)

    def publishing(key, index):
        """Where the model at a segment of a key is published: the value models of the framework, which hold none,
        left out, and the texts that name it where no code publishes it in a form that the patterns know. Of a segment
        that several classes publish, those that the segment before it leads to: the class that publishes that one
        too, one that its class names, or its class itself."""

        def entries(segment):
            found = [(kind, unit) for kind, unit in publications.get(segment, [])
                     if not (kind and in_framework(kind) and not CONTAINERS.search(kind))]
            # A publication whose class the patterns miss is the same as one of that class beside it.
            typed = {unit for kind, unit in found if kind}
            found = [(kind, unit) for kind, unit in found if kind or unit not in typed]
            return found or [(None, unit) for unit in class_literals.get(segment, ())]

        found = entries(key[index])
        if index == 0 or key[index - 1] == "*":
            return found
        before = entries(key[index - 1])
        led = [(kind, unit) for kind, unit in found
               if any(unit in (other, other_kind) or unit in class_words.get(other, ()) for other_kind, other in before)]
        return led or found

    def hosts(key, index, model):
        """Whether the model at a segment of a key (its index) may be one of the class's. It is when the code publishes
        it as that class or one derived from it, or the code that publishes it names such a class (a list of them, a
        reference to one); it is not when the code says that it is a model of another class, or a list that it fills
        with models of other classes; and it may be when the code does not say."""
        if index < 0 or key[index] == "*":
            return True
        if model not in kinds_cache:
            kinds_cache[model] = {model} | {name for name in classes if derives(name, model)}
        kinds = kinds_cache[model]
        for kind, unit in publishing(key, index):
            if kind in kinds or class_words.get(unit, set()) & kinds:
                return True
            if specific(kind):
                continue
            items = filled.get((key[index], unit))
            if kind and items:
                # A list or a collection that its code fills with models of its own classes.
                if items & kinds:
                    return True
                continue
            return True
        return False

    def reaches(owner, key, document, position=None):
        """Whether a full key, bound or raised, reaches the class that handles or publishes: a provider's key starts
        from its own models, and a model's own name stands below a model of that class (an action, on it)."""
        if not owner or owner.startswith("file:") or in_framework(owner):
            return True
        if is_model(owner):
            return hosts(key, (position if position else len(key)) - 1, owner)
        if is_provider(owner):
            return provides(owner, key, document)
        return True

    # The roots of each document's keys, which say whose models it is shown for.
    document_roots = {}
    for key, document in bindings + [(key, document) for _, key, document in keyed_raises]:
        if key and key[0] != "*":
            document_roots.setdefault(id(document), set()).add(key[0])
    for document in documents:
        document_roots.setdefault(id(document), set()).update(key[0] for key in document.outer if key)

    def near(group, steps=2):
        """The groups that hold the group's models within a few steps: those whose models have its models inside."""
        found, edge = {group}, {group}
        for _ in range(steps):
            edge = {each for member in edge for each in named_by.get(member, ())} - found
            found |= edge
        return found

    def served(key, document, group, position=None, steps=2):
        """Whether a full key, bound or raised in a document, reaches a model of the group: its root is a model of
        code that holds the group's models, and the segment before the name, where there is one, a model of code
        close to the group's."""
        roots = [key[0]] if key[0] != "*" else document_roots.get(id(document), set())
        if not roots:
            # A document that is shown for a model that no widget names: whatever model it is shown for.
            return True
        if not any(publishers.get(root, set()) & holders(group) for root in roots):
            return False
        parent = key[position - 1] if position else None
        if parent in (None, "*"):
            return True
        # The model that holds the name: a root that code close to the group's names, or a model below it published
        # so by code close to the group's, or named by code that holds the group's models itself.
        if position == 1:
            return bool(publishers.get(parent, set()) & near(group, 2))
        return bool(known.get(parent, set()) & near(group, steps)) or \
            bool(publishers.get(parent, set()) & near(group, 1))

    # The texts of the code, but for the names as they are published, and the constants they are read through: each
    # piece with the groups that read it.
    read_by = {}
    for spans in publishing_spans.values():
        spans.sort()
    for path, text in code:
        spans = publishing_spans.get(path, [])
        methods = [(match.start(), match.group(1)) for match in METHOD.finditer(text)]
        for match in LITERAL.finditer(text):
            at = bisect.bisect_right(spans, (match.start(), float("inf"))) - 1
            if at >= 0 and spans[at][0] <= match.start() < spans[at][1]:
                continue
            # A constant's own definition does not read it.
            before = text[max(0, match.start() - 80):match.start()]
            if re.search(r'\b' + NAME + r'\s*(?:=|\{)\s*$', before) and re.search(r'\bconst', before):
                continue
            # Only a text that is a key reads a model: "Fleet.Name", not a sentence or a path of the scene.
            if not KEY_TEXT.fullmatch(match.group(1)):
                continue
            for piece in PIECE.findall(match.group(1)):
                read_by.setdefault(piece, set()).update({group_of(path), owner_group(path, methods, match.start())})
    counts = Counter(word for _, text in code for word in PIECE.findall(text))
    for name, values in constants.items():
        # Beyond its definition and the place that publishes through it.
        if len(values) == 1 and counts[name] > 2:
            readers = {group for group, pieces in words.items() if name in pieces}
            read_by.setdefault(next(iter(values)), set()).update(readers)

    faults, found = [], set()

    def fault(entry, line, group=None):
        """An entry of the lists is "kind:Name", for that name wherever it is, or "kind:Name@group", for the name in
        the code of one group (a header and its source, without the suffix)."""
        own = f"{entry}@{group}" if group else entry
        found.update({entry, own})
        if not {entry, own} & (set(ALLOWED) | UNWIRED):
            faults.append(line)

    global_actions = used["scalars"] | used["pieces"]
    keyed_by_name = {}
    for action, key, document in keyed_raises:
        keyed_by_name.setdefault(action, []).append((key, document))
    reported = set()
    raised_by_name = {}
    for name, goes, unit in raised:
        raised_by_name.setdefault(name, []).append((goes, unit))

    def raised_by_code(name, how, owner):
        """Whether code raises the action where the handler takes it: on the action registry, for a listener of it;
        as a data action, from the handler's own class or code that names it, its models (a component's data action
        is raised where content places the component, and counted with the content's)."""
        for goes, unit in raised_by_name.get(name, []):
            if goes == "registry" and how != "keyed":
                return True
            if goes == "data" and how != "global" and not derives(unit, "Component") and (
                    not owner or unit == owner or owner in class_words.get(unit, ()) or
                    (is_provider(owner) and unit in family(owner))):
                return True
        return False

    for name, group, at, how, owner in sorted(handlers, key=lambda handler: handler[:4]):
        if raised_by_code(name, how, owner):
            continue
        by_registry = how != "keyed" and name in global_actions
        # A provider takes the action on any of its models; a model's own handler, on the model at the end of the key,
        # as a name below it would be.
        by_model = how != "global" and any(
            (served(key, document, group) if not is_model(owner) and is_provider(owner) else
             served(key + (name,), document, group, len(key), 1)) and reaches(owner, key, document)
            for key, document in keyed_by_name.get(name, []))
        if not by_registry and not by_model and (name, group) not in reported:
            reported.add((name, group))
            how_raised = "no widget raises on its models" if how == "keyed" else "no content names"
            fault(f"action:{name}", f"{at}: handles the action \"{name}\", which {how_raised} and no code raises",
                  group)
    for name, (alias, at) in sorted(registered.items()):
        if not derives(name, "Component"):
            continue
        if alias not in used["types"] and name not in used["types"] and name not in added:
            fault(f"type:{alias}", f"{at}: registers the component {alias}, which no content places and no code adds")
    bound_by_name = {}
    for key, document in bindings + [(key, document) for _, key, document in keyed_raises]:
        for position, piece in enumerate(key):
            bound_by_name.setdefault(piece, []).append((position, key, document))
    for name, group, at, unit, _ in sorted(published, key=lambda each: each[:3]):
        if read_by.get(name, set()) - {group}:
            continue
        if any(position == 0 or served(key, document, group, position) and reaches(unit, key, document, position)
               for position, key, document in bound_by_name.get(name, [])):
            continue
        if (name, group) not in reported:
            reported.add((name, group))
            fault(f"key:{name}", f"{at}: publishes the model \"{name}\", which no content binds where it is shown and "
                  "no other code reads", group)
    # A model class that the lists allow ("model:Name") is one that no code makes, so that it publishes nothing.
    for entry in ALLOWED:
        if entry.startswith("model:"):
            name = entry.split(":", 1)[1]
            made = re.compile(r'\b(?:Make|Add|TryAdd)<(?:' + NAME + r'::)*' + name + r'>|\b' + name + r'::Create\b')
            if name in defined and not any(made.search(text) for _, text in code):
                found.add(entry)
    check = Path(__file__).name
    tests = test_names()
    for entry, (_, test) in sorted(ALLOWED.items()):
        if test is None and entry not in TESTS_TO_COME:
            faults.append(f"{check}: {entry} may stay unreached, but names no test that runs its rules")
        elif test is not None and test not in tests:
            faults.append(f"{check}: {entry} names the test {test}, which no program of tests/ holds")
        elif test is not None and entry in TESTS_TO_COME:
            faults.append(f"{check}: {entry} names its test now; take it off the list of tests to come")
    for entry in sorted(TESTS_TO_COME - set(ALLOWED)):
        faults.append(f"{check}: {entry} waits for its test but is no longer allowed; take it off that list")
    for entry in sorted(set(ALLOWED) - found):
        faults.append(f"{check}: {entry} is reached now, or no longer there; take it off the list of what may stay "
                      "unreached")
    for entry in sorted(UNWIRED - found):
        faults.append(f"{check}: {entry} is reached now; take it off the list of what is still unwired")

    return report(faults, "actions, components or models cannot be reached",
                  f"Every handled action ({len(handlers)}), registered component and published model "
                  f"({len(published)}) is reached"
                  + (f", but the {len(UNWIRED)} still to be wired." if UNWIRED else "."))


if __name__ == "__main__":
    sys.exit(main())

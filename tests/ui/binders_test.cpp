/*
 * Checks the binders and controls that connect data models to widgets, in a running engine. Models
 * hang in a provider under names; a binder's key leads to its model, a key that begins with "*" is
 * completed by the containers above it, and a change of the model is written to the widget in the
 * next step. Controls go the other way and send actions to the provider or the action registry.
 * The fixtures build on each other: BindersTest holds the services, TextBindersTest adds a
 * language file, ShipyardTest a packed screen with lists, and DrawnShipyardTest real pixels. Most
 * cases configure an inactive object and then activate it, because many components read their
 * settings when they wake.
 */
#include "app/application_manager.h"
#include "app/register_types.h"
#include "boot/content/asset_instantiator.h"
#include "core/files.h"
#include "engine/animation/animation_graph.h"
#include "engine/animation/animator.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/slider.h"
#include "engine/canvas/toggle.h"
#include "engine/canvas/world_text.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_document.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/consumable_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/timer_models.h"
#include "foundation/service_context_source.h"
#include "foundation/time/server_time_util.h"
#include "foundation/time/time_provider.h"
#include "navigation/links/navigation_flow_service.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/telemetry_gateway.h"
#include "services/game/expressions/basic_expression_parser.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "support/log_capture.h"
#include "support/packed_content.h"
#include "support/ui_driver.h"
#include "ui/binding/binders/animation_binders.h"
#include "ui/binding/binders/asset_binders.h"
#include "ui/binding/binders/color_binders.h"
#include "ui/binding/binders/flexible_list_binder.h"
#include "ui/binding/binders/image_binders.h"
#include "ui/binding/binders/layout_binders.h"
#include "ui/binding/binders/list_binder_utils.h"
#include "ui/binding/binders/list_binders.h"
#include "ui/binding/binders/notification_list_binder.h"
#include "ui/binding/binders/rename_binders.h"
#include "ui/binding/binders/telemetry_menu_tracker.h"
#include "ui/binding/binders/text_binders.h"
#include "ui/binding/binders/timer_binders.h"
#include "ui/binding/binders/visibility_binders.h"
#include "ui/binding/controls/button_controls.h"
#include "ui/binding/controls/value_controls.h"
#include "ui/binding/models/image_models.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "ui/presentation/localization/text_localizers.h"
#include "ui/presentation/ui_core_log_utils.h"
#include "ui/presentation/widgets/element_animators.h"
#include "ui/presentation/widgets/flexible_scroll_list.h"
#include "ui/presentation/widgets/formatted_input_field.h"
#include "ui/presentation/widgets/non_uniform_grid_layout_group.h"
#include "ui/scripted_bundles.h"
#include "world/cameras/game_camera.h"
#include "world/cameras/touch_camera.h"

namespace Brask {
namespace {

using namespace Engine;
using Texts = std::vector<String>;

// The parse can come back without a key, and value() then ends the test at the mistyped text
// instead of letting a binder quietly bind nothing.
UIDataKeyRoot KeyOf(std::string_view text) {
    return UIDataKeyRoot::GetDataKeyFromString(text).value();
}

/// The binding services around one provider.
class BindersTest : public EngineFixture {
protected:
    // The services are registered before the context is handed to the binder utilities, and the
    // provider joins last. Nothing is drawn by default, which keeps the cases quick; only the
    // fixture that inspects pixels asks for a display.
    explicit BindersTest(DisplayMode display = DisplayMode::None) : EngineFixture({.Display = display}) {
        RegisterTypes(ContentTypes());
        m_services->Register<IUIDataProvidingService>(m_data);
        m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
        m_services->Register<IBasicExpressionParserService>(Make<BasicExpressionParserService>());
        m_services->Register<ITimeProvider>(Make<LocalTimeProvider>());
        BraskBinderUtils::SetUiServiceContext(m_services);
        m_data->AddDataProvider(m_provider);
    }
    // The provider is disposed of here, while the data service and the other services still exist;
    // the members go only after this body has run.
    ~BindersTest() override { m_provider->Dispose(); }

    // The data service is updated before the engine's frame, so a value set before Step has
    // reached its binder, and the widget, when Step returns. The second parameter stretches the
    // frames, which lets a few of them cover seconds of timers and animations.
    void Step(int frames = 1, double secondsEach = FrameSeconds) {
        for (int i = 0; i < frames; ++i) {
            m_data->Update();
            StepFrames(1, secondsEach);
        }
    }

    /// A binder on a new canvas text.
    template <class T = LabelBinder>
    static Ref<T> AddLabel(std::string_view key, const Ref<SceneObject>& parent = nullptr) {
        const auto object = SceneObject::Create("Label", parent);
        object->AddComponent<CanvasText>();
        const auto binder = object->AddComponent<T>();
        // The key is set after the component is added, which is early enough: an active object's
        // binder does not bind before the next frame, and an inactive one waits for its
        // activation.
        binder->DataKey = KeyOf(key);
        return binder;
    }

    static String TextOf(const Ref<Component>& binder) { return binder->GetComponent<CanvasText>()->Text(); }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<UIDataProvidingService> m_data = Make<UIDataProvidingService>();
    Ref<UIDataProviderBase> m_provider = Make<UIDataProviderBase>();
};

TEST_F(BindersTest, ContainersHandDownKeysAndPermission) {
    const auto first = m_provider->Add<ModelBase>("A")->Add<ModelBase>("Ship")->Add<IntModel>("Hull", 1);
    m_provider->Add<ModelBase>("B")->Add<ModelBase>("Ship")->Add<IntModel>("Hull", 2);
    const auto outer = SceneObject::Create("Outer")->AddComponent<RelativeBindingContainer>();
    const auto inner = SceneObject::Create("Inner", outer->GetSceneObject())->AddComponent<RelativeBindingContainer>();
    const auto root = outer->GetBindingContainerImplementation();
    root->SetRelativeKeyPrefix(KeyOf("A"));
    inner->GetBindingContainerImplementation()->SetRelativeKeyPrefix(KeyOf("*.Ship"));
    // The keys join from the outside in: "A", then "*.Ship" makes "A.Ship", then "*.Hull" makes
    // "A.Ship.Hull", whose value is 1. The outer container counts the label among its binders
    // although the inner one stands between them.
    const auto label = AddLabel("*.Hull", inner->GetSceneObject());
    Step();
    EXPECT_EQ(TextOf(label), "1");
    EXPECT_EQ(root->NumRegisteredBinders(), 1);

    // A new prefix rebinds everything below it at once, without a step in between, and the model
    // that is left behind must be released: a binder still counted there would go on receiving its
    // changes.
    root->SetRelativeKeyPrefix(KeyOf("B"));
    EXPECT_EQ(TextOf(label), "2");
    EXPECT_EQ(first->BinderCount(), 0);

    // While binding is off a new prefix is only remembered. Switching it on again binds under the
    // newest prefix, so the label goes from 2 to 1 without having been bound in between.
    root->SetIsBindingEnabled(false);
    root->SetRelativeKeyPrefix(KeyOf("A"));
    EXPECT_FALSE(label->IsBound());
    root->SetIsBindingEnabled(true);
    EXPECT_EQ(TextOf(label), "1");

    // Destroying the object has to unbind its binders as well, or the model, which outlives the
    // screen, would keep a reference to a label that is gone.
    DestroyNow(outer->GetSceneObject());
    EXPECT_EQ(first->BinderCount(), 0);
}

// A binder binds once its object is active and is then bound for good: disabled, it still follows its model. A
// relative key with no container above is its own segments, and an empty key binds nothing without failing.
TEST_F(BindersTest, ABinderBindsOnceItsObjectIsActiveAndFollowsItsModelWhileDisabled) {
    const auto hull = m_provider->Add<IntModel>("Hull", 3);
    const auto panel = SceneObject::Create("Panel");
    panel->SetActive(false);
    const auto label = AddLabel("*.Hull", panel);
    Step(2);
    EXPECT_FALSE(label->IsBound());
    EXPECT_EQ(hull->BinderCount(), 0);
    panel->SetActive(true);
    Step();
    EXPECT_EQ(TextOf(label), "3");
    label->SetEnabled(false);
    hull->SetValue(4);
    Step();
    EXPECT_TRUE(label->IsBound());
    EXPECT_EQ(TextOf(label), "4");

    // The key is emptied before the first step, so this label has not touched the Hull model. Bind
    // reports success for an empty key, as there is nothing to wait for, while IsBound stays false
    // and the text that was there is left alone. The count of 1 at the end is the first label's.
    const auto blank = AddLabel("Hull");
    blank->DataKey = {};
    blank->GetComponent<CanvasText>()->SetText("kept");
    Step();
    EXPECT_TRUE(blank->Bind());
    EXPECT_FALSE(blank->IsBound());
    EXPECT_EQ(TextOf(blank), "kept") << "nothing to show";
    EXPECT_EQ(hull->BinderCount(), 1);
}

// A control's dispatchers hold their contexts while it is bound: one added later has none until the next binding, and
// one removed lets go of its context at once.
TEST_F(BindersTest, AControlsDispatchersFollowItsBinding) {
    m_provider->Add<BoolModel>("Shields");
    const auto object = SceneObject::Create("Shields");
    object->AddComponent<Toggle>();
    const auto control = object->AddComponent<CheckboxControl>();
    control->DataKey = KeyOf("Shields");
    Step();
    ASSERT_TRUE(control->IsBound() && control->IsReadyForInput());
    const auto registry = m_services->GetProvider<IUIActionRegistry>();
    // This dispatcher names just an action, while the one further down also carries a key. Neither
    // has a context of its own before its control binds, which is what the Rebind below brings
    // about.
    const auto close = Make<ActionDispatcher>(registry, "Close");
    control->AddActionDispatcher(close);
    EXPECT_FALSE(close->CurrentActionContext());
    EXPECT_TRUE(control->Rebind());
    EXPECT_TRUE(close->CurrentActionContext());

    // Switching the binding off takes the input and the contexts away together, and switching it
    // on gives both back, as the control still holds its dispatcher; compare the removal below,
    // after which a rebind brings nothing back.
    control->SetIsBindingEnabled(false);
    EXPECT_FALSE(control->IsReadyForInput());
    EXPECT_FALSE(close->CurrentActionContext());
    control->SetIsBindingEnabled(true);
    EXPECT_TRUE(control->IsReadyForInput() && close->CurrentActionContext());
    control->RemoveActionDispatcher(close);
    EXPECT_FALSE(close->CurrentActionContext());
    EXPECT_TRUE(control->Rebind());
    EXPECT_FALSE(close->CurrentActionContext()) << "no longer the control's";

    // A dispatcher names itself in logs by its action, its key and its control's object.
    const auto toggle =
        Make<DataActionDispatcher>(m_services->GetProvider<IUIDataProvidingService>(), "Toggle", control->DataKey);
    control->AddActionDispatcher(toggle);
    // The removed dispatcher still knows the object that it was on, so its name in the logs stays
    // useful. Once that object is destroyed, a dispatcher must not reach into it and says NULL in
    // its place.
    EXPECT_EQ(close->ToString(), "Close on Shields");
    EXPECT_EQ(toggle->ToString(), "Toggle at Shields on Shields");
    DestroyNow(object);
    EXPECT_EQ(toggle->ToString(), "Toggle at Shields on NULL");
}

// Binders find the services through the nearest source above them while none are known, and a new registry replaces
// the services that were kept from the old one.
TEST_F(BindersTest, BindersReachTheServicesOfTheNearestSourceAndForgetThoseOfAReplacedRegistry) {
    // The context that the fixture set is taken away, so the label has to search upwards: past
    // Row, which has no source, to the component on Panel.
    BraskBinderUtils::SetUiServiceContext(nullptr);
    m_provider->Add<IntModel>("Hull", 5);
    const auto panel = SceneObject::Create("Panel");
    panel->AddComponent<SceneObjectServiceContextComponent>()->SetServices(*m_services);
    const auto label = AddLabel("Hull", SceneObject::Create("Row", panel));
    Step();
    EXPECT_EQ(TextOf(label), "5");
    // What the search finds is kept for every later caller, which is why asking with no object at
    // all gives the data service too.
    EXPECT_EQ(BraskBinderUtils::Services(), m_services);
    EXPECT_EQ(BraskBinderUtils::GetUIDataProvidingService(nullptr), m_data);

    const auto other = Make<ServiceContext>();
    const auto otherData = Make<UIDataProvidingService>();
    other->Register<IUIDataProvidingService>(otherData);
    BraskBinderUtils::SetUiServiceContext(other);
    EXPECT_EQ(BraskBinderUtils::GetUIDataProvidingService(nullptr), otherData);
    // The new registry has no action registry. The answer must be null and not the one that was
    // found through the old services, since a lookup kept across the change would mix two sets of
    // services.
    EXPECT_EQ(BraskBinderUtils::FetchService<IUIActionRegistry>(nullptr), nullptr);
}

// Of all buttons one press a frame is taken, also by a button that then has nothing to send: a backtrack, or a
// tutorial button without a tutorial.
TEST_F(BindersTest, OneButtonPressAFrameIsTakenAndAButtonWithNothingToSendSendsNothing) {
    std::vector<std::string> raised;
    const auto registry = m_services->GetProvider<IUIActionRegistry>();
    for (const char* name : {"Launch", "Recall", "nav", "TriggerTutorial"}) {
        registry->AddActionListener(name, [&raised, name](auto, auto&) { raised.push_back(name); });
    }
    // The object stays inactive until its result, action name and further settings are in place,
    // so the control wakes with the complete configuration. The set callback fills in what differs
    // from one button to the next.
    const auto button = [](ButtonResult result, const char* action, const std::function<void(ButtonControl&)>& set) {
        const auto object = SceneObject::Create(action);
        object->SetActive(false);
        object->AddComponent<Button>();
        const auto control = object->AddComponent<ButtonControl>();
        control->Result = result;
        control->ActionName = action;
        set(*control);
        object->SetActive(true);
        return control;
    };
    const auto none = [](ButtonControl&) {};
    const auto launch = button(ButtonResult::Action, "Launch", none);
    const auto recall = button(ButtonResult::Action, "Recall", none);
    const auto back = button(ButtonResult::Navigation, "", [](ButtonControl& control) {
        control.IsBacktrackTransition = true;
        control.TransitionName = "map";
    });
    const auto go =
        button(ButtonResult::Navigation, "", [](ButtonControl& control) { control.TransitionName = "map"; });
    const auto tutorial = button(ButtonResult::TriggerTutorial, "", none);
    Step();

    // The presses of one group happen within a single frame, and the step after them ends it, so
    // the next group starts with a fresh allowance.
    const auto pressAll = [&](std::initializer_list<Ref<ButtonControl>> buttons) {
        for (const auto& each : buttons) each->OnButtonPressed();
        Step();
    };
    // Traced through: Launch takes the first frame and Recall is dropped; Recall alone goes
    // through in the second. In the third and fourth the backtrack and the tutorial button come
    // first, send nothing and still use the frame up, so the transition after them is lost both
    // times. That leaves exactly Launch and Recall.
    pressAll({launch, recall});
    pressAll({recall});
    pressAll({back, go});
    pressAll({tutorial, go});
    EXPECT_EQ(raised, (std::vector<std::string>{"Launch", "Recall"}));
    pressAll({go});
    // With a name to send, the same tutorial button that sent nothing before now raises its
    // action.
    tutorial->TutorialName = "first_fleet";
    pressAll({tutorial});
    EXPECT_EQ(raised, (std::vector<std::string>{"Launch", "Recall", "nav", "TriggerTutorial"}));

    // A link button raises the opening of its address, whatever action it names.
    String opened;
    registry->AddActionListener("OpenURL", [&](auto, const Values& parameters) {
        opened = parameters.empty() ? "nothing" : parameters.front().As<String>();
    });
    const auto link =
        button(ButtonResult::OpenURL, "Launch", [](ButtonControl& control) { control.URLAlias = "Support"; });
    Step();
    pressAll({link});
    EXPECT_EQ(opened, "Support");
    // The link button was given the action name Launch, but its result is OpenURL, so the list of
    // raised actions has not grown.
    EXPECT_EQ(raised.size(), 4u);
}

// No button takes a press while any panel comes or goes, nor while two fingers are down: the press is dropped without a
// word. A button that is always allowed takes it all the same.
TEST_F(BindersTest, APressIsDroppedWhilePanelsMoveOrTwoFingersAreDownUnlessTheButtonIsAlwaysAllowed) {
    const auto panels = m_services->Register<IUIPanelService>(Make<RecordingPanels>());
    int launched = 0;
    m_services->GetProvider<IUIActionRegistry>()->AddActionListener("Launch", [&](auto, auto&) { ++launched; });
    const auto button = [](bool alwaysAllowed) {
        const auto object = SceneObject::Create("Launch");
        object->SetActive(false);
        object->AddComponent<Button>();
        const auto control = object->AddComponent<ButtonControl>();
        control->ActionName = "Launch";
        control->AlwaysAllowButtonProcessing = alwaysAllowed;
        object->SetActive(true);
        return control;
    };
    const auto launch = button(false);
    const auto always = button(true);
    Step();
    // Compares the count before and after, so the answer concerns this one press. The step lets
    // the action arrive and also opens a new frame, without which the next press would be dropped
    // for the one-a-frame rule and not for the reason under test.
    const auto press = [&](const Ref<ButtonControl>& control) {
        const int before = launched;
        control->OnButtonPressed();
        Step();
        return launched > before;
    };

    panels->InTransition = true;
    EXPECT_FALSE(press(launch)) << "a panel moves";
    EXPECT_TRUE(press(always));
    panels->InTransition = false;
    EXPECT_TRUE(press(launch));

    Input::Post(TouchEvent{1, TouchPhase::Began, {100, 100}});
    Input::Post(TouchEvent{2, TouchPhase::Began, {300, 100}});
    Step();
    ASSERT_EQ(Input::Touches().size(), 2u);
    EXPECT_FALSE(press(launch)) << "two fingers are down";
    Input::Post(TouchEvent{2, TouchPhase::Ended, {300, 100}});
    // Two steps give the lifted finger time to leave the list of touches; the assertion below
    // makes sure of it before the press that is expected to work.
    Step(2);
    ASSERT_EQ(Input::Touches().size(), 1u);
    EXPECT_TRUE(press(launch)) << "one finger is";
    Input::Post(TouchEvent{1, TouchPhase::Ended, {100, 100}});
}

// A button drawn in the world shows an action it cannot send as faded, in its own colour.
TEST_F(BindersTest, AWorldButtonFadesWhileItsActionCannotBeSent) {
    // The case sets the contexts itself and calls Update by hand, so it works on the concrete
    // registry. Update is what passes a changed context on to the control, which recolours the
    // sprite without a further step.
    const auto registry = m_services->GetProvider<IUIActionRegistry>().CastTo<UIActionRegistry>();
    const auto object = SceneObject::Create("Beacon");
    object->SetActive(false);
    const auto sprite = object->AddComponent<SpriteRenderer>();
    sprite->SetColor(Color(1, 0.5f, 0, 1));
    const auto control = object->AddComponent<CanvaslessButtonControl>();
    control->ActionName = "Recall";
    control->ButtonSpriteRenderer = sprite;
    object->SetActive(true);
    Step();
    for (const auto [context, alpha] :
         {std::pair{ActionContextValue::Invalid, 0.7f}, std::pair{ActionContextValue::Spinning, 0.7f},
          std::pair{ActionContextValue::Valid, 1.0f}}) {
        registry->SetActionContext("Recall", context);
        registry->Update();
        // Only the alpha moves: 0.7 while the action is invalid or still spinning, 1 once it is
        // valid. The odd green of 0.5 would show if the button wrote a fixed colour over the
        // sprite's own.
        EXPECT_EQ(sprite->GetColor(), Color(1, 0.5f, 0, alpha)) << EnumName(context);
    }
}

/// Keeps the object and the page of each tap that reaches telemetry.
class TapRecorder final : public ITelemetryForwarder {
public:
    // Telemetry carries other events than taps, and this filter keeps them out of the list that
    // the case compares.
    bool IsInterestedInEvent(const TelemetryEvent& event) const override { return event.EventName == "ui_interaction"; }
    std::vector<String> Taps;

private:
    void Forward(TelemetryEvent& event) override {
        // value() with a default gives an empty text for a missing field, so a tap without a page
        // is recorded as "Launch on " and fails the comparison readably instead of throwing while
        // it is forwarded.
        const Json& json = event.GetJson();
        Taps.push_back(json.value("object_id", "") + " on " + json.value("pgid", ""));
    }
};

// A button names its action as what was tapped, or its parent when it raises none, and the page that holds it.
TEST_F(BindersTest, ATapNamesTheButtonsActionOrItsParentAndThePageThatHoldsIt) {
    // The telemetry controller is set up first, then the recorder joins its gateway, and only then
    // is sending enabled, so the recorder is in place for the first event.
    ApplicationManager::InitializeOnLoadBeforeScene();
    auto& telemetry = BraskTelemetryController::Instance();
    telemetry.Initialize();
    const auto taps = Make<TapRecorder>();
    telemetry.GetTelemetryService().As<TelemetryGateway>()->AddForwarder(taps);
    telemetry.GetTelemetryService()->SetEnable(true);
    const auto page = SceneObject::Create("Hangar");
    page->AddComponent<TelemetryMenuTracker>()->MenuID = "hangar";
    const auto button = [&](const char* parent, const char* action) {
        const auto object = SceneObject::Create("Button", SceneObject::Create(parent, page));
        object->AddComponent<Button>();
        const auto control = object->AddComponent<ButtonControl>();
        control->ActionName = action;
        return control;
    };
    const auto launch = button("LaunchRow", "Launch");
    const auto close = button("CloseRow", "");
    Step();
    launch->OnButtonPressed();
    // The step separates the two presses; within one frame the second would not be taken. None is
    // needed after the last press, as the tap is recorded during the press itself.
    Step();
    close->OnButtonPressed();
    // The second button has no action, so it goes by its parent, CloseRow. Its own name, Button,
    // is the same for both and would tell nothing.
    EXPECT_EQ(taps->Taps, (std::vector<String>{"Launch on hangar", "CloseRow on hangar"}));
}

TEST_F(BindersTest, RenamersNameEntriesAfterTheirValueOrTheirIndexAndFollowChanges) {
    const auto name = m_provider->Add<StringModel>("Alliance", "Reavers");
    const auto row = SceneObject::Create("AllianceRow");
    const auto byValue = row->AddComponent<GameObjectRenameBinder>();
    byValue->DataKey = KeyOf("Alliance");
    byValue->NamePrefix = "TAFAlliance_";
    Step();
    EXPECT_EQ(row->Name(), "TAFAlliance_Reavers");
    name->SetValue("Wardens");
    Step();
    EXPECT_EQ(row->Name(), "TAFAlliance_Wardens");

    // The number is the last index in the key: "List[1].Rows[7].Entry" gives 7 and not 1. A key
    // without an index counts as 0.
    const struct {
        const char* Key;
        const char* Name;
    } keys[] = {
        {"List[3].Entry", "TAFListItem_3"}, {"List[1].Rows[7].Entry", "TAFListItem_7"}, {"Entry", "TAFListItem_0"}};
    const auto entry = SceneObject::Create("Entry")->AddComponent<RelativeBindingContainer>();
    const auto container = entry->GetBindingContainerImplementation();
    container->SetRelativeKeyPrefix(KeyOf("List[5].Entry"));
    entry->GetSceneObject()->AddComponent<IndexedGameObjectRenamer>();
    Step();
    EXPECT_EQ(entry->GetSceneObject()->Name(), "TAFListItem_5") << "the key that the entry starts with";
    for (const auto& each : keys) {
        // The renamer listens to its container, so a new prefix renames the object at once and no
        // step is needed before the check.
        container->SetRelativeKeyPrefix(KeyOf(each.Key));
        EXPECT_EQ(entry->GetSceneObject()->Name(), each.Name) << each.Key;
    }
}

TEST_F(BindersTest, FollowsAReplacedModelAndARepointedProxy) {
    m_provider->Add<IntModel>("Score", 1);
    const auto left = m_provider->Add<ModelBase>("Left");
    const auto right = m_provider->Add<ModelBase>("Right");
    left->Add<IntModel>("Hull", 10);
    right->Add<IntModel>("Hull", 20);
    const auto proxy = m_provider->Add<ProxyModel>("Chosen", left);
    const auto score = AddLabel("Score");
    const auto chosen = AddLabel("Chosen.Hull");
    Step();

    // The new model has the old one's name but is another object. The binder lets go of the
    // removed one immediately and has to look its key up again, which happens in the steps that
    // follow; keeping the old reference would leave the label at 1.
    m_provider->RemoveModel("Score");
    m_provider->Add<IntModel>("Score", 2);
    // The key "Chosen.Hull" does not change here, only what the proxy on its way stands for. The
    // label has to follow the path anew and goes from Left's 10 to Right's 20.
    proxy->ChangeReferencedModel(right);
    EXPECT_FALSE(score->IsBound());
    Step(2);
    EXPECT_EQ(TextOf(score), "2");
    EXPECT_EQ(TextOf(chosen), "20");
}

TEST_F(BindersTest, AnObjectThatHidItselfShowsAgainForTheNextModelItsRowIsHanded) {
    const auto row = [this](std::string_view key, bool shown) {
        m_provider->Add<ModelBase>(key)->Add<BoolModel>("ShowButton", shown);
    };
    row("Row", false);
    row("Other", true);
    const auto item = SceneObject::Create("Row")->AddComponent<RelativeBindingContainer>();
    item->GetBindingContainerImplementation()->SetRelativeKeyPrefix(KeyOf("Row"));
    const auto button = SceneObject::Create("Button", item->GetSceneObject());
    const auto binder = button->AddComponent<VisibilityBinder>();
    binder->DataKey = KeyOf("*.ShowButton");
    // The target is the object that the binder itself sits on. Once it has hidden that object it
    // no longer gets frames of its own, so showing it again depends on the container above
    // rebinding it.
    binder->Target = button;
    Step();
    ASSERT_FALSE(button->ActiveSelf());

    // A list refreshes a row in place when the model at its index is replaced...
    m_provider->RemoveModel("Row");
    row("Row", true);
    item->GetBindingContainerImplementation()->RequestRebind();
    Step(2);
    EXPECT_TRUE(button->ActiveSelf()) << "the row's new model";

    // ...and hands a pooled row another index with its binding off meanwhile.
    m_provider->RemoveModel("Row");
    row("Row", false);
    item->GetBindingContainerImplementation()->RequestRebind();
    Step(2);
    ASSERT_FALSE(button->ActiveSelf());
    // Places the row as a list does with a pooled one: it gets the key of another model, whose
    // flag is true. The row was left hidden, so this fails if an inactive binder is passed over.
    RelativeListBinderUtils::PlaceItem(*item, nullptr, KeyOf("Other"));
    Step();
    EXPECT_TRUE(button->ActiveSelf()) << "another row's model";
}

TEST_F(BindersTest, RetriesOfAPartlyBoundBinderCountItsModelsOnce) {
    const auto docked = m_provider->Add<BoolModel>("Docked", true);
    const auto object = SceneObject::Create("Binder");
    object->SetActive(false);
    const auto binder = object->AddComponent<MultiKeysVisibilityBinder>();
    binder->DataKeyList = {KeyOf("Docked"), KeyOf("Damaged")};
    binder->InvertKeys = {false, true};
    binder->Target = SceneObject::Create("Target");
    binder->Target->SetActive(false);
    object->SetActive(true);
    Step();
    // Docked is there and Damaged is not, so binding stays incomplete and is tried again. Every
    // attempt meets Docked anew, and the count has to remain 1: a surplus registration would
    // survive the single Unbind below and keep the count above 0.
    EXPECT_FALSE(binder->Bind());
    EXPECT_EQ(docked->BinderCount(), 1);

    m_provider->Add<BoolModel>("Damaged", false);
    // With both models there the binding completes. Docked is true, and Damaged is false and
    // inverted, so both conditions hold and the target shows.
    EXPECT_TRUE(binder->Bind());
    EXPECT_TRUE(binder->Target->ActiveSelf());
    binder->Unbind();
    EXPECT_EQ(docked->BinderCount(), 0);
    EXPECT_EQ(binder->DataKeysAsString(), "Docked; Damaged; ") << "as the diagnostics name its keys";
    EXPECT_EQ(SceneObject::Create("Keyless")->AddComponent<MultiKeysVisibilityBinder>()->DataKeysAsString(), "<empty>");
    // The description joins several keys with a bar, where the diagnostics string puts a semicolon
    // after each. A key passed in by the caller takes the place of the binder's own, and a null
    // binder gets a sentence instead of a crash in the logging.
    EXPECT_EQ(UICoreLogUtils::BinderDescription(binder),
              " Binder: MultiKeysVisibilityBinder. Key:Docked|Damaged /Binder");
    EXPECT_EQ(UICoreLogUtils::BinderDescription(binder, KeyOf("Hull")),
              " Binder: MultiKeysVisibilityBinder. Key:Hull /Binder");
    EXPECT_EQ(UICoreLogUtils::BinderDescription(nullptr), "Binder is null or destroyed");
}

// A key without its model hides the target whatever the others say: at the start, and once a model it had goes.
TEST_F(BindersTest, AMultiKeyVisibilityWithAKeyUnboundHidesItsTarget) {
    m_provider->Add<BoolModel>("Docked", true);
    const auto object = SceneObject::Create("Binder");
    object->SetActive(false);
    const auto binder = object->AddComponent<MultiKeysVisibilityBinder>();
    binder->DataKeyList = {KeyOf("Docked"), KeyOf("Damaged")};
    binder->InvertKeys = {false, true};
    binder->Target = SceneObject::Create("Target");
    object->SetActive(true);
    Step();
    // Damaged is inverted, so a missing model read as false would let the target show. This binder
    // shows nothing until all of its keys are bound; the target started out active, so hiding it
    // is the binder's doing.
    EXPECT_FALSE(binder->Target->ActiveSelf()) << "no model for Damaged yet";

    const auto damaged = m_provider->Add<BoolModel>("Damaged", false);
    ASSERT_TRUE(binder->Bind());
    EXPECT_TRUE(binder->Target->ActiveSelf());
    binder->Unbind();
    EXPECT_FALSE(binder->Target->ActiveSelf()) << "unbound";
}

TEST_F(BindersTest, ChainedConditionsShowOnlyTheFirstThatHolds) {
    const auto hull = m_provider->Add<IntModel>("Hull", 100);
    m_provider->Add<BoolModel>("Docked", true);
    const auto object = SceneObject::Create("Binder");
    object->SetActive(false);
    const auto repair = SceneObject::Create("Repair");
    const auto launch = SceneObject::Create("Launch");
    ConditionInfo isDamaged;
    isDamaged.ConditionType = ConditionInfo::Type::Expression;
    isDamaged.Expression.Expression = "[0] < 50";
    isDamaged.Expression.DataKeys.emplace_back().DataKey = KeyOf("Hull");
    ConditionInfo isDocked;
    isDocked.DataKey.DataKey = KeyOf("Docked");
    // The last value of the first entry is the index of the entry to try next. At a hull of 100,
    // "[0] < 50" fails, so the chain moves on to entry 1, where Docked holds and Launch shows.
    object->AddComponent<AdvancedVisibilityBinder>()->BinderInfoList = {{{{{isDamaged}}}, {{repair}}, 1},
                                                                        {{{{isDocked}}}, {{launch}}}};
    object->SetActive(true);
    Step();
    EXPECT_FALSE(repair->ActiveSelf());
    EXPECT_TRUE(launch->ActiveSelf());

    // Docked is still true, but the first entry holds now and ends the chain, so the target of the
    // second must be hidden and not merely left as it was.
    hull->SetValue(10);
    Step();
    EXPECT_TRUE(repair->ActiveSelf());
    EXPECT_FALSE(launch->ActiveSelf());
}

TEST_F(BindersTest, ConditionsHoldByTheirKindAndAChainShowsItsFirstThatHolds) {
    m_provider->Add<IntModel>("Hull", 10);
    m_provider->Add<BoolModel>("Docked", true);
    const auto key = [](const char* name, bool invert = false) {
        ConditionInfo condition;
        condition.DataKey.DataKey = KeyOf(name);
        condition.Invert = invert;
        return condition;
    };
    // The expression gets both keys in a fixed order: [0] is Hull with 10 and [1] is Missing,
    // which has no model and reads as an empty text. The invert flag is set here to show that it
    // has no effect on an expression.
    const auto expression = [](const char* text, bool invert = false) {
        ConditionInfo condition;
        condition.ConditionType = ConditionInfo::Type::Expression;
        condition.Expression.Expression = text;
        condition.Expression.DataKeys.emplace_back().DataKey = KeyOf("Hull");
        condition.Expression.DataKeys.emplace_back().DataKey = KeyOf("Missing");
        condition.Invert = invert;
        return condition;
    };
    using Groups = std::vector<ConditionsGroup>;
    // Conditions inside a group must all hold, and one group that holds is enough. That explains
    // the first two cases: no group at all means nothing holds, while a group without conditions
    // has none that fails. An expression that does not parse counts as not holding.
    const struct {
        const char* Case;
        std::vector<Groups> Chain;  // each one the next of the one before
        std::vector<bool> Shown;
        bool InvertTargets = false;
    } cases[] = {
        {"no groups", {{}}, {false}},
        {"an empty group", {{{}}}, {true}},
        {"a key", {{{{key("Docked")}}}}, {true}},
        {"an inverted key", {{{{key("Docked", true)}}}}, {false}},
        {"an inverted key without a model", {{{{key("Missing", true)}}}}, {true}},
        {"a key without a model", {{{{key("Missing")}}}}, {false}},
        {"all of a group", {{{{key("Docked"), key("Missing")}}}}, {false}},
        {"any group", {{{{key("Docked", true)}}, {{key("Docked")}}}}, {true}},
        {"an expression, not inverted", {{{{expression("[0] > 5", true)}}}}, {true}},
        {"a parameter without a model", {{{{expression("[1] == \"\"")}}}}, {true}},
        {"an expression that does not parse", {{{{expression("[0] >")}}}}, {false}},
        {"inverted targets", {{}, {{}}}, {true, false}, true},
        {"a chain whose first holds", {{{}}, {{}}, {{}}}, {true, false, false}},
        {"a chain whose second holds", {{}, {{}}, {{}}}, {false, true, false}},
    };
    for (const auto& each : cases) {
        const auto object = SceneObject::Create("Binder");
        object->SetActive(false);
        std::vector<BinderInfo> chain;
        std::vector<Ref<SceneObject>> targets;
        for (size_t i = 0; i < each.Chain.size(); ++i) {
            targets.push_back(SceneObject::Create("Target"));
            targets.back()->SetActive(!each.Shown[i]);  // so that a target left alone shows the fault
            // Each entry points to the one after it, and -1 marks the end of the chain.
            chain.push_back({each.Chain[i],
                             {{targets.back(), each.InvertTargets}},
                             i + 1 < each.Chain.size() ? static_cast<int>(i + 1) : -1});
        }
        object->AddComponent<AdvancedVisibilityBinder>()->BinderInfoList = chain;
        object->SetActive(true);
        Step();
        std::vector<bool> shown;
        for (const auto& target : targets) shown.push_back(target->ActiveSelf());
        EXPECT_EQ(shown, each.Shown) << each.Case;
    }
}

TEST_F(BindersTest, TruncationKeepsWholeCharactersAndWords) {
    // The first case uses a letter that takes two bytes in UTF-8, so a cut by bytes could split
    // one. When not even the dots fit they are shown all the same; a cut by words goes back to the
    // last whole word, from "Third ho" to "Third"; and a single word that is too long is left
    // whole, as there is no earlier word to go back to.
    const struct {
        TruncateTypeEnum Type;
        const char* Text;
        const char* Fitting;
        const char* Shown;
    } cases[] = {{TruncateTypeEnum::Character, "ЖЖЖЖЖЖЖЖ", "ЖЖЖ...", "ЖЖЖ..."},
                 {TruncateTypeEnum::Character, "Fleet", "i", "..."},
                 {TruncateTypeEnum::Word, "Third home fleet", "Third ho...", "Third..."},
                 {TruncateTypeEnum::Word, "Dreadnought", "Dread", "Dreadnought"}};
    const auto name = m_provider->Add<StringModel>("Name");
    const auto binder = AddLabel("Name");
    const auto label = binder->GetComponent<CanvasText>();
    for (const auto& each : cases) {
        binder->TruncateType = each.Type;
        // The width is measured from the text that should just fit, so the case does not depend on
        // the font's figures. The half unit on top keeps rounding from making it too narrow. It is
        // set before the new value, because the text is cut when the binder writes it.
        label->GetRectTransform()->SetSizeAlong(0, label->MeasureWidth(each.Fitting) + 0.5f);
        name->SetValue(each.Text);
        Step();
        EXPECT_EQ(label->Text(), each.Shown);
    }
}

TEST_F(BindersTest, CountdownsRunDownToZeroAndStayThere) {
    // The extra half second absorbs the moments that pass before the first step, so the remaining
    // time is still shown as 65 whole seconds, 01m05s.
    m_provider->Add<LongModel>("End", ServerTimeUtil::Instance().ServerTimeMillis() + 65'500);
    const auto timer = AddLabel<TimerLabelBinder>("End");
    timer->BoundTimeType = TimeType::UTC;
    Step();
    EXPECT_EQ(TextOf(timer), "01m05s");
    // 300 frames of a quarter second are 75 seconds, well past the end. The difference is negative
    // by then, and the label has to hold at 00s.
    Step(300, 0.25);
    EXPECT_EQ(TextOf(timer), "00s");
}

// A timer or a duration writes its text on whichever text widget its object carries: a world text in the world, a
// rich text on a canvas; a timer's slider fills with the clock from the timer's start to its end.
TEST_F(BindersTest, TimersAndDurationsWriteOnAWorldTextOrARichTextAndATimersSliderFillsWithTheClock) {
    const int64_t now = ServerTimeUtil::Instance().ServerTimeMillis();
    m_provider->Add<LongModel>("End", now + 65'500);
    // 3,725,000 milliseconds are 1 hour, 2 minutes and 5 seconds. Only the two largest units are
    // written, so the seconds are missing from "01h02m".
    const auto span = m_provider->Add<LongModel>("Span", 3'725'000);
    // The lambda takes its binder and widget as template arguments that cannot be deduced, hence
    // the calls through template operator() below. The widget is added first, so that it is there
    // for the binder, and the result is widened to Component so that different binders fit in one
    // table.
    const auto make = []<class Binder, class Widget>(std::string_view key) {
        const auto object = SceneObject::Create("Text");
        object->AddComponent<Widget>();
        const auto binder = object->AddComponent<Binder>();
        binder->DataKey = KeyOf(key);
        return Ref<Component>(binder);
    };
    const auto timer = [&]<class Binder, class Widget>() {
        const auto binder = make.template operator()<Binder, Widget>("End");
        binder.template CastTo<Binder>()->BoundTimeType = TimeType::UTC;
        return binder;
    };
    const struct {
        const char* Kind;
        Ref<Component> Binder;
        const char* Shown;
    } cases[] = {
        {"TimerWorldTextBinder", timer.template operator()<TimerWorldTextBinder, WorldText>(), "01m05s"},
        {"TimerRichTextBinder", timer.template operator()<TimerRichTextBinder, CanvasText>(), "01m05s"},
        {"TimeSpanWorldTextBinder", make.template operator()<TimeSpanWorldTextBinder, WorldText>("Span"), "01h02m"},
        {"TimeSpanRichTextBinder", make.template operator()<TimeSpanRichTextBinder, CanvasText>("Span"), "01h02m"},
    };
    Step();
    for (const auto& each : cases) EXPECT_EQ(each.Binder->GetComponent<TextWidget>()->Text(), each.Shown) << each.Kind;
    span->SetValue(5'000);
    // 75 seconds pass. The timers run out and stand at 00s, while a duration is a fixed amount and
    // keeps its new 5 seconds however much time goes by.
    Step(300, 0.25);
    for (const auto& each : cases) {
        const bool isTimer = String(each.Kind).StartsWith("Timer");
        EXPECT_EQ(each.Binder->GetComponent<TextWidget>()->Text(), isTimer ? "00s" : "05s") << each.Kind;
    }

    const int64_t start = ServerTimeUtil::Instance().ServerTimeMillis() - 1'000;
    const auto progress = m_provider->Add<BoundedTimerModel>("Progress");
    // The timer began a second ago and lasts four, so the slider's maximum is its length of 4,000
    // milliseconds and its value starts at 1,000 or a little more. The upper bound makes sure that
    // there is still room for it to move afterwards.
    progress->SetByStartAndEndTime(start, start + 4'000);
    const auto object = SceneObject::Create("Bar");
    const auto slider = object->AddComponent<Slider>();
    const auto bar = object->AddComponent<TimerSliderBinder>();
    bar->Slider = slider;
    bar->DataKey = KeyOf("Progress");
    Step();
    EXPECT_EQ(slider->MaxValue(), 4'000);
    EXPECT_GE(slider->GetValue(), 1'000);
    EXPECT_LT(slider->GetValue(), 4'000);
    const float first = slider->GetValue();
    Step(2, 0.25);
    EXPECT_GT(slider->GetValue(), first) << "the slider follows the clock each frame";
}

// A colour binder colours each graphic or world sprite that it lists: by a flag (turned round by Inverse), by an
// expression over its keys, or with a model's own colour.
// A group of keys holds when each key's value differs from its own invert flag; a key without a model is false.
TEST_F(BindersTest, AGroupOfKeysHoldsWhenEachKeyDiffersFromItsInvert) {
    m_provider->Add<BoolModel>("Docked", true);
    ConditionInfo docked, missing;
    docked.DataKey.DataKey = KeyOf("Docked");
    missing.DataKey.DataKey = KeyOf("Missing");
    const auto object = SceneObject::Create("Binder");
    object->SetActive(false);
    const auto binder = object->AddComponent<AdvancedVisibilityBinder>();
    // The binder has no targets; it is here to bind the two conditions to their models. Their keys
    // are read back after the step, because a key info that was not bound could not tell a true
    // model from a missing one.
    binder->BinderInfoList = {{{{{docked, missing}}}, {}}};
    object->SetActive(true);
    Step();
    const auto& bound = binder->BinderInfoList[0].ConditionsGroups[0].Conditions;
    // Works on a copy of the bound key, so one pair of bindings serves all the cases, and turning
    // a copy round leaves the binder's own conditions as they were.
    const auto key = [&](size_t which, bool invert) {
        DataKeyInfo info = bound[which].DataKey;
        info.Invert = invert;
        return info;
    };
    // A key holds when its value differs from its flag. Inverted, the true key compares true with
    // true and fails, while the one without a model compares false with true and holds. A group of
    // no keys has none that fails.
    const struct {
        const char* Case;
        std::vector<DataKeyInfo> Keys;
        bool Holds;
    } cases[] = {
        {"no keys", {}, true},
        {"a true key", {key(0, false)}, true},
        {"a true key inverted", {key(0, true)}, false},
        {"a key without a model", {key(1, false)}, false},
        {"a key without a model inverted", {key(1, true)}, true},
        {"both holding", {key(0, false), key(1, true)}, true},
        {"one failing", {key(0, false), key(1, false)}, false},
    };
    for (const auto& each : cases) EXPECT_EQ(DataKeyGroup{each.Keys}.Evaluate(), each.Holds) << each.Case;
}

// An expression binder's key that names no model, left empty in its list, is the empty text in its expression.
TEST_F(BindersTest, AnExpressionBindersKeyWithoutAModelIsAnEmptyText) {
    m_provider->Add<IntModel>("Hull", 10);
    for (const auto& [expression, shown] :
         {std::pair("[0] == 10 && [1] == \"\"", true), std::pair("[1] != \"\"", false)}) {
        const auto object = SceneObject::Create("Binder");
        object->SetActive(false);
        const auto binder = object->AddComponent<BooleanExpressionVisibilityBinder>();
        binder->UseMultipleDataKeys = true;
        binder->DataKeyList = {KeyOf("Hull"), UIDataKeyRoot()};
        binder->Expression = expression;
        const auto target = SceneObject::Create("Target");
        // The target starts in the opposite state, so the check passes only if the binder really
        // wrote to it.
        target->SetActive(!shown);
        binder->TargetList = {{target}};
        object->SetActive(true);
        Step();
        EXPECT_EQ(target->ActiveSelf(), shown) << expression;
    }
}

// A flag turns round only the key it stands for; a binder's turning round and a target's each flip what the target
// shows.
TEST_F(BindersTest, VisibilityFlagsTurnRoundOnlyWhatTheyStandFor) {
    m_provider->Add<BoolModel>("Docked", false);
    const auto damaged = m_provider->Add<BoolModel>("Damaged", true);
    const auto object = SceneObject::Create("Binder");
    object->SetActive(false);
    const auto keys = object->AddComponent<MultiKeysVisibilityBinder>();
    keys->DataKeyList = {KeyOf("Docked"), KeyOf("Damaged")};
    // There is one flag for two keys. A key beyond the end of the flag list counts as not
    // inverted: Docked is false and turned round, Damaged is true as it is, so the target shows
    // until Damaged goes false.
    keys->InvertKeys = {true};
    keys->Target = SceneObject::Create("Warning");
    keys->Target->SetActive(false);
    object->SetActive(true);
    Step();
    EXPECT_TRUE(keys->Target->ActiveSelf()) << "undocked, and damaged as it is";
    damaged->SetValue(false);
    Step();
    EXPECT_FALSE(keys->Target->ActiveSelf()) << "the second key is not turned round";

    const auto single = SceneObject::Create("Single")->AddComponent<VisibilityBinder>();
    single->DataKey = KeyOf("Docked");
    single->Inverse = true;
    single->Target = SceneObject::Create("Undocked");
    single->Target->SetActive(false);
    Step();
    EXPECT_TRUE(single->Target->ActiveSelf()) << "shown while not docked";

    m_provider->Add<IntModel>("Hull", 10);
    const auto expression = SceneObject::Create("Expression")->AddComponent<BooleanExpressionVisibilityBinder>();
    expression->DataKey = KeyOf("Hull");
    expression->Expression = "[0] == 10";
    expression->Inverse = true;
    const auto turned = SceneObject::Create("Turned"), plain = SceneObject::Create("Plain");
    turned->SetActive(false);
    // The expression is true, and the binder's Inverse makes it false. The first target turns that
    // round once more and shows, the second takes it as it is and hides. The entry without an
    // object is passed over when showing, yet it keeps its place in GetTargets.
    expression->TargetList = {{turned, true}, {plain, false}, {nullptr, false}};
    Step();
    EXPECT_TRUE(turned->ActiveSelf());
    EXPECT_FALSE(plain->ActiveSelf());
    const IVisibilityBinder& shower = *expression;
    EXPECT_THAT(shower.GetTargets(), testing::ElementsAre(turned, plain, Ref<SceneObject>()))
        << "every entry's, in order";
}

TEST_F(BindersTest, ColourBindersColourTheirGraphicsAndSpritesByAFlagAnExpressionOrAModelsColour) {
    const auto docked = m_provider->Add<BoolModel>("Docked", true);
    const auto hull = m_provider->Add<IntModel>("Hull", 100);
    const auto side = m_provider->Add<ColorModel>("Side", Color::Blue);
    const auto sprite = SceneObject::Create("Sprite")->AddComponent<SpriteRenderer>();
    const auto image = SceneObject::Create("Image")->AddComponent<CanvasImage>();
    const auto two = [&]<class Binder>(const char* key, auto target, bool inverse, const char* expression) {
        const auto binder = SceneObject::Create("Binder")->AddComponent<Binder>();
        binder->GraphicsToChange = {target};
        binder->TrueColor = Color::Red;
        binder->FalseColor = Color::Green;
        binder->Inverse = inverse;
        // Expression exists only on the binders derived from ExpressionBinder, and if constexpr
        // leaves the assignment out for the plain flag binder, which would not compile with it.
        if constexpr (std::is_base_of_v<ExpressionBinder, Binder>) binder->Expression = expression;
        binder->DataKey = KeyOf(key);
        return binder;
    };
    const auto flagSprite = SceneObject::Create("FlagSprite")->AddComponent<SpriteRenderer>();
    two.template operator()<BooleanColorBinderSprite>("Docked", flagSprite, true, "");
    two.template operator()<BooleanExpressionColorBinder>("Hull", image, false, "[0] < 50");
    two.template operator()<BooleanExpressionColorBinderSprite>("Hull", sprite, true, "[0] < 50");
    const auto direct = SceneObject::Create("Direct")->AddComponent<SpriteRenderer>();
    const auto binder = direct->GetSceneObject()->AddComponent<DirectColorBinderSprite>();
    binder->GraphicsToChange = {direct};
    binder->DataKey = KeyOf("Side");
    Step();
    // Inverse swaps the two colours. Docked is true and turned round, so the false colour, green,
    // is taken. A hull of 100 fails "[0] < 50", which gives green to the plain binder and red to
    // the inverted one. The changes below flip all three.
    EXPECT_EQ(flagSprite->GetColor(), Color::Green) << "docked, turned round";
    EXPECT_EQ(image->GetColor(), Color::Green) << "the hull is whole";
    EXPECT_EQ(sprite->GetColor(), Color::Red) << "the hull is whole, turned round";
    EXPECT_EQ(direct->GetColor(), Color::Blue);

    docked->SetValue(false);
    hull->SetValue(10);
    side->SetValue(Color::Yellow);
    Step();
    EXPECT_EQ(flagSprite->GetColor(), Color::Red);
    EXPECT_EQ(image->GetColor(), Color::Red);
    EXPECT_EQ(sprite->GetColor(), Color::Green);
    EXPECT_EQ(direct->GetColor(), Color::Yellow);
}

// A flag's binders: one lets its widget take input while the flag holds (or, turned round, while it does not), one
// offers the flag to other components at every refresh.
TEST_F(BindersTest, AFlagLetsAWidgetTakeInputOrIsOfferedToOtherComponentsAtEveryRefresh) {
    const auto docked = m_provider->Add<BoolModel>("Docked", false);
    const auto launch = SceneObject::Create("Launch")->AddComponent<Button>();
    launch->GetSceneObject()->AddComponent<InteractivityBinder>()->DataKey = KeyOf("Docked");
    const auto repair = SceneObject::Create("Repair")->AddComponent<Button>();
    const auto inverse = repair->GetSceneObject()->AddComponent<InteractivityBinder>();
    inverse->Inverse = true;
    inverse->DataKey = KeyOf("Docked");
    const auto flag = SceneObject::Create("Flag")->AddComponent<GenericBoolBinder>();
    flag->DataKey = KeyOf("Docked");
    std::vector<bool> offered;
    flag->ValueChanged += [&](bool value) { offered.push_back(value); };
    Step();
    EXPECT_FALSE(launch->Interactable());
    EXPECT_TRUE(repair->Interactable());
    docked->SetValue(true);
    Step();
    EXPECT_TRUE(launch->Interactable());
    EXPECT_FALSE(repair->Interactable());
    // The value has not changed, but a rebind is a refresh too. That is the third entry in the
    // list: false from the first binding, true from the change, and true again from here.
    flag->Rebind();
    EXPECT_TRUE(static_cast<bool>(*flag));
    EXPECT_EQ(offered, (std::vector<bool>{false, true, true}));
}

TEST_F(BindersTest, AFactionsNameGivesTheAnimatorItsFactionsControllerAndAnyOtherTheDefault) {
    const auto faction = m_provider->Add<StringModel>("Faction", "Dominion");
    const auto graph = [](const char* name) {
        auto graph = Make<Engine::AnimationGraph>();
        graph->States.push_back({name});
        return graph;
    };
    const auto banner = SceneObject::Create("Banner");
    banner->SetActive(false);
    const auto animator = banner->AddComponent<Engine::Animator>();
    const auto overrider = banner->AddComponent<FactionAnimationOverrider>();
    overrider->DefaultController = graph("neutral");
    overrider->DominionController = graph("dominion");
    overrider->CommonwealthController = graph("commonwealth");
    overrider->DataKey = KeyOf("Faction");
    banner->SetActive(true);
    // The names are compared exactly, so "dominion" in lower case counts as unknown. An unknown or
    // empty name puts the default back and does not keep the previous controller, which matters
    // because every row follows another one's result.
    const struct {
        const char* faction;
        Ref<Engine::AnimationGraph> controller;
    } cases[] = {{"Dominion", overrider->DominionController},
                 {"Insurgency", overrider->CommonwealthController},
                 {"None", overrider->DefaultController},
                 {"", overrider->DefaultController},
                 {"dominion", overrider->DefaultController}};
    for (const auto& c : cases) {
        faction->SetValue(c.faction);
        Step();
        EXPECT_EQ(animator->Graph(), c.controller) << "\"" << c.faction << "\"";
    }

    // Without an animator on its object it does nothing.
    LogCapture log;
    const auto bare = SceneObject::Create("Bare")->AddComponent<FactionAnimationOverrider>();
    bare->DataKey = KeyOf("Faction");
    faction->SetValue("Dominion");
    Step(2);
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

/// Binders whose texts come from a language file, which is read only when a test asks for it.
class TextBindersTest : public BindersTest {
protected:
    // The localization service is registered before any binder exists, but no language is set yet.
    // That lets a case look at a text both before and after the file is read.
    TextBindersTest() { m_services->Register<ILocalizationService>(m_texts); }

    void ReadTexts() {
        // Choosing the language only starts the reading, and the manager becomes ready some frames
        // later, so the engine has to be stepped until then.
        m_texts->SetCurrentLanguage(Language::English);
        ASSERT_TRUE(StepUntil([&] { return m_texts->IsReady(); }));
    }

    // The order of these members counts: the content is packed and the bundle manager registered
    // before the localization manager is built from the same services. The file holds the unit
    // letters, the date patterns and the count suffixes that the expected texts of the cases are
    // composed of.
    std::unique_ptr<PackedContent> m_content = PackedContent::FromFiles({{"texts/en-US/bootstrap.yaml", R"(
txt_sent_ago: "Sent {0} ago"
txt_time_daymonthyear_hourminutes: "d MMM yyyy 'at' mm"
txt_time_daymonthyear: "dd/MM/yyyy"
txt_time_hourminutes: "mm:ss"
txt_time_justnow: "Just now"
txt_time_minutes: "m"
txt_time_hours: "h"
txt_time_days: "d"
txt_time_weeks: "w"
txt_fleet: "Home fleet"
txt_crew: "Crew: {0}"
txt_held_dominion: "Held by the Dominion"
txt_held_insurgency: "Held by the Insurgency"
txt_count_thousand: "K"
txt_count_million: "M"
txt_count_billion: "B"
)"}});
    Ref<ScriptedBundles> m_bundles = m_services->Register<IAssetBundleManager>(Make<ScriptedBundles>());
    Ref<BraskLocalizationManager> m_texts = Make<BraskLocalizationManager>(*m_services);
};

TEST_F(TextBindersTest, TimeAgoCountsWholeUnitsOfThePastAndCallsAnyFutureJustNow) {
    ReadTexts();
    constexpr int64_t Minute = 60'000;
    // Each age is cut down to whole units of the largest that fits: 5 minutes 59 seconds is 5m, 3
    // hours 10 minutes is 3h and 15 days are 2w. Under a minute, or in the future, there is no
    // number to put in, so the sentence with its placeholder is replaced by "Just now".
    const struct {
        int64_t MillisAgo;
        const char* Shown;
    } cases[] = {{-5 * Minute, "Just now"},
                 {30'000, "Just now"},
                 {5 * Minute + 59'000, "Sent 5m ago"},
                 {3 * 60 * Minute + 10 * Minute, "Sent 3h ago"},
                 {2 * 24 * 60 * Minute, "Sent 2d ago"},
                 {15 * 24 * 60 * Minute, "Sent 2w ago"}};
    const auto sent = m_provider->Add<LongModel>("Sent");
    const auto binder = AddLabel<TimerLabelBinder>("Sent");
    binder->BoundTimeType = TimeType::UTC;
    binder->OutputTimeFormat = TimeFormat::TimeAgo;
    binder->TimeAgoFormatStringId = "txt_sent_ago";
    for (const auto& each : cases) {
        sent->SetValue(ServerTimeUtil::Instance().ServerTimeMillis() - each.MillisAgo);
        Step();
        EXPECT_EQ(TextOf(binder), each.Shown) << each.MillisAgo;
    }
}

// A date is shown in the pattern of its format that the language file holds. Mid-month and within the hour, so that
// the device's time zone changes none of the fields shown.
TEST_F(TextBindersTest, ADateIsShownInThePatternOfItsFormat) {
    ReadTexts();
    const auto sent = m_provider->Add<LongModel>("Sent");
    const auto binder = AddLabel<TimerLabelBinder>("Sent");
    binder->BoundTimeType = TimeType::UTC;
    const int64_t stamp = 1'784'118'645'000;  // 15 July 2026, 12:30:45 UTC
    const std::pair<TimeFormat, const char*> cases[] = {{TimeFormat::YearMonthDayTime, "15 Jul 2026 at 30"},
                                                        {TimeFormat::YearMonthDayOnly, "15/07/2026"},
                                                        {TimeFormat::TimeOfDayOnly, "30:45"}};
    for (const auto& [format, shown] : cases) {
        binder->OutputTimeFormat = format;
        // A new format alone does not refresh the label; a new value does. Adding the format's own
        // number of milliseconds makes the value differ on each pass without moving any field that
        // is shown.
        sent->SetValue(stamp + static_cast<int>(format));
        Step();
        EXPECT_EQ(TextOf(binder), shown) << EnumName(format);
    }
}

TEST_F(TextBindersTest, ALabelShowsItsTextTranslatedAsAParameterOrAbbreviated) {
    ReadTexts();
    // The digit types treat the rest differently. To4Digits rounds, so 12.346 thousand becomes
    // 12.35K. The two longer ones cut off: 1,234.599 thousand becomes 1,234.5K where rounding
    // would give 1,234.6K, and 1,999.999 million stays 1,999M. A text that is no number passes
    // through unchanged.
    const struct {
        const char* Value;
        bool IsId;
        bool IsParameter;
        TruncateNumberType Abbreviation;
        const char* Shown;
    } cases[] = {
        {"Scout", false, false, TruncateNumberType::None, "Scout"},
        {"txt_fleet", true, false, TruncateNumberType::None, "Home fleet"},
        {"12", false, true, TruncateNumberType::None, "Crew: 12"},
        {"12346", false, false, TruncateNumberType::To4Digits, "12.35K"},
        {"Scout", false, false, TruncateNumberType::To4Digits, "Scout"},
        {"1234599", false, false, TruncateNumberType::To7Digits, "1,234.5K"},
        {"1999999999", false, false, TruncateNumberType::To9Digits, "1,999M"},
    };
    for (int i = 0; const auto& each : cases) {
        // Each case gets a model and a label of its own, so no text or setting is carried over
        // from the one before.
        const std::string key = fmt::format("Value{}", i++);
        m_provider->Add<StringModel>(key, each.Value, each.IsId);
        const auto binder = AddLabel(key);
        binder->IsBindingAParameter = each.IsParameter;
        binder->BaseStringId = "txt_crew";
        binder->NumberTruncateType = each.Abbreviation;
        Step();
        EXPECT_EQ(TextOf(binder), each.Shown) << each.Value;
    }

    // Several keys are only ever the parameters of a text.
    m_provider->Add<StringModel>("First", "1");
    m_provider->Add<StringModel>("Second", "2");
    const auto object = SceneObject::Create("Label");
    object->SetActive(false);
    object->AddComponent<CanvasText>()->SetText("Before");
    const auto multi = object->AddComponent<LabelBinder>();
    multi->UseMultipleDataKeys = true;
    multi->DataKeyList = {KeyOf("First"), KeyOf("Second")};
    object->SetActive(true);
    Step();
    // Several keys have no single text to show, so the label is left alone until the values are
    // declared to be parameters. The sentence has just {0}, so the first value goes in and the
    // second is unused.
    EXPECT_EQ(TextOf(multi), "Before");
    multi->IsBindingAParameter = true;
    multi->SetStringId("txt_crew");
    EXPECT_EQ(TextOf(multi), "Crew: 1");
}

// A world text has no rectangle to fit: it is cut only to a width that it is given; a rich text cuts itself.
// A number field shows its number abbreviated, and plain from the frame it is focused until it lets go of the focus.
// A dropdown offers one option per entry of its selection list, in the player's words where an entry is a text id,
// with the list's choice chosen; picking an option sends "Set" with its position, and a change of the list sends none.
TEST_F(TextBindersTest, ADropdownOffersItsListInThePlayersWordsAndSendsTheOptionPicked) {
    // The texts go straight into the table, so this case does not need the language file.
    m_texts->LocalizedTextTable().AddTable({{"txt_week", "This week"}, {"txt_all", "All time"}});
    const auto ranges = m_provider->Add<SelectionListModel>("Ranges");
    const auto entry = [](const char* text, bool localized) {
        const auto model = StringModel::Create(text, text);
        model->SetRequiresLocalization(localized);
        return Ref<ModelBase>(model);
    };
    ranges->SetRange({entry("txt_week", true), entry("txt_all", true), entry("Season 3", false)});
    ranges->SetSelectedIndex(2);
    std::vector<int> sent;
    // The handler notes the position that an action carries. It stands in for whatever would
    // answer the choice, and the list model is not asked here what it made of it.
    m_provider->HandleAction("Set", ranges,
                             [&](const Values& parameters) { sent.push_back(parameters.at(0).As<int>()); });
    const auto object = SceneObject::Create("Range");
    object->SetActive(false);
    const auto dropdown = object->AddComponent<Dropdown>();
    object->AddComponent<DropdownControl>()->DataKey = KeyOf("Ranges");
    object->SetActive(true);
    Step();
    std::vector<String> shown;
    for (const auto& option : dropdown->Options()) shown.push_back(option.Text);
    EXPECT_EQ(shown, (std::vector<String>{"This week", "All time", "Season 3"}));
    EXPECT_EQ(dropdown->GetValue(), 2);
    // Whatever was sent while the screen was set up is dropped, so the check below concerns the
    // pick alone.
    sent.clear();

    dropdown->SetValue(1);
    Step();
    EXPECT_EQ(sent, std::vector<int>{1});
    // Replacing the options moves the dropdown's own value from 1 to 0. If the control took that
    // for a pick by the player, it would send the position back to the model that has just set it.
    ranges->SetRange({entry("txt_all", true), entry("Season 4", false)});
    ranges->SetSelectedIndex(0);
    Step();
    EXPECT_EQ(dropdown->Options().size(), 2u);
    EXPECT_EQ(dropdown->GetValue(), 0);
    EXPECT_EQ(sent, std::vector<int>{1}) << "the list's own change sends nothing";

    // Each entry of the list must be a plain value.
    const auto nested = m_provider->Add<SelectionListModel>("Nested");
    // A collection is not a plain value and has no text that an option could show. The control
    // reports the whole list once, and the count of exactly 1 also rules out a message in every
    // frame.
    nested->SetRange({Make<NamedModelCollection>("Group")});
    const LogCapture log;
    const auto broken = SceneObject::Create("Broken");
    broken->SetActive(false);
    broken->AddComponent<Dropdown>();
    broken->AddComponent<DropdownControl>()->DataKey = KeyOf("Nested");
    broken->SetActive(true);
    Step();
    EXPECT_EQ(log.Count("DropdownControl requires a list of primitive models"), 1);
}

TEST_F(TextBindersTest, ANumberFieldIsAbbreviatedExceptWhileThePlayerEditsIt) {
    ReadTexts();
    const auto object = SceneObject::Create("Amount");
    const auto field = object->AddComponent<FormattedInputField>();
    field->NumberTruncateType = TruncateNumberType::To4Digits;
    // Four settings in a row on an idle field: a text that is no number stays as it is, seven and
    // nine digits cut the rest off, and four digits round it.
    field->SetTextAndFormat("Scout");
    EXPECT_EQ(field->Text(), "Scout");
    field->NumberTruncateType = TruncateNumberType::To7Digits;
    field->SetTextAndFormat("1234599");
    EXPECT_EQ(field->Text(), "1,234.5K");
    field->NumberTruncateType = TruncateNumberType::To9Digits;
    field->SetTextAndFormat("1999999999");
    EXPECT_EQ(field->Text(), "1,999M");
    field->NumberTruncateType = TruncateNumberType::To4Digits;
    field->SetTextAndFormat("12346");
    EXPECT_EQ(field->Text(), "12.35K");

    field->OnSelect();
    // The plain number appears with the frame after the selection. The field has kept the full
    // 12346; it could not be recovered from 12.35K.
    StepFrames(1);
    EXPECT_EQ(field->Text(), "12346");
    field->SetTextAndFormat("12347");
    EXPECT_EQ(field->Text(), "12347") << "not under the player's hands";
    field->SetText("2500000");
    // Letting go formats immediately, without a frame in between, and works on what was typed and
    // not on the value that was set before.
    field->OnDeselect();
    EXPECT_EQ(field->Text(), "2.50M");

    field->OnSelect();
    StepFrames(1);
    EXPECT_EQ(field->Text(), "2500000");
    // Deactivating the object ends an edit just as a deselection does. Without that the field
    // would come back showing the plain number with nobody editing it.
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(field->Text(), "2.50M") << "disabled while edited";

    // Return ends the edit while the field stays selected.
    const auto events = SceneObject::Create("Events")->AddComponent<EventSystem>();
    // From here on the selection comes from an event system and not from a direct call, because
    // the point is that the object remains the selected one after Return while the text is
    // abbreviated again.
    events->SetSelectedObject(object);
    StepFrames(1);
    ASSERT_EQ(field->Text(), "2500000");
    PressKey(Key::Return);
    EXPECT_EQ(events->SelectedObject(), object);
    EXPECT_EQ(field->Text(), "2.50M");
}

TEST_F(TextBindersTest, WorldTextsCutToTheirGivenWidthAndRichTextsCutThemselves) {
    const auto name = m_provider->Add<StringModel>("Name", "Third home fleet");
    const auto object = SceneObject::Create("WorldLabel");
    const auto label = object->AddComponent<WorldText>();
    const auto binder = object->AddComponent<WorldTextBinder>();
    binder->DataKey = KeyOf("Name");
    binder->TruncateType = TruncateTypeEnum::Word;
    // A negative width means no limit and leaves the text whole, while 0 is a real width in which
    // nothing fits. The third is measured from "Third ho..." with a little to spare, and the cut
    // by words then goes back to "Third...".
    const struct {
        float MaxWidth;
        String Shown;
    } cases[] = {{-1, "Third home fleet"}, {0, ""}, {label->MeasureWidth("Third ho...") + 0.01f, "Third..."}};
    for (const auto& each : cases) {
        binder->MaxWidth = each.MaxWidth;
        // Setting the text to empty first makes the second assignment a change, so the binder
        // writes again and applies the new width.
        name->SetValue("");
        Step();
        name->SetValue("Third home fleet");
        Step();
        EXPECT_EQ(label->Text(), each.Shown) << each.MaxWidth;
    }

    const Ref<TextBinderBase> richTexts[] = {AddLabel<RichTextBinder>("Name"), AddLabel<RichTextCanvasBinder>("Name")};
    for (const auto& rich : richTexts) {
        rich->TruncateType = TruncateTypeEnum::Character;
        // Ten units are far too narrow for the text. A binder that cut the text itself would
        // shorten it here; this one passes it on whole and switches the widget to one line that it
        // truncates while laying it out.
        rich->GetComponent<CanvasText>()->GetRectTransform()->SetSizeAlong(0, 10);
    }
    Step();
    for (const auto& rich : richTexts) {
        const auto richLabel = rich->GetComponent<CanvasText>();
        EXPECT_EQ(richLabel->Text(), "Third home fleet") << "the widget cuts it as it lays it out";
        EXPECT_FALSE(richLabel->WordWrap());
        EXPECT_EQ(richLabel->Overflow(), TextOverflow::Truncate);
    }
}

TEST_F(TextBindersTest, LinksThatTheGameFollowsAreDecoratedAndOthersKeepTheirText) {
    m_services->Register<INavigationFlowService>(Make<NavigationFlowService>(*m_services));
    const auto object = SceneObject::Create("Mail");
    object->AddComponent<CanvasText>();
    const auto links = object->AddComponent<RichTextCanvasHyperlinkDelegate>();
    links->LinkSpriteName = "external";
    // A goto link is coloured and underlined, and a web link gets the sprite as well. An address
    // of another scheme and a link without its closing tag come back unchanged, since decorating
    // them would promise a target or break the markup. With the three switches off, links of
    // either kind are left as they are.
    const struct {
        bool Plain;
        const char* Text;
        const char* Shown;
    } cases[] = {
        {false, "No links here", "No links here"},
        {false, R"(See <link="goto://base">your base</link>.)",
         R"(See <link="goto://base"><color=#FFEB04><u>your base</u></color></link>.)"},
        {false, R"(<link="https://brask.example/news">News</link> and <link="goto://mail">mail</link>)",
         R"(<link="https://brask.example/news"><color=#FFEB04><u>News</u><sprite name="external" tint="1"></color></link> and <link="goto://mail"><color=#FFEB04><u>mail</u></color></link>)"},
        {false, R"(<link="ftp://old">Old</link>)", R"(<link="ftp://old">Old</link>)"},
        {false, R"(<link="goto://base">cut)", R"(<link="goto://base">cut)"},
        {true, R"(<link="https://brask.example">Site</link>)", R"(<link="https://brask.example">Site</link>)"},
    };
    for (const auto& each : cases) {
        links->ApplyUnderline = links->ApplyLinkColor = links->ApplyLinkSprite = !each.Plain;
        EXPECT_EQ(links->ProcessText(each.Text), each.Shown) << each.Text;
    }

    // The binder hands its text through the delegate.
    m_provider->Add<StringModel>("Body", R"(<link="goto://base">Home</link>)");
    // The delegate component sits on the same object, but it is not assigned to the binder. The
    // binder does not go looking for it and writes the markup as the model holds it.
    const auto binder = object->AddComponent<RichTextCanvasBinder>();
    binder->DataKey = KeyOf("Body");
    binder->Bind();
    EXPECT_EQ(TextOf(binder), R"(<link="goto://base">Home</link>)") << "no delegate set";
}

// A tap on a link of the text follows the link; a tap beside it follows nothing.
TEST_F(TextBindersTest, ATapOnALinkFollowsIt) {
    // The recording service takes the place of the real navigation, so following a link leaves an
    // entry in a list instead of opening a page.
    const auto links = m_services->Register<INavigationFlowService>(Make<RecordingLinks>());
    SceneObject::Create("Events")->AddComponent<EventSystem>();
    const auto canvas = RectTransform::Create("Canvas");
    canvas->GetSceneObject()->AddComponent<Canvas>();
    const auto body = RectTransform::Create("Body", canvas->GetSceneObject());
    body->SetSizeDelta({600, 100});
    const auto text = body->GetSceneObject()->AddComponent<RichCanvasText>();
    text->SetText(R"(<link="goto://base">Home</link> and nowhere else)");
    body->GetSceneObject()->AddComponent<RichTextCanvasHyperlinkDelegate>();
    Step(2);
    // The first line, at the top of the box.
    std::optional<Vector2> onLink, beside;
    // Where the link ends on the line depends on the font, so the line is probed in steps of a
    // hundredth of the width. The reference picks one of the two optionals, and each keeps the
    // first point that was found for it.
    for (float x = 0.01f; x < 1; x += 0.01f) {
        const Vector2 point = UiDriver::PointOn(*body->GetSceneObject(), {x, 0.9f});
        auto& found = text->LinkAt(point) ? onLink : beside;
        if (!found) found = point;
    }
    ASSERT_TRUE(onLink && beside);
    UiDriver ui([this] { Step(); });
    // The miss comes first, while the list is still empty; after the hit, an entry could not be
    // told apart so easily.
    ui.TapAt(*beside);
    EXPECT_EQ(links->Links, Texts{}) << "beside the link";
    ui.TapAt(*onLink);
    EXPECT_EQ(links->Links, Texts{"goto://base"});
}

TEST_F(TextBindersTest, AStringBinderOffersItsTextAtEveryRefreshAndWaitsForTheLanguage) {
    const auto name = m_provider->Add<StringModel>("Name", "Scout");
    const auto binder = SceneObject::Create("Name")->AddComponent<GenericStringBinder>();
    binder->DataKey = KeyOf("Name");
    Texts offered;
    binder->StringValueChanged += [&](const String& text) { offered.push_back(text); };
    Step();
    // The same text again is no change, and two changes within a step are offered once with the
    // last value. So the list has Scout from the first binding, Raider from the step and Raider
    // again from the rebind.
    name->SetValue("Scout");
    name->SetValue("Raider");
    Step();
    binder->Rebind();
    EXPECT_EQ(offered, (Texts{"Scout", "Raider", "Raider"}));

    name->SetValue("txt_fleet");
    // From now on the model's value is a text id. As long as it cannot be translated the binder
    // keeps its previous text and does not hand out the raw id; when the language is ready it
    // refreshes by itself, with no change to the model.
    name->SetRequiresLocalization(true);
    Step();
    EXPECT_EQ(binder->StringValue, "Raider") << "the language is not read yet";
    ReadTexts();
    EXPECT_EQ(binder->StringValue, "Home fleet");
    EXPECT_EQ(binder->ToString(), "Home fleet");
}

// A localizer on a world text or a rich text shows its id's translation once the language is read, and again when
// its id changes.
// The holder's label speaks of the faction that the model names, and keeps its words for a name of neither.
TEST_F(TextBindersTest, AFactionsLabelTakesTheWordsOfTheFactionThatTheModelNames) {
    ReadTexts();
    const auto holder = m_provider->Add<StringModel>("Holder", "Dominion");
    const auto object = SceneObject::Create("Holder");
    object->SetActive(false);
    object->AddComponent<CanvasText>();
    // The binder does not write to the widget directly but gives this localizer another id, so the
    // label has to carry both. The id set here is replaced as soon as the model names a known
    // faction.
    object->AddComponent<LabelLocalizer>()->SetStringId("txt_fleet");
    const auto binder = object->AddComponent<FactionStringIdLabelLocalizer>();
    binder->DataKey = KeyOf("Holder");
    binder->DominionStringId = "txt_held_dominion";
    binder->CommonwealthStringId = "txt_held_insurgency";
    object->SetActive(true);
    // The names that match neither side are placed after different predecessors: "Unaligned" keeps
    // the Dominion's words and "dominion", which fails on its case, keeps the Insurgency's. That
    // shows that the previous text stays and that there is no default.
    const std::pair<const char*, const char*> cases[] = {{"Dominion", "Held by the Dominion"},
                                                         {"Unaligned", "Held by the Dominion"},
                                                         {"Insurgency", "Held by the Insurgency"},
                                                         {"dominion", "Held by the Insurgency"}};
    for (const auto& [faction, shown] : cases) {
        holder->SetValue(faction);
        Step();
        EXPECT_EQ(TextOf(binder), shown) << faction;
    }
}

// A two-way label speaks the words of its true id while its model holds, and of its false id while it does not, as the
// alliance form's button says "Save" for an alliance of the player's own and "Create" for a new one.
TEST_F(TextBindersTest, ATwoWayLabelSpeaksTheWordsOfItsModelsSide) {
    ReadTexts();
    m_texts->LocalizedTextTable().AddTable({{"txt_save", "Save"}, {"txt_create", "Create"}});
    const auto editing = m_provider->Add<BoolModel>("Editing", false);
    const auto object = SceneObject::Create("Button");
    object->SetActive(false);
    object->AddComponent<CanvasText>();
    object->AddComponent<LabelLocalizer>();
    const auto binder = object->AddComponent<BoolStringIdLabelBinder>();
    binder->DataKey = KeyOf("Editing");
    binder->TrueId = "txt_save";
    binder->FalseId = "txt_create";
    object->SetActive(true);
    // The first value equals the one that the model was created with, so it is no change and the
    // text has to come from the binding itself. The last pair checks the way back.
    for (const auto& [value, shown] : {std::pair{false, "Create"}, {true, "Save"}, {false, "Create"}}) {
        editing->SetValue(value);
        Step();
        EXPECT_EQ(TextOf(binder).Str(), shown) << value;
    }
}

// A growing number is written to its precision at the time of each refresh, and refreshed once its period has passed.
TEST_F(TextBindersTest, AGrowingNumberIsRewrittenOncePerPeriodAtItsPrecision) {
    // The model grows from 100 at two a second, counted from now, and it is given the same clock
    // that the steps advance.
    const int64_t now = m_services->GetProvider<ITimeProvider>()->NowMillis();
    m_provider->Add<LinearGrowthNumberModel>("Score", now, 100.0f, 2.0f, *m_services);
    const auto binder = AddLabel<LinearGrowthNumberBinder>("Score");
    binder->Precision = 1;
    binder->UpdateFrequency = 1;
    Step();
    EXPECT_EQ(TextOf(binder), "100.0");
    // The label is checked between refreshes: the number has grown in the meantime, but with a
    // period of one second it is not rewritten. Thirty-one more frames pass the full second, and
    // the text then shows the value of that moment with its one decimal.
    Step(30);
    EXPECT_EQ(TextOf(binder), "100.0") << "half a period";
    Step(31);
    EXPECT_EQ(TextOf(binder), "102.0") << "a period later, at two a second";
}

TEST_F(TextBindersTest, ALocalizerOnAWorldTextOrARichTextShowsItsIdOnceTheLanguageIsRead) {
    const auto make = []<class Localizer, class Widget>() {
        const auto object = SceneObject::Create("Text");
        object->AddComponent<Widget>()->SetText("Before");
        const auto localizer = object->AddComponent<Localizer>();
        // The id is set before the language is ready. The localizer remembers it and leaves the
        // old text standing, because an id on the screen would be worse than a text that is a
        // little late.
        localizer->SetStringId("txt_fleet");
        return Ref<TextLocalizerBase>(localizer);
    };
    const struct {
        const char* Kind;
        Ref<TextLocalizerBase> Localizer;
    } cases[] = {
        {"WorldTextLocalizer", make.template operator()<WorldTextLocalizer, WorldText>()},
        {"RichTextLocalizer", make.template operator()<RichTextLocalizer, CanvasText>()},
        {"RichTextCanvasLocalizer", make.template operator()<RichTextCanvasLocalizer, CanvasText>()},
    };
    const auto textOf = [](const auto& each) { return each.Localizer->template GetComponent<TextWidget>()->Text(); };
    for (const auto& each : cases) EXPECT_EQ(textOf(each), "Before") << each.Kind << ": the language is not read yet";
    ReadTexts();
    for (const auto& each : cases) EXPECT_EQ(textOf(each), "Home fleet") << each.Kind;
    for (const auto& each : cases) {
        // With the language ready, a new id is written at once. The placeholder stays in the text,
        // as a localizer without parameters has nothing to put there.
        each.Localizer->SetStringId("txt_sent_ago");
        EXPECT_EQ(textOf(each), "Sent {0} ago") << each.Kind;
    }
}

// A localizer hidden while the language changes catches up when it is shown again, and its own id again writes nothing.
TEST_F(TextBindersTest, AHiddenLocalizerCatchesUpWhenShownAndItsOwnIdAgainWritesNothing) {
    const auto object = SceneObject::Create("Text");
    const auto label = object->AddComponent<CanvasText>();
    label->SetText("Before");
    object->AddComponent<LabelLocalizer>()->SetStringId("txt_fleet");
    // The object is hidden before the language is read, so the localizer misses the moment of the
    // change and has to check again when it is enabled.
    object->SetActive(false);
    ReadTexts();
    EXPECT_EQ(label->Text(), "Before") << "not while hidden";
    object->SetActive(true);
    EXPECT_EQ(label->Text(), "Home fleet");

    // The marker takes the place of the translation, so a needless rewrite with the same id would
    // show as "Home fleet".
    label->SetText("Mark");
    object->GetComponent<LabelLocalizer>()->SetStringId("txt_fleet");
    EXPECT_EQ(label->Text(), "Mark");
}

TEST_F(BindersTest, AnImageShowsOnlyItsNewestRequestAndNeverHoldsThePanelUp) {
    const auto bundles = m_services->Register<IAssetBundleManager>(Make<ScriptedBundles>());
    // The names are listed so that the manager knows them; their loading stays open until Finish
    // is called, which lets the case decide the order in which the answers arrive.
    for (const char* name : {"old", "new", "broken"}) bundles->List(name);
    const auto icon = m_provider->Add<SimpleImageModel>("Icon", "old");
    const auto image = SceneObject::Create("Image")->AddComponent<CanvasImage>();
    const auto binder = image->GetSceneObject()->AddComponent<ImageBinder>();
    binder->DataKey = KeyOf("Icon");
    Step();
    icon->SetValue("new");
    Step();
    // The older request is answered after the newer one was made. Its sprite must not appear: the
    // image stays hidden and goes on preparing for "new".
    bundles->Finish("old", Make<Sprite>());
    EXPECT_TRUE(binder->IsPreparingForDisplay());
    EXPECT_FALSE(image->Enabled());

    const auto sprite = Make<Sprite>();
    bundles->Finish("new", sprite);
    EXPECT_TRUE(image->Enabled());
    icon->SetValue("broken");
    Step();
    EXPECT_TRUE(image->Enabled()) << "the sprite shown stays while the next one loads";
    EXPECT_EQ(image->GetSprite(), sprite);
    // A failed load still ends the preparation, since a panel that waits for its images would
    // otherwise not open at all. The sprite from before stays, as there is nothing better to show.
    bundles->Finish("broken", nullptr);
    EXPECT_FALSE(binder->IsPreparingForDisplay());
    EXPECT_TRUE(image->Enabled());
    EXPECT_EQ(image->GetSprite(), sprite);

    icon->SetValue("");
    Step();
    EXPECT_FALSE(image->Enabled());
    // Four values were asked for, one was overtaken and one failed. The handles of all of them
    // must be given back, or their bundles would stay in memory.
    EXPECT_EQ(bundles->OpenHandles(), 0);
}

// A world sprite shows what its model names unless it is faded out; a portrait asks for the template of its side; a
// multi-key binder keeps a copy of its template while its keys pass, and an advanced one shows its inverse otherwise.
TEST_F(BindersTest, SpritesPortraitsAndTemplatesShowWhatTheirModelsNameOrTheirKeysAllow) {
    const auto bundles = m_services->Register<IAssetBundleManager>(Make<ScriptedBundles>());
    for (const char* name : {"beacon", "ghost", "cmdr_right_pfb"}) bundles->List(name);
    // Both sprites are given, but the one whose colour is fully transparent is not switched on, as
    // drawing it would cost time and show nothing.
    for (const auto& [name, alpha] : {std::pair("beacon", 1.f), {"ghost", 0.f}}) {
        m_provider->Add<SimpleImageModel>(name, name);
        const auto renderer = SceneObject::Create("Sprite")->AddComponent<SpriteRenderer>();
        renderer->SetColor({1, 1, 1, alpha});
        renderer->GetSceneObject()->AddComponent<SpriteBinder>()->DataKey = KeyOf(name);
        Step();
        EXPECT_FALSE(renderer->Enabled()) << "hidden while it loads";
        const auto sprite = Make<Sprite>();
        bundles->Finish(name, sprite);
        EXPECT_EQ(renderer->GetSprite(), sprite);
        EXPECT_EQ(renderer->Enabled(), alpha > 0) << alpha;
    }

    const auto face = m_provider->Add<SimpleImageModel>("Face", "cmdr");
    const auto holder = SceneObject::Create("Portrait");
    holder->AddComponent<SceneObjectServiceContextComponent>()->SetServices(*m_services);
    const auto instantiator = holder->AddComponent<AssetInstantiator>();
    const auto portrait = holder->AddComponent<PortraitBinder>();
    portrait->Direction = PortraitDirection::Right;
    portrait->DataKey = KeyOf("Face");
    Step();
    // The template's name is put together from the model's value, the side and a suffix: "cmdr" on
    // the right becomes "cmdr_right_pfb".
    EXPECT_EQ(instantiator->PrefabName(), "cmdr_right_pfb");
    EXPECT_TRUE(portrait->IsPreparingForDisplay());
    // The loaded template still has to be instantiated, which takes a step; until then the
    // portrait counts as preparing.
    bundles->Finish("cmdr_right_pfb", SceneObject::Create("Bust"));
    Step();
    EXPECT_FALSE(portrait->IsPreparingForDisplay());
    face->SetValue("");
    Step();
    EXPECT_EQ(instantiator->PrefabName(), "cmdr_right_pfb") << "an empty name keeps the portrait";
    // The side is read when a name is applied, so the change shows together with the next value.
    // Unbinding further down clears the name and with it the portrait.
    portrait->Direction = PortraitDirection::Left;
    face->SetValue("envoy");
    Step();
    EXPECT_EQ(instantiator->PrefabName(), "envoy_left_pfb");
    bundles->Finish("envoy_left_pfb", SceneObject::Create("Bust"));
    Step();
    portrait->Unbind();
    EXPECT_EQ(instantiator->PrefabName(), "");

    const auto docked = m_provider->Add<BoolModel>("Docked", true);
    const auto damaged = m_provider->Add<BoolModel>("Damaged", false);
    // Hidden copies may stay among the children, so only the active ones are counted, and the
    // suffix that instantiating adds to a name is removed for the comparison.
    const auto shown = [](const Ref<SceneObject>& owner) {
        Texts names;
        for (const auto& child : owner->Children()) {
            if (child->ActiveSelf()) names.push_back(Replace(child->Name(), "(Clone)", ""));
        }
        return names;
    };
    const auto repaired = SceneObject::Create("Repaired");
    const auto wrecked = SceneObject::Create("Wrecked");
    const auto keys = std::vector{KeyOf("Docked"), KeyOf("Damaged"), KeyOf("Boarded")};

    const auto simple = SceneObject::Create("Simple");
    simple->SetActive(false);
    const auto copy = simple->AddComponent<MultiKeysAssetBinder>();
    copy->DataKeyList = {keys[0], keys[1]};
    copy->InvertKeys = {false, true};
    copy->Template = repaired;
    simple->SetActive(true);
    Step();
    EXPECT_EQ(shown(simple), Texts{"Repaired"});
    damaged->SetValue(true);
    Step();
    EXPECT_EQ(shown(simple), Texts{});
    damaged->SetValue(false);
    Step();
    // After hiding and showing again there is one child, so the copies do not pile up.
    EXPECT_EQ(simple->ChildCount(), 1);

    // A pooled copy is kept under its owner's parent.
    const auto advanced = SceneObject::Create("Advanced", SceneObject::Create("Row"));
    advanced->SetActive(false);
    const auto either = advanced->AddComponent<MultiKeysAdvancedAssetBinder>();
    // Three keys with two flags: the third has no flag and counts as not inverted. It has no model
    // yet either, so the keys do not all pass and the inverse template shows.
    either->DataKeyList = keys;
    either->InvertKeys = {false, true};
    either->Template = repaired;
    either->InverseTemplate = wrecked;
    either->Pooled = true;
    advanced->SetActive(true);
    Step();
    EXPECT_EQ(shown(advanced), Texts{"Wrecked"}) << "Boarded has no model";
    m_provider->Add<BoolModel>("Boarded", true);
    // Binding anew makes the binder pick up the model that has just been added. With Boarded true
    // all three keys pass and the template takes over from its inverse.
    either->Unbind();
    ASSERT_TRUE(either->Bind());
    Step();
    EXPECT_EQ(shown(advanced), Texts{"Repaired"});
    docked->SetValue(false);
    Step();
    EXPECT_EQ(shown(advanced), Texts{"Wrecked"});
    either->SetEnabled(false);
    EXPECT_EQ(shown(advanced), Texts{}) << "neither while disabled";
}

// A fill leaves its offsets unfilled at either end, and may count down from full.
TEST_F(BindersTest, AFillTakesItsValueBetweenItsOffsetsAndMayCountDown) {
    const auto ratio = m_provider->Add<FloatModel>("Ratio", 0);
    const auto image = SceneObject::Create("Fill")->AddComponent<CanvasImage>();
    const auto binder = SceneObject::Create("Binder")->AddComponent<ImageFillBinder>();
    binder->DataKey = KeyOf("Ratio");
    binder->Image = image;
    Step();
    const struct {
        bool OneMinus;
        // The value fills what the offsets leave: start + value * (1 - start - end), with 1 -
        // value in its place when it counts down. So 0.5 with a start of 0.2 gives 0.2 + 0.5 * 0.8
        // = 0.6, and a countdown at 0 gives 0.1 + 1 * 0.8 = 0.9.
        float Start, End, Value, Fill;
    } cases[] = {
        {true, 0.1f, 0.1f, 0, 0.9f}, {true, 0.1f, 0.1f, 1, 0.1f},  {false, 0.1f, 0.1f, 1, 0.9f},
        {false, 0, 0, 0.25f, 0.25f}, {false, 0.2f, 0, 0.5f, 0.6f},
    };
    for (const auto& each : cases) {
        binder->OneMinus = each.OneMinus;
        binder->StartOffset = each.Start;
        binder->EndOffset = each.End;
        ratio->SetValue(each.Value);
        // Changing the settings does not refresh the image, and the first case also leaves the
        // ratio at the 0 that it had, so a rebind makes sure that the new settings are applied.
        ASSERT_TRUE(binder->Rebind());
        EXPECT_NEAR(image->FillAmount(), each.Fill, 1e-6) << each.OneMinus << " " << each.Start << " " << each.Value;
    }
}

/// A drawn path's two widths.
struct PathLine final : Component, IFleetPathLine {
    float LineStartWidth() const override { return Widths.x; }
    float LineEndWidth() const override { return Widths.y; }
    void SetLineWidths(float startWidth, float endWidth) override { Widths = {startWidth, endWidth}; }
    // The starting widths differ from each other, so a mix-up of the two ends would show. The
    // binder multiplies the ones it found on waking: 2 and 4 become 6 and 12 at a scale of 3, then
    // 1 and 2 at 0.5, and not 3 and 6.
    Vector2 Widths{2, 4};
};

// A size moves between its two values, a path's widths and an object's scale follow a flag, and an animator is sent
// the trigger of a number's state unless it is there already.
TEST_F(BindersTest, SizesScalesAndAnimationsFollowTheirModels) {
    const auto open = m_provider->Add<BoolModel>("Open", false);
    const auto drawer = SceneObject::Create("Drawer")->AddComponent<LayoutElement>();
    const auto grows = SceneObject::Create("Grows")->AddComponent<LayoutElementAnimationBinder>();
    grows->DataKey = KeyOf("Open");
    grows->PropertyToAnimate = LayoutElementProperty::PreferredHeight;
    grows->TrueValue = 100;
    grows->FalseValue = 0;
    grows->AnimationDuration = 0.3f;
    // The binder sits on an object of its own. It hides its target at zero, and on the same object
    // it would switch itself off and could not open the drawer again.
    grows->Target = drawer;
    grows->HideWhenZero = true;
    Step();
    EXPECT_EQ(drawer->PreferredHeight(), 0);
    EXPECT_FALSE(drawer->GetSceneObject()->ActiveSelf()) << "hidden at zero";
    open->SetValue(true);
    Step();
    EXPECT_TRUE(drawer->GetSceneObject()->ActiveSelf());
    // With the step before, about 0.17 of the 0.3 seconds have passed, so the height must lie
    // strictly between its ends. The ten further frames add 0.25 seconds and carry it past the
    // end, where it stands at exactly 100.
    Step(6, 0.025);
    EXPECT_GT(drawer->PreferredHeight(), 0);
    EXPECT_LT(drawer->PreferredHeight(), 100) << "it is on its way";
    Step(10, 0.025);
    EXPECT_EQ(drawer->PreferredHeight(), 100);
    grows->AnimationDuration = 0;
    open->SetValue(false);
    Step();
    EXPECT_EQ(drawer->PreferredHeight(), 0) << "without a duration at once";
    EXPECT_FALSE(drawer->GetSceneObject()->ActiveSelf());

    const auto selected = m_provider->Add<IntModel>("Selected", 1);
    const auto pathObject = SceneObject::Create("Path");
    pathObject->SetActive(false);
    const auto line = pathObject->AddComponent<PathLine>();
    const auto widths = pathObject->AddComponent<FleetPathSizeBinder>();
    // The model is a number and is read as a flag: 1 takes the true scale and 0 the false one.
    widths->DataKey = KeyOf("Selected");
    widths->TrueScale = 3;
    widths->FalseScale = 0.5f;
    pathObject->SetActive(true);
    Step();
    EXPECT_EQ(line->Widths, Vector2(6, 12));
    selected->SetValue(0);
    Step();
    EXPECT_EQ(line->Widths, Vector2(1, 2)) << "from the widths it woke with";

    const auto rig = SceneObject::Create("Rig");
    rig->SetActive(false);
    const auto game = rig->AddComponent<GameCamera>();
    game->CameraComponent = SceneObject::Create("Camera", rig)->AddComponent<Camera>();
    game->TouchCameraComponent = rig->AddComponent<TouchCamera>();
    rig->SetActive(true);
    auto settings = Make<TouchCameraSettings>();
    // The overview scale comes from how far the camera may go: 2240 divided by 1120 is 2, and the
    // multiplier of 1.5 makes it 3.
    settings->MaximumDistanceFromTarget = 2240;
    game->TouchCameraComponent->SetSettings(settings);
    const auto overview = m_provider->Add<BoolModel>("Overview", false);
    const auto marker = SceneObject::Create("Marker");
    // The marker starts at a scale that neither side of the flag yields, so the 1 below must have
    // been written by the binder.
    marker->GetTransform()->SetLocalScale(Vector3(5));
    const auto scales = SceneObject::Create("Scales")->AddComponent<OverviewScaleBinder>();
    scales->DataKey = KeyOf("Overview");
    scales->Target = marker;
    scales->ScaleMultiplier = 1.5f;
    Step();
    EXPECT_EQ(marker->GetTransform()->LocalScale(), Vector3(1));
    overview->SetValue(true);
    Step();
    EXPECT_EQ(marker->GetTransform()->LocalScale(), Vector3(3)) << "2240 / 1120, times 1.5";
    scales->Inverse = true;
    // The changed setting takes effect with the next binding. The flag is still true, and turned
    // round it gives the plain scale of 1.
    scales->Unbind();
    ASSERT_TRUE(scales->Bind());
    EXPECT_EQ(marker->GetTransform()->LocalScale(), Vector3(1));

    auto graph = Make<AnimationGraph>();
    graph->Parameters = {{"Idle"}, {"Docked"}, {"Moving"}};
    graph->States = {{"Idle"}, {"Docked"}, {"Moving"}};
    const auto stance = m_provider->Add<IntModel>("Stance", 0);
    const auto ship = SceneObject::Create("Ship");
    ship->SetActive(false);
    const auto animator = ship->AddComponent<Animator>();
    animator->SetGraph(graph);
    const auto states = ship->AddComponent<IntegerAnimationMapBinder>();
    states->DataKey = KeyOf("Stance");
    // The number 2 is listed twice, and the later entry decides. Zero stands for Idle, which is
    // the first state of the graph and therefore the one the animator is in from the start.
    states->AnimationMapEntries = {{0, "Idle"}, {1, "Docked"}, {2, "Idle"}, {2, "Moving"}};
    ship->SetActive(true);
    // The trigger is set by hand to see whether it survives. Since the animator is in the wanted
    // state already, the binder has nothing to do, and a reset here would wipe out a trigger that
    // somebody else has sent.
    animator->SetTrigger("Moving");
    Step();
    EXPECT_EQ(animator->GetInteger("Moving"), 1) << "already in Idle, nothing is reset or sent";
    EXPECT_EQ(animator->GetInteger("Idle"), 0);
    // Now the state differs: first the triggers of the whole map are cleared, then the wanted one
    // is sent. Without the clearing the Moving trigger from before would compete with Docked.
    stance->SetValue(1);
    Step();
    EXPECT_EQ(animator->GetInteger("Docked"), 1);
    EXPECT_EQ(animator->GetInteger("Moving"), 0) << "every mapped trigger is reset first";
    stance->SetValue(2);
    Step();
    EXPECT_EQ(animator->GetInteger("Moving"), 1) << "the later entry of a value counts";
}

// A share of the width is never negative, a preferred size is taken as it is and the flag may be turned round; a
// number that the animation map lacks is reported and leaves the animator alone.
TEST_F(BindersTest, ALayoutElementTakesItsModelsValueAndAnUnmappedNumberIsAnError) {
    const auto value = m_provider->Add<FloatModel>("Health", 0.5f);
    const auto object = SceneObject::Create("Bar");
    const auto element = object->AddComponent<LayoutElement>();
    const auto binder = object->AddComponent<LayoutElementPropertyBinder>();
    binder->DataKey = KeyOf("Health");
    element->SetPreferredWidth(40);
    Step();
    EXPECT_EQ(element->PreferredWidth(), 0);
    // With nothing else chosen the binder sets the flexible width. The share is multiplied by
    // 100,000, so 0.5 becomes 50,000, and the preferred width drops to 0 so that the share alone
    // decides the size.
    EXPECT_EQ(element->FlexibleWidth(), 50000);
    const struct {
        LayoutElementPropertyBinder::Property Property;
        float Value;
        bool Invert;
        float FlexibleWidth, FlexibleHeight, PreferredHeight;
        bool Ignores;
    } cases[] = {
        {LayoutElementPropertyBinder::Property::FlexibleWidth, -3, false, 0, -1, -1, false},
        {LayoutElementPropertyBinder::Property::FlexibleHeight, 2, false, -1, 200000, 0, false},
        {LayoutElementPropertyBinder::Property::PreferredHeight, -3, false, -1, -1, -3, false},
        {LayoutElementPropertyBinder::Property::IgnoreLayout, 1, false, -1, -1, -1, true},
        {LayoutElementPropertyBinder::Property::IgnoreLayout, 1, true, -1, -1, -1, false},
        {LayoutElementPropertyBinder::Property::IgnoreLayout, 0, true, -1, -1, -1, true},
    };
    for (const auto& each : cases) {
        // The value -1 stands for unset. Resetting the element before each case means that
        // whatever differs from -1 afterwards was written by this case's property.
        element->SetFlexibleWidth(-1);
        element->SetFlexibleHeight(-1);
        element->SetPreferredHeight(-1);
        element->SetIgnoreLayout(false);
        binder->PropertyToSet = each.Property;
        binder->InvertBoolValue = each.Invert;
        value->SetValue(each.Value);
        // The property and the invert flag do not refresh the element by themselves, and the value
        // may equal the one before, so the binder is bound again for every case.
        ASSERT_TRUE(binder->Rebind());
        EXPECT_EQ(element->FlexibleWidth(), each.FlexibleWidth) << each.Value;
        EXPECT_EQ(element->FlexibleHeight(), each.FlexibleHeight) << each.Value;
        EXPECT_EQ(element->PreferredHeight(), each.PreferredHeight) << each.Value;
        EXPECT_EQ(element->IgnoreLayout(), each.Ignores) << each.Value;
    }
    // A preferred width is set as it is, a negative one too, and leaves the share alone.
    element->SetFlexibleWidth(-1);
    binder->PropertyToSet = LayoutElementPropertyBinder::Property::PreferredWidth;
    value->SetValue(-3);
    ASSERT_TRUE(binder->Rebind());
    EXPECT_EQ(element->PreferredWidth(), -3);
    EXPECT_EQ(element->FlexibleWidth(), -1);

    auto graph = Make<AnimationGraph>();
    graph->Parameters = {{"Idle"}, {"Docked"}};
    graph->States = {{"Idle"}, {"Docked"}};
    const auto stance = m_provider->Add<IntModel>("Stance", 1);
    const auto ship = SceneObject::Create("Ship");
    ship->SetActive(false);
    const auto animator = ship->AddComponent<Animator>();
    animator->SetGraph(graph);
    ship->AddComponent<IntegerAnimationMapBinder>()->DataKey = KeyOf("Stance");
    ship->GetComponent<IntegerAnimationMapBinder>()->AnimationMapEntries = {{0, "Idle"}, {1, "Docked"}};
    ship->SetActive(true);
    Step();
    ASSERT_EQ(animator->GetInteger("Docked"), 1);
    LogCapture log;
    stance->SetValue(7);
    Step();
    // The map has no entry for 7. The number is reported with its value, and the animator keeps
    // its trigger: clearing first and looking up afterwards would leave it without any state to go
    // to.
    EXPECT_TRUE(log.Contains("No animation for value: 7"));
    EXPECT_EQ(animator->GetInteger("Docked"), 1) << "nothing reset";
}

// Each time its object is shown or hidden, the component raises the actions of that event, a data action on the model
// at its key; a configuration without a name raises nothing.
TEST_F(BindersTest, ShowingAndHidingAnObjectRaisesTheActionsOfEachEvent) {
    using Dispatcher = LifecycleEventUIActionDispatcher;
    std::vector<std::string> raised;
    // One data action and one plain action are answered in different places, the provider and the
    // registry, and write into the same list, so the list also shows their order.
    m_provider->HandleAction("Deselect", Action([&] { raised.push_back("Deselect"); }));
    m_provider->Add<ModelBase>("Commanders");
    const auto registry = m_services->GetProvider<IUIActionRegistry>();
    registry->AddActionListener("Refresh", [&](auto, auto&) { raised.push_back("Refresh"); });
    // A listener for the empty name would catch an unnamed configuration that was raised after
    // all.
    registry->AddActionListener("", [&](auto, auto&) { raised.push_back("unnamed"); });

    const auto object = SceneObject::Create("Details");
    object->SetActive(false);
    object->AddComponent<Dispatcher>()->Actions = {
        {Dispatcher::LifecycleEvent::OnEnable, Dispatcher::ActionType::Action, "Refresh", {}},
        {Dispatcher::LifecycleEvent::OnDisable, Dispatcher::ActionType::DataAction, "Deselect", KeyOf("Commanders")},
        {Dispatcher::LifecycleEvent::OnEnable, Dispatcher::ActionType::Action, "", {}},
    };
    // The first activation comes after the list was assigned and raises Refresh. The two rounds of
    // hiding and showing then add Deselect and Refresh twice, which makes five entries. No steps
    // are needed, because the actions are raised during the call.
    object->SetActive(true);
    for (int i = 0; i < 2; ++i) {
        object->SetActive(false);
        object->SetActive(true);
    }
    EXPECT_EQ(raised, (std::vector<std::string>{"Refresh", "Deselect", "Refresh", "Deselect", "Refresh"}));
}

// Each item gets the widget that its "WidgetType" names, bound to the item; the widgets stay as they were made until
// the binder binds again.
TEST_F(BindersTest, AWidgetListMakesTheWidgetOfEachItemsTypeAndIsMadeAgainOnlyByBinding) {
    const auto part = [](const char* type, const char* name) {
        const auto model = Make<ModelBase>();
        // An item without a type gets no such entry at all, which is a different case from a type
        // that the list of widgets does not know, like Hangar.
        if (type) model->Add<StringModel>("WidgetType", type);
        model->Add<StringModel>("Name", name);
        return model;
    };
    const auto parts = m_provider->Add<ListModelCollection>("Parts");
    parts->SetRange({part("Gun", "Railgun"), part("Hangar", "Bay"), part(nullptr, "Hull"), part("Shield", "Aegis")}, 0);
    const auto templates = SceneObject::Create("Templates");
    // The templates' parent is inactive, so the labels in them do not bind on their own; a copy
    // wakes under the holder and binds to its item.
    templates->SetActive(false);
    const auto widget = [&](const char* name) {
        const auto object = SceneObject::Create(name, templates);
        AddLabel("*.Name", object);
        return object;
    };
    const auto list = templates->AddComponent<WidgetsList>();
    // Gun is listed twice and the first widget is taken, as "GunWidget Railgun" below shows.
    list->Widgets = {{"Gun", widget("GunWidget")}, {"Shield", widget("ShieldWidget")}, {"Gun", widget("Other")}};
    const auto holder = SceneObject::Create("Fittings");
    holder->SetActive(false);
    const auto binder = holder->AddComponent<WidgetsBinder>();
    binder->DataKey = KeyOf("Parts");
    binder->WidgetsList = list;
    holder->SetActive(true);
    Step(2);
    const auto shown = [&] {
        Texts texts;
        for (const auto& child : holder->Children()) {
            texts.push_back(Replace(child->Name(), "(Clone)", "") + " " +
                            TextOf(child->GetComponentInChildren<LabelBinder>()));
        }
        return texts;
    };
    EXPECT_EQ(shown(), (Texts{"GunWidget Railgun", "ShieldWidget Aegis"}))
        << "an item without a type, or of a type without a widget, gets none";

    parts->Insert(0, part("Shield", "Bulwark"));
    Step(2);
    EXPECT_EQ(shown().size(), 2u) << "a change is not followed";
    // Unbinding removes the widgets, and the next binding builds them from the list as it is then.
    // The inserted Bulwark appears only now, in first place.
    binder->Unbind();
    Step();
    EXPECT_EQ(holder->ChildCount(), 0);
    ASSERT_TRUE(binder->Bind());
    Step(2);
    EXPECT_EQ(shown(), (Texts{"ShieldWidget Bulwark", "GunWidget Railgun", "ShieldWidget Aegis"}));
}

// A pooled item that is moved under another list takes its key from its new parent.
TEST_F(BindersTest, APooledContainerMovedToAnotherParentBindsUnderItsKey) {
    const auto parent = [&](const char* name, const char* dock) {
        m_provider->Add<ModelBase>(name)->Add<ModelBase>("Dock")->Add<StringModel>("Name", dock);
        const auto container = SceneObject::Create(name)->AddComponent<RelativeBindingContainer>();
        container->GetBindingContainerImplementation()->SetRelativeKeyPrefix(KeyOf(name));
        return container->GetSceneObject();
    };
    const auto north = parent("North", "N1");
    const auto south = parent("South", "S1");
    const auto item = SceneObject::Create("Item", north);
    item->SetActive(false);
    // The item's own key stays "*.Dock" throughout. Under North it completes to North.Dock and
    // under South to South.Dock, so the move alone has to make the container work its key out
    // again.
    item->AddComponent<PooledRelativeBindingContainer>()->GetBindingContainerImplementation()->SetRelativeKeyPrefix(
        KeyOf("*.Dock"));
    const auto label = AddLabel("*.Name", item);
    item->SetActive(true);
    Step();
    EXPECT_EQ(TextOf(label), "N1");
    item->SetParent(south);
    Step();
    EXPECT_EQ(TextOf(label), "S1");
}

/// A binder that holds its panel up for as long as it is told to.
class PreparingBinder final : public BraskBinderBase<IntModel> {
public:
    // The answer is set by the case and does not depend on the model, so readiness can be checked
    // without loading anything.
    bool IsPreparingForDisplay() const override { return Preparing; }
    bool Preparing = true;
};

// A container tells of a new key only when its segments differ, and its panel may show once no binder whose own object
// is shown, in it or in a container below, still prepares.
TEST_F(BindersTest, AContainerTellsOfAKeyThatDiffersAndIsReadyOnceNoShownBinderPrepares) {
    m_provider->Add<ModelBase>("A")->Add<ModelBase>("Ship")->Add<IntModel>("Hull", 1);
    const auto panel = SceneObject::Create("Panel")->AddComponent<RelativeBindingContainer>();
    const auto root = panel->GetBindingContainerImplementation();
    int keyChanges = 0;
    root->KeyChanged.Add([&](auto&) { ++keyChanges; });
    // Of the four assignments the first, the third and the fourth bring a different key. The
    // second repeats "A" in a newly parsed key object, so the comparison goes by the segments and
    // not by identity.
    for (const char* key : {"A", "A", "B", "A"}) root->SetRelativeKeyPrefix(KeyOf(key));
    EXPECT_EQ(keyChanges, 3) << "the same key again is no change";

    const auto row = SceneObject::Create("Row", panel->GetSceneObject());
    row->AddComponent<RelativeBindingContainer>()->GetBindingContainerImplementation()->SetRelativeKeyPrefix(
        KeyOf("*.Ship"));
    const auto object = SceneObject::Create("Image", row);
    const auto binder = object->AddComponent<PreparingBinder>();
    binder->DataKey = KeyOf("*.Hull");
    Step();
    ASSERT_TRUE(binder->IsBound());
    EXPECT_EQ(root->NumRegisteredBinders(), 1);
    EXPECT_FALSE(root->AreAllBindersReadyForDisplay());
    // The row is hidden, but the binder's own object is still switched on by itself, and that is
    // what counts. Only when that object is switched off does the binder stop holding the panel
    // up.
    row->SetActive(false);
    EXPECT_FALSE(root->AreAllBindersReadyForDisplay()) << "its own object is still shown";
    row->SetActive(true);
    object->SetActive(false);
    EXPECT_TRUE(root->AreAllBindersReadyForDisplay());
    object->SetActive(true);
    binder->Preparing = false;
    EXPECT_TRUE(root->AreAllBindersReadyForDisplay());

    const auto impl = root.As<BindingContainerImpl>();
    int unregistered = 0;
    impl->BinderUnregistered.Add([&](auto&) { ++unregistered; });
    // The binder is registered with the row's container and not with this one. The event is raised
    // all the same, once, so a listener has to cope with a binder that it did not know.
    impl->UnregisterBinder(binder);
    EXPECT_EQ(unregistered, 1) << "one that was never its own";
}

TEST_F(BindersTest, LocalImagesComeFromTheDataFolderOnly) {
    const TempFolder elsewhere;
    WriteFile(elsewhere / "secret.png", Make<Texture>(2, 2)->EncodePng());
    WriteFile(DataFolder() / "avatar.png", Make<Texture>(4, 4)->EncodePng());
    // The link lies inside the data folder and points out of it, so looking at the path alone
    // would accept it. The target has to be resolved before it is compared with the folder.
    std::filesystem::create_symlink(elsewhere / "secret.png", DataFolder() / "link.png");
    const auto path = m_provider->Add<StringModel>("Path");
    const auto image = SceneObject::Create("Image")->AddComponent<CanvasImage>();
    image->GetSceneObject()->AddComponent<LocalImageBinder>()->DataKey = KeyOf("Path");
    for (const Path& refused : {elsewhere / "secret.png", Path("link.png"), Path("missing.png")}) {
        path->SetValue(refused.string());
        Step();
        EXPECT_FALSE(image->GetSprite()) << refused;
    }

    path->SetValue((DataFolder() / "avatar.png").string());
    Step();
    // The weak reference does not keep the texture alive, so it shows whether anybody else does.
    // The relative name leads to the same file, which is loaded anew, and the texture of the old
    // sprite must be gone by then.
    const WeakRef texture = image->GetSprite()->GetTexture();
    EXPECT_EQ(texture->Width(), 4);
    path->SetValue("avatar.png");
    Step();
    EXPECT_FALSE(texture);
}

/// A packed screen with one of each control and list.
class ShipyardTest : public BindersTest {
protected:
    // From the top of one row to the top of the next. A row itself is 50 high, which is why the
    // last row of a full view of 600 starts at 550 in the checks below.
    static constexpr float RowStep = 60;

    explicit ShipyardTest(DisplayMode display = DisplayMode::None) : BindersTest(display) {}

    void Open(const std::function<void()>& configure = [] {}) {
        m_content = PackedContent::FromFolder("tests/ui/binders_content");
        // The scene is loaded and found first, then configured, and stepped only after that, so a
        // change made in configure is in place before the list fills for the first time. The four
        // steps let the rows be made, bound and laid out.
        Scenes::Load(*m_content->OpenBundle("binders")->FindScene("Shipyard"), LoadSceneMode::Additive);
        m_list = UiDriver::Find<FlexibleScrollRect>("Ships");
        configure();
        Step(4);
    }

    static Ref<StringModel> Ship(int index) { return Make<StringModel>("", fmt::format("Ship {}", index)); }

    void SetShips(int count, int first = 0) {
        ModelList ships;
        for (int i = first; i < first + count; ++i) ships.push_back(Ship(i));
        // The second argument is the index of the first entry. A list that starts at 100 is one
        // page of a longer one, and its rows go by 100, 101 and so on.
        m_ships->SetRange(std::move(ships), first);
    }

    static Texts TextsUnder(std::string_view name) {
        Texts texts;
        // Inactive labels are not included, so templates and pooled rows that are hidden do not
        // show up in the texts.
        for (const auto& label : UiDriver::Find(name)->GetComponentsInChildren<CanvasText>()) {
            texts.push_back(label->Text());
        }
        return texts;
    }

    /// From the top of the view down to the top of a placed row.
    float DepthOf(int index) const {
        // The container's children are just the placed rows, so the data index is turned into a
        // child index by taking off the first placed one. The index must lie within the placed
        // range. Corner 1 is the top left one and y grows upwards, hence the subtraction in this
        // order.
        const auto row = RectTransform::Of(UiDriver::Find("Rows")->GetChild(index - m_list->FirstItemDataIndex()));
        return m_list->ViewRect()->WorldCorners()[1].y - row->WorldCorners()[1].y;
    }

    void ExpectRowsShowTheirOwnData() const {
        Texts expected;
        // The expectation comes from the range that the list itself claims to show, so it catches
        // rows that were recycled without being bound again. The check for emptiness keeps a list
        // with no rows from passing.
        for (int i = m_list->FirstItemDataIndex(); i <= m_list->LastItemDataIndex(); ++i) {
            expected.push_back(fmt::format("Ship {}", i));
        }
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(TextsUnder("Rows"), expected);
    }

    // The models are members, so they exist before a test body runs and before the screen is
    // opened. Yard comes first because the others are added to it while they are initialized.
    Ref<ModelBase> m_yard = m_provider->Add<ModelBase>("Yard");
    Ref<IntModel> m_level = m_yard->Add<IntModel>("Level", 1);
    Ref<BoolModel> m_shields = m_yard->Add<BoolModel>("Shields");
    Ref<SoftBoundedNumberModel> m_power = m_yard->Add<SoftBoundedNumberModel>("Power", 0, 10, 2);
    Ref<StringModel> m_name = m_yard->Add<StringModel>("Name");
    Ref<TabGroupModel> m_tab = m_yard->Add<TabGroupModel>("Tab", "");
    Ref<SelectionListModel> m_hull = m_yard->Add<SelectionListModel>("Hull");
    Ref<ListModelCollection> m_ships = m_yard->Add<ListModelCollection>("Ships");
    Ref<ListModelCollection> m_docks = m_yard->Add<ListModelCollection>("Docks");
    Ref<ConsumableModelCollection> m_toasts = m_yard->Add<ConsumableModelCollection>("Toasts", true);
    Ref<BoolModel> m_shortRead = m_yard->Add<BoolModel>("ShortRead");
    Ref<BoolModel> m_longRead = m_yard->Add<BoolModel>("LongRead");
    std::unique_ptr<PackedContent> m_content;
    Ref<FlexibleScrollRect> m_list;
    // The driver waits by calling the fixture's Step, so its taps and key presses also bring the
    // data service up to date.
    UiDriver m_ui{[this] { Step(); }};
};

// Terms that fit their view are read as soon as they show; longer ones once the view has been scrolled to their end,
// and not before, however long they are shown.
TEST_F(ShipyardTest, AScrollViewTellsItsTextWasReadOnceItsEndHasShown) {
    Open();
    // Nothing counts as read while the terms are hidden, although a text that fits its view has no
    // end left to scroll to.
    EXPECT_FALSE(m_shortRead->AsBool());
    UiDriver::Find("Shipyard")->FindChild("ShortTerms")->SetActive(true);
    Step(3);
    EXPECT_TRUE(m_shortRead->AsBool()) << "shown, with nothing to scroll";
    Step(10);
    EXPECT_FALSE(m_longRead->AsBool());
    const auto view = UiDriver::Find<ScrollView>("LongTerms");
    view->SetVerticalNormalizedPosition(0.5f);
    Step(2);
    EXPECT_FALSE(m_longRead->AsBool()) << "halfway";
    // Position 0 is the bottom of the view and 1 the top, so 0.5 was halfway and this is the end.
    view->SetVerticalNormalizedPosition(0);
    Step(2);
    EXPECT_TRUE(m_longRead->AsBool());
}

TEST_F(ShipyardTest, AClickReachesTheProviderAndTheButtonSpinsUntilTheAnswer) {
    int requests = 0;
    m_provider->HandleAction("Upgrade", Action([&] {
                                 ++requests;
                                 // The provider answers the click by marking the action as busy,
                                 // and that is what swaps the button for its spinner. The second
                                 // tap is made while it spins and must not become a second
                                 // request.
                                 m_yard->SetActionContextValue("Upgrade", ActionContextValue::Spinning);
                             }));
    Open();
    m_ui.Tap("Upgrade");
    Step();
    EXPECT_TRUE(SceneObject::Find("Spinner"));
    m_ui.Tap("Upgrade");
    EXPECT_EQ(requests, 1);

    m_level->SetValue(2);
    m_yard->SetActionContextValue("Upgrade", ActionContextValue::Valid);
    // The model has changed, but the label follows with the next step, not at the moment of the
    // assignment.
    EXPECT_EQ(TextsUnder("Level"), Texts{"1"});
    Step();
    EXPECT_EQ(TextsUnder("Level"), Texts{"2"});
    EXPECT_FALSE(SceneObject::Find("Spinner"));
    m_ui.Tap("Upgrade");
    EXPECT_EQ(requests, 2);
}

TEST_F(ShipyardTest, ValueControlsReadAndWriteTheirModels) {
    m_power->SetSoftMaxValue(7);
    Open();
    m_ui.Tap("Shields");
    EXPECT_TRUE(m_shields->AsBool());
    // The value comes from the model this time. The toggle has to follow, and must not report its
    // own change back as a press: the flag stays false.
    m_shields->SetValue(false);
    Step(2);
    EXPECT_FALSE(UiDriver::Find<Toggle>("Shields")->IsOn());
    EXPECT_FALSE(m_shields->AsBool());

    // The slider runs to 10 while the soft limit is 7. A tap near the middle gives 5; one at the
    // far right would mean 10 but is held at 7, both in the model and on the slider.
    m_ui.Tap("Power", {0.46f, 0.5f});
    EXPECT_EQ(m_power->AsInt(), 5);
    m_ui.Tap("Power", {0.99f, 0.5f});
    EXPECT_EQ(m_power->AsInt(), 7);
    EXPECT_EQ(UiDriver::Find<Slider>("Power")->GetValue(), 7);

    m_ui.Type("Name", "  Vesta ");
    m_ui.Press(Key::Return);
    // The spaces typed around the name are removed before it is sent.
    EXPECT_EQ(m_name->AsString(), "Vesta");
}

// Dragged, a whole-number slider sends each new whole value once, halves rounding up; let go, it snaps to the
// nearest and sends it again. Past its soft limit it springs back and sends the limit.
TEST_F(ShipyardTest, ASliderSendsEachWholeValueOnceAndSnapsToItWhenLetGo) {
    m_power->SetSoftMaxValue(7);
    std::vector<int> sent;
    m_provider->HandleAction("Set", m_power, DataActionHandler([&](const DataAction& action) {
                                 sent.push_back(action.Params.at(0).As<int>());
                                 // The handler only listens. PassOn lets the action go on to the
                                 // model, which is why the model holds 7 at the end.
                                 return ActionResult::PassOn;
                             }));
    Open();
    const auto slider = UiDriver::Find<Slider>("Power");
    const auto control = slider->GetComponent<SoftBoundedSliderControl>();
    control->OnPointerDown({});
    // 2.4 is sent as 2, 2.5 rounds up and is sent as 3, and 2.6 is 3 again and is not repeated.
    // Letting go snaps the slider from 2.6 to 3 and sends 3 once more. The second drag adds 7 for
    // the limit and 7 again on release, which makes 2, 3, 3, 7, 7.
    for (const float value : {2.4f, 2.5f, 2.6f}) slider->SetValue(value);
    control->OnPointerUp({});
    EXPECT_EQ(slider->GetValue(), 3);
    control->OnPointerDown({});
    slider->SetValue(9);
    EXPECT_EQ(slider->GetValue(), 7) << "sprung back";
    control->OnPointerUp({});
    EXPECT_EQ(sent, (std::vector<int>{2, 3, 3, 7, 7}));
    EXPECT_EQ(m_power->AsInt(), 7);
}

// A value that reaches the model while the player edits its field waits for the edit to end: what was typed since
// it came wins, and with nothing typed it shows then.
TEST_F(ShipyardTest, AValueThatArrivesWhileItsFieldIsEditedIsNotWrittenOverTheTyping) {
    Open();
    const auto field = UiDriver::Find<InputField>("Name");
    m_ui.Tap("Name");
    // The field has the focus already, so the new value stays out of it. Typing then starts from
    // an empty field, and Vesta goes to the model over the waiting Vanguard.
    m_name->SetValue("Vanguard");
    Step(2);
    EXPECT_EQ(field->Text(), "");
    m_ui.TypeHere("Vesta");
    m_ui.Press(Key::Return);
    EXPECT_EQ(field->Text(), "Vesta");
    EXPECT_EQ(m_name->AsString(), "Vesta");

    m_ui.Tap("Name");
    m_name->SetValue("Corsair");
    Step(2);
    EXPECT_EQ(field->Text(), "Vesta");
    // Nothing was typed this time. The waiting value is shown, and the old text of the field must
    // not be sent, or the model would fall back from Corsair to Vesta.
    m_ui.Press(Key::Return);
    EXPECT_EQ(field->Text(), "Corsair");
    EXPECT_EQ(m_name->AsString(), "Corsair");

    m_name->SetValue("Warden");
    Step(2);
    EXPECT_EQ(field->Text(), "Warden") << "an idle field follows its model at once";
}

TEST_F(ShipyardTest, APickerShowsEachOptionWithTheChosenOneOnAndSendsTheOnePressed) {
    m_hull->SetRange({Make<StringModel>("", "Light"), Make<StringModel>("", "Heavy")});
    std::vector<int> chosen;
    // The listener counts changes of the choice. Tapping the chosen option again must not add to
    // it, so one entry is left after two taps.
    m_hull->SelectionChanged.Add([&](const auto&, int index) { chosen.push_back(index); });
    Open();
    const auto isOn = [](const char* option) { return UiDriver::Find<Toggle>(option)->IsOn(); };
    EXPECT_EQ(TextsUnder("Hull"), (Texts{"Light", "Heavy"})) << "the template itself stays hidden";
    EXPECT_TRUE(isOn("Option0"));
    EXPECT_FALSE(isOn("Option1"));

    m_ui.Tap("Option1");
    EXPECT_EQ(m_hull->SelectedIndex(), 1);
    EXPECT_FALSE(isOn("Option0"));
    EXPECT_TRUE(isOn("Option1"));
    m_ui.Tap("Option1");
    EXPECT_TRUE(isOn("Option1")) << "the chosen option stays on";
    EXPECT_EQ(chosen, std::vector<int>{1});

    // The model chooses: the picker follows. A refused action leaves the options unpressable.
    m_hull->SetSelectedIndex(0);
    Step(2);
    EXPECT_TRUE(isOn("Option0"));
    // With the action marked as invalid the options no longer take a press: neither the choice nor
    // the toggle moves.
    m_hull->SetActionContextValue("Set", ActionContextValue::Invalid);
    Step(2);
    m_ui.Tap("Option1");
    EXPECT_EQ(m_hull->SelectedIndex(), 0);
    EXPECT_FALSE(isOn("Option1"));
}

TEST_F(ShipyardTest, TenThousandRowsScrollWithAScreenfulOfItems) {
    constexpr int RowCount = 10'000;
    SetShips(RowCount);
    Open();
    EXPECT_NEAR(DepthOf(0), 0, 0.01);

    float scrolled = 0;
    // The steps go from a fraction of a row to more than a whole view, and back. The big ones
    // leave no row in place between two checks, the small ones make rows come and go singly.
    for (const float step : {37.0f, 290.0f, 1000.0f, -410.0f, -3.0f}) {
        for (int i = 0; i < 20; ++i, scrolled += step) {
            m_list->OffsetView(step);
            Step(2);
            ExpectRowsShowTheirOwnData();
        }
        const int first = m_list->FirstItemDataIndex();
        // A row's place is its index times the row step less the distance scrolled. Over the five
        // runs that distance reaches 18,280, so an error that grows by a little with each recycled
        // row would become visible here.
        EXPECT_NEAR(DepthOf(first), first * RowStep - scrolled, 0.5);
    }
    EXPECT_LE(UiDriver::Find("Rows")->ChildCount(), 16);
    // Rows that were scrolled out are kept for reuse, so the inactive ones are counted too. The
    // bound does not depend on the ten thousand entries.
    EXPECT_LE(m_list->GetComponentsInChildren<BoundFlexibleScrollListItem>(Include::Inactive).size(), 45u);
    // The first entry has long left the view. Its row must have let go of it, or the list would
    // keep binding ever more models as it scrolls.
    EXPECT_EQ(m_ships->Item(0)->BinderCount(), 0);
    EXPECT_EQ(m_ships->GetActivelyViewedRanges().at(0).IndexLow, m_list->FirstItemDataIndex());

    m_list->Repopulate(ListPosition::End);
    Step(3);
    EXPECT_TRUE(m_list->AtEnd());
    EXPECT_NEAR(DepthOf(RowCount - 1), 550, 0.5);
    // The drag goes downwards and ends in a fling, which pulls the list away from its end. The 120
    // steps give it time to run out before the rows are compared.
    m_ui.Drag("Ships", {0, -280}, true);
    Step(120);
    EXPECT_LT(m_list->LastItemDataIndex(), RowCount - 1);
    ExpectRowsShowTheirOwnData();

    DestroyNow(UiDriver::Find("Shipyard"));
    // The list tells the collection which range is being looked at. A screen that is gone must
    // withdraw that range, as the collection lives on.
    EXPECT_TRUE(m_ships->GetActivelyViewedRanges().empty());
}

// A list that runs the other way fills from the bottom: its first item stands on the view's bottom edge and each next
// one above it, and so they stay while the list scrolls up towards its last and back.
TEST_F(ShipyardTest, AReversedListStandsOnTheViewsBottomAndKeepsItsOrderWhileItScrolls) {
    SetShips(30);
    Open([&] { m_list->ReverseDirection = true; });
    const auto rows = UiDriver::Find("Rows");
    const float viewTop = m_list->ViewRect()->WorldCorners()[1].y;
    // How far below the view's top the row of the ship ends.
    const auto bottomOf = [&](int index) {
        // The container holds the highest index first, so the child is counted back from the last
        // placed item. Corner 0 is the bottom left one.
        const int child = m_list->LastItemDataIndex() - index;
        return viewTop - RectTransform::Of(rows->GetChild(child))->WorldCorners()[0].y;
    };
    const auto expectOrder = [&] {
        Texts expected;
        for (int i = m_list->LastItemDataIndex(); i >= m_list->FirstItemDataIndex(); --i) {
            expected.push_back(fmt::format("Ship {}", i));
        }
        EXPECT_EQ(TextsUnder("Rows"), expected) << "the highest on top";
    };
    EXPECT_EQ(m_list->FirstItemDataIndex(), 0);
    EXPECT_NEAR(bottomOf(0), 600, 0.5);
    expectOrder();

    float scrolled = 0;
    // Twelve times -45 scrolls the list by 540 and brings later items into view from above; the
    // same distance back ends at 0, where item 0 has to stand on the bottom edge again.
    for (const float step : {-45.0f, 45.0f}) {
        for (int i = 0; i < 12; ++i, scrolled += step) {
            m_list->OffsetView(step);
            Step(2);
        }
        expectOrder();
        const int first = m_list->FirstItemDataIndex();
        EXPECT_EQ(first > 0, scrolled < 0) << "the lowest leave below as the list scrolls up, and come back";
        // At the far end item 0 would stand 540 below the edge, at 1140 from the top of the view,
        // and each higher item stands 60 less deep.
        EXPECT_NEAR(bottomOf(first), 600 - scrolled - first * RowStep, 0.5);
    }
}

// A list that staggers its filling adds a row a frame until the view and its margins are full, and ends with the rows
// that it would have made at once.
TEST_F(ShipyardTest, AStaggeredListAddsARowAFrameUntilItIsFull) {
    SetShips(30);
    Open([&] { m_list->StaggerItemPopulation = true; });
    const auto rows = UiDriver::Find("Rows");
    // The view of 600 and the margin of 100 below it, at 60 a row.
    const int full = static_cast<int>(std::ceil((600 + 100) / RowStep));
    int count = rows->ChildCount();
    EXPECT_LT(count, full / 2) << "not at once";
    for (int frame = 0; frame < 20; ++frame) {
        Step();
        // The count goes up by exactly one in each frame, and from then on it stays at 12, so the
        // filling neither stalls nor overshoots.
        EXPECT_EQ(rows->ChildCount(), std::min(count + 1, full)) << frame;
        count = rows->ChildCount();
    }
    ExpectRowsShowTheirOwnData();
}

// A list of one row is filled by its first refresh; a view is given again only to a placed row; and a list let go of
// while it repopulates springs back as it did before.
TEST_F(ShipyardTest, ARowIsRebuiltOnlyWhereItIsPlacedAndAListLetGoOfWhileItFillsKeepsItsElasticity) {
    SetShips(1);
    Open();
    EXPECT_EQ(m_list->FirstItemDataIndex(), 0);
    EXPECT_EQ(m_list->LastItemDataIndex(), 0);
    ExpectRowsShowTheirOwnData();

    SetShips(100);
    Step(3);
    const int last = m_list->LastItemDataIndex();
    // The checks below need an index that has data but no row, so the list must not have reached
    // its end.
    ASSERT_LT(last, 99);
    EXPECT_FALSE(m_list->AtEnd());
    const auto placed = UiDriver::Find("Rows")->GetChild(1);
    // An index that has no row gives nothing back, whether it lies after the placed range or
    // before the first entry, and the rows that are there stay untouched.
    EXPECT_FALSE(m_list->RefreshItem(last + 1));
    EXPECT_FALSE(m_list->RefreshItem(-1));
    EXPECT_EQ(UiDriver::Find("Rows")->GetChild(1), placed);
    const auto rebuilt = m_list->RefreshItem(1);
    ASSERT_TRUE(rebuilt);
    // The new row has to take the place of the old one among its siblings, because the layout
    // follows their order.
    EXPECT_EQ(UiDriver::Find("Rows")->GetChild(1), rebuilt->ItemRect()->GetSceneObject());
    Step();
    ExpectRowsShowTheirOwnData();

    m_list->SetElasticity(0.3f);
    m_list->Repopulate(ListPosition::Beginning);
    ASSERT_TRUE(m_list->IsRepopulating());
    // While it fills again the list must not spring about, so its elasticity is set to 0 and the
    // real value kept aside. Stopping midway has to put the 0.3 back; otherwise the 0 would stay
    // for good.
    EXPECT_EQ(m_list->Elasticity(), 0);
    m_list->DisableDynamicScrolling();
    EXPECT_FALSE(m_list->IsRepopulating());
    EXPECT_EQ(m_list->Elasticity(), 0.3f);
}

// A strip of a hundred bays lays a screenful of them out from the left, stays hidden until it is filled, and scrolls by
// itself along its own axis until its end.
TEST_F(ShipyardTest, AHorizontalStripShowsOnceFilledAndScrollsItselfToItsEnd) {
    SetShips(100);
    m_content = PackedContent::FromFolder("tests/ui/binders_content");
    // This case loads another scene from the same bundle, so the setup of the Shipyard screen is
    // not used.
    Scenes::Load(*m_content->OpenBundle("binders")->FindScene("Hangar"), LoadSceneMode::Additive);
    const auto strip = UiDriver::Find<FlexibleScrollRect>("Bays");
    const auto group = strip->GetComponent<CanvasGroup>();
    // The strip is prepared as an elastic one and scrolls itself; clamped, it stops at its end
    // instead of springing back and forth there. It is hidden until it has rows to show.
    EXPECT_EQ(strip->GetMovementType(), MovementType::Clamped) << "an elastic list scrolled by itself";
    EXPECT_FALSE(group->Interactable());
    EXPECT_EQ(group->Alpha(), 0);
    Step(2);
    ASSERT_TRUE(strip->IsDynamicScrollingEnabled());
    EXPECT_TRUE(group->Interactable()) << "from the start of its fade";
    // Ten frames of 0.02 seconds give the fade 0.2 seconds to reach full opacity.
    Step(10, 0.02);
    EXPECT_EQ(group->Alpha(), 1);

    const auto bays = UiDriver::Find("Strip");
    // 600 at 110 a bay is 5.5, so eight leaves room for bays cut at both ends and still shows that
    // the hundred are not all made.
    EXPECT_LE(bays->ChildCount(), 8) << "500 of view and 50 on each side, at 110 a bay";
    float left = -Infinity;
    for (int i = 0; i < bays->ChildCount(); ++i) {
        const float x = RectTransform::Of(bays->GetChild(i))->WorldCorners()[0].x;
        EXPECT_GT(x, left) << "left to right";
        left = x;
    }
    const float y = RectTransform::Of(bays)->AnchoredPosition().y;
    Step(60, 0.05);
    EXPECT_GT(strip->FirstItemDataIndex(), 0);
    EXPECT_EQ(RectTransform::Of(bays)->AnchoredPosition().y, y) << "only along its own axis";
    // Thirty seconds are more than enough for the remaining bays, so the strip has come to rest
    // and index 99 must be its last.
    Step(600, 0.05);
    EXPECT_EQ(strip->LastItemDataIndex(), 99);
    EXPECT_TRUE(strip->AtEnd());
    Texts shown;
    for (int i = strip->FirstItemDataIndex(); i <= 99; ++i) shown.push_back(fmt::format("Ship {}", i));
    EXPECT_EQ(TextsUnder("Strip"), shown);
}

// A strip that fills again, or is no longer live, hides at once from the touch and fades out over its outro; filled
// again, it comes back.
TEST_F(ShipyardTest, AStripHidesWhileItFillsAgainOrIsNoLongerLive) {
    SetShips(100);
    m_content = PackedContent::FromFolder("tests/ui/binders_content");
    Scenes::Load(*m_content->OpenBundle("binders")->FindScene("Hangar"), LoadSceneMode::Additive);
    const auto strip = UiDriver::Find<FlexibleScrollRect>("Bays");
    const auto group = strip->GetComponent<CanvasGroup>();
    const auto toggler = strip->GetComponent<FlexibleScrollRectVisibilityToggler>();
    Step(12, 0.02);
    ASSERT_TRUE(group->Interactable());
    ASSERT_EQ(group->Alpha(), 1);

    // Filling again hides the strip first. The twelve short frames after it bring it back through
    // the same fade as at the start.
    strip->Repopulate(ListPosition::Beginning);
    Step();
    EXPECT_FALSE(group->Interactable());
    EXPECT_EQ(group->Alpha(), 0) << "with no outro, at once";
    Step(12, 0.02);
    EXPECT_TRUE(group->Interactable());
    EXPECT_EQ(group->Alpha(), 1);

    toggler->OutroDuration = 0.2f;
    strip->DisableDynamicScrolling();
    // Half of the 0.2 seconds have passed, so the alpha is near 0.5, while touches are refused
    // from the first moment: a strip on its way out should not take a press.
    Step(1, 0.1);
    EXPECT_FALSE(group->Interactable()) << "from the start of its fade";
    EXPECT_NEAR(group->Alpha(), 0.5, 0.1);
    Step(2, 0.1);
    EXPECT_EQ(group->Alpha(), 0);
}

TEST_F(ShipyardTest, AListShowsOnlyTheItemsItIsRestrictedTo) {
    // A positive number keeps that many from the start and a negative one from the end: -3 of ten
    // leaves 7 to 9. Zero, or a number beyond the size on either side, means no restriction.
    const struct {
        int Restrict;
        int First;
        int Last;
    } cases[] = {{3, 0, 2}, {-3, 7, 9}, {0, 0, 9}, {12, 0, 9}, {-12, 0, 9}};
    SetShips(10);
    Open();
    const auto binder = m_list->GetComponent<FlexibleListBinder>();
    for (const auto& each : cases) {
        binder->RestrictElements = each.Restrict;
        binder->Rebind();
        Step(3);
        EXPECT_EQ(m_list->FirstItemDataIndex(), each.First) << each.Restrict;
        EXPECT_EQ(m_list->LastItemDataIndex(), each.Last) << each.Restrict;
        ExpectRowsShowTheirOwnData();
    }
}

// Fixed entries stand before and after the collection's items, each in the template that it names, and the items
// between them keep their own keys.
TEST_F(ShipyardTest, FixedEntriesStandAroundTheItemsInTheirOwnTemplates) {
    SetShips(2);
    Open([&] {
        const auto binder = m_list->GetComponent<FlexibleListBinder>();
        // The entries name a template and have no data of their own. They take places in the list,
        // so the first ship is the second child, yet its label still binds to item 0 of the
        // collection.
        binder->BeginningEntries = {"Tall"};
        binder->AdditionalEntries = {"Tall"};
    });
    const auto rows = UiDriver::Find("Rows");
    const auto shown = [&] {
        Texts templates;
        for (int i = 0; i < rows->ChildCount(); ++i) templates.push_back(rows->GetChild(i)->Name());
        return templates;
    };
    EXPECT_EQ(shown(), (Texts{"TallRow(Clone)", "Row(Clone)", "Row(Clone)", "TallRow(Clone)"}));
    EXPECT_EQ(TextOf(rows->GetChild(1)->GetComponent<LabelBinder>()), "Ship 0");
    EXPECT_EQ(TextOf(rows->GetChild(2)->GetComponent<LabelBinder>()), "Ship 1");

    // An empty collection takes its own rows away but not the fixed ones, which belong to the
    // binder.
    m_ships->Clear();
    Step(4);
    EXPECT_EQ(shown(), (Texts{"TallRow(Clone)", "TallRow(Clone)"})) << "the fixed entries stay";
}

// Unbound, a short list shows none of its rows: those of a collection that is gone would show its items again when
// the list is next shown.
TEST_F(ShipyardTest, AShortListThatIsUnboundShowsNoRows) {
    m_docks->SetRange({Make<StringModel>("north", "North"), Make<StringModel>("south", "South")});
    Open();
    const auto docks = UiDriver::Find("Docks")->GetComponent<RelativeListBinder>();
    EXPECT_EQ(TextsUnder("Docks"), (Texts{"North", "South"}));
    // The rows vanish with the call itself, and binding brings them back just as directly, with no
    // step before either check.
    docks->Unbind();
    EXPECT_EQ(TextsUnder("Docks"), Texts());
    docks->Bind();
    EXPECT_EQ(TextsUnder("Docks"), (Texts{"North", "South"}));
}

TEST_F(ShipyardTest, APagedListBindsItsRowsAndFollowsChanges) {
    SetShips(5, 100);
    Open();
    EXPECT_EQ(m_list->FirstItemDataIndex(), 100);
    ExpectRowsShowTheirOwnData();

    const auto tall = Make<StringModel>("", "Flagship");
    tall->Add<StringModel>("TemplateType", "Tall");
    // The collection counts from its own start here, so 1 is the place after Ship 100, and the new
    // entry gets data index 101.
    m_ships->Insert(1, tall);
    Step(3);
    EXPECT_EQ(TextsUnder("Rows"), (Texts{"Ship 100", "Flagship", "Ship 101", "Ship 102", "Ship 103", "Ship 104"}));
    // The tall row takes two row steps. Item 102 therefore stands at 60 for Ship 100 plus 120 for
    // the flagship, 180 in all.
    EXPECT_NEAR(DepthOf(102), 3 * RowStep, 0.01);

    m_ships->Clear();
    Step(2);
    EXPECT_EQ(TextsUnder("Rows"), Texts());
    m_ships->AddRange({Ship(100), Ship(101)});
    // The template type is added after the item has joined the list but before the next step, so
    // the row must be made from what the item says when it is built. The depth of 120 shows that
    // the tall template was used.
    m_ships->Item(0)->Add<StringModel>("TemplateType", "Tall");
    Step(5);
    ExpectRowsShowTheirOwnData();
    EXPECT_NEAR(DepthOf(101), 2 * RowStep, 0.01);
}

TEST_F(ShipyardTest, AnEmptyListSaysSoUntilItsFirstRowAndAgainOnceItIsEmptied) {
    Open();
    // The note is looked up below the list by name, and its state is judged in the hierarchy, so a
    // hidden parent would count as not saying anything.
    const auto note = UiDriver::Find("Ships")->FindChild("NoShips");
    ASSERT_TRUE(note);
    const auto said = [&] { return note->ActiveInHierarchy(); };
    EXPECT_TRUE(said()) << "nothing to show";
    SetShips(3);
    Step(2);
    EXPECT_FALSE(said());
    ExpectRowsShowTheirOwnData();
    m_ships->Clear();
    Step(2);
    EXPECT_TRUE(said());
}

TEST_F(ShipyardTest, AChatFollowsNewRowsOnlyFromItsEnd) {
    SetShips(30);
    Open([&] {
        m_list->InitialPosition = ListPosition::End;
        m_list->GetComponent<FlexibleListBinder>()->ChatStyleAutoScroll = true;
    });
    m_ships->Add(Ship(30));
    Step(3);
    // The list stood at its end, so it moves on by a row: the new last one starts at 550, with its
    // 50 filling the view of 600.
    EXPECT_NEAR(DepthOf(30), 550, 0.5);

    // One row up, number 29 is the last in view. Row 31 then arrives below, and the view must stay
    // where the reader has put it, with 29 still at 550.
    m_list->OffsetView(-RowStep);
    Step();
    m_ships->Add(Ship(31));
    Step(3);
    EXPECT_NEAR(DepthOf(29), 550, 0.5);
}

TEST_F(ShipyardTest, ANonUniformGridKeepsItsCellsWhileItScrolls) {
    SetShips(300, 100);
    // The index here is the place in the collection, while the rows go by data indices from 100.
    // Both are multiples of 5 for the tall items, so every block of five starts with a tall one.
    for (int i = 0; i < 300; i += 5) m_ships->Item(i)->Add<StringModel>("TemplateType", "Tall");
    Open([&] {
        const auto rows = UiDriver::Find("Rows");
        DestroyNow(rows->GetComponent<VerticalLayoutGroup>());
        const auto grid = rows->AddComponent<NonUniformGridLayoutGroup>();
        grid->SetConstraint(GridConstraint::FixedColumnCount);
        grid->SetConstraintCount(3);
        RectTransform::Ensure(UiDriver::Find("Shipyard")->FindChild("Templates/TallRow"))->SetSizeDelta({100, 200});
        // A list reads its layout when it wakes.
        const auto original = m_list->GetSceneObject();
        // The copy wakes with the new grid in place. It has to be made before the original is
        // destroyed, which is its source, and m_list must then point to the copy, because the
        // checks go through it.
        const auto copy = Instantiate(original, original->Parent());
        DestroyNow(original);
        m_list = copy->GetComponent<FlexibleScrollRect>();
    });
    float scrolled = 0;
    for (const float step : {170.0f, -90.0f}) {
        for (int i = 0; i < 15; ++i, scrolled += step) {
            m_list->OffsetView(step);
            Step(2);
        }
        const int first = m_list->FirstItemDataIndex();
        EXPECT_EQ(first % 5, 0);
        // A tall cell fills two lines of one column and the four plain ones fill the other two, so
        // five items make a block 200 high. After the first run 2550 have been scrolled, after the
        // second 1200. The first placed item must start a block, or the cells would shuffle as
        // lines leave.
        EXPECT_NEAR(DepthOf(first), (first - 100) / 5 * 200 - scrolled, 0.5);
        ExpectRowsShowTheirOwnData();
    }
}

// A grid that fits as many cells as its width takes makes lines of that many, which come and go whole.
TEST_F(ShipyardTest, AFlexibleGridMakesLinesOfAsManyCellsAsTheViewsWidthHolds) {
    SetShips(90);
    Open([&] {
        const auto rows = UiDriver::Find("Rows");
        DestroyNow(rows->GetComponent<VerticalLayoutGroup>());
        const auto grid = rows->AddComponent<GridLayoutGroup>();
        // Three cells and two gaps fit, four do not.
        grid->SetCellSize({(m_list->ViewRect()->Size().x - 35) / 3, 50});
        grid->SetSpacing({10, 10});
        const auto original = m_list->GetSceneObject();
        const auto copy = Instantiate(original, original->Parent());
        DestroyNow(original);
        m_list = copy->GetComponent<FlexibleScrollRect>();
    });
    for (int i = 0; i < 12; ++i) {
        m_list->OffsetView(130);
        Step(2);
        // The first index starts a line and the last one ends it. A line that lost single cells
        // would shift the remaining ones sideways.
        EXPECT_EQ(m_list->FirstItemDataIndex() % 3, 0);
        EXPECT_EQ((m_list->LastItemDataIndex() + 1) % 3, 0);
    }
    EXPECT_GT(m_list->FirstItemDataIndex(), 0);
    ExpectRowsShowTheirOwnData();
}

TEST_F(ShipyardTest, ShortListsAndTabsShowEveryItem) {
    m_docks->SetRange({Make<StringModel>("north", "North"), Make<StringModel>("south", "South")}, 100);
    Open();
    EXPECT_EQ(TextsUnder("Docks"), (Texts{"North", "South"}));
    // The tabs and the pages are bound to the same entries. At the start the first page is open,
    // and pressing the other tab writes that entry's name, south, to the model.
    EXPECT_EQ(TextsUnder("Pages"), Texts{"North"});
    m_ui.Tap("Off");
    Step(2);
    EXPECT_EQ(m_tab->AsString(), "south");
    EXPECT_EQ(TextsUnder("Pages"), Texts{"South"});

    m_docks->Insert(0, Make<StringModel>("east", "East"));
    Step(4);
    EXPECT_EQ(TextsUnder("Docks"), (Texts{"East", "North", "South"}));
    // After an insertion at the front the new first page is open, although South was chosen
    // before.
    EXPECT_EQ(TextsUnder("Pages"), Texts{"East"});
}

TEST_F(ShipyardTest, ANotificationMakesWayEarlyOnlyForAWaitingOne) {
    m_toasts->AddRange({Make<StringModel>("", "Built"), Make<StringModel>("", "Arrived")});
    Open();
    // After 1.75 seconds the first one still stands; by 2.5 it has given way to the one that
    // waits. The second has nobody behind it and stays for five more seconds before it runs out on
    // its own.
    Step(7, 0.25);
    EXPECT_EQ(TextsUnder("Toasts"), Texts{"Built"});
    Step(3, 0.25);
    EXPECT_EQ(TextsUnder("Toasts"), Texts{"Arrived"});
    Step(20, 0.25);
    EXPECT_EQ(TextsUnder("Toasts"), Texts{"Arrived"});
    Step(4, 0.25);
    EXPECT_EQ(TextsUnder("Toasts"), Texts());
}

// A notification that fades out stays until it has faded, and only then makes way for the next.
TEST_F(ShipyardTest, AFadingNotificationMakesWayOnceItHasFadedOut) {
    const auto toasts = m_yard->Add<ConsumableModelCollection>("FadingToasts", true, 3);
    toasts->AddRange({Make<StringModel>("", "Built"), Make<StringModel>("", "Arrived")});
    Open();
    Step(10, 0.25);
    EXPECT_EQ(TextsUnder("FadingToasts"), Texts{"Built"}) << "fading out";
    // While it fades the notification is still in use. If it were handed back to the collection
    // now, its place would be filled while it can still be seen.
    EXPECT_EQ(toasts->GraveyardModelCount(), 0);
    Step(6, 0.25);
    EXPECT_EQ(TextsUnder("FadingToasts"), Texts{"Arrived"});
    EXPECT_EQ(toasts->GraveyardModelCount(), 1) << "finished once faded";
}

// Kept to its fewest, a notification list lets none of them time out, makes way only for one that waits, and brings
// the latest finished one back when one is taken away; the newest go first and those brought back last. Unbound, it
// finishes what it shows.
TEST_F(ShipyardTest, ANotificationListKeepsItsFewestShownNewestFirstAndFinishesThemWhenUnbound) {
    // The prepared collection is replaced by one with a third argument of 3 before the screen
    // opens, so the binder does not see the first one.
    m_yard->RemoveModel("Toasts");
    const auto toasts = m_yard->Add<ConsumableModelCollection>("Toasts", true, 3);
    const auto built = Make<StringModel>("", "Built"), arrived = Make<StringModel>("", "Arrived");
    toasts->AddRange({built, arrived});
    Ref<NotificationListBinder> binder;
    Open([&] {
        binder = UiDriver::Find("Toasts")->GetComponent<NotificationListBinder>();
        binder->MaxSimultaneousNotifications = 2;
        binder->MinSimultaneousNotifications = 2;
        binder->PlaceNewestNotificationsAtBeginning = true;
    });
    EXPECT_EQ(TextsUnder("Toasts"), (Texts{"Arrived", "Built"}));
    // The name is noted because an item that was finished and brought back would carry another
    // one; comparing it tells a notification that stayed from one that went and came back.
    const String shownAs = built->Name();
    Step(40, 0.25);
    EXPECT_EQ(TextsUnder("Toasts"), (Texts{"Arrived", "Built"}));
    EXPECT_EQ(built->Name(), shownAs) << "never finished and brought back";

    // Both places are taken, so one has to be freed. Arrived goes, being the newest of the two,
    // and Docked enters at the front.
    toasts->Add(Make<StringModel>("", "Docked"));
    Step(2);
    EXPECT_EQ(TextsUnder("Toasts"), (Texts{"Docked", "Built"})) << "the newest made way";
    // Taking Built away leaves one, which is fewer than the two that must be shown. Nothing new
    // waits, so Arrived, the latest to finish, returns, and it goes to the end and not to the
    // front.
    EXPECT_TRUE(toasts->Remove(built));
    Step(2);
    EXPECT_EQ(TextsUnder("Toasts"), (Texts{"Docked", "Arrived"})) << "brought back";

    // Docked and Arrived are finished when the binding goes, which gives the count of 2; Built was
    // removed from the collection and is not among them.
    binder->SetIsBindingEnabled(false);
    EXPECT_EQ(TextsUnder("Toasts"), Texts());
    EXPECT_FALSE(toasts->IsModelBeingConsumed(arrived));
    EXPECT_EQ(toasts->GraveyardModelCount(), 2);
}

// The same screen with an offscreen display, for what can only be told from the picture and not
// from the state of the widgets.
class DrawnShipyardTest : public ShipyardTest {
protected:
    DrawnShipyardTest() : ShipyardTest(DisplayMode::Offscreen) {}
};

/// Set BRASK_SCREENSHOTS to a folder to keep the picture.
TEST_F(DrawnShipyardTest, PreloadedRowsAreClippedAway) {
    SetShips(10'000);
    m_docks->SetRange({Make<StringModel>("north", "North"), Make<StringModel>("south", "South")});
    Open();
    // 325 is no multiple of the 60 a row takes, so rows are cut by the edges of the view, and the
    // preloaded ones beyond them would show if the clipping failed.
    m_list->OffsetView(325);
    Step(3);
    const auto picture = GetRuntime().Renderer().Capture();
    if (const char* folder = std::getenv("BRASK_SCREENSHOTS")) {
        WriteFile(Path(folder) / "shipyard.png", picture->EncodePng());
    }
    // The strip is 200 wide and lies over the labels, whose bright pixels are told from the
    // background by their red. The view covers 60 to 660 of the picture's 720 lines; the first
    // check makes sure that there is text to find at all, and the second looks at the bands above
    // and below.
    const auto textPixelsBetween = [&](int bottom, int top) {
        return std::ranges::count_if(picture->GetPixels({540, bottom, 200, top - bottom}),
                                     [](Color32 pixel) { return pixel.R > 200; });
    };
    EXPECT_GT(textPixelsBetween(60, 660), 0);
    EXPECT_EQ(textPixelsBetween(0, 60) + textPixelsBetween(660, 720), 0);
}

}  // namespace
}  // namespace Brask

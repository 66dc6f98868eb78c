/*
 * Drives the user-interface widgets inside a small engine scene and checks what each leaves
 * behind: positions, states, raised events and calls to providers. Most tests share a fixture that
 * owns a root object, two layers of different sizes and a service context holding the anchor
 * manager, the action registry and the data service. A test usually builds its element inactive,
 * sets its fields, activates it, and then steps frames or seconds, because many components act on
 * their fields only when they wake or at the next frame. Bound values need one more step, an
 * update of the data service, before widgets see them. Small providers stand in for asset loading,
 * so a test decides when, or whether, a request is answered. The model tests at the end of the kit
 * section need neither scene nor fixture.
 */
#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "app/register_types.h"
#include "engine/animation/animator.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/event_system.h"
#include "engine/platform/screen.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_document.h"
#include "foundation/binding/models/widget_kit_models.h"
#include "services/game/audio/brask_sound.h"
#include "support/engine_fixture.h"
#include "support/ui_driver.h"
#include "ui/binding/binders/brask_binder_utils.h"
#include "ui/binding/binders/image_binders.h"
#include "ui/binding/binders/text_binders.h"
#include "ui/binding/controls/button_controls.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/anchors/brask_cross_layer_anchor_provider.h"
#include "ui/presentation/anchors/cross_layer_anchor_manager.h"
#include "ui/presentation/anchors/managed_anchors.h"
#include "ui/presentation/canvasless/canvasless_controllers.h"
#include "ui/presentation/canvasless/canvasless_ui_container.h"
#include "ui/presentation/framelet/framelet_frame.h"
#include "ui/presentation/framelet/framelet_optionals.h"
#include "ui/presentation/layers/layer_content.h"
#include "ui/presentation/layers/ui_core_animation_endstate.h"
#include "ui/presentation/layers/ui_layer.h"
#include "ui/presentation/layers/ui_layer_manager.h"
#include "ui/presentation/panels/data_bound_panel.h"
#include "ui/presentation/panels/panel_base.h"
#include "ui/presentation/panels/panel_manager.h"
#include "ui/presentation/tooltips/brask_tooltip.h"
#include "ui/presentation/tooltips/tooltip_service.h"
#include "ui/presentation/widgets/custom_components.h"
#include "ui/presentation/widgets/element_animators.h"
#include "ui/presentation/widgets/flexible_scroll_rect.h"
#include "ui/presentation/widgets/layout_element_animator.h"
#include "ui/presentation/widgets/non_uniform_grid_layout_group.h"
#include "ui/presentation/widgets/tabs.h"
#include "ui/presentation/widgets/ui_item_pooler.h"
#include "ui/scripted_bundles.h"
#include "world/cameras/game_camera.h"

namespace Brask {
namespace {

using namespace Engine;
using testing::ElementsAre;
using testing::IsEmpty;

// Without a parent the object stands alone until something places it, as a layer or a pool does.
// The default of 10 by 10 enters the expected numbers of several tests, for instance as the size
// of the anchor that tooltips stand beside.
Ref<SceneObject> MakeRect(String name, const Ref<SceneObject>& parent, const Vector2& size = Vector2(10)) {
    const auto rect = RectTransform::Create(std::move(name), parent);
    rect->SetSizeDelta(size);
    return rect->GetSceneObject();
}

/// Makes a new tooltip, with a body of 100 by 40, for each fetch; or, `Pooled`, keeps the one made and hands it out
/// again, as the game's provider does with its pool.
struct TooltipMaker final : IPopupProvider {
    // Answers within the call, so a tooltip is at hand as soon as it is asked for. Each one is
    // built as a tooltip object, then an anchor of 10 by 10 under it, then the body under the
    // anchor; the tests measure the body's corners, since that is the part that is placed and kept
    // inside the layer.
    void FetchPopup(const String& popupId, FetchCallback callback) override {
        if (!Pooled || !Last) {
            const auto object = MakeRect(popupId, nullptr);
            Last = object->AddComponent<BraskTooltip>();
            Last->TooltipAnchor = MakeRect("Anchor", object)->AddComponent<CrossLayerAnchor>();
            Last->TooltipAnchor->ChildContent = MakeRect("Body", Last->TooltipAnchor->GetSceneObject(), {100, 40});
        }
        callback(popupId, Last);
    }
    // A pooled tooltip has to outlive its release, or the next fetch would hand out a destroyed
    // object. An unpooled one is destroyed, and the next fetch overwrites Last with a new one.
    void ReleasePopup(const Ref<PopupBase>& popup) override {
        if (!Pooled) Destroy(popup->GetSceneObject());
    }
    bool IsPopupReady(const String&) const override { return true; }

    bool Pooled = false;
    Ref<BraskTooltip> Last;
};

/// Leaves it to the test to answer a request.
struct SlowAnchorProvider final : ICrossLayerAnchorProvider {
    // Keeps the request's id and callback in Answer, to be run at a moment of the test's choosing.
    // Only the latest request can be answered, as a new one overwrites Answer. The id must go back
    // unchanged with the instance, and the anchor is returned so that the test can ask whether it
    // was paired with its point.
    void FetchDynamicAnchor(const DynamicAnchorRequest& request, FetchCallback callback) override {
        Requested.push_back(request.ContentId);
        Answer = [id = request.RequestId, callback] {
            const auto object = MakeRect("Follower", nullptr);
            const auto anchor = object->AddComponent<CrossLayerAnchor>();
            callback(Make<DynamicAnchorInstance>(id, object->AddComponent<LayerContent>(), anchor));
            return anchor;
        };
    }
    // Only counts. The follower object is left as it is, so a test can tell a second release of
    // the same content from a single one by the number alone.
    void ReleaseDynamicAnchor(const Ref<DynamicAnchorInstance>&) override { ++Released; }

    Delegate<Ref<CrossLayerAnchor>()> Answer;
    std::vector<String> Requested;
    int Released = 0;
};

// Members are initialised in the order they are declared, before the constructor's body runs. The
// anchor manager is made from the layer manager and registered in the service context, so both
// must stay declared above it.
class WidgetsTest : public EngineFixture {
protected:
    /// A tab group on the main layer bound to the model "Tabs" of a provider of its own, which starts at `initial`.
    struct BoundTabGroup {
        Ref<UIDataProviderBase> Provider;
        Ref<TabGroupModel> Model;
        Ref<Engine::SceneObject> Object;
        Ref<BraskTabGroup> Group;
    };
    // The element is returned inactive, with the group's key already set. A test adds its tabs
    // first and activates the object after that, so the group wakes with its tabs and its binding
    // in place. The test also gets the provider, to dispose of it at the end.
    BoundTabGroup BindTabGroup(const char* initial) {
        const auto provider = Make<UIDataProviderBase>();
        const auto model = provider->Add<TabGroupModel>("Tabs", initial);
        m_data->AddDataProvider(provider);
        const auto object = ElementOn("MainLayer");
        const auto group = object->AddComponent<BraskTabGroup>();
        group->DataKey = UIDataKeyRoot::FromNames({"Tabs"});
        return {provider, model, object, group};
    }
    /// A tab of the group, named and identified by `identifier`.
    static Ref<BraskTab> AddTab(const Ref<BraskTabGroup>& group, const char* identifier) {
        const auto tab = MakeRect(identifier, group->GetSceneObject())->AddComponent<BraskTab>();
        tab->TabGroup = group;
        tab->Identifier = identifier;
        return tab;
    }
    // Binders look up their services through this static context, so it is replaced before
    // anything bound is made. MainLayer is created first and TooltipLayer second under the same
    // root, so TooltipLayer is drawn in front. The sizes differ on purpose: a place on the main
    // layer maps to the tooltip layer at 200/400 = 1/2 across and 100/300 = 1/3 up.
    WidgetsTest() {
        BraskBinderUtils::SetUiServiceContext(m_services);
        AddLayer("MainLayer", {400, 300});
        AddLayer("TooltipLayer", {200, 100});
    }

    void AddLayer(String name, const Vector2& size) {
        m_layers->RegisterLayer(MakeRect(std::move(name), m_root, size)->AddComponent<UILayer>());
    }

    /// An inactive element inside new content of the layer.
    Ref<SceneObject> ElementOn(std::string_view layerId) {
        const auto content = MakeRect("Content", nullptr);
        m_layers->SetContentLayer(content->AddComponent<LayerContent>(), layerId);
        const auto element = MakeRect("Element", content);
        element->SetActive(false);
        return element;
    }

    template <class T>
    Ref<T> NamedOn(std::string_view layerId, const Vector3& position = Vector3(0)) {
        const auto named = ElementOn(layerId)->AddComponent<T>();
        named->AnchorPointName = "Slot";
        named->GetTransform()->SetPosition(position);
        named->GetSceneObject()->SetActive(true);
        return named;
    }

    Ref<SceneObject> m_root = SceneObject::Create("Root");
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<UILayerManager> m_layers = Make<UILayerManager>();
    Ref<CrossLayerAnchorManager> m_anchors =
        m_services->Register<ICrossLayerAnchorManager>(Make<CrossLayerAnchorManager>(m_layers));
    Ref<UIActionRegistry> m_actions = m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    Ref<UIDataProvidingService> m_data =
        m_services->Register<IUIDataProvidingService, IUIDataProvider>(Make<UIDataProvidingService>());
};

/// Content that notes the layer events it is offered, under the name of its layer, and takes none.
class OfferedContent final : public LayerContent {
public:
    // Returning false passes the event on to the next layer, so one dispatch records the whole
    // order. The layer is looked up at the time of the event, so content that has moved reports
    // its new layer. Offers has to be set before the first dispatch, as it is used without a
    // check.
    bool HandleLayerEvent(int /*eventId*/, const Values& /*parameters*/) override {
        Offers->push_back(ContainingLayer()->GetStringId());
        return false;
    }
    std::vector<String>* Offers = nullptr;
};

// Layers are offered events front-most first, in the order the hierarchy draws them (a layer inside another after it),
// and sort anew when one moves; content changes layer with its count, and the default goes with its layer.
TEST_F(WidgetsTest, LayersAreOfferedEventsFrontMostFirstAndContentTakesItsCountToItsNewLayer) {
    const auto main = UiDriver::Find<UILayer>("MainLayer");
    // This layer is a child of MainLayer, so it is drawn after it but before the sibling
    // TooltipLayer. Front to back that gives TooltipLayer, InnerLayer, MainLayer, the order
    // expected below.
    const auto inner = MakeRect("InnerLayer", main->GetSceneObject())->AddComponent<UILayer>();
    m_layers->RegisterLayer(inner);
    std::vector<String> offers;
    std::vector<Ref<OfferedContent>> contents;
    for (const char* layer : {"MainLayer", "InnerLayer", "TooltipLayer"}) {
        const auto content = MakeRect("Offered", nullptr)->AddComponent<OfferedContent>();
        content->Offers = &offers;
        ASSERT_TRUE(m_layers->SetContentLayer(content, layer));
        content->Show(true);
        contents.push_back(content);
    }
    EXPECT_FALSE(m_layers->DispatchLayerEvent(1));
    EXPECT_THAT(offers, ElementsAre("TooltipLayer", "InnerLayer", "MainLayer"));
    const auto tooltips = UiDriver::Find<UILayer>("TooltipLayer");
    // As the first sibling, TooltipLayer is now drawn behind the other two. The change is made
    // straight on the hierarchy, so the manager is told of it by the call that follows and sorts
    // its layers again.
    tooltips->GetSceneObject()->SetSiblingIndex(0);
    m_layers->NotifyLayerMoved(tooltips);
    offers.clear();
    m_layers->DispatchLayerEvent(1);
    EXPECT_THAT(offers, ElementsAre("InnerLayer", "MainLayer", "TooltipLayer"));

    const auto& moved = contents[0];
    // The scale of 2 is a marker. A real change of layer resets the content's scale to 1, so
    // finding 2 after the call shows that content already in the layer was left alone.
    moved->GetTransform()->SetLocalScale(Vector3(2));
    ASSERT_TRUE(m_layers->SetContentLayer(moved, "MainLayer"));
    EXPECT_EQ(moved->GetTransform()->LocalScale(), Vector3(2)) << "already there";
    EXPECT_EQ(main->ActiveContentCount, 1);
    // The content was shown, so its count goes along with it: MainLayer drops from 1 to 0, and
    // TooltipLayer rises from its own 1 to 2.
    ASSERT_TRUE(m_layers->SetContentLayer(moved, "TooltipLayer"));
    EXPECT_EQ(moved->GetTransform()->LocalScale(), Vector3(1));
    EXPECT_EQ(main->ActiveContentCount, 0);
    EXPECT_EQ(tooltips->ActiveContentCount, 2);
    EXPECT_FALSE(m_layers->SetContentLayer(moved, "NoSuchLayer"));

    std::vector<String> gone;
    m_layers->LayerUnregistered.Add([&gone](const String& id) { gone.push_back(id); });
    // Registering a layer that is known already is allowed, and the second argument makes it the
    // default one. Content sent to the default layer therefore lands in InnerLayer until that
    // layer is unregistered.
    m_layers->RegisterLayer(inner, true);
    EXPECT_TRUE(m_layers->SetContentToDefaultLayer(moved));
    EXPECT_EQ(moved->ContainingLayer(), inner);
    m_layers->UnregisterLayer(inner);
    // The second call finds nothing to remove and must raise no second event. With the default
    // layer gone its id is empty, and content can no longer be sent to a default.
    m_layers->UnregisterLayer(inner);
    EXPECT_THAT(gone, ElementsAre("InnerLayer"));
    EXPECT_EQ(m_layers->DefaultLayerId, "");
    EXPECT_FALSE(m_layers->SetContentToDefaultLayer(moved));
}

// Two points share one name, and the anchor follows the one registered last. When that one goes,
// the earlier one takes over; when both are gone, the anchor has no point at all.
TEST_F(WidgetsTest, NamedAnchorFollowsTheLatestPointInProportionToItsLayer) {
    const auto first = NamedOn<NamedCrossLayerAnchorPoint>("MainLayer", {100, 75, 0});
    const auto second = NamedOn<NamedCrossLayerAnchorPoint>("MainLayer", {-200, 0, 0});
    const auto anchor = NamedOn<NamedCrossLayerAnchor>("TooltipLayer");
    StepFrames(2);
    // The latest point stands at x = -200 on a layer 400 wide, its left edge. On the layer 200
    // wide the same place is -200 × 200/400 = -100.
    EXPECT_EQ(anchor->GetTransform()->Position(), Vector3(-100, 0, 0));

    second->GetSceneObject()->SetActive(false);
    StepFrames();
    // The remaining point, at (100, 75), maps to 100 × 200/400 = 50 and 75 × 100/300 = 25.
    EXPECT_EQ(anchor->GetTransform()->Position(), Vector3(50, 25, 0));

    first->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(anchor->HasAnchorPoint());
}

// A follower that takes its point's size as a scale grows evenly by the smaller ratio; its content comes and goes with
// its point; a point registered twice under one name is told once; and moves below 1e-5 add up until they reach it.
TEST_F(WidgetsTest, AnAnchorFollowsSizeByScaleAndActivityAndAPointSendsOnlyMovesThatAddUp) {
    std::vector<String> registered;
    // The listener is added before the point is made, because the point registers itself as it is
    // activated. The explicit registration a few lines on is the second one, and the list must
    // still hold a single name.
    m_anchors->AnchorPointRegistered.Add([&](const String& name, auto&) { registered.push_back(name); });
    const auto point = NamedOn<NamedCrossLayerAnchorPoint>("MainLayer");
    RectTransform::Of(point->GetSceneObject())->SetSizeDelta({50, 50});
    m_anchors->RegisterNamedAnchorPoint("Slot", point);
    EXPECT_THAT(registered, ElementsAre("Slot"));

    const auto element = ElementOn("TooltipLayer");
    // The point is 50 by 50 and this element 100 by 50, so the ratios are 0.5 across and 1 up. An
    // even scale has to use the smaller, 0.5, or the element would be wider than its point.
    RectTransform::Of(element)->SetSizeDelta({100, 50});
    const auto anchor = element->AddComponent<NamedCrossLayerAnchor>();
    anchor->AnchorPointName = "Slot";
    anchor->AdjustScaleInsteadOfRect = true;
    anchor->ChildContent = MakeRect("Body", element);
    element->SetActive(true);
    StepFrames(2);
    EXPECT_EQ(anchor->GetTransform()->LocalScale(), Vector3(0.5f));
    EXPECT_EQ(RectTransform::Of(element)->SizeDelta(), Vector2(100, 50)) << "resized by scale only";

    point->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(anchor->ChildContent->ActiveSelf());
    // Activating the point registers it again, and the pairing is complete after a frame. The
    // anchor must be told then that its point is active, or its content would stay hidden from the
    // deactivation before.
    point->GetSceneObject()->SetActive(true);
    StepFrames();
    EXPECT_TRUE(anchor->ChildContent->ActiveSelf()) << "paired again, and told of its state";

    int moves = 0;
    point->AnchorPointPositionUpdated.Add([&moves](auto&, float, auto&) { ++moves; });
    // Pairing and settling may raise updates of their own, so frames are run and the counter is
    // cleared before the small moves are measured.
    StepFrames(2);
    moves = 0;
    for (int i = 1; i <= 3; ++i) {
        // The offsets are 4e-6, 8e-6 and 12e-6. Each single step is below 1e-5, but the move is
        // measured from the position last sent, not from the last frame, so the third one passes
        // the limit and is sent. Otherwise a slow drift would never reach the follower.
        point->GetTransform()->SetPosition({i * 4e-6f, 0, 0});
        StepFrames();
        EXPECT_EQ(moves, i < 3 ? 0 : 1) << i;
    }
}

// A follower told to stop matching its point's transform stays where it is while it still comes and goes with the
// point, and follows again once told to; one told to stop matching activity keeps its content as it is. A turned point
// turns its follower by the same angle relative to the follower's own layer.
TEST_F(WidgetsTest, AnAnchorFollowsOnlyWhatItIsToldToMatchAndTurnsRelativeToItsLayer) {
    const auto point = NamedOn<NamedCrossLayerAnchorPoint>("MainLayer", {100, 75, 0});
    const auto element = ElementOn("TooltipLayer");
    const auto anchor = element->AddComponent<NamedCrossLayerAnchor>();
    anchor->AnchorPointName = "Slot";
    anchor->ChildContent = MakeRect("Body", element);
    element->SetActive(true);
    StepFrames(2);
    ASSERT_TRUE(anchor->HasAnchorPoint());
    const Vector3 placed = anchor->GetTransform()->Position();

    anchor->SetShouldMatchTransform(false);
    // Had the anchor still followed, this move of 40 would have shown on its own layer as 20,
    // since that layer is half as wide.
    point->GetTransform()->SetPosition(point->GetTransform()->Position() + Vector3(40, 0, 0));
    StepFrames();
    EXPECT_EQ(anchor->GetTransform()->Position(), placed) << "not following";
    point->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(anchor->ChildContent->ActiveSelf()) << "still matching activity";
    point->GetSceneObject()->SetActive(true);
    StepFrames();
    anchor->SetShouldMatchTransform(true);
    // The point is moved once more after matching is turned on again, so that there is a fresh
    // move to follow. The test asks only that the anchor leaves its old place, not where it ends.
    point->GetTransform()->SetPosition(point->GetTransform()->Position() + Vector3(40, 0, 0));
    StepFrames();
    EXPECT_NE(anchor->GetTransform()->Position(), placed) << "following again";

    anchor->SetShouldMatchActive(false);
    point->GetSceneObject()->SetActive(false);
    EXPECT_TRUE(anchor->ChildContent->ActiveSelf()) << "no longer matching activity";
    // Matching is switched on again and the point reactivated, so the anchor is paired and shown
    // for the check of rotation below.
    anchor->SetShouldMatchActive(true);
    point->GetSceneObject()->SetActive(true);
    StepFrames();

    // The main layer is not turned, so the point stands at 30 degrees relative to its layer. The
    // follower takes 30 relative to its own layer, which is turned by 10, and so ends at 40 in the
    // world.
    UiDriver::Find("TooltipLayer")->GetTransform()->SetEulerAngles({0, 0, 10});
    point->GetTransform()->SetEulerAngles({0, 0, 30});
    StepFrames();
    EXPECT_NEAR(anchor->GetTransform()->EulerAngles().z, 40, 1e-3);
}

// The anchor takes its point's scale of 2 and passes it on to its particle effects, multiplied
// into the scale each effect had when the anchor started. The effects must therefore exist before
// the element is activated, and one that is inactive at that time is left out.
TEST_F(WidgetsTest, AnchorScalesItsParticleEffectsFromTheScaleTheyHadAtStart) {
    const auto point = NamedOn<NamedCrossLayerAnchorPoint>("MainLayer");
    point->GetTransform()->SetLocalScale(Vector3(2));
    const auto element = ElementOn("TooltipLayer");
    const auto anchor = element->AddComponent<NamedCrossLayerAnchor>();
    anchor->AnchorPointName = "Slot";
    const auto effect = SceneObject::Create("Sparks", element);
    effect->AddComponent<ParticleSystem>();
    effect->GetTransform()->SetLocalScale(Vector3(0.5f, 0.25f, 1));
    const auto inactive = SceneObject::Create("Idle", element);
    inactive->AddComponent<ParticleSystem>();
    inactive->SetActive(false);
    element->SetActive(true);
    StepFrames(2);

    EXPECT_EQ(anchor->GetTransform()->LocalScale(), Vector3(2));
    // Each axis is the starting scale times 2: 0.5 gives 1, 0.25 gives 0.5 and 1 gives 2. The
    // proportions of the effect are kept.
    EXPECT_EQ(effect->GetTransform()->LocalScale(), Vector3(1, 0.5f, 2));
    EXPECT_EQ(inactive->GetTransform()->LocalScale(), Vector3(1));
}

// A point may be disabled while its content is still loading. The request is then out of date, and
// the content that arrives for it must go straight back to the provider, or nobody would ever
// release it.
TEST_F(WidgetsTest, DynamicContentThatArrivesAfterItsReleaseIsGivenBack) {
    const auto provider = Make<SlowAnchorProvider>();
    m_anchors->RegisterDynamicAnchorProvider(provider);
    const auto object = ElementOn("MainLayer");
    const auto point = object->AddComponent<DynamicAnchorPoint>();
    point->TemplateName = "Badge";
    point->ContentLayer = UILayerId::TooltipLayer;

    object->SetActive(true);
    object->SetActive(false);
    // The answer comes after the point was switched off: the new anchor is not paired, and the
    // provider gets it back at once.
    EXPECT_FALSE(provider->Answer()->HasAnchorPoint());
    EXPECT_EQ(provider->Released, 1);

    object->SetActive(true);
    // Activating the point again made a second request, which replaced the stored answer, and this
    // one arrives in time. Taking the delegate out with exchange leaves the provider without an
    // answer, so it cannot be run again by mistake. The count stays at 1 because the content is in
    // use.
    EXPECT_TRUE(std::exchange(provider->Answer, nullptr)()->HasAnchorPoint());
    EXPECT_EQ(provider->Released, 1);

    // A reset gives every follower back at once.
    m_anchors->ResetDynamicAnchors();
    EXPECT_EQ(provider->Released, 2);
    object->SetActive(false);
    EXPECT_EQ(provider->Released, 2) << "nothing is left to give back";
}

// The game's provider builds a follower as a copy of a template from the content bundles, once it is loaded, under
// its own object; a template without layer content and an anchor, or one that fails to load, gives none, and a kind of
// content other than a template is not answered.
TEST_F(WidgetsTest, TheGamesAnchorProviderCopiesATemplateFromTheBundles) {
    // The application manager's instance is created by this start-up call, so it has to come
    // before Instance() is asked for and registered in the services.
    ApplicationManager::InitializeOnLoadBeforeScene();
    m_services->Register<IApplicationManager>(ApplicationManager::Instance());
    const auto bundles = m_services->Register<IAssetBundleManager>(Make<ScriptedBundles>());
    const auto provider = SceneObject::Create("Anchors")->AddComponent<BraskCrossLayerAnchorProvider>();
    provider->SetServiceContext(*m_services);
    const auto badge = MakeRect("Badge", nullptr);
    // The template is kept inactive, as something to copy from and not something to show. It
    // carries both components that a follower needs, unlike the one called Plain.
    badge->SetActive(false);
    badge->AddComponent<LayerContent>();
    badge->AddComponent<CrossLayerAnchor>();
    std::vector<std::pair<String, Ref<DynamicAnchorInstance>>> answers;
    // The first number is the kind of content and 0 stands for a template. Of these four requests
    // the last has kind 1, so only three answers are expected even though its name is that of a
    // good template.
    for (const auto& [kind, name] :
         std::vector<std::pair<int, String>>{{0, "Badge"}, {0, "Plain"}, {0, "Missing"}, {1, "Badge"}}) {
        bundles->List(name);
        provider->FetchDynamicAnchor({kind, name}, [&answers, name](const Ref<DynamicAnchorInstance>& instance) {
            answers.emplace_back(name, instance);
        });
    }
    StepFrames(2);
    EXPECT_THAT(answers, IsEmpty()) << "still loading";
    // Loading ends only here. Badge delivers a usable template, Plain an object without the needed
    // components, and Missing delivers nothing; the last two must be answered with null so that
    // whoever asked is not left waiting.
    bundles->Finish("Badge", badge);
    bundles->Finish("Plain", MakeRect("Plain", nullptr));
    bundles->Finish("Missing", nullptr);
    StepFrames(2);
    ASSERT_EQ(answers.size(), 3u);
    const auto& [name, instance] = answers.at(0);
    ASSERT_EQ(name, "Badge");
    ASSERT_TRUE(instance && instance->Content && instance->Anchor);
    // A weak reference does not keep the copy alive, so the final check can see that releasing the
    // instance destroyed it.
    const WeakRef copy = instance->Content->GetSceneObject();
    EXPECT_NE(copy.Lock(), badge);
    EXPECT_EQ(copy.Lock()->Parent(), provider->GetSceneObject());
    EXPECT_EQ(instance->Anchor->GetSceneObject(), copy.Lock());
    EXPECT_FALSE(answers.at(1).second) << answers.at(1).first;
    EXPECT_FALSE(answers.at(2).second) << answers.at(2).first;
    // The load handles are closed for the failed and unusable templates too, not only for the one
    // that was copied.
    EXPECT_EQ(bundles->OpenHandles(), 0);
    provider->ReleaseDynamicAnchor(instance);
    // The copy is not expected to be gone within the release call; a frame is run first.
    StepFrames(1);
    EXPECT_FALSE(copy.Lock());
}

// A requester that goes gives back every follower that it asked for, and no other requester's.
TEST_F(WidgetsTest, ARequesterLetsGoOfAllItsDynamicContentAndNoOneElses) {
    const auto provider = Make<SlowAnchorProvider>();
    m_anchors->RegisterDynamicAnchorProvider(provider);
    const auto point = NamedOn<NamedCrossLayerAnchorPoint>("MainLayer");
    // Requester 1 asks twice and requester 2 once, all for the same content and the same point.
    // Every request is answered before the next is made, because the provider can hold only one
    // answer.
    for (const int requester : {1, 2, 1}) {
        m_anchors->RequestDynamicAnchor(0, "Badge", "TooltipLayer", point, requester);
        std::exchange(provider->Answer, nullptr)();
    }
    m_anchors->ReleaseDynamicAnchorsForRequester(1);
    // Two of the three followers belonged to requester 1. The one of requester 2 stays in use, so
    // a count of 3 would mean that content was taken from somebody else.
    EXPECT_EQ(provider->Released, 2);
    m_anchors->ReleaseDynamicAnchorsForRequester(1);
    EXPECT_EQ(provider->Released, 2) << "nothing is given back twice";
}

// The name of the content comes from a bound model here, so it can change while the point is on
// screen. A new name swaps the content, while an empty one is taken as no instruction and not as a
// wish to remove it.
TEST_F(WidgetsTest, ABoundContentNameReplacesTheContentWhileAnEmptyOneKeepsIt) {
    const auto provider = Make<SlowAnchorProvider>();
    m_anchors->RegisterDynamicAnchorProvider(provider);
    const auto models = Make<UIDataProviderBase>();
    const auto badge = models->Add<StringModel>("Badge", "Shield");
    m_data->AddDataProvider(models);
    const auto object = ElementOn("MainLayer");
    const auto point = object->AddComponent<DynamicAnchorPoint>();
    // With this set, the data key leads to the name, so Badge is the key of a model and Shield,
    // its value, is what the provider is asked for.
    point->BindTemplateName = true;
    point->DataKey = UIDataKeyRoot::FromNames({"Badge"});
    object->SetActive(true);
    m_data->Update();
    StepFrames();
    ASSERT_EQ(provider->Requested, std::vector<String>{"Shield"});
    EXPECT_TRUE(provider->Answer()->HasAnchorPoint());

    badge->SetValue("Sword");
    m_data->Update();
    EXPECT_EQ(provider->Requested, (std::vector<String>{"Shield", "Sword"}));
    // The old content goes back as soon as the new name is seen, before the new content has
    // arrived. Between the two the point has no follower.
    EXPECT_EQ(provider->Released, 1);
    const auto sword = provider->Answer();
    EXPECT_TRUE(sword->HasAnchorPoint());

    // Neither a request nor a release follows from an empty name, and the follower that is there
    // stays paired.
    badge->SetValue("");
    m_data->Update();
    EXPECT_EQ(provider->Requested.size(), 2u);
    EXPECT_EQ(provider->Released, 1);
    EXPECT_TRUE(sword->HasAnchorPoint());
    models->Dispose();
}

// Both settings run through the same steps. A point that keeps its content makes a single request
// for its whole life, while one that does not gives the content back on every disabling and has to
// ask again.
TEST_F(WidgetsTest, ADisabledAnchorPointKeepsItsContentOnlyWhenToldTo) {
    for (const bool keep : {true, false}) {
        // Each round has a provider of its own, so its counts start from nothing; registering it
        // puts it in the place of the one before.
        const auto provider = Make<SlowAnchorProvider>();
        m_anchors->RegisterDynamicAnchorProvider(provider);
        const auto object = ElementOn("MainLayer");
        const auto point = object->AddComponent<DynamicAnchorPoint>();
        point->TemplateName = "Badge";
        point->KeepAnchorWhenInactive = keep;
        object->SetActive(true);
        EXPECT_TRUE(provider->Answer()->HasAnchorPoint());
        object->SetActive(false);
        EXPECT_EQ(provider->Released, keep ? 0 : 1) << keep;
        object->SetActive(true);
        EXPECT_EQ(provider->Requested.size(), keep ? 1u : 2u) << keep;
        // The point is destroyed within the round, so it cannot take part in the next one, which
        // works with another provider.
        DestroyNow(object);
    }
}

// Tooltips are made by the provider on request, follow a point on the main layer and are pushed
// back when they would leave their own layer. The numbers follow from the tooltip layer reaching
// from (-100, -50) to (100, 50) and from a body of 100 by 40.
TEST_F(WidgetsTest, TooltipsStayInsideTheirLayerAndOneActionClosesThemAll) {
    const auto tooltips = Make<TooltipService>(*m_services, m_layers);
    const auto maker = Make<TooltipMaker>();
    tooltips->RegisterPopupProvider(maker);
    TooltipInitializeData request;
    request.TooltipAssetName = "Tip";
    // This is the bottom right corner of the main layer, which maps to (100, -50), the same corner
    // of the tooltip layer. Any body that is not moved would hang over the edge here.
    request.AnchorPoint = NamedOn<NamedCrossLayerAnchorPoint>("MainLayer", {200, -150, 0});
    tooltips->ActivateTooltip(request);
    // The same request makes two separate popups, which are known by the ids 0 and 1. Both have to
    // be open for the later action to show that it closes all of them and not just the last.
    tooltips->ActivateTooltip(request);
    StepSeconds(1);

    EXPECT_TRUE(tooltips->IsPopupActive(0));
    EXPECT_TRUE(tooltips->IsPopupDisplayed(1));
    // Index 3 of the world corners is the bottom right one. The maker's Last is the second
    // tooltip, as each fetch made a new one.
    const auto bottomRight = RectTransform::Of(maker->Last->TooltipAnchor->ChildContent)->WorldCorners()[3];
    EXPECT_EQ(bottomRight, Vector3(100, -50, 0));

    m_actions->TriggerAction("CloseTooltip");
    StepSeconds(1);
    EXPECT_FALSE(tooltips->IsAnyPopupActive());

    // Each location sets the body beside its side of the 10-point anchor; one that fits stays, another moves in just
    // far enough.
    request.AnchorPoint = NamedOn<NamedCrossLayerAnchorPoint>("MainLayer");
    // The anchor spans -5 to 5 on both axes. Centred, the body reaches to 50 and down to -20.
    // Above the anchor its bottom lies at 5. Below and to the right it would span 5 to 105, so it
    // moves left by 5 to end at 100, while its bottom at -5 - 40 = -45 still fits and stays.
    for (const auto& [location, corner] : {std::pair{TooltipAnchorLocation::Mid, Vector3(50, -20, 0)},
                                           {TooltipAnchorLocation::TopMid, Vector3(50, 5, 0)},
                                           {TooltipAnchorLocation::BottomRight, Vector3(100, -45, 0)}}) {
        request.TooltipLocation = location;
        tooltips->ActivateTooltip(request);
        StepSeconds(1);
        EXPECT_EQ(RectTransform::Of(maker->Last->TooltipAnchor->ChildContent)->WorldCorners()[3], corner)
            << static_cast<int>(location);
        m_actions->TriggerAction("CloseTooltip");
        StepSeconds(1);
    }
    // One above a point near the top comes down inside.
    request.AnchorPoint = NamedOn<NamedCrossLayerAnchorPoint>("MainLayer", {0, 45, 0});
    request.TooltipLocation = TooltipAnchorLocation::TopMid;
    tooltips->ActivateTooltip(request);
    StepSeconds(1);
    const auto corner = RectTransform::Of(maker->Last->TooltipAnchor->ChildContent)->WorldCorners()[3];
    EXPECT_NEAR(corner.x, 50, 1e-3);
    EXPECT_NEAR(corner.y, 10, 1e-3);
}

// A tooltip back in the pool has let go of the button that it stood beside: that button's row may go (a list rebuilt)
// while the tooltip waits, and the tooltip opens beside the next one whole, its body in place.
TEST_F(WidgetsTest, APooledTooltipOpensWholeBesideANewPointAfterItsLastPointHasGone) {
    const auto tooltips = Make<TooltipService>(*m_services, m_layers);
    const auto maker = Make<TooltipMaker>();
    // With this set, the same tooltip object is used for both openings, so anything it kept from
    // the first point would show in the second.
    maker->Pooled = true;
    tooltips->RegisterPopupProvider(maker);
    // The points have no name, so the tooltip can find each one only through the request. Each
    // stands in a content object of its own, which can then be destroyed as a whole.
    const auto pointAt = [&](const Vector3& position) {
        const auto element = ElementOn("MainLayer");
        const auto point = element->AddComponent<CrossLayerAnchorPoint>();
        element->GetTransform()->SetPosition(position);
        element->SetActive(true);
        return point;
    };
    TooltipInitializeData request;
    request.TooltipAssetName = "Tip";
    request.TooltipLocation = TooltipAnchorLocation::Mid;
    request.AnchorPoint = pointAt(Vector3(0));
    tooltips->ActivateTooltip(request);
    StepSeconds(1);
    ASSERT_TRUE(tooltips->IsPopupDisplayed(0));
    m_actions->TriggerAction("CloseTooltip");
    StepSeconds(1);
    ASSERT_FALSE(tooltips->IsAnyPopupActive());

    // The parent is the content that held the point, so the point goes with everything around it.
    // Had the waiting tooltip left its body or its anchor tied to that point, they would be lost
    // here.
    DestroyNow(request.AnchorPoint->GetSceneObject()->Parent());
    request.AnchorPoint = pointAt(Vector3(-100, 75, 0));
    tooltips->ActivateTooltip(request);
    StepSeconds(1);
    // The popup has a new id, 1, although the object behind it is the pooled one.
    EXPECT_TRUE(tooltips->IsPopupDisplayed(1));
    ASSERT_TRUE(maker->Last->TooltipAnchor->ChildContent) << "the body went with the last point";
    // The point at (-100, 75) maps to (-50, 25). A body of 100 by 40 centred there has its right
    // edge at 0 and its bottom at 25 - 20 = 5.
    EXPECT_EQ(RectTransform::Of(maker->Last->TooltipAnchor->ChildContent)->WorldCorners()[3], Vector3(0, 5, 0))
        << "the body beside the new point";
    m_actions->TriggerAction("CloseTooltip");
    StepSeconds(1);
}

// On cells of 100 and spacing 10, a child spans the cells that its size needs past the spacing, and goes to the first
// place from where the last one ended at which it fits on its line and no taller child reaches.
TEST_F(WidgetsTest, ANonUniformGridPlacesEachChildAtTheFirstOpenPlaceAfterTheLast) {
    using Cell = std::pair<int, int>;
    const auto grid = MakeRect("Grid", m_root, {330, 400})->AddComponent<NonUniformGridLayoutGroup>();
    grid->SetCellSize({100, 100});
    grid->SetSpacing({10, 10});
    grid->SetConstraint(GridConstraint::FixedColumnCount);
    grid->SetConstraintCount(3);
    // Asks the grid for a projected layout and compares only cells. The measured rectangles have
    // no parent and are not children of the grid, so the answer depends on the sizes in the list
    // alone. A run of n cells reaches 110n - 10: 210 fits two cells exactly, while 150 and 200
    // need two as well.
    const auto place = [&](std::vector<Vector2> sizes) {
        std::vector<Ref<RectTransform>> elements;
        for (const Vector2& size : sizes) elements.push_back(RectTransform::Ensure(MakeRect("Child", nullptr, size)));
        const auto projection = grid->GetProjectedLayoutForList(elements);
        std::vector<std::pair<Cell, Cell>> cells;  // (position, line), (span, lines)
        for (const auto& each : projection.Cells)
            cells.push_back({{each.PosMain, each.PosSecondary}, {each.SizeMain, each.SizeSecondary}});
        return std::pair(cells, projection.Lines);
    };
    using Placed = std::vector<std::pair<Cell, Cell>>;
    EXPECT_EQ(place({{210, 100}, {150, 320}, {200, 100}, {320, 90}}),
              std::pair(Placed{{{0, 0}, {2, 1}}, {{0, 1}, {2, 3}}, {{0, 4}, {2, 1}}, {{0, 5}, {3, 1}}}, 6));
    EXPECT_EQ(place({{200, 100}, {200, 100}, {100, 100}}),
              std::pair(Placed{{{0, 0}, {2, 1}}, {{0, 1}, {2, 1}}, {{2, 1}, {1, 1}}}, 2))
        << "the second starts a line; the third follows it and leaves (2, 0) empty";
    EXPECT_EQ(place({{100, 200}, {100, 100}, {100, 100}, {100, 100}}),
              std::pair(Placed{{{0, 0}, {1, 2}}, {{1, 0}, {1, 1}}, {{2, 0}, {1, 1}}, {{1, 1}, {1, 1}}}, 2))
        << "the tall one holds (0, 1)";
    EXPECT_EQ(place({{430, 100}, {100, 300}, {100, 100}}),
              std::pair(Placed{{{0, 1}, {4, 1}}, {{1, 2}, {1, 3}}, {{2, 2}, {1, 1}}}, 5))
        << "wider than a line, it overhangs the next; the lines reach as far as the tallest child";
    // The first child is four cells high and the second only two. The number of lines must come
    // from the lowest reach of any child and not from the last one placed.
    EXPECT_EQ(place({{100, 430}, {100, 200}, {100, 100}}).second, 4) << "an earlier child may reach lowest";

    grid->SetStartAxis(GridAxis::Vertical);
    grid->SetConstraintCount(4);
    grid->SetPadding({.Top = 5, .Bottom = 7});
    // The two layout inputs are computed in this order, width before height, both here for the
    // empty grid and again below with children.
    grid->CalculateLayoutInputHorizontal();
    grid->CalculateLayoutInputVertical();
    // The width is n columns of 110 less one spacing, and with no columns that is 0 - 10.
    EXPECT_EQ(grid->PreferredWidth(), -10) << "an empty grid has no lines";
    for (int i = 0; i < 9; ++i) MakeRect("Child", grid->GetSceneObject(), {100, 100});
    grid->CalculateLayoutInputHorizontal();
    grid->CalculateLayoutInputVertical();
    EXPECT_EQ(grid->CalculateCellsPerMainAxis(), 3) << "four columns hold nine children in three rows";
    // The padding gives 5 + 7 = 12, and three rows with the gaps between them take 3 × 110 - 10 =
    // 320, so the height is 332.
    EXPECT_EQ(grid->PreferredHeight(), 12 + 3 * 110 - 10);
}

// The model starts empty, so the group itself picks its first tab and writes that into the model.
// A press goes the same way: it changes the model, and the pages follow when the data service
// updates.
TEST_F(WidgetsTest, TabGroupStartsOnItsFirstTabAndFollowsPresses) {
    const auto [provider, model, object, group] = BindTabGroup("");
    const auto addTab = [&](const char* identifier) {
        const auto tab = AddTab(group, identifier);
        // The page is a child of the group's object and not of its tab, so hiding a page does not
        // touch the tab that opens it.
        tab->TabContents = MakeRect("Page", object);
        return tab;
    };
    const auto ships = addTab("Ships");
    const auto crew = addTab("Crew");
    object->SetActive(true);
    StepFrames();
    m_data->Update();
    EXPECT_EQ(model->AsString(), "Ships");
    EXPECT_FALSE(crew->TabContents->ActiveSelf());

    crew->OnPressed();
    m_data->Update();
    // Exactly one page may be seen: the page of the new tab comes on in the same update in which
    // the old one goes off.
    EXPECT_TRUE(crew->TabContents->ActiveSelf());
    EXPECT_FALSE(ships->TabContents->ActiveSelf());
    provider->Dispose();
}

// The first tab of an identifier is the group's; a value that names no tab changes nothing, and clearing the tabs of
// a bound group empties its model.
TEST_F(WidgetsTest, ATabGroupKeepsTheFirstTabOfAnIdentifierAndEmptiesItsModelWhenCleared) {
    const auto [provider, model, object, group] = BindTabGroup("Crew");
    const auto addTab = [&](const char* identifier) {
        // Both views are active when made. A tab that the group never speaks to keeps both on,
        // which is how the twin can be told apart from a tab that is merely unselected.
        const auto tab = AddTab(group, identifier);
        tab->SelectedView = MakeRect("On", tab->GetSceneObject());
        tab->UnselectedView = MakeRect("Off", tab->GetSceneObject());
        return tab;
    };
    const auto ships = addTab("Ships");
    const auto twin = addTab("Ships");
    const auto crew = addTab("Crew");
    object->SetActive(true);
    StepFrames();
    m_data->Update();
    const auto selected = [](const Ref<BraskTab>& tab) {
        return std::pair(tab->SelectedView->ActiveSelf(), tab->UnselectedView->ActiveSelf());
    };
    EXPECT_EQ(selected(crew), std::pair(true, false));
    EXPECT_EQ(selected(ships), std::pair(false, true));
    EXPECT_EQ(selected(twin), std::pair(true, true)) << "never told";

    // The twin is not the group's tab, but pressing it still selects by identifier. Ships is
    // chosen, and the first tab with that identifier is the one that shows it.
    twin->OnPressed();
    m_data->Update();
    EXPECT_EQ(selected(ships), std::pair(true, false));
    EXPECT_EQ(selected(twin), std::pair(true, true));

    // No tab is called Hangar, so the views keep showing the last good choice although the model
    // holds the new value.
    model->SetValue("Hangar");
    m_data->Update();
    EXPECT_EQ(selected(ships), std::pair(true, false));
    EXPECT_EQ(selected(crew), std::pair(false, true));

    group->ClearTabs();
    m_data->Update();
    EXPECT_EQ(model->AsString(), "");
    provider->Dispose();
}

// Code selects a tab by naming the group's model; a name of no tab group changes nothing.
TEST_F(WidgetsTest, CodeSelectsATabThroughTheModelOfItsGroup) {
    const auto [provider, model, object, group] = BindTabGroup("Ships");
    AddTab(group, "Ships");
    AddTab(group, "Crew");
    // This model has a name that can be found but is not a tab group's model. The helper must
    // leave it as it is, which the check after the loop confirms.
    provider->Add<StringModel>("Title", "Hangar");
    StepFrames();
    m_data->Update();
    // Each case gives the model's name, the tab asked for and the selection expected afterwards.
    // The first one selects Crew; the other two ask for Ships through a wrong name, so Crew has to
    // remain.
    for (const auto& [name, tab, selected] : {std::tuple("Tabs", "Crew", "Crew"), std::tuple("Title", "Ships", "Crew"),
                                              std::tuple("Missing", "Ships", "Crew")}) {
        TabGroupHelper::SetSelectedTabModel(*m_services, name, tab);
        m_data->Update();
        EXPECT_EQ(model->AsString(), selected) << name;
    }
    EXPECT_EQ(provider->TryGetModel<StringModel>("Title")->AsString(), "Hangar");
    provider->Dispose();
}

// An element goes Hidden, AnimatingIn, Shown, AnimatingOut, raising each change once; skipping cuts an animation that
// already goes its way short, and an animated one waits for the end of its animator's "show" or "hide".
TEST_F(WidgetsTest, AHidableElementStepsThroughItsStatesAndAnAnimatedOneWaitsForItsAnimator) {
    using enum UIAnimationStateBasic;
    std::vector<std::pair<UIAnimationStateBasic, UIAnimationStateBasic>> changes;
    const auto watch = [&](const Ref<HidableUIElement>& element) {
        element->AnimationStateChanged.Add(
            [&](const Ref<HidableUIElement>&, auto from, auto to) { changes.emplace_back(from, to); });
        return element;
    };
    using Changes = decltype(changes);

    const auto plain = watch(ElementOn("MainLayer")->AddComponent<HidableUIElement>());
    plain->Hide();
    EXPECT_EQ(changes, Changes{}) << "a hidden element does not hide";
    // Skipping the animation does not skip a state: listeners still see the element pass through
    // AnimatingIn, so they can rely on one fixed order of changes.
    plain->Show(true);
    EXPECT_EQ(changes, (Changes{{Hidden, AnimatingIn}, {AnimatingIn, Shown}}));
    EXPECT_TRUE(plain->GetSceneObject()->ActiveSelf());
    plain->Show();
    EXPECT_EQ(changes.size(), 2u) << "a shown element does not show";
    plain->Hide();
    EXPECT_EQ(changes.back(), std::pair(AnimatingOut, Hidden));
    EXPECT_FALSE(plain->GetSceneObject()->ActiveSelf()) << "a plain element is put away once hidden";

    // The graph has the two parameters but no transition that uses them. A trigger that was set is
    // therefore not consumed and can be read back as 1, and nothing ends an animation except the
    // test's own calls.
    auto graph = Make<AnimationGraph>();
    graph->Parameters = {{"show"}, {"hide"}};
    graph->States.push_back({"Idle"});
    const auto animated = ElementOn("MainLayer")->AddComponent<AnimatedHidableUIElement>();
    animated->TransitionAnimator = animated->GetSceneObject()->AddComponent<Animator>();
    animated->TransitionAnimator->SetGraph(graph);
    watch(animated);
    changes.clear();
    animated->Show();
    EXPECT_EQ(animated->CurrentAnimationState(), AnimatingIn);
    EXPECT_EQ(animated->TransitionAnimator->GetInteger("show"), 1);
    animated->Show();
    EXPECT_EQ(changes.size(), 1u) << "a show that is under way goes on";
    // The element is already on its way in, so this call only adds the step from AnimatingIn to
    // Shown and does not start over.
    animated->Show(true);
    EXPECT_EQ(animated->CurrentAnimationState(), Shown);
    animated->Hide();
    EXPECT_EQ(animated->TransitionAnimator->GetInteger("hide"), 1);
    animated->Show();
    EXPECT_EQ(animated->CurrentAnimationState(), AnimatingIn) << "a show while hiding starts the intro again";
    // Called here by hand in place of the animator, which would report the end of the intro.
    animated->OnShowComplete();
    // From Shown, a skipped hide runs both of its steps within the call. Together with the calls
    // above this makes the seven changes listed next, each of them once.
    animated->Hide(true);
    EXPECT_EQ(changes, (Changes{{Hidden, AnimatingIn},
                                {AnimatingIn, Shown},
                                {Shown, AnimatingOut},
                                {AnimatingOut, AnimatingIn},
                                {AnimatingIn, Shown},
                                {Shown, AnimatingOut},
                                {AnimatingOut, Hidden}}));
    EXPECT_TRUE(animated->GetSceneObject()->ActiveSelf()) << "it stays active unless told to deactivate";

    // The element no longer has anything to wait for, so it has to finish its show and hide by
    // itself or it would stay in between for good.
    animated->TransitionAnimator = nullptr;
    animated->DeactivateAfterHide = true;
    animated->Show();
    EXPECT_EQ(animated->CurrentAnimationState(), Shown) << "without an animator it is shown at once";
    animated->Hide();
    EXPECT_FALSE(animated->GetSceneObject()->ActiveSelf());
}

// The end state of an intro tells its element once it has blended in, and again at each new entry.
TEST_F(WidgetsTest, AnIntrosEndStateTellsItsElementOnceBlendedInAndAgainAtEachEntry) {
    using enum UIAnimationStateBasic;
    auto graph = Make<AnimationGraph>();
    graph->Parameters = {{"show"}, {"hide"}};
    const auto end = Make<UICoreAnimationEndstate>();
    // The transition takes 0.5 seconds to blend. The behaviour sits in the target state and
    // reports only after the blend, so 0.3 seconds in the element is still animating, and 0.7
    // seconds in it is shown.
    graph->States = {{.Name = "Idle", .Transitions = {{.To = "Shown", .Conditions = {{"show"}}, .Duration = 0.5f}}},
                     {.Name = "Shown",
                      .Behaviours = {end},
                      .Transitions = {{.To = "Idle", .Conditions = {{"hide"}}, .ExitTime = 0}}}};
    const auto element = ElementOn("MainLayer")->AddComponent<AnimatedHidableUIElement>();
    element->TransitionAnimator = element->GetSceneObject()->AddComponent<Animator>();
    element->TransitionAnimator->SetGraph(graph);
    int shown = 0;
    // Adds 1 for every arrival at Shown and 0 for any other change, so a report repeated while the
    // state goes on would show in the count.
    element->AnimationStateChanged.Add([&shown](const Ref<HidableUIElement>&, auto, auto to) { shown += to == Shown; });
    element->Show();
    StepSeconds(0.3);
    EXPECT_EQ(element->CurrentAnimationState(), AnimatingIn) << "still blending in";
    StepSeconds(0.4);
    EXPECT_EQ(element->CurrentAnimationState(), Shown);
    StepSeconds(0.5);
    EXPECT_EQ(shown, 1) << "once an entry";

    element->Hide(true);
    // The element is already hidden by the skip, and the graph is sent back to Idle by hand. Only
    // from there can the next show enter the end state anew and report a second time.
    element->TransitionAnimator->SetTrigger("hide");
    StepSeconds(0.1);
    element->Show();
    StepSeconds(1);
    EXPECT_EQ(element->CurrentAnimationState(), Shown);
    EXPECT_EQ(shown, 2);
}

/// A panel that is ready as soon as it is asked, unless told to take its time.
class PlainPanel final : public PanelBase {
public:
    float HideTimeoutSeconds() const override { return 1; }
    void PrepareForDisplay() override {
        if (Prepares) OnPreparedForDisplay();
    }
    bool Prepares = true;
};

/// Hands over the panels that a test gives it, when the test says.
class HandingProvider final : public IPanelProvider {
public:
    void FetchPanel(const String& panelId, FetchCallback callback) override {
        Fetches.push_back(panelId);
        m_callback = std::move(callback);
    }
    void CancelPanelFetch(const String& panelId) override { Cancelled.push_back(panelId); }
    void ReleasePanel(const Ref<PanelBase>& panel) override { Released.push_back(panel->GetStringId()); }
    bool IsPanelReady(const String&) const override { return false; }
    void Reset() override {}
    void CleanUp() override {}

    // Must come after a fetch, since the callback is unset before that. The result is the
    // manager's own answer: false means that it did not take the panel.
    bool Deliver(const String& panelId, const Ref<PanelBase>& panel) { return m_callback(panelId, panel); }

    std::vector<String> Fetches;
    std::vector<String> Cancelled;
    std::vector<String> Released;

private:
    FetchCallback m_callback;
};

// A panel without an animator ends its intro and outro within the call; an animated one ignores the late end of an
// intro that a hide overtook, and takes no input from the start of its outro.
TEST_F(WidgetsTest, APanelReportsOnlyTheEndsOfAnimationsStillUnderWayAndTakesNoInputWhileItLeaves) {
    using enum UIAnimationStateBasic;
    std::vector<String> ends;
    // Both kinds of ending go into one list, so the tests check their order as well as their
    // number. Every element from ElementOn is called Element, hence the name in the expected
    // entries.
    const auto watch = [&ends](const Ref<PanelBase>& panel) {
        panel->AnimateInComplete.Add([&ends](const Ref<PanelBase>& which) { ends.push_back("in " + which->Name()); });
        panel->AnimateOutComplete.Add([&ends](const Ref<PanelBase>& which) { ends.push_back("out " + which->Name()); });
    };
    const auto plain = ElementOn("MainLayer")->AddComponent<PlainPanel>();
    watch(plain);
    plain->Show();
    EXPECT_THAT(ends, ElementsAre("in Element"));
    plain->Hide();
    EXPECT_THAT(ends, ElementsAre("in Element", "out Element"));

    ends.clear();
    auto graph = Make<AnimationGraph>();
    graph->Parameters = {{"show"}, {"hide"}};
    graph->States.push_back({"Idle"});
    const auto animated = ElementOn("MainLayer")->AddComponent<PlainPanel>();
    animated->TransitionAnimator = animated->GetSceneObject()->AddComponent<Animator>();
    animated->TransitionAnimator->SetGraph(graph);
    animated->CanvasGroup = animated->GetSceneObject()->AddComponent<CanvasGroup>();
    watch(animated);
    animated->Show();
    animated->Hide();
    // The hide has already turned the panel round, so this report belongs to an animation that is
    // no longer running. Acting on it would mark a leaving panel as shown.
    animated->OnShowComplete();
    EXPECT_EQ(animated->CurrentAnimationState(), AnimatingOut) << "a late end of the intro";
    EXPECT_THAT(ends, IsEmpty());
    animated->Show();
    animated->OnShowComplete();
    EXPECT_TRUE(animated->CanHandleLayerEvent());
    animated->Hide();
    EXPECT_FALSE(animated->CanHandleLayerEvent()) << "still on screen, but leaving";
    animated->OnHideComplete();
    // The second report finds the panel hidden already and must not raise another end, as a
    // listener might release the panel twice.
    animated->OnHideComplete();
    EXPECT_THAT(ends, ElementsAre("in Element", "out Element"));
}

// A panel is fetched once whatever asks meanwhile, is told of before its initializer runs, and is let go of at once
// while it loads, prepares or skips its outro, and not at all when it is asked for again as it leaves.
TEST_F(WidgetsTest, APanelIsFetchedOnceAndLetGoOfAsItsStateAllows) {
    using enum UIAnimationStateBasic;
    const auto provider = Make<HandingProvider>();
    const auto manager = Make<PanelManager>(m_layers, provider);
    std::vector<String> calls;
    manager->OnPanelActivated.Add(
        [&calls](const Ref<PanelBase>& panel) { calls.push_back("arrived " + panel->Name()); });
    manager->PanelDeactivationComplete.Add([&calls](const String& id) { calls.push_back("gone " + id); });
    // The panels are built inactive and without a parent, as a provider would hand them over; the
    // manager puts them on a layer and shows them.
    const auto panelNamed = [](const char* name) {
        const auto object = MakeRect(name, nullptr);
        object->SetActive(false);
        return object->AddComponent<PlainPanel>();
    };

    const auto hangar = panelNamed("Hangar");
    manager->ActivatePanel({"Hangar", "MainLayer"}, false, [&calls](auto&) { calls.push_back("first"); });
    // The panel is already loading, so this request adds nothing: no second fetch is made, its
    // initializer is never called, and the panel goes to MainLayer as the first request said.
    manager->ActivatePanel({"Hangar", "TooltipLayer"}, false, [&calls](auto&) { calls.push_back("second"); });
    EXPECT_THAT(provider->Fetches, ElementsAre("Hangar"));
    EXPECT_FALSE(provider->Deliver("Dock", panelNamed("Dock"))) << "not asked for";
    // The panel is ready at once and has no animator, so the whole way from arrival to display is
    // over within this call. The arrival is announced before the initializer of the first request
    // runs.
    ASSERT_TRUE(provider->Deliver("Hangar", hangar));
    EXPECT_THAT(calls, ElementsAre("arrived Hangar", "first"));
    EXPECT_EQ(hangar->ContainingLayer()->GetStringId(), "MainLayer");
    EXPECT_TRUE(manager->IsPanelDisplayedAndNotAnimating("Hangar"));
    manager->DeactivatePanel("Hangar", true);
    EXPECT_EQ(calls.back(), "gone Hangar") << "within the call";

    calls.clear();
    manager->ActivatePanel({"Dock"});
    // The panel has not arrived yet, so the fetch is cancelled and there is nothing to release.
    // Its end is still announced.
    manager->DeactivatePanel("Dock");
    EXPECT_THAT(provider->Cancelled, ElementsAre("Dock"));
    const auto slow = panelNamed("Slow");
    slow->Prepares = false;
    manager->ActivatePanel({"Slow"});
    // This panel arrives but never reports that it is prepared. Its object is active all the same,
    // as preparing may need running frames, and the deactivation below has no outro to wait for.
    provider->Deliver("Slow", slow);
    EXPECT_TRUE(slow->GetSceneObject()->ActiveSelf());
    manager->DeactivatePanel("Slow");
    EXPECT_FALSE(slow->GetSceneObject()->ActiveSelf());
    EXPECT_THAT(calls, ElementsAre("gone Dock", "arrived Slow", "gone Slow")) << "a group may be waiting for it";
    EXPECT_THAT(provider->Released, ElementsAre("Hangar", "Slow"));

    auto graph = Make<AnimationGraph>();
    graph->Parameters = {{"show"}, {"hide"}};
    graph->States.push_back({"Idle"});
    const auto gate = panelNamed("Gate");
    // With an animator whose graph never finishes by itself, the outro stays open after the
    // deactivation. That leaves room to ask for the panel again while it is leaving.
    gate->TransitionAnimator = gate->GetSceneObject()->AddComponent<Animator>();
    gate->TransitionAnimator->SetGraph(graph);
    manager->ActivatePanel({"Gate"});
    provider->Deliver("Gate", gate);
    gate->OnShowComplete();
    manager->DeactivatePanel("Gate");
    EXPECT_EQ(gate->CurrentAnimationState(), AnimatingOut);
    manager->ActivatePanel({"Gate"});
    EXPECT_EQ(gate->CurrentAnimationState(), AnimatingIn);
    gate->OnShowComplete();
    // The hide that was given up had a timeout of one second. Waiting 1.5 seconds and running the
    // late update shows that this timeout no longer applies; otherwise the panel would be released
    // while it is on screen.
    StepSeconds(1.5);
    manager->LateUpdate();
    EXPECT_TRUE(manager->IsPanelDisplayedAndNotAnimating("Gate"));
    EXPECT_THAT(provider->Fetches, ElementsAre("Hangar", "Dock", "Slow", "Gate"));
    EXPECT_THAT(provider->Released, ElementsAre("Hangar", "Slow"));
}

// A text is typed out from empty after its delay, and typed again from the text first captured at each enabling.
TEST_F(WidgetsTest, TypingOutRevealsTheFirstCapturedTextAfterItsDelay) {
    const auto object = ElementOn("MainLayer");
    const auto text = object->AddComponent<CanvasText>();
    // The text is set before the object is activated, because the animator takes its copy when it
    // is first enabled and empties the label right away.
    text->SetText("Welcome, Commander");
    const auto typing = object->AddComponent<TypeOutAnimator>();
    typing->TextTarget = text;
    object->SetActive(true);
    EXPECT_EQ(text->Text(), "");
    StepSeconds(0.4);
    EXPECT_EQ(text->Text(), "") << "still within its delay";
    // One second has now passed in all. The delay is over but the typing is not, so some of the
    // letters are there and some are missing; the exact number is left open.
    StepSeconds(0.6);
    const auto partway = text->Text();
    EXPECT_GT(partway.Size(), 0u);
    EXPECT_LT(partway.Size(), String("Welcome, Commander").Size());
    StepSeconds(1);
    EXPECT_EQ(text->Text(), "Welcome, Commander");

    object->SetActive(false);
    // A text put in while the object is inactive is not what gets typed. The animator keeps the
    // text of its first enabling, so the later one is overwritten.
    text->SetText("Something else");
    object->SetActive(true);
    EXPECT_EQ(text->Text(), "");
    StepSeconds(2);
    EXPECT_EQ(text->Text(), "Welcome, Commander");
}

// A bound panel stays transparent until a frame has passed since its last binder came, then is ready at its own
// opacity; its binders bind from its show until its hide has ended.
TEST_F(WidgetsTest, ABoundPanelIsReadyAFrameAfterItsLastBinderAndBindsWhileItIsShown) {
    const auto provider = Make<UIDataProviderBase>();
    provider->Add<StringModel>("Title", "Hangar");
    m_data->AddDataProvider(provider);
    const auto object = ElementOn("MainLayer");
    const auto group = object->AddComponent<CanvasGroup>();
    // An opacity other than 1 is used so that the test can tell a panel that restores its own
    // value from one that just becomes opaque.
    group->SetAlpha(0.8f);
    const auto panel = object->AddComponent<DataBoundPanel>();
    panel->CanvasGroup = group;
    int ready = 0;
    panel->ReadyForDisplay.Add([&](const Ref<PanelBase>&) { ++ready; });
    const auto label = [&](const char* name) {
        const auto text = MakeRect(name, object)->AddComponent<CanvasText>();
        // Every label binds to the same model. What matters for readiness is that a new binder has
        // come into the panel, not which value it shows.
        text->GetSceneObject()->AddComponent<LabelBinder>()->DataKey = UIDataKeyRoot::FromNames({"Title"});
        return text;
    };
    const auto first = label("First");
    object->SetActive(true);
    panel->PrepareForDisplay();
    EXPECT_EQ(group->Alpha(), 0);
    EXPECT_TRUE(panel->IsPreparingForDisplay());
    StepFrames(1);
    // This binder comes while the panel is still preparing and starts the wait again. The next
    // frame is therefore too early, and only the one after it makes the panel ready.
    label("Late");
    EXPECT_EQ(ready, 0);
    StepFrames(1);
    EXPECT_EQ(ready, 0) << "a binder came in the frame before";
    StepFrames(1);
    EXPECT_EQ(ready, 1);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.8f);
    // The label has existed for several frames but is still empty, because binding is permitted
    // only from the show on. The wait counts binders that have come, not values that have arrived.
    EXPECT_EQ(first->Text(), "") << "not bound before it is shown";

    panel->Show(true);
    m_data->Update();
    EXPECT_EQ(first->Text(), "Hangar");
    // The panel is shown and not hiding, so the call has no hide to end. If it stopped the
    // bindings, the new title below would not arrive.
    panel->OnHideComplete();
    provider->TryGetModel<StringModel>("Title")->SetValue("Dock");
    m_data->Update();
    EXPECT_EQ(first->Text(), "Dock") << "a hide that is not under way ends nothing";
    panel->Hide(true);
    EXPECT_FALSE(panel->GetBindingContainerImplementation()->IsBindingPermitted());
    // The provider is taken out of the shared data service before it is disposed of, so the
    // service is not left with a dead one.
    m_data->RemoveDataProvider(provider);
    provider->Dispose();
}

// Content counts as its layer's active content from its show until its hide has ended, under whichever layer it is
// moved to; it takes layer events only while it shows.
TEST_F(WidgetsTest, ContentCountsOnItsLayerWhileItShowsAndMovesItsCountWithIt) {
    const auto north = MakeRect("North", m_root, {400, 300})->AddComponent<UILayer>();
    const auto south = MakeRect("South", m_root, {400, 300})->AddComponent<UILayer>();
    // Only South is registered with the manager. North is never looked up by name; the content
    // finds it by being its child, which is enough for being counted.
    m_layers->RegisterLayer(south);
    const auto content = MakeRect("Content", north->GetSceneObject());
    content->SetActive(false);
    const auto layered = content->AddComponent<LayerContent>();
    const auto inner = MakeRect("Inner", content);
    // The search goes up from the object given, so any part of the content leads to the content
    // itself.
    EXPECT_EQ(LayerContent::TryGetLayerContent(inner), layered);
    EXPECT_FALSE(layered->CanHandleLayerEvent());

    layered->Show(true);
    EXPECT_EQ(layered->ContainingLayer(), north) << "the layer above it";
    EXPECT_EQ(north->ActiveContentCount, 1);
    EXPECT_TRUE(layered->CanHandleLayerEvent());
    // The move takes the object to the new layer and the count with it: North goes from 1 to 0 and
    // South from 0 to 1. Without that, the later hide would lower a count that was never raised.
    EXPECT_TRUE(m_layers->SetContentLayer(layered, "South"));
    EXPECT_EQ(content->Parent(), south->GetSceneObject());
    EXPECT_EQ(north->ActiveContentCount, 0);
    EXPECT_EQ(south->ActiveContentCount, 1);
    layered->Hide(true);
    EXPECT_EQ(south->ActiveContentCount, 0);
    EXPECT_FALSE(content->ActiveSelf());
    EXPECT_FALSE(m_layers->SetContentLayer(layered, "Nowhere"));
}

// A list item may be placed once it shows an index; one whose size comes out of layout waits a frame for it.
TEST_F(WidgetsTest, AListItemIsReadyOnceItHasAnIndexAndALayoutSizedOneAFrameLater) {
    for (const bool sizedByLayout : {false, true}) {
        const auto object = MakeRect("Item", m_root);
        // The rectangle is 10 high and the layout element prefers 70, so an item height of 70
        // shows that the layout's figure is the one in use.
        object->AddComponent<LayoutElement>()->SetPreferredHeight(70);
        const auto item = object->AddComponent<FlexibleScrollListItem>();
        item->IsSizeBasedOnLayout = sizedByLayout;
        item->InitializeScrollListItem();
        EXPECT_FALSE(item->IsScrollItemInitialized()) << "no index";
        item->SetIndex(4);
        // An item of known size is ready as soon as it has its index. One that is sized by layout
        // is not, because its size can only be read after a layout pass, which the next frame
        // brings.
        EXPECT_EQ(item->IsScrollItemInitialized(), !sizedByLayout) << sizedByLayout;
        StepFrames(1);
        EXPECT_TRUE(item->IsScrollItemInitialized()) << sizedByLayout;
        EXPECT_EQ(item->GetItemHeight(), 70);
        // An item that is used again has to start without an index, here -1, or it would count as
        // placed for the row that it showed before.
        item->Cleanup();
        EXPECT_EQ(item->Index(), -1);
        EXPECT_FALSE(item->IsScrollItemInitialized());
    }

    // An item can be made the size it prefers.
    const auto object = MakeRect("Sized", m_root);
    const auto element = object->AddComponent<LayoutElement>();
    element->SetPreferredWidth(120);
    element->SetPreferredHeight(45);
    FlexibleScrollRect::ForceItemToPreferredSize(*object->AddComponent<FlexibleScrollListItem>());
    EXPECT_EQ(RectTransform::Of(object)->Size(), Vector2(120, 45));
}

// A fade in starts from clear when the element is wholly opaque, and one cut short ends at once; a faded-out element
// stays active unless it is told otherwise.
TEST_F(WidgetsTest, AWhollyOpaqueElementFadesInFromClearAndACutShortFadeEndsAtOnce) {
    const auto object = ElementOn("MainLayer");
    const auto element = object->AddComponent<FadingHidableUIElement>();
    element->CanvasGroup = object->AddComponent<CanvasGroup>();
    object->SetActive(true);
    EXPECT_EQ(element->CanvasGroup->Alpha(), 0);
    // The element starts hidden and so clear. It is made opaque by hand to bring about the special
    // case: a fade in from 1 would have nowhere to go, so it has to begin from 0, which the low
    // value after 0.05 seconds confirms.
    element->CanvasGroup->SetAlpha(1);
    element->Show();
    StepSeconds(0.05);
    EXPECT_LT(element->CanvasGroup->Alpha(), 0.5f);
    element->Show(true);
    EXPECT_EQ(element->CurrentAnimationState(), UIAnimationStateBasic::Shown);
    EXPECT_EQ(element->CanvasGroup->Alpha(), 1);

    element->Hide();
    StepSeconds(0.05);
    element->Hide(true);
    EXPECT_EQ(element->CurrentAnimationState(), UIAnimationStateBasic::Hidden);
    EXPECT_EQ(element->CanvasGroup->Alpha(), 0);
    EXPECT_TRUE(object->ActiveSelf());
    // With this set, the object is switched off when the fade ends, after 0.3 seconds at the
    // latest, and not when the hide begins.
    element->DeactivateAfterHide = true;
    element->Show(true);
    element->Hide();
    StepSeconds(0.3);
    EXPECT_FALSE(object->ActiveSelf());
}

// A size takes the part of its duration that is left of its way; a new animation of it ends the old one first; and
// one that has nowhere to go starts nothing, showing the element unless it stands at zero.
TEST_F(WidgetsTest, ALayoutSizeTakesThePartOfItsTimeThatIsLeftAndHidesAtZero) {
    const auto element = SceneObject::Create("Drawer")->AddComponent<LayoutElement>();
    const auto animator = Make<LayoutElementAnimator>(element, true);
    using enum LayoutElementProperty;
    animator->SetProperty(PreferredHeight, 50);
    // The arguments are the size to reach, the size at which the whole way begins, and the time
    // for the whole way. From 50, half of the way from 0 to 100 is left, so 0.3 seconds become
    // 0.15, and 0.16 are enough to arrive.
    animator->AnimateProperty(PreferredHeight, 100, 0, 0.3f);
    StepSeconds(0.16);
    EXPECT_EQ(element->PreferredHeight(), 100) << "half the way in half the time";

    std::vector<String> ended;
    animator->AnimateProperty(PreferredHeight, 0, 100, 0.3f, [&ended] { ended.push_back("closing"); });
    StepSeconds(0.1);
    const float partway = element->PreferredHeight();
    EXPECT_GT(partway, 0);
    EXPECT_LT(partway, 100);
    // The closing animation is still running, so its callback is run before this one starts.
    // Whoever waits for the first is not forgotten, and the list shows that the order is old
    // before new.
    animator->AnimateProperty(PreferredHeight, 0, 100, 0.3f, [&ended] { ended.push_back("closed"); });
    EXPECT_THAT(ended, ElementsAre("closing"));
    StepSeconds(0.3);
    EXPECT_THAT(ended, ElementsAre("closing", "closed"));
    EXPECT_EQ(element->PreferredHeight(), 0);
    EXPECT_FALSE(element->GetSceneObject()->ActiveSelf()) << "hidden at zero";

    // At zero it stays hidden, as the size says.
    animator->AnimateProperty(PreferredHeight, 0, 100, 0.3f, [&ended] { ended.push_back("again"); });
    EXPECT_FALSE(element->GetSceneObject()->ActiveSelf());
    animator->SetProperty(PreferredHeight, 40);
    element->GetSceneObject()->SetActive(false);
    // The height is already 40 and so nothing is animated, but the element was switched off by
    // hand. A size above zero means that it should be seen, so the call turns it on.
    animator->AnimateProperty(PreferredHeight, 40, 0, 0.3f, [&ended] { ended.push_back("again"); });
    EXPECT_TRUE(element->GetSceneObject()->ActiveSelf());
    StepSeconds(0.5);
    EXPECT_THAT(ended, ElementsAre("closing", "closed")) << "nothing was started";

    // Each size has a tween of its own, so the width and the height of one pair animate at once, each to its end.
    animator->SetProperty(PreferredWidth, 10);
    animator->AnimateProperty(PreferredWidth, 60, 10, 0.3f);
    // This starts while the width is still on its way. If both sizes shared one tween, the width
    // would be ended early by this call.
    animator->AnimateProperty(PreferredHeight, 0, 40, 0.3f);
    StepSeconds(0.5);
    EXPECT_EQ(element->PreferredWidth(), 60);
    EXPECT_EQ(element->PreferredHeight(), 0);
}

// A rectangle pulses between its sizes on the axes it animates, and a spinner turns once a period; both stop where
// they are when disabled.
TEST_F(WidgetsTest, APulseAndASpinRunEndlesslyAndStopWhereTheyAreWhenDisabled) {
    const auto object = ElementOn("MainLayer");
    const auto rect = RectTransform::Of(object);
    rect->SetSizeDelta({10, 30});
    const auto pulse = object->AddComponent<RectAnimator>();
    pulse->Target = rect;
    // The height stays at the 30 given above, although both sizes of the pulse name 72 and 104 for
    // it.
    pulse->AnimateY = false;
    pulse->InitialSizeDelta = {72, 72};
    pulse->EndSizeDelta = {104, 104};
    pulse->Easing = Ease::Linear;
    const auto spin = object->AddComponent<SpinAnimator>();
    spin->SpinTarget = object;
    spin->Period = 6;
    object->SetActive(true);
    // Enabling puts the width at its first size at once, before any time has passed.
    EXPECT_EQ(rect->SizeDelta(), Vector2(72, 30));
    StepSeconds(1);
    EXPECT_NEAR(rect->SizeDelta().x, 104, 0.5f);
    StepSeconds(0.5);
    // The width takes one second from 72 to 104 and then returns at the same even pace. Half a
    // second into the return it is midway, at (72 + 104) / 2 = 88.
    EXPECT_NEAR(rect->SizeDelta().x, 88, 0.5f) << "on its way back";
    EXPECT_EQ(rect->SizeDelta().y, 30) << "not animated";
    // After 1.5 of 6 seconds the object has made a quarter of a turn, and its up axis has gone
    // from pointing up to pointing right.
    const Vector3 up = object->GetTransform()->Up();
    EXPECT_NEAR(up.x, 1, 0.01f) << "a quarter turn clockwise";

    object->SetActive(false);
    const Vector2 stopped = rect->SizeDelta();
    StepSeconds(0.5);
    EXPECT_EQ(rect->SizeDelta(), stopped);
    EXPECT_NEAR(object->GetTransform()->Up().x, up.x, 1e-5f);
}

// Only a wholly opaque element fades in from clear. One that is partly faded out when it is shown
// again must go on from its present opacity, or it would flash.
TEST_F(WidgetsTest, ReversedFadeGoesOnFromWhereItIs) {
    const auto object = ElementOn("MainLayer");
    const auto element = object->AddComponent<FadingHidableUIElement>();
    element->CanvasGroup = object->AddComponent<CanvasGroup>();
    element->StartVisibile = true;
    object->SetActive(true);
    element->Hide();
    StepSeconds(0.1);
    const float alpha = element->CanvasGroup->Alpha();
    EXPECT_GT(alpha, 0);
    EXPECT_LT(alpha, 1);

    element->Show();
    EXPECT_EQ(element->CanvasGroup->Alpha(), alpha);
    // The show is finished at once, and the second that follows would reveal any remainder of the
    // earlier fade still changing the opacity.
    element->Show(true);
    StepSeconds(1);
    EXPECT_EQ(element->CurrentAnimationState(), UIAnimationStateBasic::Shown);
    EXPECT_EQ(element->CanvasGroup->Alpha(), 1);
}

// A container turns its distance from the camera into a base sorting order, and the sprites inside
// it add their own order to that. What is further away gets a lower number and is drawn behind.
TEST_F(WidgetsTest, CanvaslessSpriteSortsRelativeToItsContainersDistance) {
    const auto object = ElementOn("MainLayer");
    const auto container = object->AddComponent<BraskCanvaslessUIContainer>();
    container->Camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    object->GetTransform()->SetPosition({0, 0, 42.5f});
    const auto renderer = object->AddComponent<SpriteRenderer>();
    renderer->SetSortingOrder(3);
    object->AddComponent<CanvaslessUISpriteController>();
    object->SetActive(true);
    container->OnRelativePositionToCameraChanged();
    // The camera stands at the origin and the container at a depth of 42.5. The base is -42.5 cut
    // to -42, and the renderer's own 3 makes -39.
    EXPECT_EQ(renderer->SortingOrder(), -39);
    EXPECT_EQ(renderer->SortingLayerName(), "UI_3D_Sprites");

    // The cheaper order is the floor of the sum of the offset's components: -43 here, a change from -42.
    EXPECT_TRUE(container->CalculateNewSortingOrderFast());
    EXPECT_FALSE(container->CalculateNewSortingOrderFast()) << "no change the second time";
    // The offset runs from the container to the camera, here (-3, 0, 3.5). Its components add up
    // to 0.5, whose floor is 0, a change from -43.
    object->GetTransform()->SetPosition({3, 0, -3.5f});
    EXPECT_TRUE(container->CalculateNewSortingOrderFast()) << "0 now";
    // The offset is now (0, 0, 0.5), which again gives 0, so the container has moved without a
    // change of order.
    object->GetTransform()->SetPosition({0, 0, -0.5f});
    EXPECT_FALSE(container->CalculateNewSortingOrderFast()) << "still 0";
}

// The game's container looks for the world camera every frame while it is enabled, and tells its listeners nothing
// until there is one.
TEST_F(WidgetsTest, TheGamesContainerWaitsForAWorldCameraAndFollowsItEveryFrameWhileEnabled) {
    ApplicationManager::InitializeOnLoadBeforeScene();
    m_services->Register<IApplicationManager>(ApplicationManager::Instance());
    const auto object = ElementOn("MainLayer");
    // No camera is assigned to this container, unlike in the test before, so it depends on finding
    // the game's camera by itself.
    const auto container = object->AddComponent<BraskCanvaslessUIContainer>();
    object->GetTransform()->SetPosition({0, 0, 42.5f});
    std::vector<int> orders;
    container->BaseSortingOrderChanged.Add([&orders](int order) { orders.push_back(order); });
    object->SetActive(true);
    StepFrames(2);
    EXPECT_THAT(orders, IsEmpty()) << "no world camera";

    const auto rig = SceneObject::Create("Rig");
    // The rig is inactive while it is put together, so the game camera wakes with its camera
    // component already set.
    rig->SetActive(false);
    const auto game = rig->AddComponent<GameCamera>();
    game->CameraComponent = SceneObject::Create("Camera", rig)->AddComponent<Camera>();
    rig->SetActive(true);
    StepFrames();
    EXPECT_THAT(orders, ElementsAre(-42));
    // The container is moved and nobody calls it. The next frame alone has to notice the move and
    // tell the new order, 10.5 cut and made negative.
    object->GetTransform()->SetPosition({0, 0, 10.5f});
    StepFrames();
    EXPECT_THAT(orders, ElementsAre(-42, -10));

    object->SetActive(false);
    // The depth of 3.5 would give a new order, so an entry in the list after this would mean that
    // the container still runs while disabled.
    object->GetTransform()->SetPosition({0, 0, 3.5f});
    StepFrames();
    EXPECT_THAT(orders, ElementsAre(-42, -10)) << "disabled";
}

// A world sprite is as large as its pixels over their density and fills its rectangle; without a sprite it asks for
// no room and keeps its scale.
TEST_F(WidgetsTest, AWorldSpriteAsksForItsPixelsOverTheirDensityAndFillsItsRectangle) {
    const auto object = ElementOn("MainLayer");
    const auto renderer = object->AddComponent<SpriteRenderer>();
    const auto element = object->AddComponent<CanvaslessUISpriteController>();
    RectTransform::Of(object)->SetSizeDelta({6, 3});
    object->GetTransform()->SetLocalScale({2, 2, 5});
    object->SetActive(true);
    // There is no sprite yet: the width asked for is 0, the density falls back to 100, and the
    // scale of (2, 2, 5) set above is not touched.
    EXPECT_EQ(element->PreferredWidth(), 0);
    EXPECT_EQ(element->PixelsPerUnit(), 100);
    EXPECT_EQ(object->GetTransform()->LocalScale(), Vector3(2, 2, 5));

    // The density is half a pixel to the unit, so each pixel covers two units and the preferred
    // size is twice the sprite's area.
    const auto sprite = Make<Sprite>(Texture::White(), Rect(), Vector2(0.5f), 0.5f);
    renderer->SetSprite(sprite);
    element->UpdateScale();
    EXPECT_FLOAT_EQ(element->PreferredWidth(), sprite->Area().Width * 2);
    EXPECT_FLOAT_EQ(element->PreferredHeight(), sprite->Area().Height * 2);
    const Vector3 size = sprite->GetBounds().Size();
    // Each scale is the rectangle's side over the sprite's own size, 6 across and 3 up. The depth
    // scale of 5 is not part of the fit and is kept.
    EXPECT_EQ(object->GetTransform()->LocalScale(), Vector3(6 / size.x, 3 / size.y, 5));

    // A new size, or a new parent, fills the rectangle again.
    RectTransform::Of(object)->SetSizeDelta({12, 3});
    EXPECT_EQ(object->GetTransform()->LocalScale(), Vector3(12 / size.x, 3 / size.y, 5));
    // The scale is spoiled on purpose, so that the check after the change of parent shows it being
    // worked out again and not merely kept.
    object->GetTransform()->SetLocalScale({1, 1, 5});
    object->SetParent(MakeRect("Other", m_root), Engine::Keep::Local);
    EXPECT_EQ(object->GetTransform()->LocalScale(), Vector3(12 / size.x, 3 / size.y, 5));
}

// The world's sprites and texts draw in their container's band of orders, each on its own layer, and a text sizes
// itself by its lines.
TEST_F(WidgetsTest, CanvaslessOrdersFollowTheirContainerAndATextMeasuresItsLongestLineAndEveryLine) {
    const auto object = ElementOn("MainLayer");
    const auto container = object->AddComponent<BraskCanvaslessUIContainer>();
    container->Camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    object->GetTransform()->SetPosition({0, 0, 42.5f});
    const auto icon = MakeRect("Icon", object)->AddComponent<SpriteRenderer>();
    icon->SetSortingOrder(3);
    icon->GetSceneObject()->AddComponent<CanvaslessUISpriteOrderController>();
    const auto labelObject = MakeRect("Label", object, {1, 1});
    const auto text = labelObject->AddComponent<WorldText>();
    text->SetText("Short");
    const auto label = labelObject->AddComponent<CanvaslessUITextController>();
    label->FitRectToWidth = true;
    object->SetActive(true);
    const auto textRenderer = text->GetRenderer();
    textRenderer->SetSortingOrder(5);
    // The renderer gets its order of 5 before the controller is given it, so that 5 is what the
    // controller adds to its container's base.
    label->InitializeRenderer(textRenderer);

    container->OnRelativePositionToCameraChanged();
    EXPECT_EQ(icon->SortingOrder(), -39);
    EXPECT_EQ(icon->SortingLayerName(), "UI_3D_Sprites");
    // The base is -42 as for the sprite, and the text's own 5 makes -37. The two kinds use
    // separate sorting layers, so their numbers are not compared with each other.
    EXPECT_EQ(textRenderer->SortingOrder(), -37);
    EXPECT_EQ(textRenderer->SortingLayerName(), "UI_3D_Text");

    // A new relative order is written as it stands, and the base is added at the next change that is one.
    label->SetOrderInLayer(1);
    EXPECT_EQ(label->CurrentAbsoluteSortingOrder(), 1);
    object->GetTransform()->SetPosition({0, 0, 42.500001f});
    container->OnRelativePositionToCameraChanged();
    EXPECT_EQ(textRenderer->SortingOrder(), 1) << "a change of less than a millionth";
    object->GetTransform()->SetPosition({0, 0, 10.5f});
    container->OnRelativePositionToCameraChanged();
    // The base is now -10. The text adds its new order of 1 and gives -9, and the sprite adds its
    // unchanged 3 and gives -7.
    EXPECT_EQ(textRenderer->SortingOrder(), -9);
    EXPECT_EQ(icon->SortingOrder(), -7);

    const float oneLine = label->PreferredHeight();
    EXPECT_GT(oneLine, 0);
    text->SetText("Short\nA much longer line");
    // The controller measures when it is told that the text has changed, so setting the text has
    // to be followed by this call.
    label->OnTextChanged();
    EXPECT_FLOAT_EQ(label->PreferredHeight(), 2 * oneLine);
    EXPECT_FLOAT_EQ(label->PreferredWidth(), text->MeasureWidth("A much longer line"));
    EXPECT_FLOAT_EQ(RectTransform::Of(labelObject)->Size().x, label->PreferredWidth());
    EXPECT_FLOAT_EQ(RectTransform::Of(labelObject)->Size().y, 1) << "only the width is fitted";
    // The minimum is wider than either line, so it decides the preferred width, and the rectangle
    // follows because it is fitted to that width.
    label->LayoutMinWidth = 1000;
    label->OnTextChanged();
    EXPECT_FLOAT_EQ(label->PreferredWidth(), 1000);
    EXPECT_FLOAT_EQ(RectTransform::Of(labelObject)->Size().x, 1000);
}

// A sorted renderer whose controller is disabled keeps its order until the controller is enabled again; a world sprite
// whose renderer is off keeps its scale; a text asked to fit its rectangle's height fits that alone.
TEST_F(WidgetsTest, CanvaslessElementsFollowTheirContainerOnlyWhileEnabledAndFitWhatTheyAreTold) {
    const auto object = ElementOn("MainLayer");
    const auto container = object->AddComponent<BraskCanvaslessUIContainer>();
    container->Camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    object->GetTransform()->SetPosition({0, 0, 42.5f});
    const auto icon = MakeRect("Icon", object)->AddComponent<SpriteRenderer>();
    icon->SetSortingOrder(3);
    const auto order = icon->GetSceneObject()->AddComponent<CanvaslessUISpriteOrderController>();
    object->SetActive(true);
    // Moves the container and has it work out its order at once, then reads the order the sprite
    // was given. That saves running frames.
    const auto moveTo = [&](float distance) {
        object->GetTransform()->SetPosition({0, 0, distance});
        container->OnRelativePositionToCameraChanged();
        return icon->SortingOrder();
    };
    EXPECT_EQ(moveTo(42.5f), -39);
    order->SetEnabled(false);
    EXPECT_EQ(moveTo(10.5f), -39) << "disabled";
    order->SetEnabled(true);
    // The base at 20.5 is -20, and with the sprite's 3 that is -17. The 3 survived the time spent
    // disabled; had the controller read the written order of -39 as its own, the sum would be far
    // lower.
    EXPECT_EQ(moveTo(20.5f), -17);

    const auto spriteObject = MakeRect("Sprite", object, {6, 3});
    const auto renderer = spriteObject->AddComponent<SpriteRenderer>();
    const auto element = spriteObject->AddComponent<CanvaslessUISpriteController>();
    renderer->SetSprite(Make<Sprite>(Texture::White(), Rect(), Vector2(0.5f), 0.5f));
    renderer->SetEnabled(false);
    spriteObject->GetTransform()->SetLocalScale({2, 2, 5});
    // The scale is asked for directly and still must not change, since a sprite that is not drawn
    // has nothing to fit.
    element->UpdateScale();
    EXPECT_EQ(spriteObject->GetTransform()->LocalScale(), Vector3(2, 2, 5)) << "its renderer is off";

    const auto labelObject = MakeRect("Label", object, {1, 1});
    labelObject->AddComponent<WorldText>()->SetText("Two\nlines");
    const auto label = labelObject->AddComponent<CanvaslessUITextController>();
    label->FitRectToHeight = true;
    label->OnTextChanged();
    EXPECT_GT(label->PreferredHeight(), 0);
    EXPECT_FLOAT_EQ(RectTransform::Of(labelObject)->Size().y, label->PreferredHeight());
    EXPECT_FLOAT_EQ(RectTransform::Of(labelObject)->Size().x, 1) << "only the height is fitted";
}

// A scroll view centres the item it is asked to on its mask, as far as its content lets it move.
TEST_F(WidgetsTest, AScrollViewCentresAnItemOnItsMaskAsFarAsItsContentGoes) {
    const auto viewObject = MakeRect("View", m_root, {100, 100});
    const auto view = viewObject->AddComponent<ScrollView>();
    view->SetHorizontal(false);
    view->SetMovementType(MovementType::Clamped);
    const auto content = MakeRect("Content", viewObject, {100, 400});
    // The content is 400 high in a view of 100, so it can move by 300 in all, 150 to either side
    // of the middle. That range decides which items can be brought to the centre.
    view->SetContent(RectTransform::Of(content));
    // Four rows of 100 from the top, and a thin one at the very top.
    for (const float y : {150.f, 50.f, -50.f, -150.f})
        MakeRect("Row", content, {100, 100})->GetTransform()->SetLocalPosition({0, y, 0});
    MakeRect("Thin", content, {100, 20})->GetTransform()->SetLocalPosition({0, 190, 0});
    const auto centre = viewObject->AddComponent<CenterScrollRectOnChild>();
    centre->ScrollView = view;
    centre->MaskTransform = RectTransform::Of(viewObject);
    view->SetNormalizedPosition({0, 0.5f});
    // Gives how far the item's middle lies above the middle of the mask, in world units; a
    // negative result means below it.
    const auto offCentre = [&](int child) {
        const auto item = RectTransform::Of(content)->GetChild(child).As<RectTransform>();
        return CenterScrollRectOnChild::GetWidgetWorldPoint(*item).y -
               CenterScrollRectOnChild::GetWidgetWorldPoint(*centre->MaskTransform).y;
    };

    // The rows lie at 50, -150 and 150 from the content's middle. All of these are within the 150
    // that the content can move, the last two exactly at its ends, so each row can be centred
    // fully.
    for (const int child : {1, 3, 0}) {
        centre->CenterOnContentChild(child);
        EXPECT_NEAR(offCentre(child), 0, 0.01f) << child;
    }
    const Vector2 centred = view->NormalizedPosition();
    centre->CenterOnContentChild(0);
    EXPECT_EQ(view->NormalizedPosition(), centred) << "an item already in the middle";
    centre->CenterOnContentChild(4);
    EXPECT_FLOAT_EQ(view->NormalizedPosition().y, 1) << "the content's top is as far as it goes";
    // The thin row lies at 190, but the content moves by no more than 150, which leaves it 190 -
    // 150 = 40 above the centre.
    EXPECT_NEAR(offCentre(4), 40, 0.01f);
}

// A grid divides its rectangle into its columns and rows, again as it is resized; a touchable catches touches and
// draws nothing; the event system's drag threshold is a tenth of the screen's density.
TEST_F(WidgetsTest, AProportionalGridATouchableAndTheDragThresholdFollowTheScreen) {
    const auto canvas = MakeRect("Canvas", nullptr, {400, 300})->AddComponent<Canvas>();
    const auto gridObject = MakeRect("Grid", canvas->GetSceneObject(), {320, 200});
    gridObject->SetActive(false);
    const auto grid = gridObject->AddComponent<ProportionalGridLayoutGroup>();
    grid->SetSpacing({10, 10});
    // Set to a fixed number of columns only to show that enabling the grid puts the constraint
    // back to Flexible, since this grid works out its cells from its own columns and rows.
    grid->SetConstraint(GridConstraint::FixedColumnCount);
    gridObject->SetActive(true);
    StepFrames(1);
    EXPECT_EQ(grid->Constraint(), GridConstraint::Flexible);
    // Three columns share 320 less two gaps of 10, so each gets 100. Two rows share 200 less one
    // gap, so each gets 95.
    EXPECT_EQ(grid->CellSize(), Vector2(100, 95));
    // No frame is run after this: the change of size itself has to lead to new cells, (620 - 20) /
    // 3 = 200 wide.
    RectTransform::Of(gridObject)->SetSizeDelta({620, 200});
    EXPECT_EQ(grid->CellSize(), Vector2(200, 95));

    // An ordinary graphic that draws something, for comparison. Without it, an empty mesh on the
    // touchable could also mean that no meshes were built in this frame.
    const auto plate = MakeRect("Plate", canvas->GetSceneObject())->AddComponent<Graphic>();
    const auto catcherObject = MakeRect("Catcher", canvas->GetSceneObject());
    catcherObject->SetActive(false);
    const auto catcher = catcherObject->AddComponent<Touchable>();
    // Switched off before it wakes, to show that the touchable turns itself into a raycast target
    // when enabled.
    catcher->SetRaycastTarget(false);
    catcherObject->SetActive(true);
    StepFrames(1);
    EXPECT_TRUE(catcher->IsRaycastTarget());
    EXPECT_FALSE(plate->BuiltMesh().Quads.empty());
    EXPECT_TRUE(catcher->BuiltMesh().Quads.empty());

    // The density is read once, as the game starts.
    Screen::ReportDpi(420);
    const auto object = SceneObject::Create("EventSystem");
    object->SetActive(false);
    const auto events = object->AddComponent<EventSystem>();
    object->AddComponent<DragThresholdController>()->EventSystem = events;
    object->SetActive(true);
    EXPECT_EQ(events->PixelDragThreshold(), 42);
    // The reported density belongs to the screen and not to the fixture, so it is set back to 0
    // for the tests that run afterwards.
    Screen::ReportDpi(0);
}

// Copies are made as they are asked for; a key keeps its first template; a key without a pool gives the default item
// only when asked to; and released items wait, inactive, to be used again.
TEST_F(WidgetsTest, AnItemPoolerKeepsAPoolForEachKeyAndReusesWhatWasReleased) {
    const auto container = MakeRect("Pool", m_root);
    const auto templateOf = [](const char* text) {
        const auto label = MakeRect(text, nullptr)->AddComponent<CanvasText>();
        label->SetText(text);
        return label;
    };
    const auto pooler = Make<UiItemPooler<CanvasText>>(container, templateOf("Plain"), 0, 0);
    pooler->AddTemplate("ship", templateOf("Ship"));
    // The key has a template already, so this one is ignored, and both items fetched below read
    // Ship and not Other.
    pooler->AddTemplate("ship", templateOf("Other"));

    const auto first = pooler->TryFetch("ship");
    // The count covers only copies: the templates are not put in the container, and nothing was
    // made ahead of the first fetch.
    EXPECT_EQ(container->ChildCount(), 1) << "one copy";
    const auto second = pooler->TryFetch("ship");
    EXPECT_EQ(first->Text(), "Ship");
    EXPECT_EQ(second->Text(), "Ship");
    EXPECT_EQ(container->ChildCount(), 2);
    // There is no pool for this key, and with false the default item is not offered in its place,
    // so the result is empty.
    EXPECT_FALSE(pooler->TryFetch("base", false));
    const auto fallback = pooler->TryFetch("base");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->Text(), "Plain");

    // An item goes back to the pool of the key it came with; another pool refuses it, but it is parked all the same.
    EXPECT_FALSE(pooler->Release("base", first, false)) << "no pool";
    EXPECT_TRUE(first->GetSceneObject()->ActiveSelf());
    // The default pool is tried now and refuses an item that came from the pool for ship. The item
    // is still switched off and put under the container, so a wrong key does not leave it on
    // screen.
    EXPECT_FALSE(pooler->Release("base", first)) << "the default pool did not hand it out";
    EXPECT_FALSE(first->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(first->GetSceneObject()->Parent(), container);
    EXPECT_TRUE(pooler->Release("base", fallback));
    EXPECT_EQ(pooler->TryFetch("base"), fallback) << "reused";

    pooler->ReleaseAll();
    for (const auto& item : {first, second, fallback}) {
        EXPECT_FALSE(item->GetSceneObject()->ActiveSelf());
        EXPECT_EQ(item->GetSceneObject()->Parent(), container);
    }
    const auto again = pooler->TryFetch("ship");
    const auto againToo = pooler->TryFetch("ship");
    // The two items may come back in either order, so only the set is compared. Getting these two
    // and no new ones shows that releasing everything returned them to their own pool, even after
    // the failed attempts above.
    EXPECT_THAT((std::vector{again, againToo}), testing::UnorderedElementsAre(first, second));
    EXPECT_EQ(container->ChildCount(), 3) << "the two, and the default one";
    pooler->Dispose();
    // The copies are gone once a frame has run after the disposal.
    StepFrames(1);
    EXPECT_EQ(container->ChildCount(), 0) << "disposed, every copy is gone, in use or idle";
}

// The scale comes from the height, as screen height / 1080, and the width in scaled units is
// whatever results. If that width leaves the range from 1440 to 2560, the scale is taken from the
// width and the bound instead.
TEST_F(WidgetsTest, BoundedScalerKeepsTheFlexDimensionWithinItsBounds) {
    const auto scaler = m_root->AddComponent<BoundedCanvasScaler>();
    scaler->ReferenceResolution = {1920, 1080};
    scaler->MatchDimension = MatchDimensionSelection::MatchHeight;
    scaler->SetMinFlexSize(1440);
    scaler->SetMaxFlexSize(2560);
    EXPECT_FLOAT_EQ(scaler->ScaleForScreen({2960, 1440}), 1440.0f / 1080);
    // Here the width comes out as 1024 × 1080 / 768 = 1440, just at the lower bound, so the height
    // still decides.
    EXPECT_FLOAT_EQ(scaler->ScaleForScreen({1024, 768}), 768.0f / 1080);
    // By height the width would be 1200 × 1080 / 1000 = 1296, which is too narrow. The scale
    // becomes 1200 / 1440, smaller than by height, so that 1440 units fit across.
    EXPECT_FLOAT_EQ(scaler->ScaleForScreen({1200, 1000}), 1200.0f / 1440);
    // By height the width would be 3000 × 1080 / 1000 = 3240, which is too wide, so the scale is
    // raised until just 2560 units fit.
    EXPECT_FLOAT_EQ(scaler->ScaleForScreen({3000, 1000}), 3000.0f / 2560);
}

// The threshold is 6 pixels at a density of 210 and grows in proportion, so a drag needs about the
// same length of finger movement on every screen. The value set by hand counts only when there is
// no density.
TEST_F(WidgetsTest, DragThresholdGrowsWithTheScreensDensityAndStaysWithoutOne) {
    const auto threshold = [&](float dpi) {
        Screen::ReportDpi(dpi);
        const auto object = SceneObject::Create("EventSystem");
        const auto events = object->AddComponent<EventSystem>();
        // A value that none of the densities lead to, so a result of 10 can only mean that the
        // corrector left the threshold alone.
        events->SetPixelDragThreshold(10);
        object->AddComponent<HighDPIDragCorrector>();
        StepFrames(1);
        const int pixels = events->PixelDragThreshold();
        // Destroyed at once, so that each measurement works with an event system of its own.
        DestroyNow(object);
        return pixels;
    };
    EXPECT_EQ(threshold(420), 12);
    EXPECT_EQ(threshold(210), 6);
    EXPECT_EQ(threshold(500), 14);  // 6 × 500 / 210, cut
    // A desktop display that reports no density, as the offscreen one does.
    EXPECT_EQ(threshold(0), 10);
    Screen::ReportDpi(0);
}

/// A button's look, and a button "Ok" that wears it with settings of its own that leave the label alone.
constexpr const char* ALookAndAButtonWithItsSettings = R"({"objects": [
    {"name": "Look", "id": "look", "components": [
        {"type": "Button"}, {"type": "FrameletButtonTemplate", "fields": {"Button": "@look"}}]},
    {"name": "Ok", "id": "ok", "components": [
        {"type": "FrameletButton", "fields": {"Template": "@look", "Settings": "@ok"}},
        {"type": "FrameletButtonSettings", "fields": {"Label": {"IsSet": false}}}]}]})";

// Settings are plain values on a component until Apply hands them to the widget. Changing a field
// of them does not change the widget by itself.
TEST_F(WidgetsTest, FrameletButtonTakesItsSettingsOnlyWhenTheyAreApplied) {
    // The scene text names its components by type, so the types have to be registered before it is
    // loaded.
    RegisterTypes(ContentTypes());
    LoadScene(ALookAndAButtonWithItsSettings);
    const auto button = SceneObject::Find("Ok")->GetComponent<FrameletButton>();
    const auto settings = button->GetComponent<FrameletButtonSettings>();
    int clicks = 0;
    settings->OnClick.Add([&] { ++clicks; });
    // The press is raised on the live copy of the template, which is what the player would touch,
    // and has to arrive at the settings' own event.
    button->Instance()->Button()->Clicked.Raise();
    EXPECT_EQ(clicks, 1);

    settings->Interactable = false;
    EXPECT_TRUE(button->IsInteractable());
    settings->Apply();
    EXPECT_FALSE(button->IsInteractable());
    // A copy of the widget must end up with a single live instance below it, not with one copied
    // along and another one made.
    EXPECT_EQ(Instantiate(button)->GetSceneObject()->ChildCount(), 1);

    // A live copy can be marked as a scene editor would, all the way down.
    const auto live = button->Instance()->GetSceneObject();
    // Two levels below the live copy, so the flags have to be passed on through the whole branch
    // and not only to direct children.
    const auto deep = SceneObject::Create("Deep", SceneObject::Create("Part", live));
    FrameletUtility::SetHideFlags(live, FrameletUtility::InstanceHideFlags);
    EXPECT_EQ(deep->GetHideFlags(), FrameletUtility::InstanceHideFlags);
    EXPECT_EQ(deep->Parent()->GetHideFlags(), FrameletUtility::InstanceHideFlags);
    EXPECT_EQ(live->GetHideFlags(), FrameletUtility::InstanceHideFlags);
}

// A press plays the settings' own sound, or else the one of the live copy they were applied to, and applying a set
// sound makes it the copy's; a record that is set without a sound leaves the copy's as it is.
TEST_F(WidgetsTest, AFrameletButtonPlaysItsOwnSoundOrElseItsTemplates) {
    RegisterTypes(ContentTypes());
    LoadScene(ALookAndAButtonWithItsSettings);
    const auto button = SceneObject::Find("Ok")->GetComponent<FrameletButton>();
    const auto settings = button->GetComponent<FrameletButtonSettings>();
    const auto tap = Make<BraskSound>();
    const auto chime = Make<BraskSound>();
    EXPECT_FALSE(settings->TryGetButtonSound());
    // The first part of the record marks it as set, the second is the sound. Given to the live
    // copy, it serves settings that have no sound of their own.
    button->Instance()->SetButtonSound({{true}, tap});
    EXPECT_EQ(settings->TryGetButtonSound(), tap) << "the template's";
    settings->ButtonSound = {{true}, chime};
    EXPECT_EQ(settings->TryGetButtonSound(), chime);
    settings->Apply();
    EXPECT_EQ(button->Instance()->ButtonSound().Value, chime);
    // The record counts as set but holds no sound. Applying it must not wipe out the chime, or the
    // button would fall silent.
    settings->ButtonSound = {{true}, nullptr};
    settings->Apply();
    EXPECT_EQ(button->Instance()->ButtonSound().Value, chime) << "no sound to give";
}

// A kit button's settings hand the button to its control as they wake: a press raises the control's action, and the
// action's context makes the kit button usable or not. A control that has a button of its own takes no kit button.
TEST_F(WidgetsTest, AKitButtonPressesItsControlAndShowsItsActionsContext) {
    RegisterTypes(ContentTypes());
    LoadScene(R"({"objects": [
    {"name": "Look", "id": "look", "components": [
        {"type": "Button"}, {"type": "FrameletButtonTemplate", "fields": {"Button": "@look"}}]},
    {"name": "Launch", "id": "launch", "components": [
        {"type": "ButtonControl", "fields": {"ActionName": "Launch"}},
        {"type": "FrameletButton", "fields": {"Template": "@look", "Settings": "@launch"}},
        {"type": "FrameletButtonSettings", "fields": {"ButtonControl": "@launch", "Label": {"IsSet": false}}}]}]})");
    const auto button = SceneObject::Find("Launch")->GetComponent<FrameletButton>();
    int launches = 0;
    m_actions->AddActionListener("Launch", [&](auto, auto&) { ++launches; });
    // The control and the kit button are joined as they wake, and a frame is run before the press.
    StepFrames(1);
    button->Instance()->Button()->Clicked.Raise();
    StepFrames(1);
    EXPECT_EQ(launches, 1);
    m_actions->SetActionContext("Launch", ActionContextValue::Invalid);
    // A changed context reaches the button when the registry is updated, so the update stands
    // between the change and the check.
    m_actions->Update();
    EXPECT_FALSE(button->IsInteractable());
    m_actions->SetActionContext("Launch", ActionContextValue::Valid);
    m_actions->Update();
    EXPECT_TRUE(button->IsInteractable());

    // This object has a Button of its own, so its control already has something to listen to.
    // Giving it a kit button too is refused with an error and not silently ignored.
    const auto own = SceneObject::Create("Own");
    own->AddComponent<Button>();
    EXPECT_THROW(
        own->AddComponent<ButtonControl>()->InitializeButtonHandler(button->GetComponent<FrameletButtonSettings>()),
        Error);
}

// Settings learn only the widget that took them last under another identity: taking the same ones again applies them
// and leaves that alone. A widget without a template takes nothing, and so teaches its settings nothing.
TEST_F(WidgetsTest, FrameletSettingsFollowTheWidgetThatTookThemLastAndOneWithoutATemplateTakesNothing) {
    RegisterTypes(ContentTypes());
    LoadScene(R"({"objects": [
        {"name": "Look", "id": "look", "components": [
            {"type": "Button"}, {"type": "FrameletButtonTemplate", "fields": {"Button": "@look"}}]},
        {"name": "First", "components": [{"type": "FrameletButton", "fields": {"Template": "@look"}}]},
        {"name": "Second", "components": [{"type": "FrameletButton", "fields": {"Template": "@look"}}]},
        {"name": "Bare", "components": [{"type": "FrameletButton"}]},
        {"name": "Shared", "components": [{"type": "FrameletButtonSettings", "fields": {"Label": {"IsSet": false}}}]},
        {"name": "Loose", "components": [{"type": "FrameletButtonSettings", "fields": {"Label": {"IsSet": false}}}]}]})");
    const auto widget = [](const char* name) { return SceneObject::Find(name)->GetComponent<FrameletButton>(); };
    const auto settings = [](const char* name) {
        return SceneObject::Find(name)->GetComponent<FrameletButtonSettings>();
    };
    const auto first = widget("First"), second = widget("Second"), bare = widget("Bare");
    const auto shared = settings("Shared"), loose = settings("Loose");

    first->ApplySettings(shared);
    second->ApplySettings(shared);
    // First already holds these settings, so this call only applies them. Shared still knows
    // Second as the widget that took it last, and its own Apply below reaches Second alone.
    first->ApplySettings(shared);
    shared->Interactable = false;
    shared->Apply();
    EXPECT_TRUE(first->IsInteractable()) << "taken again, not taken over";
    EXPECT_FALSE(second->IsInteractable());
    first->ApplySettings(shared);
    EXPECT_FALSE(first->IsInteractable()) << "applied again";

    EXPECT_FALSE(bare->Instance());
    // Bare has no template and thus no live copy, so there is nothing to apply the settings to and
    // they are not connected to it.
    bare->ApplySettings(loose);
    bare->SetTemplate(SceneObject::Find("Look")->GetComponent<FrameletButtonTemplate>());
    // The widget gets its live copy only now. Were the earlier settings remembered, the Apply
    // below would switch it off.
    bare->RefreshInstanceUnchecked();
    ASSERT_TRUE(bare->Instance());
    ASSERT_TRUE(bare->IsInteractable());
    loose->Interactable = false;
    loose->Apply();
    EXPECT_TRUE(bare->IsInteractable()) << "the settings never learnt the widget";
}

// A frame's settings reach its header's label and buttons through their records, and its content sits in its area.
TEST_F(WidgetsTest, AFramesHeaderAppliesOnlyTheRecordsThatAreSetAndItsContentTakesTheFramesArea) {
    RegisterTypes(ContentTypes());
    LoadScene(R"({"objects": [
        {"name": "LabelLook", "id": "labelLook", "components": [
            {"type": "CanvasText"}, {"type": "FrameletLabelTemplate", "fields": {"Label": "@labelLook"}}]},
        {"name": "ButtonLook", "id": "buttonLook", "components": [
            {"type": "Button"}, {"type": "FrameletButtonTemplate", "fields": {"Button": "@buttonLook"}}]},
        {"name": "HeaderLook", "id": "headerLook", "components": [
            {"type": "FrameletHeaderTemplate",
             "fields": {"Label": "@title", "BackButton": "@back", "CloseButton": "@close"}}],
         "children": [
            {"name": "Title", "id": "title", "components": [
                {"type": "FrameletLabel", "fields": {"Template": "@labelLook"}}]},
            {"name": "Back", "id": "back", "components": [
                {"type": "FrameletButton", "fields": {"Template": "@buttonLook"}}]},
            {"name": "Close", "id": "close", "components": [
                {"type": "FrameletButton", "fields": {"Template": "@buttonLook"}}]}]},
        {"name": "FrameLook", "id": "frameLook", "components": [
            {"type": "FrameletFrameTemplate", "fields": {"Header": "@head", "ContentContainer": "@area"}}],
         "children": [
            {"name": "Head", "id": "head", "components": [
                {"type": "FrameletHeader", "fields": {"Template": "@headerLook"}}]},
            {"name": "Area", "id": "area", "components": [
                {"type": "RectTransform", "fields": {"AnchoredPosition": [12, -30], "SizeDelta": [-24, -60]}}]}]},
        {"name": "TitleSettings", "id": "titleSettings", "components": [
            {"type": "FrameletLabelSettings", "fields": {"Alignment": {"IsSet": true, "Alignment": "LowerRight"}}}]},
        {"name": "BackSettings", "id": "backSettings", "components": [
            {"type": "FrameletButtonSettings", "fields": {"Interactable": false}}]},
        {"name": "CloseSettings", "id": "closeSettings", "components": [
            {"type": "FrameletButtonSettings", "fields": {"Interactable": false}}]},
        {"name": "HeaderSettings", "id": "headerSettings", "components": [
            {"type": "FrameletHeaderSettings", "fields": {
                "Label": {"IsSet": true, "Enabled": true, "Settings": "@titleSettings"},
                "BackButton": {"IsSet": true, "Enabled": false, "Settings": "@backSettings"},
                "CloseButton": {"IsSet": false, "Enabled": false, "Settings": "@closeSettings"}}}]},
        {"name": "Content", "id": "content", "components": [{"type": "RectTransform"}]},
        {"name": "Window", "id": "window", "components": [
            {"type": "FrameletFrame", "fields": {"Template": "@frameLook", "Settings": "@window", "Content": "@content"}},
            {"type": "FrameletFrameSettings", "fields": {"Header": "@headerSettings"}}]}]})");
    const auto window = SceneObject::Find("Window")->GetComponent<FrameletFrame>();
    // The header is itself a widget inside the frame's live copy and has a live copy of its own.
    // The parts are therefore looked up in that inner copy and not in the templates of the scene.
    const auto header = window->Instance()->GetSceneObject()->FindChild("Head")->GetComponent<FrameletHeader>();
    const auto part = [&](const char* name) { return header->Instance()->GetSceneObject()->FindChild(name); };
    const auto button = [&](const char* name) { return part(name)->GetComponent<FrameletButton>(); };

    EXPECT_EQ(part("Title")->GetComponent<FrameletLabel>()->Instance()->GetComponent<CanvasText>()->GetAlignment(),
              Alignment::LowerRight);
    EXPECT_FALSE(part("Back")->ActiveSelf()) << "a record that is set shows its widget as it says";
    // The button is hidden, but its settings are applied to it all the same, so it is in the right
    // state if it is shown later.
    EXPECT_FALSE(button("Back")->Instance()->Button()->Interactable());
    EXPECT_TRUE(part("Close")->ActiveSelf()) << "a record that is not set leaves its widget as the template made it";
    // The settings behind this record say not interactable. As the record is not set, neither its
    // visibility nor its settings reach the button.
    EXPECT_TRUE(button("Close")->IsInteractable());

    const auto content = RectTransform::Of(SceneObject::Find("Content"));
    // The content is a separate object of the scene without a position of its own. These are the
    // numbers of the template's Area, taken over by the content.
    EXPECT_EQ(content->AnchoredPosition(), Vector2(12, -30));
    EXPECT_EQ(content->SizeDelta(), Vector2(-24, -60));

    // A setting changed at run time counts once it is applied, to the widget it was last applied to.
    const auto back = SceneObject::Find("BackSettings")->GetComponent<FrameletButtonSettings>();
    back->Interactable = true;
    EXPECT_FALSE(button("Back")->Instance()->Button()->Interactable());
    back->Apply();
    EXPECT_TRUE(button("Back")->Instance()->Button()->Interactable());
}

// A set value shows or hides its element and installs what fills it, once; an unset one leaves the template's look.
TEST_F(WidgetsTest, OptionalValuesFillTheirElementOnlyWhenSet) {
    const auto key = UIDataKeyRoot::FromNames({"Name"});
    const struct {
        const char* Case;
        OptionalText Text;
        bool Shown;
        bool Localized;
        bool Bound;
    } texts[] = {
        {"unset", {}, true, false, false},
        {"an id, hidden", {{{true}, false}, OptionalTextType::StringId, "txt_ok"}, false, true, false},
        {"a key", {{{true}, true}, OptionalTextType::DataKey, "", key}, true, false, true},
        {"a key, hidden", {{{true}, false}, OptionalTextType::DataKey, "", key}, false, false, true},
    };
    for (const auto& each : texts) {
        const auto label = MakeRect("Label", m_root)->AddComponent<CanvasText>();
        each.Text.Apply(label);
        // Applied twice on purpose: a second localizer or binder on the same element would compete
        // with the first, and the counts below must stay at one.
        each.Text.Apply(label);
        const auto object = label->GetSceneObject();
        EXPECT_EQ(object->ActiveSelf(), each.Shown) << each.Case;
        const auto localizers = object->GetComponents<LabelLocalizer>();
        ASSERT_EQ(localizers.size(), each.Localized ? 1u : 0u) << each.Case;
        // The element is hidden in this case and is filled nevertheless, so that the right text is
        // there if it is shown afterwards.
        if (each.Localized) EXPECT_EQ(localizers[0]->StringId, "txt_ok");
        const auto binders = object->GetComponents<LabelBinder>();
        ASSERT_EQ(binders.size(), each.Bound ? 1u : 0u) << each.Case;
        if (each.Bound) EXPECT_TRUE(binders[0]->DataKey.IsSameKeyAs(key));
    }

    const auto sprite = Make<Sprite>();
    const struct {
        const char* Case;
        OptionalSprite Sprite;
        bool Shown;
        bool HasSprite;
        bool Bound;
    } sprites[] = {
        {"unset", {}, true, false, false},
        {"a sprite", {{{true}, true}, OptionalSpriteType::Sprite, sprite}, true, true, false},
        {"a key, hidden", {{{true}, false}, OptionalSpriteType::DataKey, nullptr, key}, false, false, true},
    };
    for (const auto& each : sprites) {
        const auto image = MakeRect("Icon", m_root)->AddComponent<CanvasImage>();
        each.Sprite.Apply(image);
        each.Sprite.Apply(image);
        EXPECT_EQ(image->GetSceneObject()->ActiveSelf(), each.Shown) << each.Case;
        // Compared with the one sprite made above, so the unset case and the bound case must both
        // come out as something else.
        EXPECT_EQ(image->GetSprite() == sprite, each.HasSprite) << each.Case;
        EXPECT_EQ(image->GetComponents<ImageBinder>().size(), each.Bound ? 1u : 0u) << each.Case;
    }

    const auto label = MakeRect("Label", m_root)->AddComponent<CanvasText>();
    label->SetAlignment(Alignment::UpperLeft);
    OptionalAlignment alignment;
    alignment.Alignment = Alignment::LowerRight;
    // IsSet is still false, so the alignment that was filled in is not used and the label keeps
    // its own.
    alignment.Apply(label);
    EXPECT_EQ(label->GetAlignment(), Alignment::UpperLeft) << "unset";
    alignment.IsSet = true;
    alignment.Apply(label);
    EXPECT_EQ(label->GetAlignment(), Alignment::LowerRight);
    EXPECT_EQ(OptionalAlignment().Alignment, Alignment::MiddleCenter);
}

// The current value is cut to the maximum only as it is written. Lowering the maximum afterwards
// leaves it alone, so the current value may stand above the maximum until the next write.
TEST(WidgetKitModelsTest, ProgressIsCutWhenWrittenButNotWhenTheMaximumShrinks) {
    const auto model = Make<WidgetKit::ProgressButtonModel>();
    std::vector<String> changes;
    model->PropertyChanged.Add([&](const PropertyChangedEventArgs& args) { changes.emplace_back(args.PropertyName); });
    model->SetMaxValue(10);
    model->SetCurrentValue(15);
    // The stored value is 10, cut from 15. The new 15 differs from that 10, so the change is told
    // a second time although the stored value is the same again.
    model->SetCurrentValue(15);
    model->SetMaxValue(5);
    EXPECT_EQ(model->CurrentValue(), 10);
    // This model tells of its icon under the name ButtonIcon, so a binding has to use that name
    // and not the setter's.
    model->SetIcon(Make<Engine::Sprite>());
    EXPECT_THAT(changes, testing::ElementsAre("MaxValue", "CurrentValue", "CurrentValue", "MaxValue", "ButtonIcon"))
        << "a value is compared before it is cut";

    const auto button = Make<WidgetKit::ButtonModel>();
    int texts = 0;
    button->PropertyChanged.Add([&](auto&) { ++texts; });
    button->SetText("Go");
    button->SetText("Go");
    EXPECT_EQ(texts, 1);
}

/// The changes that a kit model tells when the property is set twice to the same new value, after checking that it
/// holds that value.
template <class Model, class Get, class Set, class V>
std::vector<String> ChangesOf(Get get, Set set, const V& value) {
    const auto model = Make<Model>();
    std::vector<String> changes;
    model->PropertyChanged.Add([&](const PropertyChangedEventArgs& args) { changes.emplace_back(args.PropertyName); });
    ((*model).*set)(value);
    ((*model).*set)(value);
    EXPECT_TRUE(((*model).*get)() == value) << testing::PrintToString(changes);
    return changes;
}

TEST(WidgetKitModelsTest, EachPropertyIsToldOnceUnderItsOwnNameWhenItChanges) {
    using namespace WidgetKit;
    const auto sprite = Make<Engine::Sprite>();
    // The changes are collected while this table is built, so the check of the stored value inside
    // ChangesOf has already run for each row before the loop compares the names.
    const std::pair<std::vector<String>, const char*> cases[] = {
        {ChangesOf<ImageTextModel>(&ImageTextModel::ImageSprite, &ImageTextModel::SetImageSprite, sprite),
         "ImageSprite"},
        {ChangesOf<ImageTextModel>(&ImageTextModel::TextString, &ImageTextModel::SetTextString, String("Ore")),
         "TextString"},
        {ChangesOf<ButtonModel>(&ButtonModel::Icon, &ButtonModel::SetIcon, sprite), "Icon"},
        {ChangesOf<ExtendedDropdownItemModel>(&ExtendedDropdownItemModel::OptionText,
                                              &ExtendedDropdownItemModel::SetOptionText, String("First")),
         "OptionText"},
        {ChangesOf<ExtendedDropdownItemModel>(&ExtendedDropdownItemModel::BackgroundImage,
                                              &ExtendedDropdownItemModel::SetBackgroundImage, sprite),
         "BackgroundImage"},
        {ChangesOf<ExtendedDropdownItemModel>(&ExtendedDropdownItemModel::CheckmarkImage,
                                              &ExtendedDropdownItemModel::SetCheckmarkImage, sprite),
         "CheckmarkImage"},
        {ChangesOf<ExtendedDropdownItemModel>(&ExtendedDropdownItemModel::IconImage,
                                              &ExtendedDropdownItemModel::SetIconImage, sprite),
         "IconImage"},
        {ChangesOf<InputFieldModel>(&InputFieldModel::TextEntry, &InputFieldModel::SetTextEntry, String("Vex")),
         "TextEntry"},
        {ChangesOf<InputFieldModel>(&InputFieldModel::PlaceholderText, &InputFieldModel::SetPlaceholderText,
                                    String("Name")),
         "PlaceholderText"},
        {ChangesOf<InputFieldModel>(&InputFieldModel::BackgroundSprite, &InputFieldModel::SetBackgroundSprite, sprite),
         "BackgroundSprite"},
        {ChangesOf<InputFieldModel>(&InputFieldModel::CharacterLimit, &InputFieldModel::SetCharacterLimit, 12),
         "CharacterLimit"},
        {ChangesOf<SliderModel>(&SliderModel::BackgroundSprite, &SliderModel::SetBackgroundSprite, sprite),
         "BackgroundSprite"},
        {ChangesOf<SliderModel>(&SliderModel::HandleSprite, &SliderModel::SetHandleSprite, sprite), "HandleSprite"},
        {ChangesOf<SliderModel>(&SliderModel::FillSprite, &SliderModel::SetFillSprite, sprite), "FillSprite"},
        {ChangesOf<SliderModel>(&SliderModel::MinValue, &SliderModel::SetMinValue, 2.0f), "MinValue"},
        {ChangesOf<SliderModel>(&SliderModel::MaxValue, &SliderModel::SetMaxValue, 0.5f), "MaxValue"},
        {ChangesOf<SliderModel>(&SliderModel::CurrentValue, &SliderModel::SetCurrentValue, 7.0f), "CurrentValue"},
        {ChangesOf<SliderModel>(&SliderModel::WholeNumbersOnly, &SliderModel::SetWholeNumbersOnly, true),
         "WholeNumbersOnly"},
        {ChangesOf<ToggleModel>(&ToggleModel::CheckMarkSprite, &ToggleModel::SetCheckMarkSprite, sprite),
         "CheckMarkSprite"},
        {ChangesOf<ToggleModel>(&ToggleModel::BackgroundSprite, &ToggleModel::SetBackgroundSprite, sprite),
         "BackgroundSprite"},
        {ChangesOf<ToggleModel>(&ToggleModel::TextString, &ToggleModel::SetTextString, String("Sound")), "TextString"},
        {ChangesOf<ToggleModel>(&ToggleModel::IsOn, &ToggleModel::SetIsOn, true), "IsOn"},
    };
    for (const auto& [changes, name] : cases) EXPECT_THAT(changes, testing::ElementsAre(name)) << name;
}

// Both components turn an object in the plane so that its up axis points at something. They do so
// only when a position or the target's rotation has changed, so a rotation set by hand survives
// while all stands still.
TEST_F(WidgetsTest, AnElementTurnsItsUpAxisToItsTargetsPointOrItsParentsOriginOnlyWhenSomethingMoved) {
    // Gives the cosine of the angle between the element's up axis and the direction to the point,
    // seen in the plane. It is 1 when the element points straight at it; the point must not
    // coincide with the element, as there would be no direction.
    const auto pointsAt = [](const Ref<Engine::Transform>& element, const Vector3& point) {
        return glm::dot(glm::normalize(Vector2(element->Up())), glm::normalize(Vector2(point - element->Position())));
    };
    const auto target = Engine::SceneObject::Create("Target");
    target->GetTransform()->SetPosition({10, 0, 0});
    const auto arrow = Engine::SceneObject::Create("Arrow")->AddComponent<LookAtObject2D>();
    arrow->LookAtTarget = target->GetTransform();
    arrow->LookAtOffset = {0, 5};
    StepFrames();
    const auto& turned = arrow->GetTransform();
    EXPECT_NEAR(pointsAt(turned, {10, 5, 0}), 1, 1e-5) << "the offset is in the target's space";

    // Turning the arrow itself is not a move of the kind that counts, so the next frame must not
    // aim it again.
    turned->SetLocalEulerAngles({0, 0, 12});
    StepFrames();
    EXPECT_NEAR(turned->LocalEulerAngles().z, 12, 1e-4) << "nothing moved: it keeps what it was given";
    // The target stays at (10, 0) and turns by 90 degrees, which takes the offset from (0, 5) to
    // (-5, 0). The point aimed at is now (5, 0).
    target->GetTransform()->SetEulerAngles({0, 0, 90});
    StepFrames();
    EXPECT_NEAR(pointsAt(turned, {5, 0, 0}), 1, 1e-5) << "the offset turned with its target";

    const auto parent = Engine::SceneObject::Create("Dial");
    parent->GetTransform()->SetPosition({100, 100, 0});
    const auto needle = Engine::SceneObject::Create("Needle", parent);
    needle->GetTransform()->SetLocalEulerAngles({0, 0, 30});
    needle->AddComponent<LookAtParent2D>();
    StepFrames();
    // The parent stands at (100, 100), so the needle is now at (103, 104) and has to point back
    // along (-3, -4). The frame run before this move lets the component note the old place first.
    needle->GetTransform()->SetLocalPosition({3, 4, 0});
    StepFrames();
    EXPECT_NEAR(pointsAt(needle->GetTransform(), {100, 100, 0}), 1, 1e-5);

    const auto atOrigin = Engine::SceneObject::Create("Pin", Engine::SceneObject::Create("Origin"));
    atOrigin->GetTransform()->SetLocalEulerAngles({0, 0, 30});
    atOrigin->AddComponent<LookAtParent2D>();
    StepFrames();
    EXPECT_NEAR(atOrigin->GetTransform()->LocalEulerAngles().z, 30, 1e-4)
        << "first at the world's origin: it does not turn until it moves";
}

}  // namespace
}  // namespace Brask

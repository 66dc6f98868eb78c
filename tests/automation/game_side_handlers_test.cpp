#include <gmock/gmock.h>

#include "app/register_types.h"
#include "automation/game_side_handlers.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene_document.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/ui_data_provider.h"
#include "support/engine_fixture.h"
#include "taf/assert.h"
#include "ui/binding/binders/brask_binder_utils.h"
#include "ui/binding/binders/flexible_list_binder.h"
#include "ui/binding/controls/button_controls.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/widgets/flexible_scroll_rect.h"

namespace Brask::Automation {
namespace {

using Engine::SceneObject;

/// The game's widgets on an engine of their own, bound to a provider of this fixture.
class GameSideHandlersTest : public EngineFixture {
protected:
    GameSideHandlersTest() {
        RegisterTypes(Engine::ContentTypes());
        BraskBinderUtils::SetUiServiceContext(m_services);
        m_data->AddDataProvider(m_provider);
    }
    ~GameSideHandlersTest() override { m_provider->Dispose(); }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<UIActionRegistry> m_actions = m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    Ref<UIDataProvidingService> m_data =
        m_services->Register<IUIDataProvidingService, IUIDataProvider>(Make<UIDataProvidingService>());
    Ref<UIDataProviderBase> m_provider = Make<UIDataProviderBase>();
};

// A list of four entries scrolled to its middle: the scroll climbs an entry's share of the list a round to the top,
// turns there in the same round, and goes down as much a round; at the bottom it fails, naming what it sought.
TEST_F(GameSideHandlersTest, AScrollClimbsToTheTopOfTheListThenDescendsAndFailsAtTheBottom) {
    const auto items = m_provider->Add<ListModelCollection>("Items");
    ModelList entries;
    for (int i = 0; i < 4; ++i) entries.push_back(Make<StringModel>("", fmt::format("Entry {}", i)));
    items->SetRange(std::move(entries), 0);
    LoadScene(R"({"objects": [
        {"name": "List", "id": "list", "components": [
            {"type": "RectTransform", "fields": {"SizeDelta": [100, 100]}},
            {"type": "FlexibleVerticalScrollList", "fields": {"Content": "@content", "StagingArea": "@staging"}},
            {"type": "FlexibleListBinder", "fields": {"DataKey": "Items"}}],
         "children": [
            {"name": "Content", "id": "content", "components": [{"type": "RectTransform"}]},
            {"name": "Staging", "id": "staging", "components": [{"type": "RectTransform"}]},
            {"name": "Wanted", "active": false, "components": [{"type": "RectTransform"}]}]}]})");
    StepFrames(1);
    const auto view = SceneObject::Find("List")->GetComponent<StoneleafScrollRect>();
    // The list has no row template, so it places nothing: its content is given four pages of height by hand.
    Engine::RectTransform::Of(view->GetSceneObject()->FindChild("Content"))->SetSizeDelta({100, 400});
    view->SetVerticalNormalizedPosition(0.5f);
    ASSERT_FLOAT_EQ(view->VerticalNormalizedPosition(), 0.5f);

    TAFBrask::ScrollData data;
    std::vector<float> positions;
    for (int round = 0; round < 4; ++round) {
        EXPECT_FALSE(GameSideHandlers::HandleScrollUntil("List", "List/Wanted", data)) << round;
        positions.push_back(view->VerticalNormalizedPosition());
        if (round == 0) EXPECT_FALSE(data.IgnoreInitialScrollPosition) << "still climbing";
    }
    EXPECT_THAT(positions, testing::Pointwise(testing::FloatEq(), std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f}))
        << "the top, 1.0, is reached in the second round, which also goes down from 0.75";
    EXPECT_TRUE(data.IgnoreInitialScrollPosition);
    try {
        GameSideHandlers::HandleScrollUntil("List", "List/Wanted", data);
        ADD_FAILURE() << "the bottom of the list did not fail";
    } catch (const Taf::AssertionException& failure) {
        EXPECT_THAT(failure.what(), testing::HasSubstr("Reached the end of list and was not able to find the object "
                                                       "List/Wanted under List"));
    }

    // Once the entry shows, the scroll is done and stays where it is.
    view->GetSceneObject()->FindChild("Wanted")->SetActive(true);
    EXPECT_TRUE(GameSideHandlers::HandleScrollUntil("List", "List/Wanted", data));
    EXPECT_FLOAT_EQ(view->VerticalNormalizedPosition(), 0.0f);
}

// A widget-kit button is clicked on its live instance, and only once its control is ready for input and the kit says
// it can take a click: the control binds on the first frame, and the action's context decides the rest. The button
// itself has no engine selectable, so only the kit's own check can answer for it.
TEST_F(GameSideHandlersTest, AKitButtonIsClickedOnItsLiveInstanceOnceItsControlAndTheKitAreReady) {
    LoadScene(R"({"objects": [
        {"name": "Look", "id": "look", "components": [
            {"type": "Button"}, {"type": "FrameletButtonTemplate", "fields": {"Button": "@look"}}]},
        {"name": "Launch", "id": "launch", "components": [
            {"type": "ButtonControl", "fields": {"ActionName": "Launch"}},
            {"type": "FrameletButton", "fields": {"Template": "@look", "Settings": "@launch"}},
            {"type": "FrameletButtonSettings", "fields": {"ButtonControl": "@launch", "Label": {"IsSet": false}}}]}]})");
    int launches = 0;
    m_actions->AddActionListener("Launch", [&](auto, auto&) { ++launches; });
    const auto control = SceneObject::Find("Launch")->GetComponent<ButtonControl>();
    ASSERT_FALSE(control->IsReadyForInput());
    EXPECT_FALSE(GameSideHandlers::HandleClickButton("Launch")) << "its control is not bound yet";
    EXPECT_EQ(launches, 0);

    StepFrames(1);
    ASSERT_TRUE(control->IsReadyForInput());
    m_actions->SetActionContext("Launch", ActionContextValue::Invalid);
    m_actions->Update();
    EXPECT_FALSE(GameSideHandlers::HandleClickButton("Launch")) << "the kit says it cannot take a click";
    EXPECT_EQ(launches, 0);

    m_actions->SetActionContext("Launch", ActionContextValue::Valid);
    m_actions->Update();
    EXPECT_TRUE(GameSideHandlers::HandleClickButton("Launch"));
    EXPECT_EQ(launches, 1);
}

}  // namespace
}  // namespace Brask::Automation

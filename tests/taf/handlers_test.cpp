/*
 * Tests the handlers that carry out a test's commands on canvas controls, and the helpers they
 * share the module with: the hierarchy search, the checks for destroyed objects and the handler
 * dictionary. The handlers are called directly with the argument lists a command would carry, so
 * no test thread or exchange takes part. Their result has three forms: true when the action was
 * done, false when the control is not ready yet, and an exception when the request cannot be met.
 * Several tests keep references to destroyed objects on purpose, since a held reference does not
 * mean that the object is still alive.
 */
#include <gmock/gmock.h>

#include "engine/canvas/button.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/toggle.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"
#include "taf/aux_msg_handler.h"
#include "taf/event_dictionary.h"
#include "taf/hierarchy_helper.h"

namespace Brask::Taf {
namespace {

using namespace Engine;

/// Controls on a canvas, driven by the game-side handlers as a test's commands drive them.
class HandlersTest : public EngineFixture {
protected:
    // Controls are made as children of this object, which is why a path such as "Canvas/Ok" finds
    // them as well as the bare name.
    HandlersTest() {
        m_canvas = SceneObject::Create("Canvas");
        m_canvas->AddComponent<Canvas>();
    }

    // Returns the control and not its object; a test that needs the object goes through
    // GetSceneObject.
    template <class Control>
    Ref<Control> Add(const String& name) {
        auto object = SceneObject::Create(name, m_canvas);
        return object->AddComponent<Control>();
    }

    Ref<SceneObject> m_canvas;
    AuxMsgHandler m_handlers{nullptr};
};

TEST_F(HandlersTest, AButtonIsPressedOnceItIsActiveAndInteractable) {
    auto button = Add<Button>("Ok");
    int clicks = 0;
    button->Clicked.Add([&] { ++clicks; });
    // A missing, non-interactable or inactive button gives false and no exception, so a command
    // can be offered again until the button is ready.
    EXPECT_FALSE(m_handlers.ButtonClick({"Missing"}));
    button->SetInteractable(false);
    EXPECT_FALSE(m_handlers.ButtonClick({"Canvas/Ok"}));
    button->SetInteractable(true);
    button->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(m_handlers.ButtonClick({"Ok"}));
    button->GetSceneObject()->SetActive(true);
    EXPECT_TRUE(m_handlers.ButtonClick({"Canvas/Ok"}));
    // The refused calls above left nothing pending: only the accepted one clicked.
    EXPECT_EQ(clicks, 1);

    // An object that exists but has no Selectable component is an error and not a reason to wait,
    // so the handler throws. ADD_FAILURE is reached only if it does not.
    SceneObject::Create("Label", m_canvas);
    try {
        m_handlers.ButtonClick({"Label"});
        ADD_FAILURE();
    } catch (const InvalidOperationError& error) {
        EXPECT_EQ(error.Message(), "SceneObject must always has a Selectable component: Label");
    }
}

TEST_F(HandlersTest, SetsDropdownsInputFieldsAndToggles) {
    auto dropdown = Add<Dropdown>("Server");
    dropdown->SetOptions({{.Text = "Local"}, {.Text = "Staging"}});
    // Options are matched without regard to case, so "sTAGING" selects "Staging" at index 1.
    EXPECT_TRUE(m_handlers.SelectDropDown({"Server", "sTAGING", false}));
    EXPECT_EQ(dropdown->GetValue(), 1);
    // The last argument decides what happens to an unknown option: false throws, true appends it
    // and selects it. "Live" therefore lands behind "Local" and "Staging", at index 2.
    EXPECT_THROW(m_handlers.SelectDropDown({"Server", "Live", false}), InvalidOperationError);
    EXPECT_TRUE(m_handlers.SelectDropDown({"Server", "Live", true}));
    EXPECT_EQ(dropdown->GetValue(), 2);
    EXPECT_EQ(dropdown->Options().back().Text, "Live");

    auto field = Add<InputField>("Name");
    std::vector<String> ended;
    field->EditEnded.Add([&](const String& text) { ended.push_back(text); });
    EXPECT_TRUE(m_handlers.SetInputField({"Name", "taf_0001"}));
    // The same text again still raises EditEnded, although the field does not change, so listeners
    // get one call for each command.
    EXPECT_TRUE(m_handlers.SetInputField({"Name", "taf_0001"}));
    EXPECT_EQ(field->Text(), "taf_0001");
    EXPECT_EQ(ended, (std::vector<String>{"taf_0001", "taf_0001"}));

    auto toggle = Add<Toggle>("Secure");
    EXPECT_TRUE(m_handlers.SetToggle({"Secure", true}));
    EXPECT_TRUE(toggle->IsOn());
    try {
        // The object "Name" exists but carries an input field, so the search succeeds and the
        // missing Toggle is what gets reported.
        m_handlers.SetToggle({"Name", true});
        ADD_FAILURE();
    } catch (const InvalidOperationError& error) {
        EXPECT_EQ(error.Message(), "No Toggle component found in Name");
    }
}

TEST_F(HandlersTest, FindsDescendantsDepthFirst) {
    auto first = SceneObject::Create("First", m_canvas);
    // Lies two levels below "First", while `direct` is a child of the canvas itself. A search by
    // levels would find `direct` first; going depth-first through "First" reaches this one.
    auto deep = SceneObject::Create("Target", SceneObject::Create("Middle", first));
    auto direct = SceneObject::Create("Target", m_canvas);
    EXPECT_EQ(HierarchyHelper::FindDescendant(m_canvas, "Target"), deep);
    // Being inactive does not hide an object from the search, so a caller has to check IsActive
    // separately.
    deep->SetActive(false);
    EXPECT_EQ(HierarchyHelper::FindDescendant(m_canvas, "Target"), deep);
    EXPECT_FALSE(HierarchyHelper::IsActive(deep));
    // `direct` still holds a reference after this. IsActive must answer false for such an object,
    // and IsDanglingReference must tell it from one that is alive.
    DestroyNow(direct);
    EXPECT_FALSE(HierarchyHelper::IsActive(direct));
    EXPECT_TRUE(HierarchyHelper::IsDanglingReference(Value(direct)));
    EXPECT_FALSE(HierarchyHelper::IsDanglingReference(Value(first)));
}

// A component's object, safely: none for no component, or for one destroyed while still held, alone or with its
// object; and a
// component is active only when it is enabled on an active object.
TEST_F(HandlersTest, AComponentsObjectIsNoneOnceItIsDestroyedAndActiveOnlyWhileEnabledOnAnActiveObject) {
    const auto live = SceneObject::Create("Live", m_canvas)->AddComponent<Button>();
    const auto gone = SceneObject::Create("Gone", m_canvas)->AddComponent<Button>();
    DestroyNow(gone->GetSceneObject());
    const auto removed = SceneObject::Create("Kept", m_canvas)->AddComponent<Button>();
    // Destroys the component alone. Its object "Kept" lives on, yet the lookup through the
    // destroyed component must still give none.
    DestroyNow(removed);
    const struct {
        Ref<Component> Target;
        Ref<SceneObject> Object;
    } cases[] = {{live, live->GetSceneObject()}, {gone, nullptr}, {removed, nullptr}, {nullptr, nullptr}};
    for (const auto& each : cases) EXPECT_EQ(HierarchyHelper::GetGameObjectSafely(each.Target), each.Object);
    EXPECT_TRUE(HierarchyHelper::IsActive(Ref<Component>(live)));
    // Only the component is switched off; its object stays active, so the false below comes from
    // the component's own state.
    live->SetEnabled(false);
    EXPECT_FALSE(HierarchyHelper::IsActive(Ref<Component>(live)));
    EXPECT_FALSE(HierarchyHelper::IsActive(Ref<Component>(gone)));
}

/// A message handler of an object that is not in the scene.
struct Listener : Object {
    bool OnMessage(int) { return true; }
};

// A handler dangles when its object was freed, or is an engine object that was destroyed while something still holds
// it.
TEST_F(HandlersTest, TheHandlersOfADestroyedObjectDangle) {
    EventDictionary<String, bool(int)> handlers;
    const auto held = SceneObject::Create("Held", m_canvas);
    const auto live = SceneObject::Create("Live", m_canvas);
    // Captures nothing and is shared by the three cases, so whether a handler dangles can depend
    // only on the target passed beside it.
    const Delegate<bool(int)> answer = [](int) { return true; };
    const struct {
        const char* Key;
        Ref<Object> Target;
        bool Dangles;
    } cases[] = {{"_Held", held, true}, {"_Live", live, false}, {"_None", nullptr, false}};
    for (const auto& each : cases) handlers.Add(each.Key, answer, "", each.Target);
    auto listener = Make<Listener>();
    // Bound through a plain pointer, so the handler does not keep the listener alive, and clearing
    // `listener` below frees it.
    handlers.Add("_Freed", Bind(listener.Get(), &Listener::OnMessage));
    // Still referenced by `held` and by the table, so this is the case of an object destroyed but
    // not freed.
    DestroyNow(held);
    listener = nullptr;
    for (const auto& each : cases) EXPECT_EQ(handlers.HasDanglingReferences(each.Key), each.Dangles) << each.Key;
    EXPECT_TRUE(handlers.HasDanglingReferences("_Freed"));
    // A key that was never added gives false and no error.
    EXPECT_FALSE(handlers.HasDanglingReferences("_Unknown"));
}

TEST_F(HandlersTest, TheListOfAllObjectsLeavesOutTheHiddenOnes) {
    auto shown = SceneObject::Create("Shown");
    auto locked = SceneObject::Create("Locked");
    locked->SetHideFlags(HideFlags::NotEditable);
    auto hiddenOnly = SceneObject::Create("HiddenOnly");
    // This flag alone does not keep an object off the list, unlike NotEditable above: "HiddenOnly"
    // is expected among the names.
    hiddenOnly->SetHideFlags(HideFlags::HideInHierarchy);
    auto helper = HierarchyHelper::CreateHybridObject("Helper", HierarchyHelper::HideDontSaveFlags());
    EXPECT_EQ(static_cast<uint32_t>(helper->GetHideFlags()), 61u);

    std::vector<String> names;
    for (const auto& object : HierarchyHelper::GetAllObjectsInScene()) names.push_back(object->Name());
    // Checked as a superset because the scene holds other objects too, such as the fixture's
    // canvas.
    EXPECT_THAT(names, testing::IsSupersetOf({String("Shown"), String("HiddenOnly")}));
    EXPECT_THAT(names, testing::Not(testing::Contains(String("Locked"))));
    EXPECT_THAT(names, testing::Not(testing::Contains(String("Helper"))));
    HierarchyHelper::DestroyHybridObject(helper);
}

}  // namespace
}  // namespace Brask::Taf

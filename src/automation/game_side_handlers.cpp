/*
 * Carries out click and scroll commands of the test framework on scene objects, one attempt per
 * call. A handler looks its object up afresh in each round and returns false while the object is
 * missing, inactive or not ready. Scrolling also needs memory between rounds, which the caller's
 * ScrollData holds: the two components and whether the upward pass is over.
 */
#include "automation/game_side_handlers.h"

#include "automation/helpers/fleet_test_helper.h"
#include "engine/scene/scene_object.h"
#include "taf/assert.h"
#include "taf/aux_msg_handler.h"
#include "taf/hierarchy_helper.h"
#include "ui/binding/binders/flexible_list_binder.h"
#include "ui/binding/controls/button_controls.h"
#include "ui/presentation/framelet/framelet_button.h"
#include "ui/presentation/widgets/flexible_scroll_rect.h"

namespace Brask::Automation {

using Taf::GUIMsgHelper;
using Taf::HierarchyHelper;
using ScrollData = Brask::TAFBrask::ScrollData;

void GameSideHandlers::BeforeTestStarted() {
    Brask::TAFBrask::BeforeTestStarted();
    // Removing a handler before adding it is what keeps a repeated call from registering it twice,
    // which would run each command twice.
    Brask::TAFBrask::OnClickButton.Remove(&HandleClickButton);
    Brask::TAFBrask::OnClickButton.Add(&HandleClickButton);
    Brask::TAFBrask::OnScroll.Remove(&HandleScrollUntil);
    Brask::TAFBrask::OnScroll.Add(&HandleScrollUntil);
    Brask::TAFBrask::OnWaitUntilFakeFleetArrives.Remove(&FleetTestHelper::WaitUntilFakeFleetArrives);
    Brask::TAFBrask::OnWaitUntilFakeFleetArrives.Add(&FleetTestHelper::WaitUntilFakeFleetArrives);
}

bool GameSideHandlers::IsSelectableReady(const Ref<Engine::SceneObject>& selectable) {
    if (!selectable || !HierarchyHelper::IsActive(selectable)) return false;
    for (const auto& component : selectable->Components()) {
        // The first component that is a framelet selectable decides alone; the general check below
        // serves objects without one.
        if (const auto framelet = component.As<IFrameletSelectable>()) return framelet->IsInteractable();
    }
    return GUIMsgHelper::IsSelectableReady(selectable);
}

bool GameSideHandlers::HandleClickButton(const String& buttonName) {
    auto object = Engine::SceneObject::Find(buttonName.View());
    if (!IsSelectableReady(object)) return false;
    if (const auto framelet = object->GetComponent<FrameletButton>()) {
        // The framelet's own control is checked before the object is swapped for its click target,
        // because the check further down then sees the target's control instead.
        if (const auto control = object->GetComponent<ButtonControl>(); control && !control->IsReadyForInput())
            return false;
        if (auto target = framelet->ClickTarget()) object = target;
    }
    // A press while a panel comes or goes (a toast that a pushed mail brings) would be dropped: wait until it is taken.
    if (const auto control = object->GetComponent<ButtonControl>();
        control && (!control->IsReadyForInput() || !control->CanProcessButton()))
        return false;
    GUIMsgHelper::ClickButton(object);
    return true;
}

bool GameSideHandlers::IsScrollableReady(const Ref<Engine::SceneObject>& scrollable, ScrollData& data) {
    if (!scrollable || !HierarchyHelper::IsActive(scrollable)) return false;
    // Both components are looked up once and kept in the data for later rounds. An active object
    // that lacks one of them fails the assertion instead of being tried again.
    if (!data.ScrollRect) data.ScrollRect = scrollable->GetComponent<StoneleafScrollRect>();
    if (!data.ListBinder) data.ListBinder = scrollable->GetComponent<FlexibleListBinder>();
    Taf::Assert::NotNull(data.ScrollRect,
                         "GameObject " + scrollable->Name() + " must always has a StoneleafScrollRect component");
    Taf::Assert::NotNull(data.ListBinder,
                         "GameObject " + scrollable->Name() + " must always has a flexibleListBinder component");
    return true;
}

bool GameSideHandlers::HandleScrollUntil(const String& scrollName, const String& scrollTo, ScrollData& data) {
    const auto scrollable = Engine::SceneObject::Find(scrollName.View());
    if (!IsScrollableReady(scrollable, data)) return false;
    if (const auto target = Engine::SceneObject::Find(scrollTo.View()); target && HierarchyHelper::IsActive(target))
        return true;
    const auto view = data.ScrollRect.As<StoneleafScrollRect>();
    const auto list = data.ListBinder.As<FlexibleListBinder>();
    const float position = view->VerticalNormalizedPosition();
    // Both indices are inclusive, hence the 1: items 3 to 7 are 5 shown items, which gives a step
    // of 0.2. With nothing shown the step is the whole list, which also avoids a division by zero.
    const int shown = list->LastItemIndex() - list->FirstItemIndex() + 1;
    const float step = shown > 0 ? 1.0f / static_cast<float>(shown) : 1.0f;
    if (!data.IgnoreInitialScrollPosition) {
        view->SetVerticalNormalizedPosition(position + step);
        if (view->VerticalNormalizedPosition() < 1.0f) return false;
        data.IgnoreInitialScrollPosition = true;  // the top: from here on downwards, in this same round
    }
    // The position is the one read at the start of this round, and the target was looked up before
    // it is tested. The bottom page, at position 0, is therefore searched before the scroll gives
    // up.
    Taf::Assert::That(position > 0, "Reached the end of list and was not able to find the object " + scrollTo +
                                        " under " + scrollName);
    view->SetVerticalNormalizedPosition(position - step);
    return false;
}

}  // namespace Brask::Automation

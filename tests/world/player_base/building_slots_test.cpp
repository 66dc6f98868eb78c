/*
 * Pins down which decorations a building slot shows for its lock and state, when two layout
 * entries count as the same slot, and which footprint the manager gives for an entry. The
 * controller holds lock and state apart and brings the look up to date in SetSlotState, so a test
 * sets the lock first and the state after it. Layout entries are plain values, compared field by
 * field with a small tolerance for place and turn.
 */
#include "world/player_base/building_slots.h"

#include <gmock/gmock.h>

#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"

namespace Brask {
namespace {

using Engine::SceneObject;
using SlotData = BuildingSlotManager::BuildingSlotData;

class BuildingSlotsTest : public EngineFixture {};

TEST_F(BuildingSlotsTest, ASlotShowsTheDecorationsOfItsStateAndALockedOneItsLockWhateverItsState) {
    const auto slot = SceneObject::Create("Slot");
    const auto controller = slot->AddComponent<BuildingSlotController>();
    // These point at the controller's fields, not at the objects, so one loop can fill the fields
    // and shown() reads what they hold when it is called. Their order is the order of the digits
    // in the rows below.
    const std::vector<Ref<SceneObject>*> decorations{&controller->FootprintObject,    &controller->LockedGameObject,
                                                     &controller->UnlockedGameObject, &controller->SharedGameObject,
                                                     &controller->ValidGameObject,    &controller->InvalidGameObject};
    for (auto* decoration : decorations) *decoration = SceneObject::Create("Decoration", slot);
    const auto shown = [&] {
        std::vector<int> active;
        for (const auto* decoration : decorations) active.push_back((*decoration)->ActiveSelf());
        return active;
    };
    struct Case {
        bool Locked;
        BuildingSlotState State;
        // Footprint, locked, free, shared, valid, invalid.
        std::vector<int> Shown;
    };
    // The rows run on one controller, so each look must also take back the one before it.
    // Unlocked, None hides everything; locked, even None shows the footprint, the lock and the
    // shared decoration.
    for (const auto& [locked, state, expected] : {
             Case{false, BuildingSlotState::None, {0, 0, 0, 0, 0, 0}},
             Case{false, BuildingSlotState::Idle, {1, 0, 1, 1, 0, 0}},
             Case{false, BuildingSlotState::Valid, {1, 0, 0, 0, 1, 0}},
             Case{false, BuildingSlotState::Invalid, {1, 0, 0, 0, 0, 1}},
             Case{true, BuildingSlotState::None, {1, 1, 0, 1, 0, 0}},
             Case{true, BuildingSlotState::Valid, {1, 1, 0, 1, 0, 0}},
             Case{true, BuildingSlotState::Invalid, {1, 1, 0, 1, 0, 0}},
         }) {
        controller->SetLocked(locked);
        // This call has to come second, as it applies the look for the lock and the state
        // together.
        controller->SetSlotState(state);
        EXPECT_EQ(shown(), expected) << locked << " " << static_cast<int>(state);
    }

    // A lock alone shows nothing new (it re-applies only the footprint, as it was wanted); the look follows next.
    controller->SetLocked(false);
    controller->SetSlotState(BuildingSlotState::None);
    controller->SetLocked(true);
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    // Called without an argument, it applies the look with the lock now in force, which gives the
    // same result as the locked rows above.
    controller->SetSlotState();
    EXPECT_EQ(shown(), (std::vector<int>{1, 1, 0, 1, 0, 0}));

    // Without the optional decorations the look still applies to the others.
    controller->SharedGameObject = controller->ValidGameObject = controller->InvalidGameObject = nullptr;
    controller->SetLocked(false);
    controller->SetSlotState(BuildingSlotState::Valid);
    // The decorations are read one by one here, because shown() would go through the fields that
    // were just cleared.
    EXPECT_TRUE(controller->FootprintObject->ActiveSelf());
    EXPECT_FALSE(controller->LockedGameObject->ActiveSelf());
}

TEST_F(BuildingSlotsTest, ALayoutEntryIsTheSameSlotWhenPlaceTurnSizeAndFootprintAgree) {
    const auto footprint = SceneObject::Create("Footprint");
    const SlotData slot{.position = {10, 0, 5}, .rotation = 90, .footprint = footprint};
    // The rows below that name no size rely on this default.
    EXPECT_EQ(slot.size, Vector2(15, 15));
    EXPECT_TRUE(SlotData::Compare(slot, slot.Clone()));
    struct Case {
        const char* Change;
        SlotData Other;
        bool Same;
    };
    // Each row departs from the slot in one respect. A step of about 0.000001 in z or 0.00001
    // degrees still counts as the same slot, while 0.01 in z or a whole degree does not.
    for (const auto& [change, other, same] : {
             Case{"a hair's move", {.position = {10, 0, 5.000001f}, .rotation = 90, .footprint = footprint}, true},
             Case{"moved", {.position = {10, 0, 5.01f}, .rotation = 90, .footprint = footprint}, false},
             Case{"turned within the tolerance",
                  {.position = {10, 0, 5}, .rotation = 90.00001f, .footprint = footprint},
                  true},
             Case{"turned", {.position = {10, 0, 5}, .rotation = 91, .footprint = footprint}, false},
             Case{"larger", {.position = {10, 0, 5}, .rotation = 90, .size = {15, 16}, .footprint = footprint}, false},
             Case{"another model",
                  {.position = {10, 0, 5}, .rotation = 90, .footprint = SceneObject::Create("F")},
                  false},
         }) {
        EXPECT_EQ(SlotData::Compare(slot, other), same) << change;
    }

    // The footprint of an entry, or the manager's own for one without, or past the end of the layout.
    const auto manager = SceneObject::Create("Slots")->AddComponent<BuildingSlotManager>();
    manager->footprint = SceneObject::Create("Default");
    // Two entries, so index 2 is the first one past the end.
    const std::vector<SlotData> layout{slot, SlotData{}};
    EXPECT_EQ(manager->GetFootprintGO(layout, 0), footprint);
    EXPECT_EQ(manager->GetFootprintGO(layout, 1), manager->footprint);
    EXPECT_EQ(manager->GetFootprintGO(layout, 2), manager->footprint);
}

}  // namespace
}  // namespace Brask

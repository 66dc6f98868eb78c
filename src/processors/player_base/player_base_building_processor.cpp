/*
 * Gives each building entity its place, visibility and selectability in the base scene, and
 * follows its slot and upgrade to keep a push note up to date. Initialization records a slot and
 * an upgrade state for each building; later data changes are compared with these records. A new
 * slot moves the building and raises an event, and a new upgrade state replaces the note. Removal
 * drops the records and the components, so the methods that look up a slot rely on initialization
 * having run.
 */
#include "processors/player_base/player_base_building_processor.h"

#include "components/definitions/shared.h"
#include "components/messages/player_base.h"
#include "components/runtime/scene_data.h"
#include "contracts/processors/building_event_types.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/world/i_building_slot_manager.h"
#include "core/numbers.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "services/account/local_push_notification_utils.h"

namespace Brask {

namespace {

/// A building at level 0 is still being built, and its note goes by its slot.
LocalPushNotificationType NoteType(const BuildingUpgradeState& state) {
    return state.Level == 0 ? LocalPushNotificationType::BUILDING_BUILT : LocalPushNotificationType::BUILDING_UPGRADE;
}

// Must give the same values when a note is cancelled as when it was scheduled. A construction in
// slot 5 goes by {5}, an upgrade from level 3 by the building's id and 3.
Values NoteIdValues(const BuildingUpgradeState& state) {
    return state.Level == 0 ? Values{state.SlotId} : Values{state.Id, state.Level};
}

}  // namespace

bool BuildingUpgradeState::operator==(const BuildingUpgradeState& other) const {
    // `NextLevel` only feeds the note's text, so a change in it alone leaves the note as it is. A
    // change in `TimeRemaining` does replace it.
    return Id == other.Id && Level == other.Level && IsUpgrading == other.IsUpgrading && SlotId == other.SlotId &&
           TimeRemaining == other.TimeRemaining;
}

PlayerBaseBuildingProcessor::PlayerBaseBuildingProcessor(IServiceContext& services)
    : DataProcessor(services), m_baseUtility(services.GetProvider<IPlayerBaseUtilityService>()) {}

void PlayerBaseBuildingProcessor::UpdateAllTransforms() {
    // Relies on the slot entry that `OnInitialize` makes for each building.
    for (const auto& building : Entities()) UpdateTransform(building, m_entitySlots.At(building->UniqueId()));
}

bool PlayerBaseBuildingProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<BuildingInstanceData>();
}

void PlayerBaseBuildingProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    const int slotId = m_baseUtility->GetBuildingSlotId(entity);
    entity->AddOrModify<VisibilityData>();
    entity->AddOrModify<SelectableInstanceData>()->Selectable = true;
    UpdateTransform(entity, slotId);
    m_entitySlots.Set(entity->UniqueId(), slotId);
    // The baseline for `ReschedulePushNote`. No note is scheduled here, only on a later change
    // that differs from this state.
    m_buildingUpgradeStates.Set(entity->UniqueId(), ReadUpgradeState(entity));
}

void PlayerBaseBuildingProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    CheckSlotChange(entity);
    ReschedulePushNote(entity);
    OnBuildingDataUpdated.Raise();
}

void PlayerBaseBuildingProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    entity->RemoveData<VisibilityData>();
    entity->RemoveData<SelectableInstanceData>();
    entity->RemoveData<TransformData>();
    m_entitySlots.Remove(entity->UniqueId());
    m_buildingUpgradeStates.Remove(entity->UniqueId());
}

BuildingUpgradeState PlayerBaseBuildingProcessor::ReadUpgradeState(const Ref<RuntimeEntity>& building) const {
    const int level = m_baseUtility->GetBuildingLevel(building);
    // With an upgrade available at level 3 the next level is 4; without one it stays 3. The
    // remaining time is divided by 1,000, so 90,000 ms become 90 seconds.
    return {
        .Id = building->UniqueId().Id(),
        .Level = level,
        .NextLevel = m_baseUtility->HasUpgradeAvailable(building) ? level + 1 : level,
        .IsUpgrading = m_baseUtility->BuildingIsUpgrading(building),
        .SlotId = m_baseUtility->GetBuildingSlotId(building),
        .TimeRemaining = ToInt(m_baseUtility->GetBuildingUpgradeTimeRemaining(building) / 1000),
    };
}

void PlayerBaseBuildingProcessor::CheckSlotChange(const Ref<RuntimeEntity>& building) {
    const int newSlot = m_baseUtility->GetBuildingSlotId(building);
    const int oldSlot = std::exchange(m_entitySlots.At(building->UniqueId()), newSlot);
    if (oldSlot == newSlot) return;
    // Goes out before the transform moves: listeners still find the old position, while the slot
    // on record is already the new one.
    Services()->EventDispatcher()->TriggerEvent(Make<BuildingMovedEvent>(building, oldSlot, newSlot));
    UpdateTransform(building, newSlot);
}

void PlayerBaseBuildingProcessor::UpdateTransform(const Ref<RuntimeEntity>& building, int slotId) const {
    const auto slots = Services()->TryGetServiceProvider<IBuildingSlotManager>();
    const auto controller = slots ? slots->GetBuildingSlotController(slotId).As<Engine::Component>() : nullptr;
    // Leaves before `TransformData` is added or touched, so a building without a slot controller
    // keeps what it had until `UpdateAllTransforms` or a slot change tries again.
    if (!controller) return;
    const auto transform = building->AddOrModify<TransformData>();
    transform->Position = controller->GetTransform()->Position();
    transform->Rotation = controller->GetTransform()->Rotation();
}

void PlayerBaseBuildingProcessor::ReschedulePushNote(const Ref<RuntimeEntity>& building) {
    const BuildingUpgradeState state = ReadUpgradeState(building);
    // Records the new state and keeps the old one, which is needed to find the old note.
    const BuildingUpgradeState previous = std::exchange(m_buildingUpgradeStates.GetOrAdd(building->UniqueId()), state);
    if (state == previous) return;
    const auto notes = Services()->GetProvider<ILocalPushNotificationService>();
    // Uses the previous state because type and id may have changed with the level: a construction
    // that ends goes from level 0 to 1, and its note still goes by the slot.
    LocalPushNotificationUtils::CancelPush(*notes, NoteType(previous), NoteIdValues(previous));
    // With no time left the old note is gone and no new one follows, as when an upgrade has ended.
    if (state.TimeRemaining <= 0) return;
    Values textValues{DisplayNameOf(building)};
    // The text of an upgrade also takes the level to come; that of a new building takes just the
    // name.
    if (state.Level != 0) textValues.emplace_back(state.NextLevel);
    // If the time left at level 3 drops from 600 to 540 seconds, the note is cancelled and
    // scheduled again under the same id, now for 540.
    LocalPushNotificationUtils::SchedulePush(*notes, *Services()->GetProvider<ILocalizationService>(), NoteType(state),
                                             state.TimeRemaining, NoteIdValues(state), textValues);
}

String PlayerBaseBuildingProcessor::DisplayNameOf(const Ref<RuntimeEntity>& building) const {
    const auto display = m_baseUtility->GetBuildingDisplayData(building->TemplateName());
    // Missing display data does not stop the note from being scheduled.
    if (!display || !display->UIDisplayFields) return "";
    return Services()->GetProvider<ILocalizationService>()->Translate(display->UIDisplayFields->DisplayName);
}

}  // namespace Brask

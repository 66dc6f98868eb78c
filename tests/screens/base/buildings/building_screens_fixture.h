/*
 * Sets up the world in which the building screens run under test. The fixture's constructor
 * registers the services that the screens look up, defines the price of a rush and starts the
 * processor that follows constructions. A test then pushes buildings and slots, opens a data
 * provider with Open, raises actions on it and compares what the recorders kept. Those recorders
 * are members of the fixture and are the same objects that the screens reach through the services,
 * so whatever a screen sends can be read at once.
 */
#pragma once

#include "app/application_manager.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/models/primitive_models.h"
#include "processors/player/player_processors.h"
#include "processors/player_base/local_player_building_processors.h"
#include "screens/base/base_fixture.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/preferences/dummy_user_preference_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/service_stand_ins.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {

/// Writes down what it would send.
class BuildingRequestLog final : public IBuildingRequestService {
public:
    // Each request becomes one line of text, here "create vault 3" for a vault in slot 3. Tests
    // compare these lines whole and in order, so a change of the wording breaks them.
    void CreateBuilding(const String& building, int slotId) override {
        Sent.push_back(fmt::format("create {} {}", building.View(), slotId));
    }
    void DeleteBuilding(const EntityId& id) override { Sent.push_back("delete " + id.ToString().Str()); }
    void UpgradeBuilding(const EntityId& id, bool instant) override {
        Sent.push_back(fmt::format("upgrade {}{}", id.ToString().View(), instant ? " instant" : ""));
    }
    void RushUpgradeBuilding(const EntityId& id) override { Sent.push_back("rush " + id.ToString().Str()); }
    void MoveBuilding(const EntityId& id, int slotId) override {
        Sent.push_back(fmt::format("move {} {}", id.ToString().View(), slotId));
    }
    // Training requests are accepted and leave no line in Sent.
    void TrainUnit(const EntityId&, const String&, int, bool) override {}
    void CancelTraining(const EntityId&) override {}
    void RushTraining(const EntityId&) override {}

    std::vector<std::string> Sent;
};

// Keeps the notes that are pending now, not a history: scheduling puts a note under its identifier
// and cancelling takes it out.
class PushNoteLog final : public ILocalPushNotificationService {
public:
    void SetLocalPNsEnabled(bool) override {}
    void SetCurrentPlayer(const String&) override {}
    void SchedulePush(const String& identifier, const LocalPushNotification& pn) override {
        Delays.Set(identifier, pn.ScheduleInSeconds);
    }
    void CancelPush(const String& identifier) override { Delays.Remove(identifier); }

    // Seconds until a note is due, as asked for when it was scheduled, by the note's identifier.
    Map<String, int64_t> Delays;
};

/// Everything the building screens call, real where it only reads the store and the definitions; requests, popups,
/// notes and navigation are recorded. A rush costs one crystal a second.
class BuildingScreensFixture : public BaseScreensFixture {
protected:
    BuildingScreensFixture() {
        // Screens that follow the frame hang on the application's frame callbacks.
        ApplicationManager::InitializeOnLoadBeforeScene();
        // The table is filled through the registered service, which is the same object as the
        // Localization member. Tests add their own texts to it later.
        Services->Register<ILocalizationService>(Localization)->LocalizedTextTable().AddTable({{"txt_vault", "Vault"}});
        Services->Register<IProgressPointsService>(Make<ProgressPointsService>());
        Services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*Services));
        Services->Register<IVipService>(Make<VipService>(*Services));
        Services->Register<IGetMoreService>(Make<GetMoreService>(*Services));
        Services->Register<IBuildingRequestService>(Requests);
        Services->Register<ILocalPushNotificationService>(Notes);
        Services->Register<INavigationFlowService>(Flows);
        Services->Register<IUIPopupService>(Popups);
        Services->Register<IUserPreferenceService>(Preferences);
        Services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
        // Kept in a member because tests drive the screens by changing the selection.
        Selection = Services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*Services));
        Define("shared_constants", {With<RushConstantsData>([](auto& d) {
                   d.RushCostPerSecond = 1;
                   d.RushItem = "crystals";
               })});
        // Started after the services and the constants are in place, so whatever it looks up is
        // there. It has to run before a test adds an upgrade.
        Construction = Start<LocalPlayerBuildingConstructionProcessor>();
    }

    /// An upgrade that started at `start` and ends at `end`, in universe milliseconds.
    static Ref<BuildingUpgradeInProgressData> Upgrading(int64_t start, int64_t end) {
        // The progress is a timeline of two points, 0 at the start and 100 at the end.
        // Upgrading(10'000, 70'200) thus lasts 60.2 seconds.
        return With<BuildingUpgradeInProgressData>([&](auto& d) {
            d.ProgressState = With<ProgressPointsStateData>([&](auto& p) {
                p.ProgressTimeline = {With<ProgressTimelineData>([&](auto& t) {
                                          t.UniverseTime = start;
                                          t.CompletedValue = 0;
                                      }),
                                      With<ProgressTimelineData>([&](auto& t) {
                                          t.UniverseTime = end;
                                          t.CompletedValue = 100;
                                      })};
            });
        });
    }
    /// A slot of the base that takes the buildings named for each faction.
    Ref<RuntimeEntity> Slot(const String& id, int slotId, std::vector<String> buildings,
                            std::vector<String> requirements = {}) {
        // The definition is named after the id, as "slot_s3" for "s3", so each slot has its own.
        // Both factions get the same buildings, which makes the player's faction irrelevant.
        const String name = "slot_" + id;
        Define(name, {With<BuildingSlotDefinitionData>([&](auto& d) {
                   d.SlotData = With<BuildingSlotData>([&](auto& s) {
                       s.Id = slotId;
                       s.DominionBuildings = buildings;
                       s.NewCommonwealthBuildings = buildings;
                       s.Requirements = requirements;
                   });
               })});
        // The entity has no data of its own; the slot's id, buildings and requirements come from
        // its definition.
        return Push(id, {}, name);
    }
    // Takes a screen through both steps of its start, in this order. The caller disposes it, which
    // is when its watches and callbacks have to go.
    template <class T>
    Ref<T> Open() {
        auto provider = Make<T>();
        provider->Initialize(*Services);
        provider->PostInitialize();
        return provider;
    }
    // The model itself must have the action, since the result is used without a check.
    static ActionContextValue Context(ModelBase& model, std::string_view action) {
        return model.TryGetOwnActionContext(action)->Context();
    }
    // The default type is the common base of the simple models, which reads as bool, text or
    // number. Name a type to reach its own methods, such as Get or Count.
    template <class T = PrimitiveModel>
    static Ref<T> Sub(const Ref<ModelBase>& model, std::string_view key) {
        return model->TryGetModel<T>(key);
    }

    // These members are created before the constructor's body runs, which is why it can register
    // them.
    Ref<BraskLocalizationManager> Localization = Make<BraskLocalizationManager>(*Services);
    Ref<BuildingRequestLog> Requests = Make<BuildingRequestLog>();
    Ref<PushNoteLog> Notes = Make<PushNoteLog>();
    Ref<RecordingLinks> Flows = Make<RecordingLinks>();
    Ref<RecordingPopups> Popups = Make<RecordingPopups>();
    Ref<DummyUserPreferenceService> Preferences = Make<DummyUserPreferenceService>();
    // This and the member below are filled in the constructor's body, because they come from the
    // registered services and the started processor.
    Ref<EntitySelectionService> Selection;
    Ref<LocalPlayerBuildingConstructionProcessor> Construction;
};

}  // namespace Brask

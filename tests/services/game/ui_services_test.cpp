#include <gtest/gtest.h>

#include "components/definitions/constants.h"
#include "components/definitions/presentation.h"
#include "components/definitions/tasks.h"
#include "components/messages/mail.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "engine/platform/input.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/framework_data.h"
#include "foundation/service_context.h"
#include "foundation/time/time_provider.h"
#include "screens/register_types.h"
#include "screens/shared/profile/shared_model_service.h"
#include "screens/shared/world/entity_model.h"
#include "screens/social/mail_entity_model.h"
#include "screens/social/mail_entity_ui_wrapper.h"
#include "screens/social/toast_service.h"
#include "screens/world/entity_specific_ui_service.h"
#include "services/game/game_services_fixture.h"
#include "services/game/guidance/guidance_providers.h"
#include "services/game/guidance/triggerable_message_service.h"
#include "services/game/guidance/tutorial_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/service_stand_ins.h"
#include "ui/binding/binders/entity_binding_containers.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {
namespace {

/// Keeps the requested panels, and shows nothing.
class RecordingPanels final : public IUIPanelService {
public:
    void RequestPanelActivation(int, const PanelPlacement& placement) override { Open.Add(placement.PanelId); }
    void UnregisterPanelRequest(int, const String& id, bool) override { Open.Remove(id); }
    bool IsPanelDisplayed(std::string_view id) const override { return Open.Contains(id); }
    bool IsPanelDisplayedOrPreparingForDisplay(std::string_view id) const override { return Open.Contains(id); }
    bool IsPanelDisplayedAndNotAnimatingOut(std::string_view id) const override { return Open.Contains(id); }
    bool IsPanelDisplayedAndNotAnimating(std::string_view id) const override { return Open.Contains(id); }
    bool IsPanelRequestedAndNotAnimatingOut(std::string_view id) const override { return Open.Contains(id); }

    void RequestPanelSuspension(int, const String&, bool) override {}
    void ActivatePanel(const PanelPlacement&, bool, PanelInitializer) override {}
    void DeactivatePanel(const String&, bool) override {}
    bool AreAnyPanelsInTransition() const override { return false; }
    void RegisterPanelProvider(const Ref<IPanelProvider>&) override {}
    void Reset(bool) override {}
    void SoftReset() override {}
    Ref<IPanelProvider> GetPanelProvider() const override { return nullptr; }
    Ref<IPanelGroup> CreatePanelGroup(IServiceContext& services, const std::vector<String>& panelIds,
                                      const std::vector<String>& providerClasses) override {
        auto group = BraskPanelGroup::Create(services, panelIds);
        group->AddDataProviders(providerClasses);
        return group;
    }

    Set<String> Open;
};

class TutorialDataProvider final : public TutorialDataProviderBase {
    void PlayTutorial(const Ref<TutorialDefinitionData>&) override {}
    bool ShowPinnedTask() const override { return false; }
};

class TriggerableMessageDataProvider final : public TriggerableMessageDataProviderBase {
    void TriggerMessage(const Ref<TriggerableMessageData>& message, const Values&) override {
        Services().GetProvider<ITriggerableMessageService>()->ShowPanel(message->Panel);
    }
};

class UiServicesTest : public GameServicesFixture {
protected:
    UiServicesTest() {
        DataProviderFactories::Add<TutorialDataProvider, TriggerableMessageDataProvider>();
        StepFrames();  // The application manager starts updating after its first frame.
    }

    static UIDataKey Key(std::string_view path) { return UIDataKey::CreateDataKey(path).value(); }

    Ref<RecordingPanels> Panels = Services->Register<IUIPanelService>(Make<RecordingPanels>());
    Ref<RecordingTransitions> Transitions =
        Services->Register<ITransitionCoordinatorService>(Make<RecordingTransitions>());
};

TEST_F(UiServicesTest, TutorialsAskedForInOneFramePlayInTurn) {
    const auto tutorials = Make<TutorialService>(*Services);
    for (const char* name : {"a", "b", "c"}) Define<TutorialDefinitionData>(name)->HistoryEvent = name;
    for (const char* name : {"a", "b", "c", "c"}) Actions->TriggerAction("TriggerTutorial", {name});
    tutorials->CancelTutorialWithName("a");
    EXPECT_FALSE(tutorials->IsShowingTutorial());
    for (const char* name : {"b", "c"}) {
        StepFrames();
        EXPECT_TRUE(tutorials->IsShowingTutorial(name));
        tutorials->ShowPanels({name});
        EXPECT_TRUE(Panels->Open.Contains(name));
        tutorials->EndTutorial();
    }
    StepFrames();
    EXPECT_FALSE(tutorials->IsShowingTutorial());
    EXPECT_TRUE(Panels->Open.IsEmpty());
    EXPECT_TRUE(Providers->AllProviders().empty());
}

TEST_F(UiServicesTest, AMessageEndsWithItsTimeOrOnLeavingTheSector) {
    const auto messages = Services->Register<ITriggerableMessageService>(Make<TriggerableMessageService>(*Services));
    const auto message = Define<TriggerableMessageData>("warning");
    message->Panel = "Warning";
    message->Duration = 1;
    messages->ShowMessage("warning", {});
    StepSeconds(0.9);
    EXPECT_TRUE(Panels->Open.Contains("Warning"));
    StepSeconds(0.2);
    EXPECT_TRUE(Panels->Open.IsEmpty());

    messages->ShowMessage("warning", {});
    messages->OnSectorLeft();
    StepFrames(2);
    EXPECT_TRUE(Panels->Open.IsEmpty());
}

TEST_F(UiServicesTest, ToastsWaitOutLoadingScreensAndShowByPriority) {
    const auto settings = Define<ToastConstantsData>("shared_constants")->ToastSettings = Make<ToastSettingsData>();
    settings->ToastDisplayTimeSeconds = 1;
    const auto toasts = Make<ToastService>(*Services);
    const auto title = [&] { return Providers->TryGetModel<StringModel>(Key("ActiveToast.Title"))->AsString(); };
    Transitions->Open.Add(TransitionId::BOOTFLOW);
    for (int priority : {2, 0, 1}) toasts->QueueToast(fmt::format("{}", priority), "", "", priority, false);
    StepFrames();
    EXPECT_TRUE(Panels->Open.IsEmpty());

    Transitions->Open.Clear();
    StepFrames();
    EXPECT_EQ(title(), "0");
    EXPECT_TRUE(Providers->HandleDataAction(Key("ActiveToast"), "Complete"));
    EXPECT_EQ(title(), "1");

    Transitions->Open.Add(TransitionId::BOOTFLOW);
    StepSeconds(3);
    Transitions->Open.Clear();
    StepSeconds(0.5);
    EXPECT_EQ(title(), "2");
    EXPECT_TRUE(Panels->Open.Contains("ToastMenu"));
    StepSeconds(0.6);
    EXPECT_TRUE(Panels->Open.IsEmpty());
    toasts->Dispose();
}

// The toast service makes one model of the toasted mail, of the mail model's class, and publishes it as "MailToast".
TEST_F(UiServicesTest, AToastedMailIsShownThroughTheOneMailModelThatTheToastServicePublishes) {
    RegisterScreenTypes();
    Services->Register<ITimeProvider>(Make<LocalTimeProvider>());
    Services->Register<ILocalPlayerService>(Make<LocalPlayerServiceDummy>(*Services));
    Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services));
    Define<ToastConstantsData>("shared_constants")->ToastSettings = Make<ToastSettingsData>();
    const auto toasts = Make<ToastService>(*Services);
    EXPECT_FALSE(Providers->TryGetModel<ModelBase>(Key("MailToast"))) << "made with the first toasted mail";
    const auto deliver = [&](const char* id) {
        auto mail = Make<MailData>();
        mail->ExpiresAt = std::numeric_limits<int64_t>::max();
        auto layout = Make<MailLayoutData>();
        layout->ToastLayout = Make<ToastLayoutData>();
        const auto entity = Entities()->CreateEntity(EntityId(id), nullptr, {mail, layout});
        toasts->QueueToast(Make<MailEntityUIWrapper>(*Services, entity, nullptr));
    };
    deliver("first");
    const auto model = Providers->TryGetModel<MailEntityModel>(Key("MailToast"));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->Name(), "MailToast");
    EXPECT_EQ(model->DataPath().ToString(), "MailToast") << "its widgets bind below that key";
    deliver("second");
    EXPECT_EQ(Providers->TryGetModel<MailEntityModel>(Key("MailToast")), model) << "every toast shows through it";
    const auto published = toasts->GetAllModels(false);
    EXPECT_EQ(std::ranges::count_if(published, [](const Ref<ModelBase>& each) { return each->Name() == "MailToast"; }),
              1);
    toasts->Dispose();
}

TEST_F(UiServicesTest, SharedModelsOutliveTheirLastProxyByTheGracePeriod) {
    const auto shared = Make<SharedModelService>(nullptr, *Services);
    const EntityId id = Entities()->CreateEntity()->UniqueId();
    const auto first = shared->GetEntityModelProxy<EntityModel>("First", id);
    const auto second = shared->GetEntityModelProxy<EntityModel>("Second", id);
    const auto model = first->ReferencedModel();
    EXPECT_EQ(model, second->ReferencedModel());
    EXPECT_EQ(model->Name(), "Shared_First");

    first->Dispose();
    shared->GetEntityModelProxy<EntityModel>(EntityId::Empty, second);
    EXPECT_EQ(second->ReferencedModel()->Name(), "Shared_EmptyEntityModel");
    shared->CleanUpUnreferencedModels(shared->GetFrameCount() + 1800);
    EXPECT_FALSE(model->IsDisposed());
    shared->CleanUpUnreferencedModels(shared->GetFrameCount() + 1801);
    EXPECT_TRUE(model->IsDisposed());

    EXPECT_THROW(shared->GetEntityModelProxy("PlayerBuffModel", EntityId::Empty, second), KeyNotFoundError);
    shared->Reset();
}

TEST_F(UiServicesTest, AnEntityHasItsModelsWhileAnyWidgetRefersToIt) {
    ModelFactories<>::Add("SectorModel",
                          [](IServiceContext& services, String name) { return Make<EntityModel>(services, name); });
    const auto shared = Services->Register<ISharedModelService>(Make<SharedModelService>(nullptr, *Services));
    const auto service = Make<EntitySpecificUiDataProviderService>(*Services);
    const EntityId id("home");
    Entities()->CreateEntity(id)->AddData<SectorSummaryData>();
    const UIDataKey key = Key("home.Sector");
    // One collection of every entity's models is published, each entity's under its id.
    const auto published = std::ranges::find_if(Providers->AllProviders(), [](const Ref<IUIDataProvider>& provider) {
        const auto model = provider.As<ModelBase>();
        return model && model->Name() == "EntitySpecificDataProvider";
    });
    ASSERT_NE(published, Providers->AllProviders().end());
    const auto collection = published->As<ModelBase>();
    service->AddEntityId(id);
    service->AddEntityId(id);
    service->RemoveEntityId(id);
    EXPECT_TRUE(Providers->TryGetModel<EntityModel>(key));
    EXPECT_TRUE(collection->TryGetModel<ModelBase>("home"));
    service->RemoveEntityId(id);
    EXPECT_FALSE(Providers->TryGetModel<EntityModel>(key));
    EXPECT_FALSE(collection->TryGetModel<ModelBase>("home"));
    EXPECT_THROW(service->RemoveEntityId(id), InvalidOperationError);
    shared->Reset();
}

// A world object's container takes its entity's id as its key and keeps that entity's models published while it
// shows it; two objects that show one entity share them until both are gone.
TEST_F(UiServicesTest, AnEntitysObjectBindsUnderItsIdAndKeepsItsModelsWhileItShowsIt) {
    ModelFactories<>::Add("SectorModel",
                          [](IServiceContext& services, String name) { return Make<EntityModel>(services, name); });
    const auto shared = Services->Register<ISharedModelService>(Make<SharedModelService>(nullptr, *Services));
    const auto service =
        Services->Register<IEntitySpecificUiDataProviderService>(Make<EntitySpecificUiDataProviderService>(*Services));
    const EntityId home("home");
    const EntityId away("away");
    for (const auto& id : {home, away}) Entities()->CreateEntity(id)->AddData<SectorSummaryData>();
    const auto show = [&](const EntityId& id) {
        const auto object = Engine::SceneObject::Create("Node");
        object->SetActive(false);
        const auto component = object->AddComponent<EntityComponentRelativeBindingComponent>();
        component->SetServices(*Services);
        component->Entity = Entities()->GetEntity(id);
        object->SetActive(true);
        StepFrames(1);
        return component;
    };

    const auto first = show(home);
    auto container = first->GetBindingContainerImplementation();
    EXPECT_TRUE(container->IsBindingPermitted());
    EXPECT_EQ(container->RelativeKeyPrefix().ToString(), "home");
    EXPECT_TRUE(Providers->TryGetModel<EntityModel>(Key("home.Sector")));
    const auto second = show(home);
    Engine::DestroyNow(first->GetSceneObject());
    EXPECT_TRUE(service->EntityIdExists(home)) << "the second still shows it";

    second->Entity = Entities()->GetEntity(away);
    container = second->GetBindingContainerImplementation();
    EXPECT_FALSE(service->EntityIdExists(home));
    EXPECT_TRUE(service->EntityIdExists(away));
    EXPECT_EQ(container->RelativeKeyPrefix().ToString(), "away");
    EXPECT_TRUE(container->IsBindingPermitted());
    second->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(container->IsBindingPermitted()) << "disabled";
    second->GetSceneObject()->SetActive(true);
    EXPECT_TRUE(container->IsBindingPermitted());
    second->Entity = nullptr;
    EXPECT_FALSE(second->GetBindingContainerImplementation()->IsBindingPermitted()) << "no entity";
    second->Entity = Entities()->GetEntity(away);
    Engine::DestroyNow(second->GetSceneObject());
    EXPECT_FALSE(service->EntityIdExists(away));

    // A label below an entity's object binds under the id of the nearest entity above it, and without one stays off.
    const auto label = Engine::SceneObject::Create("Label");
    const auto byId = label->AddComponent<EntityIdRelativeBindingComponent>();
    StepFrames(1);
    EXPECT_FALSE(byId->GetBindingContainerImplementation()->IsBindingPermitted()) << "no entity above";
    const auto node = show(home);
    label->SetParent(node->GetSceneObject());
    container = byId->GetBindingContainerImplementation();
    EXPECT_TRUE(container->IsBindingPermitted());
    EXPECT_EQ(container->RelativeKeyPrefix().ToString(), "home");
    node->Entity = Entities()->GetEntity(away);
    container = byId->GetBindingContainerImplementation();
    EXPECT_EQ(container->RelativeKeyPrefix().ToString(), "away");
    node->GetBindingContainerImplementation();
    EXPECT_FALSE(service->EntityIdExists(home)) << "both let it go";
    Engine::DestroyNow(label);
    EXPECT_TRUE(service->EntityIdExists(away)) << "the node still shows it";
    Engine::DestroyNow(node->GetSceneObject());
    EXPECT_FALSE(service->EntityIdExists(away));
    shared->Reset();
}

TEST_F(UiServicesTest, OnlyTheSelectedEntityIsMarked) {
    const auto selection = Make<EntitySelectionService>(*Services);
    int changes = 0;
    selection->EntitySelectionChanged.Add([&](const auto&, const auto&) { ++changes; });
    const auto entity = Entities()->CreateEntity();
    selection->SetSelectedEntity(entity);
    selection->SetSelectedEntity(entity);
    EXPECT_TRUE(entity->ContainsData<SelectedInstanceData>());
    Actions->TriggerAction("DeselectEntity");
    EXPECT_FALSE(entity->ContainsData<SelectedInstanceData>());
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace Brask

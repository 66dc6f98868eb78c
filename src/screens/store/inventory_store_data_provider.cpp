/*
 * Builds the inventory and store screen's models and carries out selecting, using and buying.
 * `CreateModels` loads the tabs, applies the context the store was opened with, then fills, sorts
 * and preselects the list. A context may name an entity with work under way; the store listens to
 * that entity's model and closes when the work is done. Changes of items update a row or rebuild
 * the list, with the selection carried over by name. A use travels as a transaction that another
 * screen may receive, and the list also records which items were on screen long enough to count as
 * seen.
 */
#include "screens/store/inventory_store_data_provider.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/loot.h"
#include "components/definitions/presentation.h"
#include "components/definitions/reward_extensions.h"
#include "components/definitions/shared.h"
#include "components/definitions/ui_display_data_extension.h"
#include "components/messages/inventory.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/numbers.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "foundation/threading/main_thread_dispatcher.h"
#include "foundation/time/i_time_provider.h"
#include "processors/player/item_processors.h"
#include "screens/base/buildings/building_model.h"
#include "screens/base/crafting/blueprint_models.h"
#include "screens/base/crafting/craft_slots.h"
#include "screens/base/research/research_models.h"
#include "screens/base/units/unit_repair_data_provider.h"
#include "screens/base/units/unit_training_queue_model.h"
#include "screens/shared/fleet/commander_flagship_model.h"
#include "screens/shared/fleet/commander_model.h"
#include "screens/shared/fleet/fleet_model.h"
#include "screens/shared/profile/models/ui_custom_data_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/shared/store/item_model.h"
#include "screens/shared/store/store_constants.h"
#include "screens/shared/world/entity_model.h"
#include "screens/shared/world/space_node_model.h"
#include "screens/store/selected_inventory_item_model.h"
#include "screens/tasks/operation_card_model.h"
#include "server_api/requests/i_consumable_requests_service.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/commerce/offer_service.h"
#include "services/commerce/store_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/ui/i_toast_service.h"
#include "states/stately/stately_state.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

namespace {

// Gives null both for a template without tag data and for tag data without custom tags, so callers
// need a single test.
Ref<UICustomTagsData> TagsOf(const IEntityTemplate& definition) {
    const auto tags = definition.Current<UITagData>();
    return tags ? tags->UICustomTags : nullptr;
}

Ref<UICustomModelsData> CustomModelsOf(const IEntityTemplate& definition) {
    const auto models = definition.Current<UIModelData>();
    return models ? models->UICustomModels : nullptr;
}

// The key and the type have to match: a category tag with the same key does not count as the flag.
// Missing tags mean no flag.
bool HasFlag(const Ref<UICustomTagsData>& tags, std::string_view flag) {
    if (!tags) return false;
    return std::ranges::any_of(tags->TagElements, [&](const auto& element) {
        return element && element->Key == flag && element->Type == UITagType::Flag;
    });
}

RarityIdentifier ItemDefinitionRarity(const ItemDefinitionData& item) {
    return RarityIdentifier::Of(item);
}

}  // namespace

RequiredResourceModel::RequiredResourceModel(String resourceName, int64_t requiredAmount, IServiceContext& services)
    : ModelBase("RequiredResource") {
    const auto player = services.GetProvider<ILocalPlayerService>();
    // The item is looked up in the local player's inventory, so the model holds what the player
    // has next to the "Amount" that is asked for.
    AddModel(Make<ItemModel>(resourceName, player->InventoryId(), services, "Item"));
    Add<LongModel>("Amount", requiredAmount);
}

// Pairs a blueprint with one of its materials and works out how much of that material the recipe
// asks for.
BlueprintStoreModel::BlueprintStoreModel(const String& blueprintName, const String& materialName,
                                         IServiceContext& services, EntityId inventoryId)
    : ModelBase(String()) {
    AddModel(Make<BlueprintModel>("Blueprint", blueprintName, services));
    AddModel(Make<MaterialItemModel>(materialName, std::move(inventoryId), services, "Material"));
    const auto database = services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto material = database->FindData<ItemDefinitionData>(materialName);
    const auto blueprint = database->FindData<ItemDefinitionData>(blueprintName);
    const auto recipe =
        blueprint && blueprint->ModificationBlueprint ? blueprint->ModificationBlueprint->Recipe : nullptr;
    // Stays 0 when the recipe or the material's data is missing, or when the recipe does not use
    // the material.
    int64_t amount = 0;
    if (recipe && material && material->MaterialInfo) {
        // The recipe names kinds of material, not items, so the item's `SubClass` is compared. If
        // a recipe asks for 5 of kind A and 3 of kind B, an item of kind B gives an amount of 3.
        // The first match counts.
        const auto wanted = std::ranges::find_if(recipe->Materials, [&](const auto& each) {
            return each && each->MaterialType == material->MaterialInfo->SubClass;
        });
        if (wanted != recipe->Materials.end()) amount = (*wanted)->Amount;
    }
    Add<LongModel>("Amount", amount);
}

InventoryStoreCategoryModel::InventoryStoreCategoryModel(String modelName,
                                                         const Ref<UIDisplayFieldsData>& displayFields,
                                                         const Ref<UIModelData>& modelData, Ref<UICustomTagsData> tags,
                                                         IServiceContext& services)
    : ModelBase(std::move(modelName)), m_customtags(std::move(tags)) {
    AddModel(Make<UIDisplayDataModel>("DisplayData", DisplaySource(displayFields), services));
    AddModel(Make<UICustomDataModel>("Custom", modelData));
    m_highlighted = Add<BoolModel>("IsHighlighted", false);
}

// The key of the first tag of type Category, or a null string without one. This key, not the
// model's name, is what a context's `Category` is compared with and what the list is filtered by.
String InventoryStoreCategoryModel::GetCategoryName() const {
    if (!m_customtags) return {};
    for (const auto& element : m_customtags->TagElements) {
        if (element && element->Type == UITagType::Category) return element->Key;
    }
    return {};
}

// Ties two named properties to the members that `CreateModels` reads for its context. `OnDispose`
// clears properties of the same names from the navigation's property block.
void InventoryStoreDataProvider::Describe(Fields<InventoryStoreDataProvider>& fields) {
    fields.Inject(StoreConstants::StoreDataProperty, &InventoryStoreDataProvider::StoreData)
        .Inject(StoreConstants::StoreTransactionDataProperty, &InventoryStoreDataProvider::StoreTransactionData);
}

// Gathers the services, then the settings, then builds the models. The comparer and the
// recommendations have to be there before `CreateModels`, which loads and sorts the list.
void InventoryStoreDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_inventoryService = services.GetProvider<IInventoryService>();
    m_localPlayerService = services.GetProvider<ILocalPlayerService>();
    m_definitionDatabaseService = services.GetProvider<IDefinitionDatabaseService>();
    m_templateProvider = services.EntityManager()->EntityTemplateProvider();
    m_navigationService = services.GetProvider<INavigationService>();
    m_navigationFlowService = services.GetProvider<INavigationFlowService>();
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    m_universeTimeProvider = services.GetProvider<ITimeProvider>();
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_localizationService = services.GetProvider<ILocalizationService>();
    m_storeService = services.GetProvider<StoreService>();
    m_offerService = services.GetProvider<OfferService>();

    m_subscriptions.Add(m_storeService->OnPurchaseSuccess,
                        Bind(this, &InventoryStoreDataProvider::StorePurchaseSuccess));
    m_subscriptions.Add(m_storeService->OnPurchaseFailure,
                        Bind(this, &InventoryStoreDataProvider::StorePurchaseFailure));
    m_subscriptions.Add(m_storeService->OnPurchaseCancelled,
                        Bind(this, &InventoryStoreDataProvider::StorePurchaseCancel));

    m_configData = m_definitionDatabaseService->DefinitionDatabase()->FindData<InventoryStoreConfigDefinitionData>(
        CONFIG_TEMPLATE_NAME);
    // Without the configuration there is no comparer, no category tab and no tracking of seen
    // items; the list still loads, in the order in which its rows are added.
    if (m_configData) m_storeItemComparer = Make<InventoryStoreItemModelComparer>(m_configData->SortCriteria);
    const auto& view = m_configData ? m_configData->ViewMetaInfoConfig : nullptr;
    m_usesViewConfig = view != nullptr;
    if (view) {
        m_minTimeInventoryOpenSecs = view->MinTimeInventoryOnScreenSecs;
        m_minTimeItemOnScreenSecs = view->MinTimeItemOnScreenSecs;
    }
    SubscribeToConsumableChanges();
    // Recommendations are optional: without the service, or without active ones, no recommended
    // row is added.
    if (const auto recommendations = services.TryGetServiceProvider<StoreRecommendationsService>()) {
        m_activeRecommendations = recommendations->GetActiveRecommendations().value_or(std::vector<String>{});
    }
    CreateModels();

    using Self = InventoryStoreDataProvider;
    // Each action name is paired with the method that handles it. They are subscribed after
    // `CreateModels`, because the handlers use the selection models that it makes.
    const std::pair<const char*, void (Self::*)(std::string_view, const Values&)> actions[] = {
        {"Select", &Self::HandleSelectItem},
        {"UseItem", &Self::HandleUseItem},
        {"UseAllOfItem", &Self::HandleUseAllOfItem},
        {"UseXItems", &Self::HandleUseItemWithQuantity},
        {"PurchaseItem", &Self::HandlePurchaseItem},
        {"PurchaseXItems", &Self::HandlePurchaseItemWithQuantity},
        {"SelectStoreCategory", &Self::HandleSelectCategory}};
    for (const auto& [name, handler] : actions) {
        m_subscriptions.Add(m_actionRegistry->Subscribe(name, UIActionDelegate(Bind(this, handler))));
    }
    m_subscriptions.Add(
        m_actionRegistry->Subscribe("StoreInstantRush", Action(Bind(this, &Self::HandleContextualInstantRush))));
    // The start of the period that `CannotUpdateSeenMetaInfo` measures.
    m_inventoryOpenedAt = GetCurrentTimeSeconds();
}

// Empties the tree and builds it again. The two lists and the root are kept as members and put
// back, while the other models are made anew.
void InventoryStoreDataProvider::CreateModels() {
    m_rootModel->RemoveAll();
    RemoveAllModels();
    m_rootModel->AddModel(m_ItemList);
    m_rootModel->AddModel(m_CategoryList);
    AddModel(m_rootModel);
    auto& services = Services();
    m_selectedItem = m_rootModel->AddModel(Make<SelectedInventoryItemModel>("Selected", services));
    m_hasSelection = m_rootModel->Add<BoolModel>("HasSelection", false);
    m_selectedCategory = m_rootModel->AddModel(ProxyModel::Create("SelectedCategory"));
    m_selectedEntity = m_rootModel->AddModel(ProxyModel::Create("SelectedEntity"));
    m_selectedEntityType = m_rootModel->Add<StringModel>("SelectedEntityType", "");
    m_requiredResourceModel = m_rootModel->AddModel(ProxyModel::Create("RequiredResource"));
    m_blueprintModel = m_rootModel->AddModel(ProxyModel::Create("SelectedBlueprint"));
    m_showCommander = m_rootModel->Add<BoolModel>("ShowCommander", false);
    m_showFleet = m_rootModel->Add<BoolModel>("ShowFleet", false);
    m_showBuildingUpgrade = m_rootModel->Add<BoolModel>("ShowBuildingUpgrade", false);
    m_showShipConstructionQueue = m_rootModel->Add<BoolModel>("ShowShipConstructionQueue", false);
    m_showUnitRepairQueue = m_rootModel->Add<BoolModel>("ShowRepairingUnits", false);
    m_showOperation = m_rootModel->Add<BoolModel>("ShowOperation", false);
    m_showResearch = m_rootModel->Add<BoolModel>("ShowResearch", false);
    m_showCrafting = m_rootModel->Add<BoolModel>("ShowCrafting", false);
    m_showRequiredResource = m_rootModel->Add<BoolModel>("ShowRequiredResource", false);
    m_contextualHeaderText = m_rootModel->Add<StringModel>("ContextualHeaderText", "");
    m_showContextualHeader = m_rootModel->Add<BoolModel>("ShowContextualHeader", false);
    m_contextualHeaderTimer = m_rootModel->AddModel(ProxyModel::Create("Timer"));
    // The proxy starts out on a constant false, so the header offers no free rush until
    // `ConfigureCountdown` points it at the served model.
    m_contextualHeaderFreeRush =
        m_rootModel->AddModel(m_sharedModelService->GetConstantBoolModel(false, ProxyModel::Create("FreeRush")));
    m_showFlagshipRepairQueue = m_rootModel->Add<BoolModel>("ShowRepairingFlagship", false);

    // The order matters. The tabs come before the context, which looks for its category among
    // them; the context comes before the rows, which are filtered and highlighted as they are
    // made; sorting comes before the first selection, which goes by position.
    LoadCategoryModels();
    // A context given directly wins. Otherwise the one that travelled with a transaction is taken
    // up again, so coming back from a screen that `HandOver` opened restores what the store was
    // opened for. With neither, the store opens on the plain list.
    m_originalIntent = StoreData ? StoreData
                       : StoreTransactionData && StoreTransactionData->OriginalIntent
                           ? StoreTransactionData->OriginalIntent
                           : nullptr;
    if (m_originalIntent) ApplyContext(m_originalIntent);
    LoadItemModels();
    SortItemList();
    SetInitialItemSelection();
}

void InventoryStoreDataProvider::ApplyContext(const Ref<InventoryStoreData>& context) {
    // The caller's parameters go in first, and the kind of rush found for the entity is set after
    // them. They are sent along with each use of an item.
    for (const auto& [key, value] : context->Parameters) m_parameters.Set(key, value);
    if (context->SelectedEntity) {
        ApplySelectedEntity(*context);
    } else {
        // Nothing is being served, so the header is hidden and the free rush goes back to a
        // constant false.
        m_showContextualHeader->SetValue(false);
        m_sharedModelService->GetConstantBoolModel(false, m_contextualHeaderFreeRush);
    }
    if (!context->Category.IsNullOrEmpty()) {
        for (const auto& each : m_CategoryList->GetAllModels(false)) {
            const auto category = each.As<InventoryStoreCategoryModel>();
            if (category && category->GetCategoryName() == context->Category) {
                // Sets the tab and the filter but loads nothing: `CreateModels` fills the list
                // afterwards. The first tab with the wanted key is taken, and an unknown category
                // leaves the list unfiltered.
                SelectCategory(category);
                break;
            }
        }
    }
    // Providers take precedence: when a context has both providers and an item name, the name is
    // not used for highlighting.
    if (!context->Providers.empty()) {
        auto any = Make<InventoryStoreItemFilterList>(false);
        for (const auto& key : context->Providers) any->AddFilter(Make<InventoryStoreItemTagFilter>(key));
        m_highlightFilter = any;
    } else if (!context->ItemName.IsNullOrEmpty()) {
        m_highlightFilter = Make<InventoryStoreItemNameFilter>(context->ItemName);
    }
}

// Points the selected entity at a model of the right kind, switches on the matching part of the
// header and listens for the end of the work. Models made here are kept in `m_ownedContextModel`
// and disposed by the store; commander, flagship and fleet models come from elsewhere and are
// merely referenced.
void InventoryStoreDataProvider::ApplySelectedEntity(const InventoryStoreData& context) {
    const auto& entity = context.SelectedEntity;
    using enum ConsumableTargetEntityType;
    switch (context.SelectedEntityType) {
        case Commander: {
            m_showContextualHeader->SetValue(true);
            m_sharedModelService->GetEntityModelProxy<CommanderModel>(entity->UniqueId(), m_selectedEntity);
            const auto commander = m_selectedEntity->ReferencedModel();
            if (context.DisplayContext == StoreConstants::FlagshipRepairRush) {
                // The flagship belongs to the commander model: the store only listens to it.
                const auto flagship =
                    commander ? commander->TryGetModel<ModelBase>("Flagship").As<CommanderFlagshipModel>() : nullptr;
                // Without a flagship model the proxy stays on the commander and no repair is
                // shown.
                if (!flagship) break;
                // Moves the proxy from the commander to the flagship, so that the countdown set up
                // after the switch is that of the repair.
                m_selectedEntity->ChangeReferencedModel(flagship);
                m_showFlagshipRepairQueue->SetValue(true);
                m_contextSubscriptions.Add(flagship->RepairComplete,
                                           Bind(this, &InventoryStoreDataProvider::OnFlagshipRepairComplete));
                break;
            }
            const auto name = commander ? commander->TryGetModel<StringModel>("Name") : nullptr;
            if (name) m_contextualHeaderText->SetValue(name->AsString());
            m_showCommander->SetValue(true);
            break;
        }
        case Fleet: {
            m_showContextualHeader->SetValue(true);
            m_sharedModelService->GetEntityModelProxy<FleetModel>(entity->UniqueId(), m_selectedEntity);
            m_parameters.Set(StoreConstants::RushType, "FleetMovement");
            m_showFleet->SetValue(true);
            // A fleet rushed there from here has nothing left to speed up: the store goes, as for a finished timer.
            const auto fleet = m_selectedEntity->TryCastReferencedModel<FleetModel>();
            // A fleet that stands still is not listened to: `OnFleetUpdated` closes the store for
            // any fleet that is not travelling, so the first update would shut a store opened for
            // another purpose.
            if (fleet && fleet->IsTravelling()) {
                m_contextSubscriptions.Add(fleet->OnEntityModelUpdatedEvent,
                                           Bind(this, &InventoryStoreDataProvider::OnFleetUpdated));
            }
            break;
        }
        case Building:
            m_showContextualHeader->SetValue(true);
            ApplyBuildingContext(context);
            break;
        case Operation: {
            m_showContextualHeader->SetValue(true);
            // The card is made for this store alone, and its event is subscribed to before it is
            // published through the proxy.
            auto operation = Make<OperationEventCardModel>("SelectedOperation", entity, "Operation", Services());
            m_contextSubscriptions.Add(operation->OperationModified,
                                       Bind(this, &InventoryStoreDataProvider::OnOperationModified));
            m_ownedContextModel = operation;
            m_selectedEntity->ChangeReferencedModel(operation);
            m_showOperation->SetValue(true);
            m_parameters.Set(StoreConstants::RushType, EnumName(RushType::Operation));
            break;
        }
        case SpaceNode: {
            // Shows no header; the node is there to be the target of an item and to report when
            // the base or a remote deployment has moved. Both events share one handler, which
            // checks which of the two was meant.
            auto node = Make<PlanetSpaceNodeModel>(Services(), String(""), nullptr);
            node->SetEntity(entity);
            m_contextSubscriptions.Add(node->PlayerBaseRelocatedCallback,
                                       Bind(this, &InventoryStoreDataProvider::OnSpaceNodeMoved));
            m_contextSubscriptions.Add(node->RemoteDeploymentMovedCallback,
                                       Bind(this, &InventoryStoreDataProvider::OnSpaceNodeMoved));
            m_ownedContextModel = node;
            m_selectedEntity->ChangeReferencedModel(node);
            break;
        }
        default: break;
    }
    // Kept as text for the bindings; `GetTargetEntityTypeForConsumable` parses it back when an
    // item is used. It is set for types that the switch does not handle as well.
    m_selectedEntityType->SetValue(EnumName(context.SelectedEntityType));
    // A building that waits for a missing resource has no work under way for the header to count down.
    if (context.DisplayContext != StoreConstants::RequiredResource) ConfigureCountdown();
}

// One building can have several kinds of work, so the display context decides which model is made
// and which part of the header is shown. A context that matches no branch changes nothing.
void InventoryStoreDataProvider::ApplyBuildingContext(const InventoryStoreData& context) {
    auto& services = Services();
    const auto& display = context.DisplayContext;
    // Shared by the two branches that show the building itself. The member keeps the model after
    // the returned reference has gone.
    const auto building = [&] {
        auto model = Make<BuildingModel>(services, String(""));
        model->SetEntity(context.SelectedEntity);
        m_contextSubscriptions.Add(model->LevelChanged,
                                   Bind(this, &InventoryStoreDataProvider::OnBuildingLevelChanged));
        m_ownedContextModel = model;
        m_selectedEntity->ChangeReferencedModel(model);
        m_showBuildingUpgrade->SetValue(true);
        return model;
    };
    if (display == StoreConstants::BuildingUpgradeRush) {
        SetBuildingUpgradingHeader(*building());
        m_parameters.Set(StoreConstants::RushType, EnumName(RushType::BuildingUpgrade));
    } else if (display == StoreConstants::RequiredResource) {
        // The building shows what it waits for; there is no countdown to serve.
        SetBuildingUpgradingHeader(*building());
        // Kept apart from the context model because both are alive at once here: the building that
        // waits and the resource it waits for.
        m_ownedHeaderModel =
            Make<RequiredResourceModel>(context.RequiredResourceName, context.RequiredResourceAmount, services);
        m_requiredResourceModel->ChangeReferencedModel(m_ownedHeaderModel);
        m_showRequiredResource->SetValue(true);
        return;
    } else if (display == StoreConstants::ShipConstructionRush) {
        auto queue = Make<UnitTrainingQueueModel>(services, String(""));
        queue->SetEntity(context.SelectedEntity);
        // The queue is built in order to ask it. If nothing is in training it is disposed at once,
        // and neither the header part nor the kind of rush is set.
        if (!queue->IsTrainingUnit()) {
            queue->Dispose();
            return;
        }
        m_contextSubscriptions.Add(queue->UnitTrainingUpdated,
                                   Bind(this, &InventoryStoreDataProvider::OnUnitTrainingUpdated));
        m_ownedContextModel = queue;
        m_selectedEntity->ChangeReferencedModel(queue);
        m_showShipConstructionQueue->SetValue(true);
        m_parameters.Set(StoreConstants::RushType, EnumName(RushType::ShipConstruction));
    } else if (display == StoreConstants::ResearchProjectRush) {
        // Unlike the building and the training queue, this model takes its entity in the
        // constructor, so no separate call follows.
        auto research = Make<ResearchInProgressModel>(services, String(""), context.SelectedEntity);
        m_contextSubscriptions.Add(research->ResearchProgressUpdated,
                                   Bind(this, &InventoryStoreDataProvider::OnResearchProgressUpdated));
        m_ownedContextModel = research;
        m_selectedEntity->ChangeReferencedModel(research);
        m_showResearch->SetValue(true);
        m_parameters.Set(StoreConstants::RushType, EnumName(RushType::ResearchProject));
    } else if (display == StoreConstants::ShipRepairRush) {
        // Every opener names the slot; without it there is no repair to show.
        const String slot = context.Parameters.GetOrDefault(StoreConstants::RepairSlotId, "");
        // Returning here leaves the proxy empty, so `ConfigureCountdown` finds no timer either.
        if (slot.IsNullOrEmpty()) return;
        auto repair = Make<UnitRepairModelListEntry>(services, String(""), context.SelectedEntity, slot);
        m_contextSubscriptions.Add(repair->RepairComplete,
                                   Bind(this, &InventoryStoreDataProvider::OnUnitRepairComplete));
        m_ownedContextModel = repair;
        m_selectedEntity->ChangeReferencedModel(repair);
        m_showUnitRepairQueue->SetValue(true);
        m_parameters.Set(StoreConstants::RushType, EnumName(RushType::ShipRepair));
        // Stored with the kind of rush, so a request to use an item also says which repair slot it
        // is for. `OnUnitRepairComplete` removes the two together.
        m_parameters.Set(StoreConstants::RepairSlotId, slot);
    } else if (display == StoreConstants::Material) {
        // A material that is no crafting material, or a context without a blueprint, has nothing to show.
        const auto material = m_definitionDatabaseService->DefinitionDatabase()->FindData<ItemDefinitionData>(
            context.RequiredResourceName);
        if (!context.SelectedEntity || !material || !material->MaterialInfo) return;
        // For this context the selected entity stands for the blueprint: its template name is the
        // blueprint's name, and the required resource is the material.
        m_ownedHeaderModel =
            Make<BlueprintStoreModel>(context.SelectedEntity->TemplateName(), context.RequiredResourceName, services,
                                      m_localPlayerService->InventoryId());
        m_blueprintModel->ChangeReferencedModel(m_ownedHeaderModel);
        m_showCrafting->SetValue(true);
        return;
    }
}

// The building's name is translated first and then inserted into the translated header text. A
// building without display data gives an empty name, not a failure.
void InventoryStoreDataProvider::SetBuildingUpgradingHeader(const BuildingModel& building) {
    const auto display = m_templateProvider->FindData<UIDisplayData>(building.BuildingTemplateName());
    const String name = m_localizationService->Translate(
        display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName.Str() : "");
    m_contextualHeaderText->SetValue(m_localizationService->Translate("txt_inv_building_upgrading", {name}));
}

// The common end for work shown by a model the store owns. The subscriptions go before the model
// is released, so nothing it does while being disposed calls back here. Removing the parameters
// keeps later uses from being sent as a rush of work that is over.
void InventoryStoreDataProvider::EndServedWork(BoolModel& shown, std::initializer_list<const char*> parameters) {
    shown.SetValue(false);
    m_contextSubscriptions.Clear();
    ReleaseContextModel();
    for (const char* parameter : parameters) m_parameters.Remove(parameter);
}

void InventoryStoreDataProvider::OnBuildingLevelChanged() {
    const auto building = m_selectedEntity->TryCastReferencedModel<BuildingModel>();
    // An event that arrives while the building is still upgrading is ignored; the store stays open
    // until the work has ended.
    if (!building || building->IsUpgrading()) return;
    EndServedWork(*m_showBuildingUpgrade, {StoreConstants::RushType});
    CloseMenu();
    // Besides closing, this one leads back to the base, where the finished building stands.
    m_navigationFlowService->Goto("goto://base/DefaultBase");
}

void InventoryStoreDataProvider::OnUnitTrainingUpdated() {
    const auto queue = m_selectedEntity->TryCastReferencedModel<UnitTrainingQueueModel>();
    // Nothing happens while a unit is still in training, so an update of the progress alone keeps
    // the store open.
    if (!queue || queue->IsTrainingUnit()) return;
    EndServedWork(*m_showShipConstructionQueue, {StoreConstants::RushType});
    CloseMenu();
}

void InventoryStoreDataProvider::OnResearchProgressUpdated() {
    const auto research = m_selectedEntity->TryCastReferencedModel<ResearchInProgressModel>();
    // Research counts as under way when its status, its node and its progress are all there.
    // Losing one of them is taken as the end.
    if (!research || (research->StatusData() && research->NodeData() && research->IsInProgress())) return;
    EndServedWork(*m_showResearch, {StoreConstants::RushType});
    CloseMenu();
}

void InventoryStoreDataProvider::OnUnitRepairComplete() {
    const auto repair = m_selectedEntity->TryCastReferencedModel<UnitRepairModelListEntry>();
    if (!repair || repair->IsRepairInProgress()) return;
    // The slot goes with the kind of rush: a slot left behind would be sent along with the next
    // item used.
    EndServedWork(*m_showUnitRepairQueue, {StoreConstants::RushType, StoreConstants::RepairSlotId});
    CloseMenu();
}

void InventoryStoreDataProvider::OnFlagshipRepairComplete() {
    // Not the store's to dispose: it is only let go.
    m_showFlagshipRepairQueue->SetValue(false);
    m_contextSubscriptions.Clear();
    m_selectedEntity->ChangeReferencedModel(nullptr);
    m_parameters.Remove(StoreConstants::RushType);
    CloseMenu();
}

void InventoryStoreDataProvider::OnFleetUpdated(const Ref<EntityModel>&) {
    const auto fleet = m_selectedEntity->TryCastReferencedModel<FleetModel>();
    if (!fleet || fleet->IsTravelling()) return;
    // The fleet model is shared: it is only let go.
    m_showFleet->SetValue(false);
    m_contextSubscriptions.Clear();
    m_selectedEntity->ChangeReferencedModel(nullptr);
    m_parameters.Remove(StoreConstants::RushType);
    CloseMenu();
}

void InventoryStoreDataProvider::OnOperationModified(const Ref<OperationEventBasicModel>& model) {
    const auto operation = m_selectedEntity->TryCastReferencedModel<OperationEventBasicModel>();
    // The event brings the model it is about, and one for another model is ignored. The served
    // model has to have left its running state before the store reacts.
    if (!operation || operation != model || operation->IsInProgress()) return;
    EndServedWork(*m_showOperation, {StoreConstants::RushType});
    // The link to the operations takes the place of the closing request that the other handlers
    // send.
    m_navigationFlowService->Goto(BraskGotoLinkUtils::GetGotoOperationsLink());
}

// Hands the header's two proxies to the served model, if that model has a timer. From then on the
// header follows the model directly, without the store passing on each second. Models without a
// timer leave both proxies as they were.
void InventoryStoreDataProvider::ConfigureCountdown() {
    const auto served = m_selectedEntity->ReferencedModel();
    const auto timer = served ? served.As<IStoreTimerModelContainer>() : nullptr;
    if (!timer) return;
    timer->ConfigureProxyToBoundedTimer(*m_contextualHeaderTimer);
    timer->ConfigureProxyToFreeRush(*m_contextualHeaderFreeRush);
}

void InventoryStoreDataProvider::OnSpaceNodeMoved() {
    const auto node = m_selectedEntity->TryCastReferencedModel<PlanetSpaceNodeModel>();
    if (!node || !m_originalIntent) return;
    // Compares what happened with what the store was opened for: a node that is now the player's
    // home ends a store opened for relocating the base, and a remote deployment ends one opened
    // for deploying. Any other combination leaves the store open.
    const auto& item = m_originalIntent->ItemName;
    const bool relocated = node->IsPlayerHome() && item == StoreConstants::RelocateBase;
    const bool deployed = node->IsRemoteDeployment() && item == StoreConstants::RemoteDeployment;
    if (!relocated && !deployed) return;
    // The same order as in `EndServedWork`: stop listening, release the model, then navigate.
    m_contextSubscriptions.Clear();
    ReleaseContextModel();
    CloseMenu();
    m_navigationService->HandleNavigationRequest("back");
}

// The proxy lets go at once, while disposal is put off to the main thread's queue. `OnDispose`
// does not come through here and disposes directly.
void InventoryStoreDataProvider::ReleaseContextModel() {
    m_selectedEntity->ChangeReferencedModel(nullptr);
    // The model's own event may be what brought us here: it goes once that has returned.
    if (auto owned = std::exchange(m_ownedContextModel, nullptr)) {
        // The captured reference keeps the model alive until the queued call runs, since the
        // member has already been emptied.
        MainThreadDispatcher::QueueOnMainThread([owned] { owned->Dispose(); });
    }
}

void InventoryStoreDataProvider::CloseMenu() {
    m_navigationService->HandleNavigationRequest("inventory_close");
}

// Undoes the setup: first the navigation properties, then the context and its models, then the
// item subscriptions and the list. The base class comes last because the steps before it still use
// the services.
void InventoryStoreDataProvider::OnDispose() {
    const auto& properties = m_navigationService->PropertyBlock();
    properties->ClearProperty(StoreConstants::StoreDataProperty);
    // Stays set when `HandOver` has passed a transaction on: the next screen reads that property
    // after this one has closed.
    if (m_clearStoreTransactionDataOnDispose) properties->ClearProperty(StoreConstants::StoreTransactionDataProperty);
    m_contextSubscriptions.Clear();
    // References are dropped before the models are disposed, here and for the header model below,
    // so no proxy points at a disposed model.
    m_selectedEntity->ChangeReferencedModel(nullptr);
    if (auto owned = std::exchange(m_ownedContextModel, nullptr)) owned->Dispose();
    m_requiredResourceModel->ChangeReferencedModel(nullptr);
    m_blueprintModel->ChangeReferencedModel(nullptr);
    if (auto header = std::exchange(m_ownedHeaderModel, nullptr)) header->Dispose();
    m_CategoryList->Clear();
    UnsubscribeToConsumableChanges();
    // This also reports the items seen during the visit, so it needs the rows and the services
    // still in place.
    ClearModelList();
    BraskUIDataProviderBase::OnDispose();
}

// The list, the category tabs and the selection.

void InventoryStoreDataProvider::LoadCategoryModels() {
    if (!m_configData) return;
    const auto categories = m_templateProvider->GetTemplatesWithData<StoreCategoryDefinitionData>();
    // The configured order decides which tabs exist as well as where they stand: a category that
    // is missing from it gets no tab, and a name without a template is passed over.
    for (const auto& name : m_configData->CategoryOrder) {
        for (const auto& category : categories) {
            if (category->Name() != name) continue;
            m_CategoryList->Add(Make<InventoryStoreCategoryModel>(
                category->Name(), category->Current<StoreCategoryDefinitionData>()->UIDisplayFields,
                category->Current<UIModelData>(), TagsOf(*category), Services()));
        }
    }
}

void InventoryStoreDataProvider::ClearModelList() {
    // The report reads the rows' time on screen, so it has to come before the list is cleared.
    UpdateInventorySeenMetaInfoIfNeeded();
    RemoveMetaInfoProcessorIfCreated();
    m_ItemList->Clear();
    m_recommendationDefinitions.Clear();
    m_offers.clear();
    m_itemsRequirementVisibility.Clear();
}

// Rebuilds the rows from four sources in a fixed order: the inventory, ordinary store items, one
// offer and one recommendation. The inventory goes first because a store item that sells something
// already listed adds its price to that row instead of making a second one.
void InventoryStoreDataProvider::LoadItemModels() {
    ClearModelList();
    for (const auto& entry : m_inventoryService->GetItemsInInventory(m_localPlayerService->InventoryId())) {
        TryAddModelForInventoryItem(entry);
    }
    for (const auto& container : m_storeService->AllItems()) {
        bool visible = true;
        if (m_storeService->HasVisibilityRequirements(*container)) {
            visible = m_storeService->MeetsVisibilityRequirements(*container);
            // The answer is recorded for hidden items too; `OnRequirementChanged` compares against
            // it and can so notice when a hidden item becomes visible.
            m_itemsRequirementVisibility.Set(container->StoreItemTemplate, visible);
        }
        if (!visible || !container->Enabled()) continue;
        if (container->IsOffer()) {
            // An offer needs the store's tag and an active entry in the offer service. It is only
            // collected here, since one of the offers at most is to get a row.
            if (!container->HasTag(StoreConstants::OfferTag)) continue;
            if (auto offer = m_offerService->FindActiveOfferByStoreName(container->Name())) m_offers.push_back(offer);
        } else if (container->IsRecommendationDefinition()) {
            m_recommendationDefinitions.Set(container->Name(), container);
        } else if (!container->IsMTXItem()) {
            // What remains is added at once. An item for which `IsMTXItem` holds gets a row only
            // by way of an offer or a recommendation.
            TryAddModelForStoreItem(container, nullptr);
        }
    }
    for (const auto& offer : m_offers) {
        // Stops at the first offer that yields a row. If the first of three is disabled and the
        // second is not, the second is shown and the third is not tried.
        if (TryAddModelForStoreItem(offer->StoreItem(), offer)) break;
    }
    // The order of the active recommendations decides, not that of the store's items: the first
    // one that has a definition and yields a row is taken.
    for (const auto& name : m_activeRecommendations) {
        const auto* container = m_recommendationDefinitions.Find(name);
        if (container && TryAddModelForStoreItem(*container, nullptr)) break;
    }
}

void InventoryStoreDataProvider::SortItemList() {
    if (!m_configData || !m_storeItemComparer) return;
    // The comparer is captured by reference count, so the sort does not depend on this object's
    // member while it runs.
    m_ItemList->Sort([comparer = m_storeItemComparer](const Ref<ModelBase>& a, const Ref<ModelBase>& b) {
        return comparer->Compare(a, b);
    });
}

// Adds a row for something the player holds, if it is a consumable or a material, meets its
// visibility requirements, has display data and passes the chosen category. False means that no
// row was added.
bool InventoryStoreDataProvider::TryAddModelForInventoryItem(const Ref<RuntimeEntity>& inventoryEntry) {
    const auto item = inventoryEntry->Current<ItemDefinitionData>();
    if (!item || (item->ItemType != ItemType::Consumable && item->ItemType != ItemType::Material)) return false;
    const auto& definition = inventoryEntry->Template();
    if (definition && m_storeService->HasVisibilityRequirements(*definition)) {
        const bool visible = m_storeService->MeetsVisibilityRequirements(*definition);
        m_itemsRequirementVisibility.Set(definition, visible);
        if (!visible) return false;
    }
    const auto display = inventoryEntry->Current<UIDisplayData>();
    if (!display) return false;
    const auto tagData = inventoryEntry->Current<UITagData>();
    const auto tags = tagData ? tagData->UICustomTags : nullptr;
    const String& name = inventoryEntry->TemplateName();
    // The filter is given an empty set of tags in place of null, so items without tags go through
    // the same test.
    if (m_contentsFilter && !m_contentsFilter->IncludesItem(name, tags ? tags : Make<UICustomTagsData>())) return false;

    const auto stack = inventoryEntry->Current<ItemStackData>();
    const auto modelData = inventoryEntry->Current<UIModelData>();
    // An entry without a stack counts as 0. The row has no price yet; `TryAddModelForStoreItem`
    // fills it in if the store sells the item.
    auto entry = Make<InventoryStoreItemModel>(name, inventoryEntry->UniqueId(), stack ? stack->Count : 0, display,
                                               modelData ? modelData->UICustomModels : nullptr, tags, nullptr,
                                               Services(), item->Consumable, nullptr, ItemDefinitionRarity(*item));
    // Set before `InitializeMetaInfo`, which looks the item's record up by this name.
    entry->InventoryItemTemplate = name;
    InitializeMetaInfo(*entry, item);
    if (m_highlightFilter && m_highlightFilter->IncludesItem(*entry)) entry->Highlight();
    m_ItemList->Add(entry);
    return true;
}

// Gives a store item its own row, or adds its price to the row of an item the player already
// holds. True means that a row was added; joining an existing row returns false, and the loops
// over offers and recommendations then go on to the next candidate.
bool InventoryStoreDataProvider::TryAddModelForStoreItem(const Ref<StoreItemContainer>& container,
                                                         const Ref<Brask::Offer>& offer) {
    const auto definition = container->StoreItemDefinition();
    // Disabled items and items without a price are left out. When several costs are listed, the
    // first is the one shown.
    if (!definition || definition->Disabled || definition->Cost.empty() || !definition->Cost.front()) return false;
    const auto& price = definition->Cost.front();
    const auto& storeTemplate = *container->StoreItemTemplate;
    auto display = storeTemplate.Current<UIDisplayData>();
    auto customModels = CustomModelsOf(storeTemplate);
    auto tags = TagsOf(storeTemplate);
    String modelName = storeTemplate.Name();
    String itemName("");
    const bool recommended = HasFlag(tags, StoreConstants::Recommended);

    const auto& database = *m_definitionDatabaseService->DefinitionDatabase();
    const auto reward = database.FindData<RewardDefinitionData>(definition->Reward);
    // A reward of exactly one entry is treated as that item. A bundle of several keeps the store
    // entry's own name and look, and its row has no item name.
    if (reward && reward->Rewards.size() == 1 && reward->Rewards.front()) {
        itemName = reward->Rewards.front()->Item;
        if (!recommended) {
            // If the player holds 4 of an item that the store also sells, one row shows the 4 and
            // the price. Recommended entries skip this and get a row of their own.
            if (const auto owned = GetItemByName(itemName)) {
                owned->StoreItem = container;
                owned->SetCost(price);
                return false;
            }
        }
    }
    Ref<ConsumableData> consumable;
    RarityIdentifier rarity = RarityIdentifier::None;
    if (!itemName.IsNullOrEmpty()) {
        if (const auto itemTemplate = m_templateProvider->GetTemplate(itemName)) {
            const auto item = itemTemplate->Current<ItemDefinitionData>();
            // Taken for recommended entries as well, so that the row knows what the item does even
            // though it keeps the store's look.
            consumable = item ? item->Consumable : nullptr;
            if (!recommended) {
                display = itemTemplate->Current<UIDisplayData>();
                // The item's own models and tags replace the store's where it has them; otherwise
                // the store's stay.
                if (auto models = CustomModelsOf(*itemTemplate)) customModels = models;
                if (auto itemTags = TagsOf(*itemTemplate)) tags = itemTags;
                // Named after the item, so `OnItemChanged` finds this row by the item's template
                // once the player has bought one.
                modelName = itemName;
            }
            rarity = GetConsumableDataRarity(consumable);
        }
    }
    if (m_contentsFilter && !m_contentsFilter->IncludesItem(modelName, tags ? tags : Make<UICustomTagsData>())) {
        return false;
    }
    // The row starts with no entity and a count of 0, since nothing of it is held yet.
    auto entry = Make<InventoryStoreItemModel>(modelName, EntityId(), 0, display, customModels, tags, price, Services(),
                                               consumable, offer, rarity);
    entry->StoreItem = container;
    entry->InventoryItemTemplate = itemName;
    if (m_highlightFilter && m_highlightFilter->IncludesItem(*entry)) entry->Highlight();
    m_ItemList->Add(entry);
    return true;
}

// A consumable takes its rarity from the first item in its reward. A missing link on the way, from
// the reward's name to that item's definition, gives None.
RarityIdentifier InventoryStoreDataProvider::GetConsumableDataRarity(const Ref<ConsumableData>& consumable) const {
    if (!consumable || consumable->Reward.IsNullOrEmpty()) return RarityIdentifier::None;
    const auto reward =
        m_definitionDatabaseService->DefinitionDatabase()->FindData<RewardDefinitionData>(consumable->Reward);
    if (!reward || reward->Rewards.empty() || !reward->Rewards.front()) return RarityIdentifier::None;
    const auto item = m_templateProvider->FindData<ItemDefinitionData>(reward->Rewards.front()->Item);
    return item ? ItemDefinitionRarity(*item) : RarityIdentifier::None;
}

// Searches the rows in list order and returns the first of that name, or null. Names are not
// unique by rule, as a recommended entry is listed in addition to others.
Ref<InventoryStoreItemModel> InventoryStoreDataProvider::GetItemByName(const String& itemName) const {
    for (int i = 0; i < m_ItemList->Count(); ++i) {
        const auto entry = m_ItemList->Item(i).As<InventoryStoreItemModel>();
        if (entry && entry->Name() == itemName) return entry;
    }
    return nullptr;
}

Ref<InventoryStoreItemModel> InventoryStoreDataProvider::SelectedItem() const {
    return m_selectedItem->ItemModel();
}

void InventoryStoreDataProvider::ClearSelection() {
    // The row is deselected before the reference to it is dropped; afterwards it could no longer
    // be reached through the selection.
    if (const auto current = SelectedItem()) current->Deselect();
    m_selectedItem->SetItemModel(nullptr);
    m_hasSelection->SetValue(false);
}

// Works as a switch: choosing the selected row again clears the selection, and so does null. The
// old row is deselected in each case before the new one is marked.
void InventoryStoreDataProvider::SelectItemModel(const Ref<InventoryStoreItemModel>& modelToSelect) {
    const auto current = SelectedItem();
    if (current) current->Deselect();
    if (!modelToSelect || current == modelToSelect) {
        m_selectedItem->SetItemModel(nullptr);
        m_hasSelection->SetValue(false);
        return;
    }
    m_selectedItem->SetItemModel(modelToSelect);
    modelToSelect->Select();
    m_hasSelection->SetValue(true);
}

void InventoryStoreDataProvider::SelectFirstItem() {
    const auto first = m_ItemList->Item(0).As<InventoryStoreItemModel>();
    // The first row is taken only if the context highlighted it, so a context that matched nothing
    // opens without a selection.
    if (first && first->IsHighlighted()) SelectItemModel(first);
}

void InventoryStoreDataProvider::SetInitialItemSelection() {
    if (!m_originalIntent) return;
    switch (m_originalIntent->InitialItemSelectionBehaviour) {
        case InitialItemSelectionBehaviour::First: SelectFirstItem(); break;
        // Looks through the unbroken run of highlighted rows at the top. With highlighted rows A
        // (none owned), B (2 owned) and C (1 owned), B is chosen; if none were owned, it would be
        // A. The first row that is not highlighted ends the search, and an empty run selects
        // nothing.
        case InitialItemSelectionBehaviour::FirstOwnedOrFirstUnowned: {
            Ref<InventoryStoreItemModel> firstOfRun;
            for (int i = 0; i < m_ItemList->Count(); ++i) {
                const auto entry = m_ItemList->Item(i).As<InventoryStoreItemModel>();
                if (!entry || !entry->IsHighlighted()) break;
                if (!firstOfRun) firstOfRun = entry;
                if (entry->IsOwned()) {
                    firstOfRun = entry;
                    break;
                }
            }
            if (firstOfRun) SelectItemModel(firstOfRun);
            break;
        }
        default: break;
    }
}

// Changes the tab and the filter alone; the caller has to load the list afterwards for it to show.
// The category must not be null.
void InventoryStoreDataProvider::SelectCategory(const Ref<InventoryStoreCategoryModel>& category) {
    m_selectedCategory->ChangeReferencedModel(category);
    category->Select();
    m_contentsFilter = Make<InventoryStoreItemTagFilter>(category->GetCategoryName());
}

void InventoryStoreDataProvider::HandleSelectCategory(std::string_view, const Values& params) {
    const auto category = UIActionUtils::GetModelFromActionWithKeyParams<InventoryStoreCategoryModel>(params);
    const auto selected = m_selectedCategory->TryCastReferencedModel<InventoryStoreCategoryModel>();
    if (selected) selected->Deselect();
    // Pressing the tab that is already selected takes the filter off again, as does an action
    // without a category. In both cases the list is then loaded in full.
    if (!category || category == selected) {
        m_selectedCategory->ChangeReferencedModel(nullptr);
        m_contentsFilter = nullptr;
    } else {
        SelectCategory(category);
    }
    RefreshModelList();
}

void InventoryStoreDataProvider::HandleSelectItem(std::string_view, const Values& params) {
    const auto entry = UIActionUtils::GetModelFromActionWithKeyParams<InventoryStoreItemModel>(params);
    if (!entry) return;
    // Offers have a screen of their own: the offer is left in the property block and that screen
    // opened, while the selection stays as it was. An offer that has run out in the meantime does
    // nothing.
    if (entry->StoreItem && entry->StoreItem->IsOffer()) {
        if (const auto offer = m_offerService->FindActiveOfferByStoreName(entry->StoreItem->Name())) {
            m_navigationService->PropertyBlock()->SetProperty("Offer", offer);
            m_navigationService->HandleNavigationRequest("open_offers");
        }
        return;
    }
    SelectItemModel(entry);
}

bool InventoryStoreDataProvider::IsInUseMultipleItemsMenu() const {
    const auto state = m_navigationService->GetCurrentState("global");
    return state && state->Name() == USE_MULTIPLE_ITEMS_STATE;
}

// Loading replaces the row objects, so the selection is remembered by name and looked up again
// among the new rows.
void InventoryStoreDataProvider::RefreshModelList() {
    String remembered;
    if (const auto selected = SelectedItem()) {
        remembered = selected->Name();
        // Cleared before loading, so the selection never refers to a row that has left the list.
        ClearSelection();
    }
    LoadItemModels();
    SortItemList();
    // A null name, as opposed to an empty one, means that nothing was selected before.
    if (remembered.IsNull()) return;
    if (const auto again = GetItemByName(remembered)) {
        SelectItemModel(again);
    } else if (IsInUseMultipleItemsMenu()) {
        // The quantity menu works on the selected item. When that item has gone from the list, the
        // menu has nothing left to act on and is closed.
        m_navigationService->HandleNavigationRequest("back");
    }
}

void InventoryStoreDataProvider::SubscribeToConsumableChanges() {
    const auto inventory = m_localPlayerService->InventoryId();
    m_itemChanged = Bind(this, &InventoryStoreDataProvider::OnItemChanged);
    // Subscribes for every consumable that is defined, not just those held, so the first copy of
    // an item is reported too. Materials are not followed. The names are kept for unsubscribing.
    for (const auto& definition : m_templateProvider->GetTemplatesWithData<ItemDefinitionData>()) {
        if (definition->Current<ItemDefinitionData>()->ItemType != ItemType::Consumable) continue;
        m_inventoryService->SubscribeToItemAddOrRemove(inventory, definition->Name(), m_itemChanged);
        m_inventoryItemSubscriptions.push_back(definition->Name());
    }
    // Kept as a member, like the item handler, because the same delegate has to be handed back
    // when unsubscribing.
    m_metaInfoChanged = Bind(this, &InventoryStoreDataProvider::OnMetaInfoChanged);
    m_inventoryService->SubscribeToMetaInfoChanges(m_metaInfoChanged);
    Services().EventDispatcher()->AddListener<RequirementStatusChangeEvent>(
        Bind(this, &InventoryStoreDataProvider::OnRequirementChanged));
}

void InventoryStoreDataProvider::UnsubscribeToConsumableChanges() {
    const auto inventory = m_localPlayerService->InventoryId();
    // The exchange empties the list, so a second call would have no item left to unsubscribe.
    for (const auto& name : std::exchange(m_inventoryItemSubscriptions, {})) {
        m_inventoryService->UnsubscribeToItemAddOrRemove(inventory, name, m_itemChanged);
    }
    m_inventoryService->UnsubscribeToMetaInfoChanges(m_metaInfoChanged);
    Services().EventDispatcher()->RemoveListener<RequirementStatusChangeEvent>(
        Bind(this, &InventoryStoreDataProvider::OnRequirementChanged));
}

// Updates the row in place where there is one, which keeps the selection and the time on screen.
// An item without a row may have become visible for the first time, so the whole list is loaded
// again.
void InventoryStoreDataProvider::OnItemChanged(const Ref<RuntimeEntity>& itemEntity) {
    const auto entry = itemEntity ? GetItemByName(itemEntity->TemplateName()) : nullptr;
    if (!entry) {
        RefreshModelList();
        return;
    }
    const auto stack = itemEntity->Current<ItemStackData>();
    // An empty id marks a row that is no longer backed by a stack; the report of seen items tells
    // store items from stacks by it.
    entry->ItemStackEntityId = stack ? itemEntity->UniqueId() : EntityId();
    const int64_t count = stack ? stack->Count : 0;
    entry->UpdateCount(count);
    SynchronizeMetaInfo(*entry);
    // The selected item's panel has its own figures, such as the quantity to use, and has to be
    // told of a new count. At 0 there is nothing left to use, so the selection goes, and with it
    // the quantity menu.
    if (entry == SelectedItem()) {
        if (count != 0) {
            m_selectedItem->OnItemModelChanged();
        } else {
            ClearSelection();
            if (IsInUseMultipleItemsMenu()) m_navigationService->HandleNavigationRequest("back");
        }
    }
    // A new count can change where the row belongs under the configured order.
    SortItemList();
}

void InventoryStoreDataProvider::OnRequirementChanged(const RequirementStatusChangeEvent&) {
    for (const auto& [definition, wasVisible] : m_itemsRequirementVisibility) {
        // One changed answer is enough to load everything again. The method has to return straight
        // after, because loading clears and refills the very map that this loop walks.
        if (m_storeService->MeetsVisibilityRequirements(*definition) != wasVisible) {
            RefreshModelList();
            return;
        }
    }
}

// Use, purchase and instant rush.

ConsumableTargetEntityType InventoryStoreDataProvider::GetTargetEntityTypeForConsumable(
    const Ref<ConsumableData>& consumable) const {
    using enum ConsumableTargetEntityType;
    // Aims at the player when the item lists no target types, lists the player alone, or the store
    // was opened without an entity. Otherwise the type the store was opened for is used: an item
    // for player and fleet, used from a fleet's context, goes to the fleet.
    const auto& types = consumable ? consumable->TargetEntityTypes : std::vector<ConsumableTargetEntityType>{};
    if (types.empty() || (types.size() == 1 && types.front() == Player) ||
        m_selectedEntityType->AsString().IsNullOrEmpty()) {
        return Player;
    }
    // A text that names no known type falls back to the player.
    return ParseEnum<ConsumableTargetEntityType>(m_selectedEntityType->AsString().Str(), true).value_or(Player);
}

// The player's id comes from the local player service. For the other types it is read from the
// model in the selected-entity proxy, so once that model has been released the result is a null
// string.
String InventoryStoreDataProvider::GetTargetEntity(ConsumableTargetEntityType type) const {
    if (type == ConsumableTargetEntityType::Player) {
        const auto player = m_localPlayerService->LocalPlayerEntity();
        return player ? player->UniqueId().ToString() : String();
    }
    const auto listener = m_selectedEntity->TryCastReferencedModel<EntityListenerModel>();
    const auto entity = listener ? listener->Entity() : nullptr;
    return entity ? entity->UniqueId().ToString() : String();
}

void InventoryStoreDataProvider::HandleUseItem(std::string_view, const Values& params) {
    if (const auto entry = UIActionUtils::GetModelFromActionWithKeyParams<InventoryStoreItemModel>(params)) {
        TryUse(entry);
    }
}

void InventoryStoreDataProvider::TryUse(const Ref<InventoryStoreItemModel>& entry) {
    const auto type = GetTargetEntityTypeForConsumable(entry->ConsumableDefinition);
    const String target = GetTargetEntity(type);
    const auto requests = Services().TryGetServiceProvider<IConsumableRequestsService>();
    String reason;
    // The rules are checked before anything is sent, and the reason comes back as finished text,
    // hence false for localizing it. Without the request service the check is skipped.
    if (requests &&
        !requests->CanUseConsumable(entry->ConsumableDefinition, type, EntityId(target), m_parameters, reason)) {
        ShowErrorPopup("txt_consumable_cant_use_title", reason, false);
        return;
    }
    // From two copies on, the player is asked how many to use, provided the item allows it. A
    // single copy is used right away.
    if (entry->ConsumableDefinition && entry->ConsumableDefinition->CanUseMultiple && entry->GetAmountOwned() >= 2) {
        m_navigationService->HandleNavigationRequest("open_use_multiple_items");
        return;
    }
    UseItem(entry, 1);
}

void InventoryStoreDataProvider::HandleUseAllOfItem(std::string_view, const Values& params) {
    if (const auto entry = UIActionUtils::GetModelFromActionWithKeyParams<InventoryStoreItemModel>(params)) {
        // The quantity comes from the selected item's model, whereas the item comes from the
        // action's parameters; the menu shows the selected item, so the two belong together.
        UseItem(entry, m_selectedItem->GetMaxUseQuantity());
    }
    // Leaves the quantity menu whether or not the action carried an item.
    m_navigationService->HandleNavigationRequest("back");
}

void InventoryStoreDataProvider::HandleUseItemWithQuantity(std::string_view, const Values& params) {
    if (const auto entry = UIActionUtils::GetModelFromActionWithKeyParams<InventoryStoreItemModel>(params)) {
        UseItem(entry, m_selectedItem->GetUseQuantity());
    }
    m_navigationService->HandleNavigationRequest("back");
}

void InventoryStoreDataProvider::UseSelectedItem() {
    if (const auto selected = SelectedItem()) UseItem(selected, 1);
}

// Collects all that the use needs in one transaction, then takes one of three ways: ask for
// confirmation, hand over to another screen, or send the request at once. The confirmation comes
// first and ends in the request, not in the hand-over.
void InventoryStoreDataProvider::UseItem(const Ref<InventoryStoreItemModel>& itemModel, int quantity) {
    auto transaction = Make<TransactionData>();
    transaction->itemModel = itemModel;
    transaction->targetType = GetTargetEntityTypeForConsumable(itemModel->ConsumableDefinition);
    transaction->targetEntity = GetTargetEntity(transaction->targetType);
    transaction->parameters = m_parameters;
    transaction->quantity = quantity;
    // From here on the button spins. Cancelling, handing over, success and failure each set it
    // back to valid.
    m_actionRegistry->SetActionContext("UseItem", ActionContextValue::Spinning);

    if (itemModel->ContainsFlag(StoreConstants::ConfirmUseFromInventory)) {
        // The popup's buttons hold the store by a strong reference, so an answer given after the
        // screen has closed still finds the object.
        const auto self = Ref(this);
        Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
            {.Title = PopupText(itemModel->GetDisplayName()),
             .Message = "txt_use_consumable_item",
             .ShowCloseButton = false,
             .Options = {{"txt_btn_actionbuttons_cancel", [self] { self->SetActionRegistryValidForAction("UseItem"); },
                          true},
                         {"txt_btn_yes", [self, transaction] { self->StartTransaction(transaction); }}},
             .Position = PopupPosition::Active});
        return;
    }
    const auto& consumable = itemModel->ConsumableDefinition;
    if (consumable && consumable->PreConsumeTransition && !consumable->PreConsumeTransition->Action.IsNullOrEmpty()) {
        // This item needs a step on another screen before it is used. The transaction goes along,
        // and no request is sent from here.
        HandOver(transaction, consumable->PreConsumeTransition->Action);
        SetActionRegistryValidForAction("UseItem");
        return;
    }
    StartTransaction(transaction);
}

// The property has to be set before navigating, since the next screen reads it when it opens. The
// original intent goes with it, so a store opened again from there can apply the same context.
void InventoryStoreDataProvider::HandOver(const Ref<TransactionData>& transaction, const String& transition) {
    auto handed = Make<InventoryTransactionData>();
    handed->TransactionData = transaction;
    handed->OriginalIntent = m_originalIntent;
    // Lowered before navigating, because the navigation can dispose this store, and `OnDispose`
    // would otherwise clear the transaction just handed over.
    m_clearStoreTransactionDataOnDispose = false;
    m_navigationService->PropertyBlock()->SetProperty(StoreConstants::StoreTransactionDataProperty, handed);
    m_navigationService->HandleNavigationRequest(transition);
}

void InventoryStoreDataProvider::StartTransaction(const Ref<TransactionData>& transaction) {
    const auto requests = Services().TryGetServiceProvider<IConsumableRequestsService>();
    if (!requests) return;
    const auto self = Ref(this);
    requests->UseConsumable(
        transaction->itemModel->InventoryItemTemplate, transaction->targetType, transaction->targetEntity,
        transaction->parameters, transaction->quantity,
        [self, transaction] {
            // The answer can arrive after the store has been closed. The callback keeps the object
            // alive but not in use, so neither the toast nor the follow-up screen is brought up
            // then.
            if (!self->IsDisposed()) self->TellUsed(*transaction);
            const auto& consumable = transaction->itemModel->ConsumableDefinition;
            if (!self->IsDisposed() && consumable && consumable->PostConsumeTransition &&
                !consumable->PostConsumeTransition->Action.IsNullOrEmpty()) {
                self->HandOver(transaction, consumable->PostConsumeTransition->Action);
            }
            self->SetActionRegistryValidForAction("UseItem");
        },
        [self](const String& message) {
            // Here the message is passed on to be localized, unlike the reason from the check in
            // `TryUse`.
            self->ShowErrorPopup("txt_consumable_cant_use_title", message, true);
            self->SetActionRegistryValidForAction("UseItem");
        });
}

// With money for none, an error is shown; for exactly one, it is bought at once; for 5, the
// quantity menu opens, unless the item's definition turns buying several off, in which case one is
// bought.
void InventoryStoreDataProvider::HandlePurchaseItem(std::string_view, const Values& params) {
    const auto entry = UIActionUtils::GetModelFromActionWithKeyParams<InventoryStoreItemModel>(params);
    if (!entry) return;
    const int64_t affordable = m_selectedItem->AffordableCount(*entry);
    const auto definition = entry->StoreItem ? entry->StoreItem->StoreItemDefinition() : nullptr;
    if (affordable < 1) {
        ShowErrorPopup("txt_store_cant_purchase_title", "txt_store_cant_afford_item_body", true);
    } else if (affordable == 1 || (definition && definition->DisablePurchaseMultiple)) {
        PurchaseItem(entry, 1);
    } else {
        m_navigationService->HandleNavigationRequest("open_purchase_multiple_items");
    }
}

void InventoryStoreDataProvider::HandlePurchaseItemWithQuantity(std::string_view, const Values& params) {
    if (const auto entry = UIActionUtils::GetModelFromActionWithKeyParams<InventoryStoreItemModel>(params)) {
        PurchaseItem(entry, m_selectedItem->GetPurchaseQuantity());
    }
    m_navigationService->HandleNavigationRequest("inventory_back");
}

// Shows a toast about the use. Without a toast service the use goes through unannounced.
void InventoryStoreDataProvider::TellUsed(const TransactionData& transaction) {
    const auto toasts = Services().TryGetServiceProvider<IToastService>();
    if (!toasts) return;
    const String name = m_localizationService->Translate(transaction.itemModel->GetDisplayName());
    // A reward says what it gave, which is what the player opened it for; any other item how many were used.
    const auto& consumable = transaction.itemModel->ConsumableDefinition;
    const auto database = m_definitionDatabaseService->DefinitionDatabase();
    std::vector<String> gained;
    if (consumable) {
        // Amounts are multiplied by the number used: a pack that holds 50 of one item and 2 of
        // another, used 3 times, is reported as 150 and 6.
        for (const auto& item : ConsumableDataExtension::GetAllItemsContainedInRewards(*consumable, *database)) {
            const String itemName =
                m_localizationService->Translate(UIDisplayDataExtension::GetDisplayName(*database, item->Item));
            gained.push_back(m_localizationService->Translate(
                ItemGainedPart, {WrappingMultiply(item->Amount, int64_t{transaction.quantity}), itemName}));
        }
    }
    // The parts are joined into one text. An item that gives no reward leaves the list empty and
    // gets the text with the number used.
    const String body = gained.empty() ? m_localizationService->Translate(ItemUsedBody, {int64_t{transaction.quantity}})
                                       : m_localizationService->Translate(ItemUsedGaveBody, {Join(", ", gained)});
    // The texts are translated already. `ToastService` plays its default sound for priority 0 and
    // places it ahead of higher numbers.
    toasts->QueueToast(m_localizationService->Translate(ItemUsedTitle, {name}), body, "", 0, false);
}

void InventoryStoreDataProvider::StorePurchaseSuccess() {
    SetActionRegistryValidForAction("PurchaseItem");
    // Taken out and emptied in one step, so a later success that was not started here finds no
    // item and asks nothing.
    const auto bought = std::exchange(m_purchase, {});
    // Bought to speed up the work that the store was opened for: buying does not use it, so the player is told where
    // it went and asked whether to use one now, as "Use" would.
    if (!bought.Item || !m_parameters.Contains(StoreConstants::RushType)) return;
    const auto popups = Services().TryGetServiceProvider<IUIPopupService>();
    if (!popups) return;
    const String name = m_localizationService->Translate(bought.Item->GetDisplayName());
    // The list may have made a new row for the item once the inventory held it.
    const auto use = [self = Ref(this), item = bought.Item] {
        // The question may be answered after the store has closed; then nothing is used.
        if (self->IsDisposed()) return;
        const auto row = self->GetItemByName(item->InventoryItemTemplate);
        // The new row is preferred because it has the count now held; the row that was bought from
        // serves when no row of that name is found. `TryUse` repeats its checks, so the question
        // does not get round them.
        self->TryUse(row ? row : item);
    };
    popups->ActivateGenericMessageBox(
        {.Title = PopupText::Plain(m_localizationService->Translate(ItemBoughtTitle, {name})),
         .Message = PopupText::Plain(m_localizationService->Translate(ItemBoughtBody, {int64_t{bought.Quantity}})),
         .Options = {{"txt_btn_yes", use}, {"txt_btn_no", [] {}, true}},
         .Position = PopupPosition::NextInLine});
}

void InventoryStoreDataProvider::PurchaseItem(const Ref<InventoryStoreItemModel>& storeItem, int quantity) {
    if (!storeItem->StoreItem) return;
    // Remembered before the request because the success event brings no arguments;
    // `StorePurchaseSuccess` learns from here what was bought and how many.
    m_purchase = {storeItem, quantity};
    m_actionRegistry->SetActionContext("PurchaseItem", ActionContextValue::Spinning);
    m_storeService->PurchaseStoreItem(storeItem->StoreItem, nullptr, quantity);
}

// The served model does the rush itself. Without one, or with one that has no timer, the press
// does nothing.
void InventoryStoreDataProvider::HandleContextualInstantRush() {
    const auto served = m_selectedEntity->ReferencedModel();
    if (const auto timer = served ? served.As<IStoreTimerModelContainer>() : nullptr) timer->HandleInstantRush();
}

// The title is passed as a key; `localizeMessage` tells whether the message is one too or is
// already finished text. Without a popup service nothing is shown.
void InventoryStoreDataProvider::ShowErrorPopup(const String& title, const String& message, bool localizeMessage) {
    const auto popups = Services().TryGetServiceProvider<IUIPopupService>();
    if (!popups) return;
    popups->ActivateGenericMessageBox({.Title = PopupText(title),
                                       .Message = PopupText(message, localizeMessage),
                                       .ShowCloseButton = false,
                                       .Position = PopupPosition::NextInLine});
}

void InventoryStoreDataProvider::SetActionRegistryValidForAction(std::string_view action) {
    m_actionRegistry->SetActionContext(action, ActionContextValue::Valid);
}

// Seen and expiry tracking.

int64_t InventoryStoreDataProvider::GetCurrentTimeSeconds() const {
    // Whole seconds, with the rest cut off: 12,999 milliseconds give 12.
    return m_universeTimeProvider->NowMillis() / 1000;
}

// Nothing is reported without the view settings, for an empty list, or before the minimum time has
// passed. Opened at 100 with a minimum of 5, the store reports nothing at 104 and may report at
// 105.
bool InventoryStoreDataProvider::CannotUpdateSeenMetaInfo() const {
    return !m_usesViewConfig || GetCurrentTimeSeconds() - m_inventoryOpenedAt < m_minTimeInventoryOpenSecs ||
           m_ItemList->Count() == 0;
}

// Collects the rows that were on screen long enough into a single summary and sends it in one
// request, each with the current time as the time seen.
void InventoryStoreDataProvider::UpdateInventorySeenMetaInfoIfNeeded() {
    if (CannotUpdateSeenMetaInfo()) return;
    const int64_t now = GetCurrentTimeSeconds();
    auto summary = Make<ItemMetaInfoSummaryData>();
    for (int i = 0; i < m_ItemList->Count(); ++i) {
        const auto entry = m_ItemList->Item(i).As<InventoryStoreItemModel>();
        if (!entry || entry->TimeOnScreen() < m_minTimeItemOnScreenSecs) continue;
        // Entries that share an item report it once: the first one listed.
        if (summary->MetaInfo.Contains(entry->InventoryItemTemplate)) continue;
        auto record = Make<ItemMetaInfoData>();
        record->ItemId = entry->InventoryItemTemplate;
        // The stack's id decides: a row without one is reported as an item of the store.
        record->ItemTemplateType = entry->ItemStackEntityId.IsEmpty() ? "StoreItem" : "ItemStack";
        auto seen = Make<ItemMetaInfoPropertyData>();
        seen->PropertyType = ItemMetaInfoPropertyType::TimeSeen;
        seen->ValueAsLong = now;
        record->Properties.Set(ItemMetaInfoPropertyType::TimeSeen, seen);
        summary->MetaInfo.Set(entry->InventoryItemTemplate, record);
    }
    // An empty summary is not sent, which spares a request when no row was visible long enough.
    if (!summary->MetaInfo.IsEmpty()) {
        if (const auto player = Services().TryGetServiceProvider<IPlayerRequestService>()) {
            player->UpdateInventoryMetaInfo(summary);
        }
    }
    // The period starts again even if nothing was sent, so a list that is rebuilt soon after has
    // to stay open for the minimum time once more.
    m_inventoryOpenedAt = now;
}

// Null means either that the inventory has no summary or that the summary has no record of the
// item; callers treat both alike.
Ref<ItemMetaInfoData> InventoryStoreDataProvider::FindMetaInfo(const String& itemTemplate) const {
    const auto summary = m_inventoryService->GetItemMetaInfoSummaryData(m_localPlayerService->InventoryId());
    if (!summary) return nullptr;
    const auto* record = summary->MetaInfo.Find(itemTemplate);
    return record ? *record : nullptr;
}

namespace {

// The times of one item, in seconds as far as they are compared with the current time. A 0 or an
// empty list stands for a time that the record does not have.
struct MetaTimes {
    int64_t GrantedAt = 0;
    int64_t SeenAt = 0;
    std::vector<int64_t> ExpiresAt;
};

MetaTimes TimesOf(const ItemMetaInfoData& metaInfo) {
    MetaTimes times;
    auto property = [&](ItemMetaInfoPropertyType type) {
        const auto* found = metaInfo.Properties.Find(type);
        return found ? *found : nullptr;
    };
    if (const auto granted = property(ItemMetaInfoPropertyType::TimeGranted)) times.GrantedAt = granted->ValueAsLong;
    if (const auto seen = property(ItemMetaInfoPropertyType::TimeSeen)) times.SeenAt = seen->ValueAsLong;
    // Expiry is a list, not a single value, so it is read from the array field, whereas the other
    // two come from the single number.
    if (const auto expires = property(ItemMetaInfoPropertyType::TimeExpires))
        times.ExpiresAt = expires->ValueAsArrayLong;
    return times;
}

}  // namespace

// The first filling of a new row. It passes the item's lifetime along with the times, which the
// later synchronizing does not, and it starts the regular updates if the item can expire.
void InventoryStoreDataProvider::InitializeMetaInfo(InventoryStoreItemModel& itemModel,
                                                    const Ref<ItemDefinitionData>& itemDefinition) {
    const auto metaInfo = FindMetaInfo(itemModel.InventoryItemTemplate);
    if (!metaInfo) return;
    auto times = TimesOf(*metaInfo);
    const auto& consumable = itemDefinition ? itemDefinition->Consumable : nullptr;
    // A lifetime that is missing, zero or negative is passed as 0.
    const int64_t duration = consumable && consumable->ExpiresAfter > 0 ? consumable->ExpiresAfter : 0;
    itemModel.UpdateTimes(GetCurrentTimeSeconds(), times.GrantedAt, times.SeenAt, times.ExpiresAt, duration);
    AddMetaInfoProcessorIfNeeded(times.ExpiresAt);
}

void InventoryStoreDataProvider::SynchronizeMetaInfo(InventoryStoreItemModel& itemModel) {
    if (const auto metaInfo = FindMetaInfo(itemModel.InventoryItemTemplate)) SynchronizeMetaInfo(itemModel, *metaInfo);
}

// Refreshes a row that already exists, from a record that the caller has found or been sent.
void InventoryStoreDataProvider::SynchronizeMetaInfo(InventoryStoreItemModel& itemModel,
                                                     const ItemMetaInfoData& metaInfo) {
    auto times = TimesOf(metaInfo);
    itemModel.UpdateTimes(GetCurrentTimeSeconds(), times.GrantedAt, times.SeenAt, times.ExpiresAt);
    AddMetaInfoProcessorIfNeeded(times.ExpiresAt);
}

void InventoryStoreDataProvider::OnMetaInfoChanged(const String& updatedItem,
                                                   const Ref<ItemMetaInfoData>& metaInfoData) {
    const auto entry = GetItemByName(updatedItem);
    // A change to an item without a row is ignored, since the row reads its record when it is
    // made.
    if (entry && metaInfoData) SynchronizeMetaInfo(*entry, *metaInfoData);
}

void InventoryStoreDataProvider::AddMetaInfoProcessorIfNeeded(const std::vector<int64_t>& currentItemExpirations) {
    // The store hooks into the processor when the first item with an expiry turns up and at most
    // once per list. A list in which nothing expires costs no regular updates.
    if (currentItemExpirations.empty() || m_metaInfoProcessor) return;
    m_metaInfoProcessor = Services().EntityManager()->GetProcessor<MetaInfoDataProcessor>();
    if (m_metaInfoProcessor) {
        m_metaInfoUnhook = m_metaInfoProcessor->UpdateDelegate.Subscribe(
            Bind(this, &InventoryStoreDataProvider::UpdateMetaInfoModels));
    }
}

void InventoryStoreDataProvider::RemoveMetaInfoProcessorIfCreated() {
    // Does nothing if no hook was set. `ClearModelList` calls this before the rows go, and loading
    // the list hooks in again if it is needed.
    if (auto unhook = std::exchange(m_metaInfoUnhook, nullptr)) unhook();
    m_metaInfoProcessor = nullptr;
}

// Called by the processor on its updates. It passes on the current time alone, as the rows were
// given their expiry times before.
void InventoryStoreDataProvider::UpdateMetaInfoModels() {
    const auto summary = m_inventoryService->GetItemMetaInfoSummaryData(m_localPlayerService->InventoryId());
    if (!summary) return;
    const int64_t now = GetCurrentTimeSeconds();
    for (int i = 0; i < m_ItemList->Count(); ++i) {
        const auto entry = m_ItemList->Item(i).As<InventoryStoreItemModel>();
        if (!entry) continue;
        const auto* record = summary->MetaInfo.Find(entry->InventoryItemTemplate);
        // Rows without an expiry have nothing that runs down and are skipped.
        if (record && *record && (*record)->Properties.Contains(ItemMetaInfoPropertyType::TimeExpires)) {
            entry->UpdateTimes(now);
        }
    }
}

}  // namespace Brask

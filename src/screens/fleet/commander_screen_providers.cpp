/*
 * Data providers and models behind the commander skill screen, the academy's list of commander
 * slots with recruitment, and the list of flagship modifications. The providers publish named
 * models for the UI to bind to and register listeners in the action registry; a listener reads its
 * model from the action's parameters, sends a request or navigates, and then sets the action's
 * context again. Server results come back through entity updates: a changed commander model
 * re-evaluates the skill actions, and the commander processor's event fills the slots of new
 * recruits. The list provider puts the chosen commander in the entity store before it navigates,
 * and the skill provider takes its commander from that store when it initializes. Listeners added
 * in Initialize are removed in OnDispose with the same name and method.
 */
#include "screens/fleet/commander_screen_providers.h"

#include <chrono>

#include "components/definitions/buildings.h"
#include "components/definitions/factions.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/research.h"
#include "components/definitions/shared.h"
#include "components/messages/fleets.h"
#include "components/messages/player_base.h"
#include "components/runtime/player_data.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "network/settings/brask_client_config.h"
#include "processors/player/player_processors.h"
#include "screens/shared/fleet/commander_model.h"
#include "screens/shared/fleet/fleet_rush_utility.h"
#include "screens/shared/fleet/skill_tree_model.h"
#include "screens/shared/fleet/unit_modification_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "server_api/requests/i_consumable_requests_service.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/commander_extensions.h"
#include "services/game/commander_utils.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/ui/screen_selections.h"
#include "services/game/world/entity_selection_service.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

constexpr const char* ResetAction = "Reset";
constexpr const char* ViewDetailsAction = "ViewDetails";
constexpr const char* UpgradeAction = "Upgrade";
constexpr const char* BoostAction = "BoostCommanderXP";
constexpr const char* SelectCommanderAction = "SelectCommander";
constexpr const char* SelectAvatarAction = "SelectAvatar";
constexpr const char* PickAvatarAction = "PickAvatar";
constexpr const char* RecruitAction = "Recruit";

ActionContextValue ValidIf(bool condition) {
    return condition ? ActionContextValue::Valid : ActionContextValue::Invalid;
}

void Navigate(IServiceContext& services, const char* transition) {
    services.GetProvider<INavigationService>()->HandleNavigationRequest(String(transition));
}

}  // namespace

// ---- CommanderEntityStoreProvider

void CommanderEntityStoreProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    // The commander is read from the store once, here, so it must have been stored before this
    // provider is initialized.
    const EntityId commander = services.GetProvider<IEntityStoreService>()->RetrieveEntity(EntityKey);
    m_commanderProxy = AddModel(services.GetProvider<ISharedModelService>()->GetEntityModelProxy<CommanderModel>(
        "EntityStoreCommander", commander));
    // The subscription goes to the model the proxy refers to at this moment. Without a model there
    // is nothing to follow, and the contexts are then set just by tab changes and by opening a
    // node.
    if (const auto model = Commander()) {
        m_commanderSubscriptions.Add(model->OnEntityModelUpdatedEvent,
                                     Bind(this, &CommanderEntityStoreProvider::HandleCommanderModelUpdated));
    }
    m_selectedTab = Add<TabGroupModel>("SelectedTab", "");
    m_selectedTab->AddActionListener(Bind(this, &CommanderEntityStoreProvider::HandleTabChanged));
    m_selectedItem = Add<ProxyModel>("SelectedItem");
    m_actionRegistry->AddActionListener(ResetAction, Bind(this, &CommanderEntityStoreProvider::HandleResetAction));
    m_actionRegistry->AddActionListener(ViewDetailsAction,
                                        Bind(this, &CommanderEntityStoreProvider::HandleViewDetailsAction));
    m_actionRegistry->AddActionListener(UpgradeAction, Bind(this, &CommanderEntityStoreProvider::HandleUpgradeAction));
    m_actionRegistry->AddActionListener(BoostAction, Bind(this, &CommanderEntityStoreProvider::HandleBoostXPAction));
}

void CommanderEntityStoreProvider::OnDispose() {
    m_commanderSubscriptions.Clear();
    // The null checks here and below let a provider be disposed that was never initialized.
    if (m_selectedTab) m_selectedTab->RemoveActionListener(Bind(this, &CommanderEntityStoreProvider::HandleTabChanged));
    BraskUIDataProviderBase::OnDispose();
    if (m_actionRegistry) {
        // Removal passes a newly built Bind of the same object and method, so each pair has to
        // match its AddActionListener call in Initialize. An action added there needs its
        // counterpart here, or the registry keeps a listener to a disposed provider.
        m_actionRegistry->RemoveActionListener(ResetAction,
                                               Bind(this, &CommanderEntityStoreProvider::HandleResetAction));
        m_actionRegistry->RemoveActionListener(ViewDetailsAction,
                                               Bind(this, &CommanderEntityStoreProvider::HandleViewDetailsAction));
        m_actionRegistry->RemoveActionListener(UpgradeAction,
                                               Bind(this, &CommanderEntityStoreProvider::HandleUpgradeAction));
        m_actionRegistry->RemoveActionListener(BoostAction,
                                               Bind(this, &CommanderEntityStoreProvider::HandleBoostXPAction));
    }
    // The stored entity is dropped together with the screen that used it. The services are held
    // weakly and may already be gone at this point, hence Lock instead of Services().
    if (const auto services = m_services.Lock()) services->GetProvider<IEntityStoreService>()->RemoveEntity(EntityKey);
}

// Gives null both before Initialize has made the proxy and while the proxy refers to no commander
// model, so callers check the result before using it.
Ref<CommanderModel> CommanderEntityStoreProvider::Commander() const {
    return m_commanderProxy ? m_commanderProxy->TryCastReferencedModel<CommanderModel>() : nullptr;
}

void CommanderEntityStoreProvider::UpdateActionContexts() {
    const auto commander = Commander();
    // With no tab chosen or no commander loaded, neither action has a target. The early return
    // also protects the commander dereferences below.
    if (m_selectedTab->AsString().IsNullOrEmpty() || !commander) {
        m_actionRegistry->SetActionContext(ResetAction, ActionContextValue::Invalid);
        m_actionRegistry->SetActionContext(UpgradeAction, ActionContextValue::Invalid);
        return;
    }
    // A reset needs something to give back: with 0 points spent it is invalid, from 1 on it is
    // valid.
    m_actionRegistry->SetActionContext(ResetAction, ValidIf(commander->SpentSkillPoints() >= 1));
    const auto node = m_selectedItem->TryCastReferencedModel<SkillNodeModel>();
    // All four conditions must hold. With 1 point available, an unblocked node at level 2 of 3 can
    // be upgraded; the same node at level 3 of 3 cannot, and neither can any node at 0 available
    // points.
    const bool canUpgrade =
        node && commander->AvailableSkillPoints() >= 1 && !node->Blocked() && node->Level() < node->MaxLevel();
    m_actionRegistry->SetActionContext(UpgradeAction, ValidIf(canUpgrade));
}

void CommanderEntityStoreProvider::HandleTabChanged(const Ref<ModelBase>&, std::string_view, const Values&) {
    // The selected node belongs to the tab being left. HandleUpgradeAction sends the node together
    // with the current tab's name, so a node kept across the change would be sent under the wrong
    // tree. Clearing it first also makes the upgrade context come out invalid until another node
    // is opened.
    m_selectedItem->ChangeReferencedModel(nullptr);
    UpdateActionContexts();
}

void CommanderEntityStoreProvider::HandleCommanderModelUpdated(const Ref<EntityModel>&) {
    // Points and levels may have changed, so both contexts are worked out anew. This also replaces
    // the Spinning that HandleUpgradeAction leaves behind.
    UpdateActionContexts();
}

void CommanderEntityStoreProvider::HandleViewDetailsAction(std::string_view, const Values& actionParams) {
    const auto node = UIActionUtils::GetModelFromActionWithKeyParams<SkillNodeModel>(actionParams);
    if (!node) return;
    const auto commander = Commander();
    // Deployment blocks the node just while the feature is enabled; with it off, the nodes of
    // deployed commanders open as usual. The check comes before the selection changes, so a
    // refusal leaves the earlier selection and contexts as they were.
    if (commander && commander->IsDeployed() &&
        BraskClientConfig::Instance().IsFeatureEnabled("BlockDeployedCommanderSkillUpgrades", false)) {
        ShowErrorPopup(ErrorModifyWhileDeployedTitle, ErrorModifyWhileDeployedBody);
        return;
    }
    // The node is selected before navigating, so that the menu opened next already finds
    // "SelectedItem" and the upgrade context set for it.
    m_selectedItem->ChangeReferencedModel(node);
    UpdateActionContexts();
    Navigate(Services(), "global_menu_advance");
}

void CommanderEntityStoreProvider::HandleUpgradeAction(std::string_view, const Values&) {
    const auto node = m_selectedItem->TryCastReferencedModel<SkillNodeModel>();
    const auto commander = Commander();
    // The selection or the commander may have gone since the context was last set, so both are
    // checked again and the action is dropped silently if either is missing.
    if (!node || !commander) return;
    Services().GetProvider<IPlayerRequestService>()->ApplyCommanderSkillPoint(
        commander->EntityRef().EntityId(), m_selectedTab->AsString(), node->TemplateName());
    // Shows the request as pending. The state lasts until UpdateActionContexts runs again,
    // normally on the commander's next model update.
    m_actionRegistry->SetActionContext(UpgradeAction, ActionContextValue::Spinning);
}

void CommanderEntityStoreProvider::HandleResetAction(std::string_view, const Values&) {
    auto& services = Services();
    const auto inventory = services.GetProvider<ILocalPlayerService>()->InventoryId();
    // Owning at least one reset item leads to the confirmation, and the item is spent after the
    // player agrees. With none, the inventory store opens on that item instead, with a null target
    // if no commander is loaded.
    if (services.GetProvider<IInventoryService>()->GetItemCount(inventory, ResetItem) > 0) {
        RequestResetCommanderConfirmation();
        return;
    }
    const auto commander = Commander();
    OpenInventoryStore(services, commander ? commander->Entity() : nullptr, ConsumableTargetEntityType::Commander,
                       "category_commander", {}, ResetItem);
}

void CommanderEntityStoreProvider::RequestResetCommanderConfirmation() {
    auto& services = Services();
    const auto localization = services.GetProvider<ILocalizationService>();
    const auto database = services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto display = database->FindData<UIDisplayData>(ResetItem);
    // Display data without fields gives an empty item name, and the message is still shown.
    const auto fields = DisplaySource(display).DisplayFields;
    const String itemName = fields ? localization->Translate(fields->DisplayName) : String("");
    // The arguments are the amount and the item's name; the 1 matches the single item that
    // ResetCommanderExpertise uses up. The text is translated here because it takes arguments, and
    // is then passed on as plain text, whereas the title and the button labels are handed over as
    // keys.
    const String message = localization->Translate("txt_resetskills_body", {1, itemName});
    services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Layer = UILayerId::GlobalPopupLayer,
         .Title = "txt_resetskills_title",
         .Message = PopupText::Plain(message),
         .Options = {{"txt_btn_actionbuttons_cancel", [] {}, true}, {"txt_btn_reset", [self = Ref(this)] {
                                                                         // The popup can outlast the screen. The captured Ref
                                                                         // keeps the provider's memory valid, and IsDisposed
                                                                         // keeps a late click from acting on a provider that
                                                                         // has been shut down.
                                                                         if (!self->IsDisposed())
                                                                             self->ResetCommanderExpertise();
                                                                     }}}});
}

void CommanderEntityStoreProvider::ResetCommanderExpertise() {
    // Looked up again rather than captured when the popup opened, since the commander may have
    // changed or gone while the player was deciding.
    const auto commander = Commander();
    if (!commander) return;
    Services().GetProvider<IConsumableRequestsService>()->UseConsumable(
        ResetItem, ConsumableTargetEntityType::Commander, commander->EntityRef().EntityId().ToString(), {}, 1, [] {},
        [self = Ref(this)](const String& message) {
            // The answer can arrive after the screen has closed, so a disposed provider shows no
            // error.
            if (!self->IsDisposed()) self->ShowErrorPopup("txt_consumable_cant_use_title", message);
        });
}

void CommanderEntityStoreProvider::HandleBoostXPAction(std::string_view, const Values&) {
    const auto commander = Commander();
    // Opens the same store category as the reset does, but with the two boost categories as filter
    // and no particular item picked out.
    OpenInventoryStore(Services(), commander ? commander->Entity() : nullptr, ConsumableTargetEntityType::Commander,
                       "category_commander", {"commander_xp", "commander_buff"});
}

void CommanderEntityStoreProvider::ShowErrorPopup(const String& title, const String& message) {
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Layer = UILayerId::GlobalPopupLayer, .Title = PopupText(title), .Message = PopupText(message)});
}

// ---- CommanderListSlotModel

CommanderListSlotModel::CommanderListSlotModel(IServiceContext& services, String collectionName, int index,
                                               int unlockLevel, const Ref<RuntimeEntity>& commander,
                                               const Ref<RuntimeEntity>& building)
    : ModelBase(std::move(collectionName)), m_commander(commander), m_services(&services) {
    // An empty slot passes a default EntityId, so the "Commander" proxy exists from the start and
    // SetCommander can point it at a recruit later without the UI having to bind again.
    m_commanderModel = AddModel(services.GetProvider<ISharedModelService>()->GetEntityModelProxy<CommanderModel>(
        "Commander", commander ? commander->UniqueId() : EntityId()));
    m_unlockedAtLevelModel = Add<IntModel>("UnlockLevel", unlockLevel);
    m_lockedModel = Add<BoolModel>("Locked", true);
    Add<UIDisplayDataModel>("Building", DisplaySource(building ? building->Current<UIDisplayData>() : nullptr),
                            services);
    m_futureExpertiseModel = Add<ListModelCollection>("FutureExpertise", true);
    Add<IntModel>("Index", index);
    const auto instance = building ? building->Current<BuildingInstanceData>() : nullptr;
    // A slot that holds a commander is open whatever the building's level. An empty one compares
    // levels: with the building at level 4, a slot unlocked at 4 is open and one unlocked at 5 is
    // locked. A missing building counts as level 0.
    m_lockedModel->SetValue(!commander && (instance ? instance->Level : 0) < unlockLevel);
}

void CommanderListSlotModel::SetCommander(const Ref<RuntimeEntity>& commander) {
    if (commander) {
        // This overload redirects the existing proxy instead of making a new one, so bindings to
        // it stay valid. The preview of future expertise is then cleared, because the slot now has
        // a real commander to show.
        m_services.Lock()->GetProvider<ISharedModelService>()->GetEntityModelProxy<CommanderModel>(
            commander->UniqueId(), m_commanderModel);
        m_futureExpertiseModel->Clear();
        m_lockedModel->SetValue(false);
    }
    m_commander = commander;
}

void CommanderListSlotModel::SetRecruitmentData(const CommanderDefinitionData& recruitableCommanderDefinition) {
    // Trees that already match are left alone, which spares the UI a needless clear and rebuild.
    if (SkillTreeUtils::CheckSkillTreesMatch(recruitableCommanderDefinition.Expertise, *m_futureExpertiseModel)) return;
    m_futureExpertiseModel->Clear();
    SkillTreeUtils::BuildSkillTreeModels(*m_services.Lock(), recruitableCommanderDefinition.Expertise,
                                         *m_futureExpertiseModel);
}

// ---- CommanderListDataProvider

CommanderListDataProvider::CommanderListDataProvider() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The milliseconds within the current second are the seed, a value from 0 to 999: a clock at
    // 1234567 ms gives 567.
    m_random.seed(static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000));
}

// Turns the building's capacity table into one unlock level per slot, in ascending order. A level
// adds as many slots as its "commanders" capacity exceeds the best so far: capacities 0, 1, 1, 3
// at indices 0 to 3 give the unlock levels 1, 3, 3.
std::vector<int> CommanderListDataProvider::CommanderUnlockLevels(const BuildingItemCapacityTableData& table) {
    std::vector<int> unlocks;
    int64_t best = 0;
    for (size_t i = 0; i < table.Levels.size(); ++i) {
        // A missing entry or one without a "commanders" capacity counts as 0. Within an entry, the
        // first match decides.
        int64_t amount = 0;
        if (const auto& entry = table.Levels[i]) {
            for (const auto& capacity : entry->Capacities) {
                if (capacity->ItemCategory == "commanders") {
                    amount = capacity->Amount;
                    break;
                }
            }
        }
        // Equal or lower amounts add nothing and leave the best untouched, so a dip is not counted
        // again when the capacity recovers: 2, 1, 3 gives two slots at index 0 and one at index 2.
        // The check also keeps the difference positive before it is cast to size_t.
        if (amount <= best) continue;
        unlocks.insert(unlocks.end(), static_cast<size_t>(amount - best), static_cast<int>(i));
        best = amount;
    }
    return unlocks;
}

void CommanderListDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_commanderListModel = Add<ListModelCollection>("CommanderList", true);
    m_prospectiveCommander = AddModel(Make<RecruitableCommanderModel>(services, "Commander"));
    m_pickingAvatarModel = Add<BoolModel>("EditAvatar", false);
    m_avatarListModel = Add<ListModelCollection>("AvatarList", true);
    m_commanderProcessor = services.EntityManager()->GetProcessor<LocalPlayerCommanderProcessor>();
    if (m_commanderProcessor) {
        m_subscriptions.Add(m_commanderProcessor->CommanderUpdated,
                            Bind(this, &CommanderListDataProvider::OnCommanderUpdated));
    }

    // The slots are built for the building selected in the world. With no selection, or a
    // selection without a building definition or capacity table, the unlock list is empty and so
    // is the commander list.
    const auto building = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    const auto definition = building ? building->Current<BuildingDefinitionData>() : nullptr;
    const auto database = services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto table =
        definition ? database->FindData<BuildingItemCapacityTableData>(definition->ItemCapacity) : nullptr;
    const auto unlocks = table ? CommanderUnlockLevels(*table) : std::vector<int>();
    const auto commanders = CommanderUtils::GetCommanderEntities(services);
    for (size_t k = 0; k < unlocks.size(); ++k) {
        // Slots and commanders are paired by position: commander k goes into slot k. With 3
        // unlocks and 2 commanders, slots 0 and 1 are filled and slot 2 is open to recruitment.
        // UpdateNewlyRecruitedCommanderSlots relies on the filled slots coming first.
        const bool hasCommander = commanders && commanders->size() > k;
        auto slot = Make<CommanderListSlotModel>(services, "", static_cast<int>(k), unlocks[k],
                                                 hasCommander ? (*commanders)[k] : nullptr, building);
        if (!hasCommander) {
            const auto selection = FindCommanderSelectionForAcademyLevel(unlocks[k]);
            if (selection && !selection->Templates.empty()) {
                // An empty slot previews the skill trees of the first template offered at its
                // unlock level. If there is no selection, template or definition, the preview
                // stays empty.
                if (const auto recruit = database->FindData<CommanderDefinitionData>(selection->Templates.front())) {
                    slot->SetRecruitmentData(*recruit);
                }
            }
        }
        m_commanderListModel->Add(slot);
    }
    m_prospectiveCommander->CommanderNameModel()->AddActionListener(
        Bind(this, &CommanderListDataProvider::HandleSetName));
    m_actionRegistry->AddActionListener(SelectCommanderAction,
                                        Bind(this, &CommanderListDataProvider::HandleSelectCommanderAction));
    m_actionRegistry->AddActionListener(SelectAvatarAction,
                                        Bind(this, &CommanderListDataProvider::HandleSelectAvatarAction));
    m_actionRegistry->AddActionListener(PickAvatarAction,
                                        Bind(this, &CommanderListDataProvider::HandlePickAvatarAction));
    m_actionRegistry->AddActionListener(RecruitAction, Bind(this, &CommanderListDataProvider::HandleRecruitAction));
    // Nothing can be recruited until a slot is chosen; GotoRecruitCommander then sets the context
    // for the drawn candidate.
    m_actionRegistry->SetActionContext(RecruitAction, ActionContextValue::Invalid);
}

void CommanderListDataProvider::OnDispose() {
    if (m_actionRegistry) {
        m_actionRegistry->RemoveActionListener(SelectCommanderAction,
                                               Bind(this, &CommanderListDataProvider::HandleSelectCommanderAction));
        m_actionRegistry->RemoveActionListener(SelectAvatarAction,
                                               Bind(this, &CommanderListDataProvider::HandleSelectAvatarAction));
        m_actionRegistry->RemoveActionListener(PickAvatarAction,
                                               Bind(this, &CommanderListDataProvider::HandlePickAvatarAction));
        m_actionRegistry->RemoveActionListener(RecruitAction,
                                               Bind(this, &CommanderListDataProvider::HandleRecruitAction));
    }
    if (m_prospectiveCommander) {
        // The name model belongs to the prospective commander, so the listener is removed before
        // the base class disposes the provider.
        m_prospectiveCommander->CommanderNameModel()->RemoveActionListener(
            Bind(this, &CommanderListDataProvider::HandleSetName));
    }
    BraskUIDataProviderBase::OnDispose();
}

Ref<CommanderSelectionData> CommanderListDataProvider::FindCommanderSelectionForAcademyLevel(int level) const {
    const auto faction = Services().GetProvider<ILocalPlayerService>()->PlayerFactionConfig();
    if (!faction) return nullptr;
    return CommanderSelectionDataExtension::FindForAcademyLevel(faction->CommanderSelections(), level);
}

void CommanderListDataProvider::RandomizeProspectiveCommander(std::mt19937& rng,
                                                              const CommanderSelectionData& selection) {
    const auto draw = [&rng](const std::vector<String>& list) -> String {
        // An empty list has to be caught first: size() - 1 would wrap around to a huge value and
        // the index would be out of range. With 3 entries the bounds are 0 and 2, both included.
        if (list.empty()) return String("");
        std::uniform_int_distribution<size_t> position(0, list.size() - 1);
        return list[position(rng)];
    };
    // The three draws share one generator, so their order is part of the result: for the same
    // seed, swapping them gives another candidate.
    const String name = draw(selection.Names);
    const String avatar = draw(selection.Avatars);
    const String commanderTemplate = draw(selection.Templates);
    // The avatars on offer depend on the selection, so the list is rebuilt for each candidate and
    // does not pile up when several slots are visited.
    m_avatarListModel->Clear();
    auto& services = Services();
    for (size_t i = 0; i < selection.Avatars.size(); ++i) {
        m_avatarListModel->Add(Make<AvatarModel>(services, fmt::format("Avatar_{}", i), selection.Avatars[i]));
    }
    m_prospectiveCommander->SetCommanderName(name);
    m_prospectiveCommander->SetAvatar(avatar);
    m_prospectiveCommander->SetRace("");
    m_prospectiveCommander->SetTemplate(commanderTemplate);
}

void CommanderListDataProvider::GotoRecruitCommander(int unlockLevel) {
    // Without a selection for this level the prospective commander stays as it was. The context is
    // refreshed either way, before the recruitment screen opens.
    if (const auto selection = FindCommanderSelectionForAcademyLevel(unlockLevel)) {
        RandomizeProspectiveCommander(m_random, *selection);
    }
    UpdateRecruitActionContext();
    Navigate(Services(), "advance");
}

void CommanderListDataProvider::UpdateRecruitActionContext() {
    // A running recruitment takes precedence over validity, so the button keeps spinning and does
    // not turn valid when the name or avatar is edited meanwhile.
    const auto value = m_prospectiveCommander->IsBeingRecruited() ? ActionContextValue::Spinning
                                                                  : ValidIf(m_prospectiveCommander->IsRecruitValid());
    m_actionRegistry->SetActionContext(RecruitAction, value);
}

int CommanderListDataProvider::GetCommanderSlotsWithCommanderModel() const {
    int count = 0;
    for (const auto& item : m_commanderListModel->GetIndexedModels()) {
        const auto slot = item.As<CommanderListSlotModel>();
        if (slot && slot->Commander()) ++count;
    }
    return count;
}

void CommanderListDataProvider::HandleSelectCommanderAction(std::string_view, const Values& actionParams) {
    const auto slot = UIActionUtils::GetModelFromActionWithKeyParams<CommanderListSlotModel>(actionParams);
    if (!slot) return;
    // An empty slot leads to recruitment, a filled one to the commander's details.
    if (!slot->Commander()) {
        GotoRecruitCommander(slot->UnlockLevel());
        return;
    }
    auto& services = Services();
    // Stored before navigating, so the entity is in place when the details screen looks for it.
    services.GetProvider<IEntityStoreService>()->StoreEntity("Commander", slot->Commander()->UniqueId());
    Navigate(services, "open_commander_details");
}

void CommanderListDataProvider::HandleSelectAvatarAction(std::string_view, const Values&) {
    m_pickingAvatarModel->SetValue(true);
}

void CommanderListDataProvider::HandlePickAvatarAction(std::string_view, const Values& actionParams) {
    const auto avatar = UIActionUtils::GetModelFromActionWithKeyParams<AvatarModel>(actionParams);
    if (!avatar) return;
    m_pickingAvatarModel->SetValue(false);
    m_prospectiveCommander->SetAvatar(avatar->Avatar());
    UpdateRecruitActionContext();
}

void CommanderListDataProvider::HandleSetName(const Ref<ModelBase>&, std::string_view, const Values&) {
    UpdateRecruitActionContext();
}

void CommanderListDataProvider::HandleRecruitAction(std::string_view, const Values&) {
    Services().GetProvider<IPlayerRequestService>()->RecruitCommander(m_prospectiveCommander->Template(),
                                                                      m_prospectiveCommander->CommanderName(), "race?",
                                                                      m_prospectiveCommander->Avatar());
    // Besides making the button spin, the flag tells OnCommanderUpdated to look for the new
    // commander; without it the update would be ignored and the slot would stay empty.
    m_prospectiveCommander->SetIsBeingRecruited(true);
    UpdateRecruitActionContext();
    Navigate(Services(), "back");
}

void CommanderListDataProvider::OnCommanderUpdated() {
    // The event can fire for other changes to the commanders too. Just while a recruitment is
    // pending, and when there are more commanders than filled slots, is there a slot to fill;
    // otherwise the flag stays set and the next update is awaited.
    if (!m_prospectiveCommander->IsBeingRecruited()) return;
    const auto commanders = CommanderUtils::GetCommanderEntities(Services());
    if (!commanders) return;
    const int filled = GetCommanderSlotsWithCommanderModel();
    if (filled < CountOf(*commanders)) UpdateNewlyRecruitedCommanderSlots(*commanders, filled);
}

void CommanderListDataProvider::UpdateNewlyRecruitedCommanderSlots(const EntityList& commanders,
                                                                   int numSlotsWithCommanderEntities) {
    m_prospectiveCommander->SetIsBeingRecruited(false);
    // Continues after the filled slots, assuming that they come first and that new commanders are
    // appended to the list. With 2 filled slots and 3 commanders, slot 2 gets commander 2. The
    // loop stops at the shorter of the two lists, so commanders beyond the last slot are left out.
    for (int p = numSlotsWithCommanderEntities; p < m_commanderListModel->Count() && p < CountOf(commanders); ++p) {
        m_commanderListModel->Item(p).CastTo<CommanderListSlotModel>()->SetCommander(
            commanders[static_cast<size_t>(p)]);
    }
}

// ---- UnitModListEntryModel

UnitModListEntryModel::UnitModListEntryModel(String modelName, IServiceContext& services, const String& modName)
    : ModelBase(std::move(modelName)), m_services(&services) {
    m_modModel = AddModel(Make<UnitModificationModel>(services, "FlagshipMod", modName));
    m_canBeEquippedModel = Add<BoolModel>("ModCanBeEquipped", false);
    m_isEquipped = Add<BoolModel>("ModIsEquipped", false);
    m_equippedByCommanderModel = AddModel(
        services.GetProvider<ISharedModelService>()->GetEntityModelProxy<CommanderModel>("Commander", EntityId()));
}

void UnitModListEntryModel::SetEquippedByCommander(const EntityId& commanderEntityId) {
    m_services.Lock()->GetProvider<ISharedModelService>()->GetEntityModelProxy<CommanderModel>(
        commanderEntityId, m_equippedByCommanderModel);
    // The entry counts as equipped once the commander's model has been resolved. The flag is only
    // ever raised here, so an entry is made anew rather than reused for an unequipped
    // modification.
    if (m_equippedByCommanderModel->ReferencedModel()) m_isEquipped->SetValue(true);
}

// ---- UnitModListDataProvider

void UnitModListDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    const auto modList = Add<NamedModelCollection>("ModList");
    // The list must exist before the type is set, since loading clears and fills it.
    m_selectedModsList = modList->Add<ListModelCollection>("Selected", true);
    SetModificationType(UnitModificationType::Armament);
}

void UnitModListDataProvider::SetModificationTypeAndCommanderLevel(UnitModificationType type, int commanderLevel) {
    // Rebuilds the list from nothing: spare modifications from the inventory, then those fitted to
    // flagships. Sorting comes last so that both sources are merged into one order.
    m_selectedModsList->Clear();
    LoadUnitModsFromInventory(type, commanderLevel);
    LoadUnitModsFromFlagships(type);
    m_selectedModsList->Sort(&UnitModListDataProvider::Compare);
}

void UnitModListDataProvider::LoadUnitModsFromInventory(UnitModificationType type, int commanderLevel) {
    auto& services = Services();
    const auto inventory = services.GetProvider<ILocalPlayerService>()->InventoryId();
    for (const auto& mod :
         services.GetProvider<IInventoryService>()->GetModificationsInInventoryForType(inventory, type)) {
        // One entry per piece, not per stack: an amount of 3 gives three entries.
        for (int64_t i = 0; i < mod->Amount; ++i) {
            auto entry = Make<UnitModListEntryModel>("", services, mod->Item);
            const int64_t internalLevel = entry->GetUnitModificationModel()->GetInternalLevel();
            // The commander's level has to reach the modification's internal level: at level 5, a
            // modification of internal level 5 can be equipped and one of 6 cannot.
            entry->SetCanBeEquipped(static_cast<int64_t>(commanderLevel) >= internalLevel);
            m_selectedModsList->Add(entry);
        }
    }
}

void UnitModListDataProvider::LoadUnitModsFromFlagships(UnitModificationType type) {
    auto& services = Services();
    const auto player = services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto commanders = player ? player->Current<LocalPlayerCommandersData>() : nullptr;
    if (!commanders) return;
    for (const auto& commander : commanders->AllCommanders) {
        const auto flagship = commander ? commander->Current<FlagshipSummaryData>() : nullptr;
        if (!flagship) continue;
        for (const auto& slot : flagship->ModSlotSummaries) {
            // Empty slots and slots of another type are passed over. CanBeEquipped is not set for
            // these entries and keeps its initial false, so they sort after the inventory pieces
            // that can be equipped.
            if (!slot || slot->ModSlotType != type || slot->EquippedMod.IsNullOrEmpty()) continue;
            auto entry = Make<UnitModListEntryModel>("", services, slot->EquippedMod);
            entry->SetEquippedByCommander(commander->UniqueId());
            m_selectedModsList->Add(entry);
        }
    }
}

// A negative result puts x first. Entries that can be equipped lead, then the higher level, then
// the definition name, so an equippable level 2 comes before a level 9 that cannot be equipped.
// Models of another type in the list make it throw.
int UnitModListDataProvider::Compare(const Ref<ModelBase>& x, const Ref<ModelBase>& y) {
    const auto left = x.As<UnitModListEntryModel>();
    const auto right = y.As<UnitModListEntryModel>();
    if (!left || !right) throw ArgumentError("Can only compare UnitModListEntryModel");
    if (left->CanBeEquipped() != right->CanBeEquipped()) return left->CanBeEquipped() ? -1 : 1;
    const int64_t levelLeft = left->GetUnitModificationModel()->GetLevel();
    const int64_t levelRight = right->GetUnitModificationModel()->GetLevel();
    if (levelLeft != levelRight) return levelLeft > levelRight ? -1 : 1;
    return Brask::Compare(std::string_view(left->GetUnitModificationModel()->GetDefinitionName().View()),
                          std::string_view(right->GetUnitModificationModel()->GetDefinitionName().View()));
}

}  // namespace Brask

/*
 * Lets the player choose how much of each permitted resource to give, shows the tax and the
 * expected arrival, and sends the gift after a confirmation. Initialize builds one stack for each
 * resource type in the alliance settings. The add, remove and set actions change a stack's amount
 * and end in Recompute, which works out totals, taxes, soft limits and the state of the actions.
 * Confirm opens a popup whose yes button calls Send, which reads the amounts back from the stacks.
 * m_assignedUnits runs parallel to the stacks by index and supplies the resource names.
 */
#include "screens/store/resource_gifting_provider.h"

#include "components/definitions/constants.h"
#include "components/definitions/presentation.h"
#include "components/messages/inventory.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "screens/shared/profile/models/player_model.h"
#include "server_api/requests/i_alliance_requests_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "ui/binding/models/image_models.h"
#include "world_rules/resource_gift_reckoning.h"

namespace Brask {

namespace {

// Null means there is nothing to tell the player. That covers success and any outcome not listed,
// so a new error outcome needs its own case to be shown.
const char* OutcomeMessage(ResourceGiftSendResultData::ResourceGiftOutcomeEnum outcome) {
    using enum ResourceGiftSendResultData::ResourceGiftOutcomeEnum;
    switch (outcome) {
        case InsufficientResources: return "txt_err_InsufficientResources";
        case PlayerNotInAlliance: return "txt_err_PlayerNotInAlliance";
        case TargetNotInAlliance: return "txt_err_TargetNotInAlliance";
        case CannotGiftSelf: return "txt_err_CannotGiftSelf";
        case ExceedsResourceMax: return "txt_err_ExceedsResourceMax";
        case InvalidGiftType: return "txt_err_InvalidGiftType";
        case GiftingDisabled: return "txt_err_GiftingDisabled";
        case RequirementsNotMet: return "txt_err_RequirementsNotMet";
        default: return nullptr;
    }
}

/// Reaches the player after the screen has closed: it holds the services, not the screen.
void ShowGiftError(const WeakRef<IServiceContext>& services, const char* message) {
    // If the services are gone or offer no popups, the error is dropped silently.
    const auto context = services.Lock();
    const auto popups = context ? context->TryGetServiceProvider<IUIPopupService>() : nullptr;
    if (!popups) return;
    popups->ActivateGenericMessageBox({.Title = "txt_err_SendResourcesTitle",
                                       .Message = message,
                                       .ShowCloseButton = false,
                                       .Options = {GenericMessageBoxOption::Ok(nullptr)}});
}

}  // namespace

ResourceStackModel::ResourceStackModel(String resourceName, int64_t available, int64_t assigned,
                                       IServiceContext& services)
    : NamedModelCollection("AssignedUnitModel"), m_resourceName(std::move(resourceName)) {
    // Holdings are counted in 64 bits but the amount model is filled with ints, so 3,000,000,000
    // held gives a maximum of 2,147,483,647.
    const int max = ToInt(std::min<int64_t>(available, std::numeric_limits<int32_t>::max()));
    m_amounts = AddModel(Make<SoftBoundedNumberModel>("Amounts", Value(0), Value(max), Value(ToInt(assigned))));
    m_amounts->SetSoftMinValue(Value(0));
    m_amounts->SetSoftMaxValue(Value(max));
    // Recompute looks up Tax, AfterTax and Amounts by these names and throws when one is missing,
    // so a rename has to be made in both places.
    Add<LongModel>("Tax", 0);
    Add<LongModel>("AfterTax", 0);
    // A resource without a template still gets its amounts and taxes, but no Name or Image.
    if (const auto resource = services.EntityManager()->EntityTemplateProvider()->GetTemplate(m_resourceName)) {
        const auto display = resource->Current<UIDisplayData>();
        auto name = Add<StringModel>(
            "Name", display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName : String(""));
        name->SetRequiresLocalization(true);
        AddModel(UIDisplayDataImageModel::Create("Image", display));
    }
    // Starting values only: Recompute sets both actions from the amounts and limits.
    SetActionContextValue("AddToGift", ActionContextValue::Valid);
    SetActionContextValue("RemoveFromGift", ActionContextValue::Valid);
}

void ResourceStackModel::SetAmount(int64_t amount) {
    const int value = ToInt(amount);
    m_amounts->SetRange(Value(0), Value(value), Value(value));
    // The soft maximum is moved along with the range. Otherwise the limit from an earlier amount
    // would stay in force.
    m_amounts->SetSoftMaxValue(Value(value));
}

// The services are held weakly, so this list does not keep them alive. SetUnits does nothing once
// they are gone.
ResourceGiftingUnitModel::ResourceGiftingUnitModel(String name, IServiceContext& services)
    : ListModelCollection(std::move(name), true), m_services(&services) {}

// Both lists are read by the same index and the length of `available` decides the count, so
// `assigned` needs an entry for each of its items.
void ResourceGiftingUnitModel::SetUnits(const std::vector<Ref<ItemWithAmountData>>& available,
                                        const std::vector<Ref<ItemWithAmountData>>& assigned) {
    const auto services = m_services.Lock();
    if (!services) return;
    // The first callback updates a stack that is already there, the second builds a new one.
    SetRange<ResourceStackModel>(
        CountOf(available),
        [&](const Ref<ResourceStackModel>& stack, int i) { stack->SetAmount(At(assigned, i)->Amount); },
        [&](int i) {
            return Make<ResourceStackModel>(At(available, i)->Item, At(available, i)->Amount, At(assigned, i)->Amount,
                                            *services);
        });
}

void ResourceGiftingProvider::Describe(Fields<ResourceGiftingProvider>& fields) {
    fields.Inject("ResourceGiftRecipientPlayer", &ResourceGiftingProvider::RecipientPlayer, Injection::Required);
}

void ResourceGiftingProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Without a recipient m_player stays null, and Confirm then puts an empty name into its
    // message.
    if (!RecipientPlayer.IsNullOrEmpty()) {
        m_recipientId = EntityId(RecipientPlayer);
        m_player = AddModel(services.GetProvider<ISharedModelService>()->GetPlayerModelProxy("Player", m_recipientId));
    }
    m_settings = services.GetProvider<ISharedConstantsService>()->AllianceSettings();
    // Missing settings give a limit and tax of 0 and, further down, no permitted types, so the
    // screen opens without stacks.
    m_giftMax = m_settings ? m_settings->MaxResourceGiftTotal : 0;
    const float tax = m_settings ? m_settings->ResourceGiftTax : 0;
    Add<IntModel>("ResourceTransferMax", m_giftMax);
    m_total = Add<LongModel>("ResourceTransferTotal", 0);
    m_taxTotal = Add<LongModel>("ResourceTaxTotal", 0);
    m_afterTaxTotal = Add<LongModel>("ResourceAfterTaxTotal", 0);
    // The tax is a fraction and is shown as a whole percentage: 0.25 becomes 25, and the cast
    // drops any decimals.
    Add<LongModel>("TaxPercent", static_cast<int64_t>(tax * 100));
    m_overSizeLimit = Add<BoolModel>("OverSizeLimit", false);

    std::vector<Ref<ItemWithAmountData>> available;
    const auto inventory = services.GetProvider<IInventoryService>();
    const auto inventoryId = services.GetProvider<ILocalPlayerService>()->InventoryId();
    // Each pass adds one entry to both lists, which keeps them parallel. A type the player holds
    // none of still gets its stack, with a maximum of 0.
    for (const auto& name : m_settings ? m_settings->AllowedResourceGiftTypes : std::vector<String>{}) {
        auto held = Make<ItemWithAmountData>();
        held->Item = name;
        held->Amount = inventory->GetItemCount(inventoryId, name.Str());
        available.push_back(held);
        auto none = Make<ItemWithAmountData>();
        none->Item = name;
        none->Amount = 0;
        m_assignedUnits.push_back(none);
    }
    m_assignedResources = Make<ResourceGiftingUnitModel>("AssignedResources", services);
    m_assignedResources->SetUnits(available, m_assignedUnits);
    // Sending stays blocked until Recompute finds a gift that may be sent.
    m_assignedResources->SetActionContextValue("SendResources", ActionContextValue::Invalid);
    AddModel(m_assignedResources);
    HandleAction("AddToGift", Bind(this, &ResourceGiftingProvider::AddToGift));
    HandleAction("RemoveFromGift", Bind(this, &ResourceGiftingProvider::RemoveFromGift));
    HandleAction("Set", Bind(this, &ResourceGiftingProvider::SetAmount));
    // Bound to the list model, unlike the actions above, because it concerns the gift as a whole
    // and not one stack.
    HandleAction("SendResources", m_assignedResources, Bind(this, &ResourceGiftingProvider::Confirm));
    // Has to exist before the request below, whose answer writes to it.
    m_eta = Add<StringModel>("Eta", "");

    // Without the alliance service, or without an arrival time in the answer, Eta stays empty and
    // the rest of the screen works.
    if (const auto alliances = services.TryGetServiceProvider<IAllianceRequestsService>()) {
        alliances->GetGiftETA(
            RecipientPlayer,
            [self = Ref(this)](const Ref<ResourceGiftETAResultData>& answer) {
                // The callback holds a reference, so the provider outlives a closed screen until
                // the answer comes. The disposed test then keeps it from touching the services and
                // models.
                if (self->IsDisposed() || !answer || !IsSet(answer->ArrivalTime)) return;
                const auto clock = self->Services().GetProvider<ITimeProvider>();
                self->m_eta->SetValue(clock->TimeRemainingString(TimeStamp(answer->ArrivalTime)));
            },
            nullptr);
    }
    Recompute();
}

// Works in two passes: the first adds up the whole gift, the second sets the limits of each stack.
// The limits cannot be set in the first pass, since the stacks still to come would not be counted.
void ResourceGiftingProvider::Recompute() {
    // Built afresh on each call, so totals depend only on the current amounts and not on the steps
    // that led there.
    ResourceGiftReckoning gift(m_settings ? m_settings->ResourceGiftTax : 0, m_giftMax);
    std::vector<std::pair<Ref<ResourceStackModel>, int>> stacks;
    for (int i = 0; i < m_assignedResources->Count(); ++i) {
        const auto stack = m_assignedResources->Item(i).As<ResourceStackModel>();
        if (!stack) continue;
        const auto amounts = stack->TryGetModel<SoftBoundedNumberModel>("Amounts");
        if (!amounts) throw InvalidOperationError("Could not get amounts model from assigned units");
        const auto taxModel = stack->TryGetModel<LongModel>("Tax");
        if (!taxModel) throw InvalidOperationError("Could not get tax model from assigned units");
        const auto afterTax = stack->TryGetModel<LongModel>("AfterTax");
        if (!afterTax) throw InvalidOperationError("Could not get after tax model from assigned units");
        const int current = amounts->AsInt();
        // Add counts the amount into the totals and returns the tax on this stack. With 200 chosen
        // and a tax of 50, the stack shows 150 after tax.
        const int64_t stackTax = gift.Add(current);
        taxModel->SetValue(stackTax);
        afterTax->SetValue(current - stackTax);
        stacks.emplace_back(stack, current);
    }
    m_total->SetValue(gift.Total());
    m_taxTotal->SetValue(gift.Tax());
    m_afterTaxTotal->SetValue(gift.AfterTax());
    m_overSizeLimit->SetValue(gift.IsOverLimit());
    m_assignedResources->SetActionContextValue(
        "SendResources", gift.IsSendable() ? ActionContextValue::Valid : ActionContextValue::Invalid);
    for (const auto& [stack, current] : stacks) {
        const auto& amounts = stack->Amounts();
        // The lower of two limits applies: what the gift still allows this stack, and what the
        // player holds. If the gift allows 300 and 120 are held, the soft maximum is 120, and
        // adding is blocked from there on.
        const int softMax = ToInt(std::min<int64_t>(gift.MostFor(current), amounts->Max->AsLong()));
        amounts->SetSoftMaxValue(Value(softMax));
        stack->SetActionContextValue("AddToGift",
                                     current >= softMax ? ActionContextValue::Invalid : ActionContextValue::Valid);
        // Removing is blocked once the amount is down to the soft minimum, which the stack sets to
        // 0.
        stack->SetActionContextValue("RemoveFromGift", amounts->SoftMin->AsInt() >= current
                                                           ? ActionContextValue::Invalid
                                                           : ActionContextValue::Valid);
    }
}

ActionResult ResourceGiftingProvider::ChangeGift(const Ref<ModelBase>& model, int step) {
    const auto stack = model.As<ResourceStackModel>();
    // An action on some other kind of model is passed on, so that another handler may take it.
    if (!stack) return ActionResult::PassOn;
    const auto& amounts = stack->Amounts();
    const int current = amounts->AsInt();
    // This test uses the hard maximum, the amount held. The clamp below deals with the bounds
    // after the step. At either end the amount stays as it is, yet the action counts as handled.
    if (step > 0 && current < amounts->Max->AsInt()) {
        amounts->SetCurrentValue(Value(current + step));
    } else if (step < 0 && current > 0) {
        amounts->SetCurrentValue(Value(current + step));
    }
    amounts->ClampCurrentToBounds();
    Recompute();
    return ActionResult::Handled;
}

ActionResult ResourceGiftingProvider::SetAmount(const DataAction& action) {
    if (action.Params.empty()) return ActionResult::PassOn;
    for (int i = 0; i < m_assignedResources->Count(); ++i) {
        const auto each = m_assignedResources->Item(i).As<ResourceStackModel>();
        // The action carries the amount model and not its stack, so the stack is found by
        // comparing object identity.
        if (!each || action.Model.Get() != each->Amounts().Get()) continue;
        // The requested number can lie outside the range, so it is clamped before Recompute reads
        // it.
        each->Amounts()->SetCurrentValue(Value(ToInt(action.Params[0].ToInt64())));
        each->Amounts()->ClampCurrentToBounds();
        Recompute();
        return ActionResult::Handled;
    }
    return ActionResult::PassOn;
}

void ResourceGiftingProvider::Confirm() {
    auto& services = Services();
    // The player model may not be there yet, in which case the message is built with an empty name
    // instead of being held back.
    const auto player = m_player ? m_player->TryCastReferencedModel<PlayerModel>() : nullptr;
    const String name = player ? player->DisplayName() : String("");
    // The player's own name is text, not markup: the message is shown as it is translated.
    const String message = services.GetProvider<ILocalizationService>()->Translate(
        "txt_message_sendresources_confirm_body", {name, m_eta->AsString()});
    // The yes button holds a reference to the provider, which keeps it alive for Send while the
    // popup is open. The no button changes nothing, so the chosen amounts remain.
    services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Layer = UILayerId::LocalPopupLayer,
         .Title = "txt_message_sendresources_confirm_header",
         .Message = PopupText::Plain(message),
         .ShowCloseButton = false,
         .Options = {{"txt_btn_yes", [self = Ref(this)] { self->Send(); }}, {"txt_btn_no", [] {}}}});
}

void ResourceGiftingProvider::Send() {
    std::vector<Ref<ItemWithAmountData>> gift;
    for (int i = 0; i < m_assignedResources->Count(); ++i) {
        const auto stack = m_assignedResources->Item(i).As<ResourceStackModel>();
        const int current = stack ? stack->Amounts()->AsInt() : 0;
        // Stacks with nothing chosen are left out of the request.
        if (current <= 0) continue;
        auto item = Make<ItemWithAmountData>();
        // The name comes from the parallel list and the amount from the stack. The amounts in
        // m_assignedUnits stay at the 0 they were created with.
        item->Item = At(m_assignedUnits, i)->Item;
        item->Amount = current;
        gift.push_back(item);
    }
    auto& services = Services();
    // Both callbacks capture the services weakly and not this provider, since the menu is asked to
    // close right after the request is made.
    const WeakRef<IServiceContext> context(&services);
    services.GetProvider<IAllianceRequestsService>()->SendGift(
        RecipientPlayer, gift,
        [context](const Ref<ResourceGiftSendResultData>& answer) {
            // A missing answer shows no message here. The second callback reports a failed
            // request.
            if (const char* message = answer ? OutcomeMessage(answer->ResourceGiftOutcome) : nullptr) {
                ShowGiftError(context, message);
            }
        },
        [context](const Ref<Engine::HttpRequest>&) { ShowGiftError(context, "txt_err_send_resource_error"); });
    // Closes without waiting for the answer, so a refusal appears as a popup over whatever is open
    // by then.
    services.GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
}

}  // namespace Brask

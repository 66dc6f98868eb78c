/*
 * Backs one row of the store list, along with the filters and the comparer that choose and order
 * such rows. The constructor parks its inputs in m_initializationData; LazyInitialize later moves
 * them into bindable sub-models and empties that optional. Getters and setters therefore work on
 * the parked data before that point and on the sub-models after it. Filtering and sorting read
 * names, tags, sort value, cost, amount and highlight without forcing a build. Bind and unbind
 * hooks separately record how long the entry stays on screen.
 */
#include "screens/store/inventory_store_item_model.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/presentation.h"
#include "components/definitions/shared.h"
#include "core/numbers.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "screens/shared/base/rarity.h"
#include "screens/shared/profile/models/amount_models.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/store/item_meta_info_model.h"
#include "screens/store/offer_data_model.h"

namespace Brask {

bool HasTag(const Ref<UICustomTagsData>& tags, std::string_view key) {
    if (!tags) return false;
    return std::ranges::any_of(tags->TagElements, [&](const auto& element) { return element && element->Key == key; });
}

InventoryStoreItemModel::InventoryStoreItemModel(String modelName, EntityId itemStackId, int64_t amount,
                                                 Ref<UIDisplayData> displayData, Ref<UICustomModelsData> customModels,
                                                 Ref<UICustomTagsData> tags, Ref<ItemWithAmountData> cost,
                                                 IServiceContext& services, Ref<ConsumableData> consumable,
                                                 Ref<Offer> offer, RarityIdentifier rarity)
    : LazilyInitializedModelBase(std::move(modelName)),
      ItemStackEntityId(std::move(itemStackId)),
      ConsumableDefinition(std::move(consumable)),
      m_services(&services),
      m_definitionDatabase(services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase()),
      m_universeTimeProvider(services.GetProvider<ITimeProvider>()),
      m_customtags(std::move(tags)) {
    // A filled optional means the sub-models are not built yet. HasMetaInfo stays false until
    // UpdateTimes supplies times.
    m_initializationData = InitializationData{.ItemAmount = amount,
                                              .DisplayData = std::move(displayData),
                                              .CustomModelsData = std::move(customModels),
                                              .CostData = std::move(cost),
                                              .Offer = std::move(offer),
                                              .Rarity = std::move(rarity)};
    // The template type is picked out here rather than in LazyInitialize because UITemplateType
    // answers without building anything. The first TemplateType key wins; with none, the default
    // stays.
    if (const auto& custom = m_initializationData->CustomModelsData) {
        for (const auto& key : custom->CustomKeys) {
            if (key && key->Key == "TemplateType") {
                m_uiTemplateType = key->Value;
                break;
            }
        }
    }
    m_bindHooks.Add(OnBind, Bind(this, &InventoryStoreItemModel::ItemIsSeen));
    m_bindHooks.Add(OnUnbind, Bind(this, &InventoryStoreItemModel::ItemIsUnseen));
}

void InventoryStoreItemModel::OnDispose() {
    LazilyInitializedModelBase::OnDispose();
    // The hooks are bound to this object, so they are cleared to stop bind events from reaching a
    // disposed entry.
    m_bindHooks.Clear();
}

void InventoryStoreItemModel::LazyInitialize() {
    if (!m_initializationData) return;
    const auto services = m_services.Lock();
    // Leaving before the data is moved keeps it intact, so accessors can still answer from it when
    // the service context is gone.
    if (!services) return;
    auto data = std::move(*m_initializationData);
    // Moving the contents out leaves the optional filled, so it needs this reset; otherwise
    // getters would read the emptied data and a second call would build everything again.
    m_initializationData.reset();

    if (data.Offer) m_offerModel = AddModel(Make<OfferDataModel>(data.Offer, *services, "Offer"));
    m_amountOwned = Make<LongModel>("Count", data.ItemAmount);
    m_selected = Make<BoolModel>("IsSelected", false);
    m_highlighted = Make<BoolModel>("IsHighlighted", false);
    m_metaInfoModel = Make<ItemMetaInfoModel>(*services, "Meta");
    // The times must go in before IsNew is read below, because the meta model starts out as not
    // new. An entry without recorded times, or with an amount of 0, therefore starts as not new.
    if (data.HasMetaInfo) {
        m_metaInfoModel->UpdateTimes(data.NowSecs, data.GrantedAtSecs, data.SeenAtSecs, data.ExpiresAtSecs,
                                     data.ExpireDurationSecs);
    }
    m_new = Make<BoolModel>("IsNew", data.ItemAmount > 0 && m_metaInfoModel->IsNew());
    m_isConsumable = Make<BoolModel>("IsConsumable", ConsumableDefinition != nullptr);
    m_displayDataModel = Make<UIDisplayDataModel>("DisplayData", DisplaySource(data.DisplayData), *services);
    m_customModel = Make<UICustomDataModel>("Custom", data.CustomModelsData);
    const auto rarities = services->TryGetServiceProvider<IRarityService>();
    // Without a rarity service this is null: HasRarity becomes false, yet the Rarity proxy is
    // still created and added.
    const auto rarity = rarities ? rarities->GetRarityModel(data.Rarity) : nullptr;
    m_hasRarity = Make<BoolModel>("HasRarity", rarity != nullptr);
    m_rarityModel = ProxyModel::Create("Rarity", rarity);
    m_hasCost = Make<BoolModel>("HasCost", data.CostData != nullptr);
    if (data.CostData) m_costModel = AddModel(Make<ItemWithAmountModel>("Cost", data.CostData, m_definitionDatabase));
    AddModel(m_amountOwned);
    AddModel(m_selected);
    AddModel(m_highlighted);
    AddModel(m_new);
    AddModel(m_isConsumable);
    AddModel(m_hasRarity);
    AddModel(m_hasCost);
    AddModel(m_displayDataModel);
    AddModel(m_customModel);
    AddModel(m_metaInfoModel);
    AddModel(m_rarityModel);
}

int64_t InventoryStoreItemModel::GetAmountOwned() const {
    // The live model comes first, then the parked amount, then 0. UpdateCount follows the same
    // order, so a count written before building becomes the starting value of Count.
    return m_amountOwned ? m_amountOwned->Get() : m_initializationData ? m_initializationData->ItemAmount : 0;
}

void InventoryStoreItemModel::UpdateCount(int64_t count) {
    if (m_amountOwned) {
        m_amountOwned->SetValue(count);
    } else if (m_initializationData) {
        m_initializationData->ItemAmount = count;
    }
}

Ref<ItemWithAmountData> InventoryStoreItemModel::GetCost() const {
    if (m_initializationData) return m_initializationData->CostData;
    return m_costModel ? m_costModel->ItemWithAmount() : nullptr;
}

void InventoryStoreItemModel::SetCost(Ref<ItemWithAmountData> cost) {
    // HasCost does not exist before LazyInitialize, which derives it from the parked cost. Once it
    // exists it has to change together with the cost.
    if (m_hasCost) m_hasCost->SetValue(cost != nullptr);
    if (m_initializationData) {
        m_initializationData->CostData = std::move(cost);
    } else if (m_costModel) {
        m_costModel->SetItemWithAmount(std::move(cost));
    } else {
        // Reached when the entry was built without a cost, so there is no Cost model to update
        // yet.
        m_costModel = AddModel(Make<ItemWithAmountModel>("Cost", std::move(cost), m_definitionDatabase));
    }
}

String InventoryStoreItemModel::GetDisplayName() {
    if (m_displayDataModel) return m_displayDataModel->DisplayName();
    const auto& display = m_initializationData ? m_initializationData->DisplayData : nullptr;
    return display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName : String();
}

int InventoryStoreItemModel::GetSortValue() {
    if (m_customModel) {
        const auto value = m_customModel->TryGetModel<IntModel>("SortValue");
        return value ? value->Get() : 0;
    }
    const auto& custom = m_initializationData ? m_initializationData->CustomModelsData : nullptr;
    if (!custom) return 0;
    for (const auto& key : custom->CustomKeys) {
        if (!key || key->Key != "SortValue") continue;
        int value = 0;
        const std::string_view text = key->Value.Str();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must parse: "12" gives 12, while "12a" stops early, and empty text or a
        // number too large for int gives an error code. Each of these throws, and the exception
        // passes through Compare when the list is sorted by value.
        if (error != std::errc() || end != text.data() + text.size()) {
            throw Error(std::string("The store entry ") + Name().Str() +
                        " has a SortValue that is not a whole number: " + key->Value.Str());
        }
        return value;
    }
    return 0;
}

Ref<UICustomDataModel> InventoryStoreItemModel::CustomModel() {
    // Custom models exist only after building, so asking for one builds the whole entry. The
    // result is still null if building could not go ahead.
    RequestLazyInitialization();
    return m_customModel;
}

bool InventoryStoreItemModel::ContainsTag(std::string_view tag) const {
    return HasTag(m_customtags, tag);
}

bool InventoryStoreItemModel::ContainsFlag(std::string_view tag) const {
    if (!m_customtags) return false;
    return std::ranges::any_of(m_customtags->TagElements, [&](const auto& element) {
        return element && element->Key == tag && element->Type == UITagType::Flag;
    });
}

bool InventoryStoreItemModel::IsHighlighted() const {
    // Does not trigger building, so sorting by highlight stays cheap; an unbuilt entry counts as
    // not highlighted.
    return m_highlighted && m_highlighted->AsBool();
}

void InventoryStoreItemModel::Highlight() {
    // The flag lives only in a sub-model and has no parked counterpart, so the entry must be built
    // before there is anything to set. The same holds for Unhighlight, Select and Deselect.
    RequestLazyInitialization();
    if (m_highlighted) m_highlighted->SetValue(true);
}

void InventoryStoreItemModel::Unhighlight() {
    RequestLazyInitialization();
    if (m_highlighted) m_highlighted->SetValue(false);
}

void InventoryStoreItemModel::Select() {
    RequestLazyInitialization();
    if (m_selected) m_selected->SetValue(true);
}

void InventoryStoreItemModel::Deselect() {
    RequestLazyInitialization();
    if (m_selected) m_selected->SetValue(false);
}

void InventoryStoreItemModel::UpdateTimes(int64_t nowSecs, int64_t grantedAtSecs, int64_t seenAtSecs,
                                          std::vector<int64_t> expiresAtSecs, int64_t expireDurationSecs) {
    if (m_initializationData) {
        auto& data = *m_initializationData;
        data.HasMetaInfo = true;
        data.NowSecs = nowSecs;
        data.GrantedAtSecs = grantedAtSecs;
        data.SeenAtSecs = seenAtSecs;
        data.ExpiresAtSecs = std::move(expiresAtSecs);
        data.ExpireDurationSecs = expireDurationSecs;
        return;
    }
    // m_new is made in the same LazyInitialize run as the meta model, so this one check covers
    // both.
    if (!m_metaInfoModel) return;
    m_metaInfoModel->UpdateTimes(nowSecs, grantedAtSecs, seenAtSecs, expiresAtSecs, expireDurationSecs);
    // The entry's own IsNew is a separate model from the one inside Meta, so the result has to be
    // copied across.
    m_new->SetValue(m_metaInfoModel->IsNew());
}

void InventoryStoreItemModel::UpdateTimes(int64_t nowSecs, int64_t grantedAtSecs, int64_t seenAtSecs,
                                          std::vector<int64_t> expiresAtSecs) {
    if (m_initializationData) {
        // Carries the parked duration over, which is 0 if no full update came before.
        const int64_t duration = m_initializationData->ExpireDurationSecs;
        UpdateTimes(nowSecs, grantedAtSecs, seenAtSecs, std::move(expiresAtSecs), duration);
        return;
    }
    if (!m_metaInfoModel) return;
    m_metaInfoModel->UpdateTimes(nowSecs, grantedAtSecs, seenAtSecs, expiresAtSecs);
    m_new->SetValue(m_metaInfoModel->IsNew());
}

void InventoryStoreItemModel::UpdateTimes(int64_t nowSecs) {
    // Unlike the other overloads, this one builds the entry first. It leaves the granted and seen
    // times alone, so IsNew needs no copying.
    RequestLazyInitialization();
    if (m_metaInfoModel) m_metaInfoModel->UpdateTimes(nowSecs);
}

int64_t InventoryStoreItemModel::NowSecs() const {
    return m_universeTimeProvider->NowMillis() / 1000;
}

void InventoryStoreItemModel::ItemIsSeen() {
    m_timestampSecsOnScreen = NowSecs();
}

void InventoryStoreItemModel::ItemIsUnseen() {
    m_timestampSecsOffScreen = NowSecs();
    // Keeps the longest stretch, not the sum: 100 to 130 stores 30, and a later 200 to 210 leaves
    // that 30 in place.
    m_timeOnScreen = std::max(m_timeOnScreen, m_timestampSecsOffScreen - m_timestampSecsOnScreen);
}

int64_t InventoryStoreItemModel::TimeOnScreen() const {
    // An on-screen stamp later than the off-screen one means the entry is showing now, so the
    // running stretch competes with the stored one. Seen at 300 with the clock at 345 gives 45
    // against a stored 30.
    if (m_timestampSecsOnScreen > m_timestampSecsOffScreen) {
        return std::max(m_timeOnScreen, NowSecs() - m_timestampSecsOnScreen);
    }
    return m_timeOnScreen;
}

bool InventoryStoreItemTagFilter::IncludesItem(const String&, const Ref<UICustomTagsData>& tags) {
    return HasTag(tags, m_tag);
}

bool InventoryStoreItemFilterList::IncludesItem(const String& templateName, const Ref<UICustomTagsData>& tags) {
    // Without this check an empty match-all list would skip the loop and return true.
    if (m_filters.empty()) return false;
    for (const auto& filter : m_filters) {
        const bool includes = filter->IncludesItem(templateName, tags);
        if (m_matchAll && !includes) return false;
        if (!m_matchAll && includes) return true;
    }
    // No filter settled the answer: for match-all none refused, so true; for match-any none
    // accepted, so false.
    return m_matchAll;
}

int InventoryStoreItemModelComparer::Compare(const Ref<ModelBase>& left, const Ref<ModelBase>& right) const {
    const auto a = left.As<InventoryStoreItemModel>();
    const auto b = right.As<InventoryStoreItemModel>();
    if (!a || !b) return 0;
    using Type = InventoryStoreSortComparisonData::TypeEnum;
    int result = 0;
    for (const auto& criterion : m_sortCriteria) {
        if (result != 0) break;
        if (!criterion) continue;
        int c = 0;
        switch (criterion->Type) {
            case Type::Tag:
                // Swapping the operands puts true before false: if only a has the tag, false is
                // compared with true and a comes first. Owned and Highlighted work the same way,
                // and AmountOwned puts larger amounts first.
                c = Brask::Compare(b->ContainsTag(criterion->Param), a->ContainsTag(criterion->Param));
                break;
            case Type::Value: c = Brask::Compare(a->GetSortValue(), b->GetSortValue()); break;
            case Type::Owned: c = Brask::Compare(b->IsOwned(), a->IsOwned()); break;
            case Type::Cost: {
                const auto costA = a->GetCost();
                const auto costB = b->GetCost();
                if (costA && costB) {
                    c = Brask::Compare(costA->Amount, costB->Amount);
                } else {
                    // An entry with a price goes before one without, and two without tie.
                    // ReverseOrder flips this rule too.
                    c = costA ? -1 : costB ? 1 : 0;
                }
                break;
            }
            case Type::AmountOwned: c = Brask::Compare(b->GetAmountOwned(), a->GetAmountOwned()); break;
            case Type::Highlighted: c = Brask::Compare(b->IsHighlighted(), a->IsHighlighted()); break;
            default: return 0;
        }
        result = criterion->ReverseOrder ? -c : c;
    }
    // Names settle what the criteria leave tied, and ReverseOrder does not affect them.
    return result != 0 ? result : CompareOrdinal(a->Name(), b->Name());
}

}  // namespace Brask

/*
 * Presents items with amounts, and contributed amounts, as named values that widgets can bind to.
 * `ItemWithAmountModel` keeps its record and short flag as plain fields until its child models are
 * built, and its setters touch the children only after that. `ItemWithDynamicAmountModel` has its
 * children from the start and fills them in its constructor. Both find the item through
 * `DisplayFieldsOf`, while `ContributionModel` takes its display data from the shared constants.
 */
#include "screens/shared/profile/models/amount_models.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/messages/inventory.h"
#include "foundation/service_context.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {
namespace {

/// Null for an item without display data.
Ref<UIDisplayFieldsData> DisplayFieldsOf(const IDefinitionDatabase& database, const String& item) {
    auto definition = database.TryGetDefinition(item);
    // An unknown item is an error, whereas a known item without display data only yields null
    // fields, which callers must allow for.
    if (!definition) throw KeyNotFoundError("Failed to find item: " + item.Str());
    return DisplaySource(definition->Current<UIDisplayData>()).DisplayFields;
}

}  // namespace

ItemWithAmountModel::ItemWithAmountModel(String name, Ref<ItemWithAmountData> itemWithAmount,
                                         Ref<IDefinitionDatabase> definitionDatabase)
    : LazilyInitializedModelBase(std::move(name)),
      m_itemWithAmountData(std::move(itemWithAmount)),
      m_definitionDb(std::move(definitionDatabase)) {}

void ItemWithAmountModel::SetItemWithAmount(Ref<ItemWithAmountData> itemWithAmount) {
    m_itemWithAmountData = std::move(itemWithAmount);
    // Before initialization there are no child models to write to. `LazyInitialize` ends with
    // `Update`, so the record set last is the one shown.
    if (HasBeenLazilyInitialized()) Update();
}

int64_t ItemWithAmountModel::Amount() const {
    return m_itemWithAmountData->Amount;
}

void ItemWithAmountModel::SetAmount(int64_t amount) {
    m_itemWithAmountData->Amount = amount;
    // Skipping this before initialization loses nothing, since `Update` reads the amount from the
    // record changed above.
    if (HasBeenLazilyInitialized()) m_amountModel->SetValue(std::to_string(amount));
}

void ItemWithAmountModel::SetIsShort(bool isShort) {
    m_isShort = isShort;
    if (HasBeenLazilyInitialized()) m_isShortModel->SetValue(isShort);
}

void ItemWithAmountModel::LazyInitialize() {
    m_nameModel = Add<StringModel>("Name", "", true);
    m_amountModel = Add<StringModel>("Amount");
    // The flag goes in as the initial value because `Update` does not write it; a
    // `SetIsShort(true)` made earlier takes effect here.
    m_isShortModel = Add<BoolModel>("IsShort", m_isShort);
    m_imageModel = Add<UIDisplayDataImageModel>("Image");
    Update();
}

void ItemWithAmountModel::Update() {
    // A null record is accepted by the constructor and is caught only here. The check must precede
    // `Amount()`, which dereferences the record.
    if (!m_itemWithAmountData) throw InvalidOperationError("ItemWithAmountData on ItemWithAmountModel is null.");
    m_amountModel->SetValue(std::to_string(Amount()));
    auto fields = DisplayFieldsOf(*m_definitionDb, m_itemWithAmountData->Item);
    m_imageModel->SetValues(fields);
    if (fields && !fields->DisplayName.IsNullOrEmpty()) m_nameModel->SetValue(fields->DisplayName);
}

ItemWithAmountsModel::ItemWithAmountsModel(String collectionName,
                                           const std::vector<Ref<ItemWithAmountData>>& itemWithAmounts,
                                           const Ref<IDefinitionDatabase>& definitionDatabase)
    : ListModelCollection(std::move(collectionName)) {
    // Rows follow the order of the vector, and a repeated item gets a row each time. A row shares
    // its record with the vector, so `SetAmount` on the row changes the source record too.
    for (const auto& item : itemWithAmounts) Add(Make<ItemWithAmountModel>("", item, definitionDatabase));
}

ItemWithDynamicAmountModel::ItemWithDynamicAmountModel(String name,
                                                       Ref<ItemWithDynamicAmountData> itemWithDynamicAmount,
                                                       int64_t amount, Ref<IDefinitionDatabase> definitionDatabase)
    : NamedModelCollection(std::move(name)), m_definitionDb(std::move(definitionDatabase)), m_amount(amount) {
    // Safe to call from the constructor body: the in-class initializers have already made the
    // child models, and the database is set.
    SetItemWithDynamicAmount(std::move(itemWithDynamicAmount));
}

void ItemWithDynamicAmountModel::SetItemWithDynamicAmount(Ref<ItemWithDynamicAmountData> itemWithDynamicAmount) {
    m_itemWithDynamicAmountData = std::move(itemWithDynamicAmount);
    if (!m_itemWithDynamicAmountData) {
        throw InvalidOperationError("ItemWithDynamicAmountData on ItemWithDynamicAmountModel is null.");
    }
    auto fields = DisplayFieldsOf(*m_definitionDb, m_itemWithDynamicAmountData->Item);
    m_nameModel->SetValue(m_itemWithDynamicAmountData->Item);
    // The number is the constructor's argument; the rule in the record is not evaluated here.
    m_amountModel->SetValue(std::to_string(m_amount));
    m_imageModel->SetValues(fields);
}

ContributionModel::ContributionModel(String collectionName, int64_t amount, IServiceContext& services)
    : NamedModelCollection(std::move(collectionName)) {
    m_amountModel->SetValue(amount);
    m_displayDataModel->SetData(services.GetProvider<ISharedConstantsService>()->ContributionDisplayData());
    // "Name" and "Image" hold no values of their own but are directed at the display data model
    // filled just above.
    m_displayDataModel->ConfigureProxyToName(*m_nameModel);
    m_displayDataModel->ConfigureProxyToImage(*m_imageModel);
}

}  // namespace Brask

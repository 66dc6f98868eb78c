#pragma once

#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"

namespace Brask {

class IDefinitionDatabase;

/// An item's "Name", "Amount" and "Image", made when one is first asked for, and "IsShort" for a price that the player
/// does not hold. From then on, a null record or an unknown item throws.
class ItemWithAmountModel : public LazilyInitializedModelBase {
public:
    ItemWithAmountModel(String name, Ref<ItemWithAmountData> itemWithAmount,
                        Ref<IDefinitionDatabase> definitionDatabase);

    const Ref<ItemWithAmountData>& ItemWithAmount() const { return m_itemWithAmountData; }
    void SetItemWithAmount(Ref<ItemWithAmountData> itemWithAmount);
    int64_t Amount() const;
    /// Writes into the record that it was given.
    void SetAmount(int64_t amount);
    /// Marks the amount as more than the player holds, so that a cost that keeps an order back shows which it is.
    void SetIsShort(bool isShort);

protected:
    void LazyInitialize() override;

private:
    void Update();

    Ref<ItemWithAmountData> m_itemWithAmountData;
    Ref<StringModel> m_nameModel;
    Ref<StringModel> m_amountModel;
    bool m_isShort = false;
    Ref<BoolModel> m_isShortModel;
    Ref<UIDisplayDataImageModel> m_imageModel;
    Ref<IDefinitionDatabase> m_definitionDb;
};

/// One `ItemWithAmountModel` for each record.
class ItemWithAmountsModel : public ListModelCollection {
public:
    ItemWithAmountsModel(String collectionName, const std::vector<Ref<ItemWithAmountData>>& itemWithAmounts,
                         const Ref<IDefinitionDatabase>& definitionDatabase);
};

/// An item whose amount follows a rule, with the amount that the caller worked out. A null record or an unknown item
/// throws.
class ItemWithDynamicAmountModel : public NamedModelCollection {
public:
    ItemWithDynamicAmountModel(String name, Ref<ItemWithDynamicAmountData> itemWithDynamicAmount, int64_t amount,
                               Ref<IDefinitionDatabase> definitionDatabase);

    const Ref<ItemWithDynamicAmountData>& ItemWithDynamicAmount() const { return m_itemWithDynamicAmountData; }
    void SetItemWithDynamicAmount(Ref<ItemWithDynamicAmountData> itemWithDynamicAmount);

private:
    Ref<ItemWithDynamicAmountData> m_itemWithDynamicAmountData;
    Ref<StringModel> m_nameModel = Add<StringModel>("Name", "", true);
    Ref<StringModel> m_amountModel = Add<StringModel>("Amount");
    Ref<UIDisplayDataImageModel> m_imageModel = Add<UIDisplayDataImageModel>("Image");
    Ref<IDefinitionDatabase> m_definitionDb;
    int64_t m_amount;
};

/// A contributed amount, with the keys of an item so that item widgets can show it.
class ContributionModel : public NamedModelCollection {
public:
    ContributionModel(String collectionName, int64_t amount, IServiceContext& services);

private:
    Ref<ProxyModel> m_nameModel = Add<ProxyModel>("Name");
    Ref<LongModel> m_amountModel = Add<LongModel>("Amount");
    Ref<ProxyModel> m_imageModel = Add<ProxyModel>("Image");
    Ref<UIDisplayDataModel> m_displayDataModel = Add<UIDisplayDataModel>("DisplayData");
    Ref<ProxyModel> m_countModel = Add<ProxyModel>("Count", m_amountModel);
};

}  // namespace Brask

#pragma once

#include "components/definitions/store.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"

namespace Brask {

class IUIActionRegistry;
class Offer;
class OfferService;
class StoreItemContainer;
class StoreService;

/// One offer as the screens show it: its price or cost, display data, expiry and the items inside.
class OfferDataModel final : public ModelBase {
public:
    OfferDataModel(Ref<Brask::Offer> offer, IServiceContext& services, String modelName);

    const Ref<Brask::Offer>& Offer() const { return m_offer; }

private:
    Ref<Brask::Offer> m_offer;
};

/// One item inside an offer, with the offer's own texts for it.
class OfferItemDataModel final : public NamedModelCollection {
public:
    explicit OfferItemDataModel(const RewardWithDisplayData& reward);
};

/// The offers screen: a carousel over the displayable offers, with the promoted one.
class OffersDataProvider final : public BraskUIDataProviderBase {
public:
    static void Describe(Fields<OffersDataProvider>& fields);
    void Initialize(IServiceContext& services) override;

    /// From "Offer": the offer to show first.
    Ref<Brask::Offer> SelectedOffer;

private:
    void UpdateModel();
    void Show(int index);
    void OnNext();
    void OnPrev();
    void OnPurchaseItem(std::string_view actionName, const Values& params);
    void OnPurchaseSuccess();
    void OnPurchaseFailure();
    void OnPurchaseCancelled();
    Ref<Brask::Offer> CurrentOffer() const;

    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<StoreService> m_storeService;
    Ref<OfferService> m_offerService;
    Ref<BoolModel> m_offersAvailable;
    Ref<IntModel> m_numOffers;
    Ref<ListModelCollection> m_itemList;
    Ref<ProxyModel> m_selected;
    Ref<ProxyModel> m_promoted;
    int m_selectedIndex = 0;
};

/// Whether offers exist, how many, and the promoted one, for other screens.
class OffersSummaryDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void UpdateModel();

    Ref<OfferService> m_offerService;
    Ref<BoolModel> m_offersAvailable;
    Ref<IntModel> m_numOffers;
    Ref<ProxyModel> m_promoted;
    Ref<OfferDataModel> m_promotedModel;
};

/// The offer that was just bought.
class PurchasedOffersDataProvider final : public BraskUIDataProviderBase {
public:
    static void Describe(Fields<PurchasedOffersDataProvider>& fields);
    void Initialize(IServiceContext& services) override;

    /// From "StoreItemContainer".
    Ref<StoreItemContainer> PurchasedItem;
};

}  // namespace Brask

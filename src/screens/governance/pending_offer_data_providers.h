#pragma once

#include "components/forward.h"
#include "contracts/ui/ui_layer_types.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "screens/governance/governable_models.h"

namespace Brask {

/// One governorship offered to the local player's alliance: what is offered, by whom, until when, the title it brings
/// and the buffs it grants. "Accept" opens the acceptance popup; "Decline" declines after a confirmation and returns
/// to the governance hub.
class PendingOfferModel final : public GovernableModel {
public:
    PendingOfferModel(String name, const Ref<GovernorshipPendingOfferData>& pendingOffer, IServiceContext& services);

    /// Whether the offer's expiry lies before the current server millisecond.
    bool IsPendingOfferExpired() const;
    /// Shows a lapsed offer as no longer pending; never sets the flag again.
    void UpdatePendingOffer();

    const Ref<GovernorshipPendingOfferData>& PendingOffer() const { return m_pendingOffer; }

    /// The error box of the governorship screens: the title "txt_general_error_title" over the text `messageId`.
    static void ShowErrorPopup(IServiceContext& services, const String& messageId);
    /// Asks whether to decline the offer; `decline` runs on "OK".
    static void ConfirmDecline(IServiceContext& services, UILayerId layer, Action decline);

private:
    // The card's buttons; each makes its offer the selected one first.
    void OnAccept();
    void OnDecline();
    void Decline();
    void OnDeclineRequestComplete(const GovernorshipReplyResultData& result);
    void OnDeclineRequestError();

    Ref<GovernorshipPendingOfferData> m_pendingOffer;
    int64_t m_offerExpiry = 0;
    Ref<BoolModel> m_offerPending;
};

/// The governorships offered to the local player's alliance that are still pending, one card each, as they stood
/// when the screen opened; a card shows its offer lapsing while the screen is open.
class PendingOffersDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

protected:
    void OnDispose() override;

private:
    void OnUpdate();

    Ref<ListModelCollection> m_cards;
};

/// The acceptance popup of the offer chosen on a card: it accepts, or declines after a confirmation.
class PendingOfferAcceptDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

protected:
    void OnDispose() override;

private:
    void Accept(const Ref<ModelBase>& model);
    void Decline();
    void OnUpdate();
    void OnAcceptRequestComplete(const GovernorshipReplyResultData& result);
    void OnAcceptRequestError();
    void OnDeclineRequestComplete(const GovernorshipReplyResultData& result);
    void ShowErrorPopup(const String& messageId);

    Ref<GovernorshipPendingOfferData> m_pendingOfferData;
    Ref<PendingOfferModel> m_pendingOfferModel;
};

/// What an accepted offer brought, shown after the acceptance.
class OfferAcceptedDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;
};

}  // namespace Brask

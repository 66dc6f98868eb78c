#pragma once

#include "components/messages/inventory.h"
#include "components/messages/purchases.h"
#include "devserver/game/fleet_orders.h"

namespace Brask::DevServer {

class AllianceBook;
class Players;
class WorldMails;

/// The player's item and store orders: using consumables, buying store items for an in-game price, and granting what
/// a completed real-money purchase holds. Each checks everything before it changes anything, and throws
/// `RefusedOrder` when it cannot be carried out.
class StoreOrders {
public:
    /// Without the accounts, the items that rename the player or change their portrait cannot be used.
    StoreOrders(LiveWorld& world, std::string playerId, Players* accounts = nullptr);

    /// Spends the items and applies them: a reward consumable grants its reward once per item; a rush consumable
    /// used on one of the player's fleets lands it, and one used on a building, a running operation or a flagship's
    /// repair takes time off its timer, spending no more items than the timer needs; the skill reset item gives back
    /// every skill point of one of the player's commanders; the name and portrait change items, used on the player,
    /// rename them (parameter "name": a name that the name rules allow and no other player has) or give them another
    /// portrait of their faction (parameter "avatar"), and the player hears of their new summary. A use that the rules
    /// refuse spends nothing and is answered `RequirementsNotMet` with the reason as its message; only a request that
    /// is not well formed (a quantity out of range, no such consumable) throws `RefusedOrder`.
    Ref<UseConsumableResultData> UseConsumable(const UseConsumableRequestData& request);
    /// Charges the item's cost `quantity` times, once, and grants its reward as often.
    Ref<PurchaseItemResultData> PurchaseItem(const std::string& storeItem, int quantity);
    /// The reward of the store item that the SKU sells for real money, or an empty text for an SKU that the store
    /// does not sell, or whose item grants nothing.
    String RewardOfPurchase(const std::string& sku) const;
    /// Grants a purchase's reward (`RewardOfPurchase`).
    void GrantPurchase(const String& reward);
    /// Sends resources to another member of the player's alliance under the alliance settings: they leave the
    /// player's inventory now, and the recipient hears of them by mail, and claims them, less the tax, from another
    /// once they arrive (`GiftArrival`). An item named twice is sent as the sum of its entries. A gift to oneself or
    /// outside the alliance, from a sender who does not meet the settings' requirement, of a resource that they do not
    /// name, of more than their limit in all or of more than the player holds is refused by its outcome, and spends
    /// nothing; an empty one is refused.
    Ref<ResourceGiftSendResultData> SendGift(const std::string& recipientId, const SendResourceGiftRequestData& gift,
                                             AllianceBook& alliances, WorldMails& mails);
    /// When a gift sent now would arrive: after the alliance settings' shortest gift time.
    Ref<ResourceGiftETAResultData> GiftArrival(const std::string& recipientId) const;
    /// The store items that the store recommends to the player, as every `StoreRecommendationsConfig` definition lists
    /// them, for a new subscriber of the player's view; empty for any other view.
    static Bytes Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination);
    /// Notes that the player has now seen the reported items that they hold, and tells the client.
    void MarkSeen(const ItemMetaInfoSummaryData& seen);

private:
    /// Checks and applies one use; answers how many items it took, or nothing when `result` says why it was refused.
    std::optional<int32_t> Use(const UseConsumableRequestData& request, const ConsumableData& consumable,
                               UseConsumableResultData& result);

    /// Checks and applies a new name or portrait to the player's content and account.
    void ChangeProfile(FunctionalConsumableType change, const Map<String, String>& parameters);
    void Send(MessageBuffers& bytes, MessageTypeList& types);

    LiveWorld& m_world;
    std::string m_playerId;
    Players* m_accounts;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer

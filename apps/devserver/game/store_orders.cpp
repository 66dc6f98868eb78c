/*
 * Lets a player use consumables, buy from the store and send resources to a member of the same
 * alliance, and mounts these orders as REST routes. Each request gets a `StoreOrders` of its own,
 * bound to one player of the world. Uses, purchases and gifts collect the messages of their
 * inventory changes in two parallel lists, which `Send` hands to the player's host once the
 * changes are made. A refusal leaves as a thrown `RefusedOrder` or, for many cases of uses and
 * gifts, as an outcome in the result, so callers have to expect both.
 */
#include "devserver/game/store_orders.h"

#include "components/definitions/constants.h"
#include "components/definitions/factions.h"
#include "components/definitions/items.h"
#include "components/definitions/loot.h"
#include "components/definitions/store.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game/base_orders.h"
#include "devserver/game/commander_orders.h"
#include "devserver/game/flagship_orders.h"
#include "devserver/game/players.h"
#include "devserver/game/relocation_orders.h"
#include "devserver/game/task_orders.h"
#include "devserver/game/views.h"
#include "devserver/game/world_mails.h"
#include "devserver/game_backend.h"
#include "foundation/persistence/serializer.h"
#include "schema/messages/purchases_generated.h"
#include "server_api/endpoints/alliance_endpoint.h"
#include "server_api/endpoints/player_endpoint.h"
#include "services/game/platform/name_validation_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/resource_gift_reckoning.h"
#include "world_rules/wire/fb_writer.h"
#include "world_rules/wire/inventory_fb_builder.h"

namespace Brask::DevServer {

namespace {

// Bounds a single use or purchase, and with it the loops that grant a reward once for each unit.
constexpr int MaxQuantity = 1000;

}  // namespace

// `accounts` may be null: only `ChangeProfile` needs it, and refuses without it. The lookups read
// the member `m_playerId`, since the parameter has already been moved from.
StoreOrders::StoreOrders(LiveWorld& world, std::string playerId, Players* accounts)
    : m_world(world),
      m_playerId(std::move(playerId)),
      m_accounts(accounts),
      m_player(world.FindPlayer(m_playerId)),
      m_host(world.HostOf(m_playerId)) {
    if (!m_player) throw RefusedOrder("The player has no place in the galaxy");
}

// Gives empty bytes for any destination but the player's own subscription, and for a player who is
// not in the world.
Bytes StoreOrders::Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination) {
    if (!IsView(destination, PlayerEndpoint::SubscribeToPlayer, playerId) || !world.FindPlayer(playerId)) return {};
    std::vector<std::string> recommended;
    for (const auto& config : TemplatesOf(world.Services()).GetTemplatesWithData<StoreRecommendationsConfigData>()) {
        for (const auto& name : config->Current<StoreRecommendationsConfigData>()->ActiveRecommendations) {
            // Several configurations may name the same recommendation; the first mention keeps its
            // place. Lists of A, B and B, C give A, B, C.
            if (!Contains(recommended, name.Str())) recommended.push_back(name.Str());
        }
    }
    return FBWriter::ToBytes(BuildMessage(256,
                                          [&](auto& fbb) {
                                              namespace Tables = Generated::FlatBufferData;
                                              const auto names = fbb.CreateVectorOfStrings(recommended);
                                              return Tables::CreateActiveRecommendations(
                                                  fbb, FBBuilderHelpers::BuildMessageTemplate(fbb, playerId, ""),
                                                  names);
                                          }),
                             MessageTypes::ActiveRecommendations);
}

// Marks the reported items as seen and sends their updated records back. Entries without a
// `TimeSeen` property are passed over, and when no entry remains, no message goes out.
void StoreOrders::MarkSeen(const ItemMetaInfoSummaryData& seen) {
    if (!m_player->Inventory) return;
    // The server's own clock says when: the client's report only names what was seen.
    const int64_t now = m_world.CurrentTime() / 1000;
    std::vector<String> items;
    for (const auto& [item, record] : seen.MetaInfo) {
        if (!record || !record->Properties.Contains(ItemMetaInfoPropertyType::TimeSeen)) continue;
        // The report comes from the client and may name items that the player does not hold; those
        // get no record.
        if (!m_player->Inventory->GetItemStack(item)) continue;
        m_player->Inventory->MetaOf(item).SeenAt = now;
        items.push_back(item);
    }
    if (items.empty()) return;
    m_host->AddPlayerMessage(
        BuildMessage(
            512, [&](auto& fbb) { return InventoryFBBuilder::BuildMetaInfoSummary(fbb, *m_player->Inventory, items); }),
        MessageTypes::InventoryMetaInfoSummary);
}

// The entry at each index of `types` belongs to the buffer at the same index, so both lists must
// grow together. The buffers are moved out, so the lists cannot be sent twice.
void StoreOrders::Send(MessageBuffers& bytes, MessageTypeList& types) {
    for (size_t i = 0; i < bytes.size(); ++i) m_host->AddPlayerMessage(std::move(bytes[i]), types[i]);
}

// Checks the request and the stack, lets `Use` carry out the effect, and only then takes the
// items. A quantity out of range or an unknown consumable throws, while too small a stack is an
// answer. Rewards are the exception to the order: `Use` does nothing for them, and they are
// granted here after the items are removed.
Ref<UseConsumableResultData> StoreOrders::UseConsumable(const UseConsumableRequestData& request) {
    if (request.Quantity < 1 || request.Quantity > MaxQuantity) {
        throw RefusedOrder(fmt::format("A use takes between 1 and {} items", MaxQuantity));
    }
    const auto item = TemplatesOf(m_world.Services()).FindData<ItemDefinitionData>(request.Consumable);
    if (!item || !item->Consumable)
        throw RefusedOrder(fmt::format("There is no consumable \"{}\"", request.Consumable));
    auto result = Make<UseConsumableResultData>();
    const auto stack = m_player->Inventory->GetItemStack(request.Consumable);
    if (!stack || stack->Count < request.Quantity) {
        result->UseConsumableOutcome = UseConsumableResultData::UseConsumableOutcomeEnum::ConsumableNotOwned;
        result->Message = "txt_consumable_not_owned_body";
        return result;
    }

    // A use that the rules refuse is answered as one whose requirements are not met, with the reason, which the
    // client shows the player; only a request that is not well formed is refused outright.
    std::optional<int32_t> used;
    try {
        used = Use(request, *item->Consumable, *result);
    } catch (const ForeignEntityOrder&) {
        // Handlers are tried in order, so this one has to stand before the one for `RefusedOrder`:
        // an order on a foreign entity must leave as an exception and not become an answer.
        throw;
    } catch (const RefusedOrder& refusal) {
        result->UseConsumableOutcome = UseConsumableResultData::UseConsumableOutcomeEnum::RequirementsNotMet;
        result->Message = refusal.what();
    }
    // Without a count, nothing is spent. The outcome and message are already in `result`, put
    // there by the handler above or by `Use` itself.
    if (!used) return result;
    const auto& consumable = *item->Consumable;
    MessageBuffers bytes;
    MessageTypeList types;
    // Takes what was used, which may differ from what was asked: if 5 are requested and the rush
    // reports 3, then 3 are removed and `QuantityUsed` is 3.
    m_player->Inventory->RemoveItem(request.Consumable, *used, bytes, types);
    if (consumable.Function && (consumable.Function->Type == FunctionalConsumableType::NameChange ||
                                consumable.Function->Type == FunctionalConsumableType::AvatarChange)) {
        // `ChangeProfile` has already put the new name or portrait on the player; the summary
        // tells the client of it in the same batch as the item's removal.
        m_player->BuildPlayerSummary(bytes, types);
    }
    if (consumable.Type == ConsumableType::Reward) {
        RequireDefinition<RewardDefinitionData>(m_world.Services(), consumable.Reward);
        // For a reward item `Use` returns the requested quantity unchanged, so as many rewards are
        // granted as items were removed. Each is a separate grant: 3 items make 3 calls.
        for (int i = 0; i < request.Quantity; ++i) {
            m_player->Inventory->GrantReward(m_world.Services(), consumable.Reward, bytes, types);
        }
    }
    Send(bytes, types);
    result->UseConsumableOutcome = UseConsumableResultData::UseConsumableOutcomeEnum::Success;
    result->QuantityUsed = *used;
    return result;
}

// Picks the effect by the consumable's type together with the kind of target, and hands it to the
// orders class in charge. Returns how many items to spend, or nothing when it has written a
// refusal into `result`; other refusals are thrown and turned into answers by `UseConsumable`. A
// new kind of consumable needs its branch before the last one, which refuses what is left.
std::optional<int32_t> StoreOrders::Use(const UseConsumableRequestData& request, const ConsumableData& consumable,
                                        UseConsumableResultData& result) {
    const auto target = request.TargetEntityType;
    int32_t used = request.Quantity;
    // Each use is checked, and carried out, before anything is spent.
    if (consumable.Type == ConsumableType::Rush && target == ConsumableTargetEntityType::Fleet) {
        FleetOrders(m_world, m_playerId).Rush(request.TargetEntityId.Str());
    } else if (consumable.Type == ConsumableType::Rush && target == ConsumableTargetEntityType::Building) {
        // The rush data is optional in the definition and is dereferenced in the call below, so
        // its absence is refused here. The operation and commander branches do the same.
        if (!consumable.Rush) throw RefusedOrder(fmt::format("\"{}\" rushes nothing", request.Consumable.Str()));
        used = BaseOrders(m_world, m_playerId)
                   .RushWithItems(RuntimeEntityRef(EntityId(request.TargetEntityId)), *consumable.Rush,
                                  request.Parameters.GetOrDefault("rushType"), request.Quantity,
                                  request.Parameters.GetOrDefault("repairSlotId"));
    } else if (consumable.Type == ConsumableType::Rush && target == ConsumableTargetEntityType::Operation) {
        if (!consumable.Rush) throw RefusedOrder(fmt::format("\"{}\" rushes nothing", request.Consumable.Str()));
        used =
            TaskOrders(m_world, m_playerId)
                .RushWithItems(RuntimeEntityRef(EntityId(request.TargetEntityId)), *consumable.Rush, request.Quantity);
    } else if (consumable.Type == ConsumableType::Rush && target == ConsumableTargetEntityType::Commander) {
        if (!consumable.Rush) throw RefusedOrder(fmt::format("\"{}\" rushes nothing", request.Consumable.Str()));
        used = FlagshipOrders(m_world, m_playerId)
                   .RushWithItems(request.TargetEntityId.Str(), *consumable.Rush,
                                  request.Parameters.GetOrDefault("rushType"), request.Quantity);
    } else if (consumable.Type == ConsumableType::Functional && consumable.Function &&
               consumable.Function->Type == FunctionalConsumableType::CommanderResetSkills &&
               target == ConsumableTargetEntityType::Commander) {
        CommanderOrders(m_world, m_playerId).ResetAllExpertise(request.TargetEntityId.Str());
        // A reset happens once however many items were asked for: a request for 5 spends 1. Moves
        // and profile changes count the same way.
        used = 1;
    } else if (consumable.Type == ConsumableType::Functional && consumable.Function &&
               RelocationOrders::Moves(consumable.Function->Type) && target == ConsumableTargetEntityType::SpaceNode) {
        // `Move` returns a refusal as text, where the other branches throw. It goes into the
        // result here, and the empty return keeps the item unspent.
        if (auto refusal =
                RelocationOrders(m_world, m_playerId).Move(consumable.Function->Type, request.TargetEntityId.Str())) {
            result.UseConsumableOutcome = UseConsumableResultData::UseConsumableOutcomeEnum::RequirementsNotMet;
            result.Message = std::move(*refusal);
            return std::nullopt;
        }
        used = 1;
    } else if (consumable.Type == ConsumableType::Functional && consumable.Function &&
               (consumable.Function->Type == FunctionalConsumableType::NameChange ||
                consumable.Function->Type == FunctionalConsumableType::AvatarChange) &&
               target == ConsumableTargetEntityType::Player) {
        ChangeProfile(consumable.Function->Type, request.Parameters);
        used = 1;
    } else if (consumable.Type != ConsumableType::Reward) {
        // Reward items pass by this branch, as they need no target. Every other pair without a
        // branch ends here, such as a rush aimed at a space node.
        throw RefusedOrder(fmt::format("The item cannot be used on a target of the kind {}", EnumName(target)));
    }
    return used;
}

// Works on a copy of the account, so a refusal before `Update` leaves both the stored account and
// the world as they were. `UseConsumable` sends the changed summary afterwards.
void StoreOrders::ChangeProfile(FunctionalConsumableType change, const Map<String, String>& parameters) {
    auto account = m_accounts ? m_accounts->Find(m_playerId) : std::nullopt;
    if (!account) throw RefusedOrder("The player has no account to change");
    if (change == FunctionalConsumableType::NameChange) {
        // Trimmed before the checks, so that the name checked is the name stored: " Nova " becomes
        // "Nova". A missing parameter is checked as an empty name.
        const String name = Trim(parameters.GetOrDefault("name", "").View());
        if (!NameValidationService(m_world.Services().GetProvider<ISharedConstantsService>()).IsPlayerNameValid(name))
            throw RefusedOrder("That name is not allowed");
        // A player may change only the case of the present name, say from "nova" to "Nova": the
        // two are equal in lower case, so the search for another owner is skipped.
        if (ToLower(name) != ToLower(account->Name) && m_accounts->IsNameTaken(name.View()))
            throw RefusedOrder("Another player has that name");
        account->Name = name.Str();
    } else {
        const String avatar = parameters.GetOrDefault("avatar", "");
        const auto definition = TemplatesOf(m_world.Services()).FindData<PlayerAvatarDefinitionData>(avatar);
        // An unknown portrait and one of another faction get the same refusal.
        if (!definition || definition->Faction != m_player->Faction)
            throw RefusedOrder("Your faction offers no such portrait");
        account->Avatar = avatar.Str();
    }
    // The account is written before the world shows it: one that cannot be written refuses the change.
    m_accounts->Update(*account);
    // The world keeps its own copy of both values, and the player summary is built from the player
    // in the world, so the change has to be repeated here.
    if (change == FunctionalConsumableType::NameChange) {
        m_player->DisplayName = String(account->Name);
    } else {
        m_player->Avatar = String(account->Avatar);
    }
}

// Makes every check first, then takes the whole cost and grants the reward once for each unit.
// Unlike a use, a purchase reports each refusal by throwing, so a returned result means success.
Ref<PurchaseItemResultData> StoreOrders::PurchaseItem(const std::string& storeItem, int quantity) {
    if (quantity < 1 || quantity > MaxQuantity) {
        throw RefusedOrder(fmt::format("A purchase takes between 1 and {} items", MaxQuantity));
    }
    const auto definition = TemplatesOf(m_world.Services()).FindData<StoreItemDefinitionData>(String(storeItem));
    if (!definition || definition->Disabled || definition->Cost.empty()) {
        throw RefusedOrder(fmt::format("The store does not sell \"{}\"", storeItem));
    }
    for (const auto& cost : definition->Cost) {
        // Together with the test for an empty cost above, this keeps an item without a real price
        // from being given away: one entry of 0 or less is enough to refuse the sale.
        if (!cost || cost->Amount <= 0) throw RefusedOrder(fmt::format("\"{}\" has no price", storeItem));
    }
    // The check and the removal below get the same cost and quantity, so what was found affordable
    // is exactly what is taken.
    if (!m_player->Inventory->HasResources(definition->Cost, quantity)) {
        throw RefusedOrder(fmt::format("You cannot pay for {} \"{}\"", quantity, storeItem));
    }
    // Stands before the payment, so that a reward without a definition stops the purchase while
    // the player still has the resources.
    RequireDefinition<RewardDefinitionData>(m_world.Services(), definition->Reward);
    MessageBuffers bytes;
    MessageTypeList types;
    m_player->Inventory->RemoveResources(definition->Cost, quantity, bytes, types);
    for (int i = 0; i < quantity; ++i) {
        m_player->Inventory->GrantReward(m_world.Services(), definition->Reward, bytes, types);
    }
    Send(bytes, types);
    auto result = Make<PurchaseItemResultData>();
    result->PurchaseResult = PurchaseItemResultData::PurchaseResultEnum::Success;
    return result;
}

// Follows the definitions from a SKU to what it grants: an active item lists SKU definitions, one
// of which carries `sku`; the item names a store item, and that one names the reward. The result
// is empty when no active item sells the SKU, or when its store item has no definition.
String StoreOrders::RewardOfPurchase(const std::string& sku) const {
    const auto& templates = TemplatesOf(m_world.Services());
    for (const auto& entry : templates.GetTemplatesWithData<MTXItemData>()) {
        const auto item = entry->Current<MTXItemData>()->Item;
        if (!item || !item->Active) continue;
        // The item's list holds the names of SKU definitions and not the SKUs themselves, so each
        // name is looked up before the comparison.
        const bool sells = std::ranges::any_of(item->Sku, [&](const String& skuName) {
            const auto definition = templates.FindData<SKUDefinitionData>(skuName);
            return definition && definition->Sku == sku;
        });
        if (!sells) continue;
        const auto storeItem = templates.FindData<StoreItemDefinitionData>(item->StoreItem);
        // The first active item that sells the SKU decides, even if its store item is missing;
        // later ones are not tried.
        return storeItem ? storeItem->Reward : String();
    }
    return {};
}

// Grants the reward once and takes nothing from the inventory, unlike `PurchaseItem`. It expects a
// reward name of the kind that `RewardOfPurchase` returns.
void StoreOrders::GrantPurchase(const String& reward) {
    MessageBuffers bytes;
    MessageTypeList types;
    m_player->Inventory->GrantReward(m_world.Services(), reward, bytes, types);
    Send(bytes, types);
}

// Malformed gifts and unknown recipients throw, while gifts that the alliance rules forbid are
// answered with an outcome. Nothing changes until the last check has passed; then the sender pays
// the full amounts, and a mail carries what is left after tax to the recipient.
Ref<ResourceGiftSendResultData> StoreOrders::SendGift(const std::string& recipientId,
                                                      const SendResourceGiftRequestData& gift, AllianceBook& alliances,
                                                      WorldMails& mails) {
    if (!m_world.FindPlayer(recipientId)) throw RefusedOrder(fmt::format("There is no player \"{}\"", recipientId));
    if (gift.ResourcesToSend.empty()) throw RefusedOrder("A gift takes at least one resource");
    // An item named twice is one amount: each entry alone may be held when their sum is not.
    std::map<std::string, int64_t> items;
    for (const auto& item : gift.ResourcesToSend) {
        if (!item || item->Amount <= 0) throw RefusedOrder("A gift takes positive amounts");
        int64_t& amount = items[item->Item.Str()];
        // Sums without overflow by comparing with the room left: with the maximum less 5 already
        // summed, adding 10 exceeds the room of 5, so the sum stays at the maximum. A new item
        // starts from 0.
        amount = item->Amount > std::numeric_limits<int64_t>::max() - amount ? std::numeric_limits<int64_t>::max()
                                                                             : amount + item->Amount;
    }
    using enum ResourceGiftSendResultData::ResourceGiftOutcomeEnum;
    auto result = Make<ResourceGiftSendResultData>();
    // Sets the outcome on the one shared result and returns it, so that each check below can end
    // the order in a single statement.
    const auto answer = [&](ResourceGiftSendResultData::ResourceGiftOutcomeEnum outcome) {
        result->ResourceGiftOutcome = outcome;
        return result;
    };
    const AllianceRecord* alliance = alliances.OfPlayer(m_playerId);
    // Asked before the alliance checks, so a player without an alliance who names himself is told
    // `CannotGiftSelf`. The null check next must come before `alliance->Members` is read.
    if (recipientId == m_playerId) return answer(CannotGiftSelf);
    if (!alliance) return answer(PlayerNotInAlliance);
    if (!Contains(alliance->Members, recipientId)) return answer(TargetNotInAlliance);
    const auto constants = TemplatesOf(m_world.Services()).GetTemplatesWithData<AllianceSettingsConstantsData>();
    // Only the first template with these constants counts. When there is none, or it holds no
    // settings, the gift is answered as disabled.
    const auto settingsData = constants.empty() ? nullptr : constants.front()->Current<AllianceSettingsConstantsData>();
    const auto settings = settingsData ? settingsData->AllianceSettings : nullptr;
    if (!settings) return answer(GiftingDisabled);
    // As the gift screen reckons it: the sender must meet the settings' requirement to send at all, may send only
    // the resources that the settings name, and no more of them together than their limit; each is taxed on its own.
    if (!settings->ResourceGiftSenderRequirements.IsNullOrEmpty() &&
        BaseOrders(m_world, m_playerId).UnmetRequirement({settings->ResourceGiftSenderRequirements})) {
        return answer(RequirementsNotMet);
    }
    ResourceGiftReckoning reckoning(settings->ResourceGiftTax, settings->MaxResourceGiftTotal);
    std::vector<Ref<ItemWithAmountData>> spent;
    std::map<std::string, int64_t> arriving;
    for (const auto& [item, amount] : items) {
        if (!Contains(settings->AllowedResourceGiftTypes, String(item))) return answer(InvalidGiftType);
        const int64_t tax = reckoning.Add(amount);
        // The tax comes out of what arrives and not on top of what is paid: 100 with a tax of 10
        // costs the sender 100 and delivers 90. An item whose tax takes it all is still paid for
        // but left out of the mail.
        if (amount > tax) arriving[item] = amount - tax;
        auto each = Make<ItemWithAmountData>();
        each->Item = item;
        each->Amount = amount;
        spent.push_back(std::move(each));
    }
    // Asked after the loop, when the reckoning has seen every item. A forbidden item is therefore
    // reported before an excess over the limit.
    if (reckoning.IsOverLimit()) return answer(ExceedsResourceMax);
    if (!m_player->Inventory->HasResources(spent, 1)) return answer(InsufficientResources);
    MessageBuffers bytes;
    MessageTypeList types;
    m_player->Inventory->RemoveResources(spent, 1, bytes, types);
    Send(bytes, types);
    // Reached only after the resources were taken. `GiftArrival` looks the recipient up again,
    // which succeeds because the order began with the same check.
    mails.ResourcesSent(m_playerId, recipientId, *alliance, arriving, GiftArrival(recipientId)->ArrivalTime);
    return answer(Success);
}

// Gives the time at which a gift sent now would arrive, the same reckoning that `SendGift` puts in
// its mail. Without settings the delay is 0 and the gift arrives at once.
Ref<ResourceGiftETAResultData> StoreOrders::GiftArrival(const std::string& recipientId) const {
    if (!m_world.FindPlayer(recipientId)) throw RefusedOrder(fmt::format("There is no player \"{}\"", recipientId));
    const auto constants = TemplatesOf(m_world.Services()).GetTemplatesWithData<AllianceSettingsConstantsData>();
    const auto settings = constants.empty() ? nullptr : constants.front()->Current<AllianceSettingsConstantsData>();
    const int64_t seconds =
        settings && settings->AllianceSettings ? settings->AllianceSettings->MinResourceGiftCompletionTimeSeconds : 0;
    auto result = Make<ResourceGiftETAResultData>();
    // The world's clock runs in milliseconds and the setting in seconds: a setting of 60 adds
    // 60,000.
    result->ArrivalTime = m_world.CurrentTime() + seconds * 1000;
    return result;
}

}  // namespace Brask::DevServer

namespace Brask::DevServer {

void GameBackend::MountStore(Router& router) {
    // Turns a result record into the JSON that a route returns, by way of its serialized text.
    const auto answer = [](const auto& record) { return ParseJson(Serializer::Serialize(record).Str()); };
    AddOrder(router, PlayerEndpoint::UseConsumable, [this, answer](Player& player, const Request& request) {
        const auto body = Serializer::Deserialize<Ref<UseConsumableRequestData>>(request.Body);
        if (!body) throw RefusedOrder("A use needs its consumable");
        // The one route here that passes the accounts, since a consumable may change the player's
        // name or portrait.
        return answer(StoreOrders(m_live, player.Id, &m_players).UseConsumable(*body));
    });
    AddOrder(router, PlayerEndpoint::PurchaseItem, [this, answer](Player& player, const Request& request) {
        const std::string& text = request.Parameters.at("quantity");
        int quantity = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), quantity);
        // Both tests are needed: "12x" parses as 12 but stops before the end, while a number too
        // large for an `int` sets the error. "-3" gets through and is refused by the range check
        // in `PurchaseItem`.
        if (error != std::errc() || end != text.data() + text.size()) {
            throw RefusedOrder("The quantity is not a whole number");
        }
        return answer(StoreOrders(m_live, player.Id).PurchaseItem(request.Parameters.at("storeItem"), quantity));
    });
    AddOrder(router, AllianceEndpoint::SendResourceGift, [this, answer](Player& player, const Request& request) {
        const auto gift = Serializer::Deserialize<Ref<SendResourceGiftRequestData>>(request.Body);
        if (!gift) throw RefusedOrder("A gift needs its resources");
        // Held in a variable because `SendGift` takes the mails by a reference that cannot bind to
        // a temporary.
        WorldMails mails = Mails();
        return answer(StoreOrders(m_live, player.Id)
                          .SendGift(request.Parameters.at("targetPlayerId"), *gift, m_alliances, mails));
    });
    AddOrder(router, AllianceEndpoint::GetResourceGiftETA, [this, answer](Player& player, const Request& request) {
        return answer(StoreOrders(m_live, player.Id).GiftArrival(request.Parameters.at("targetPlayerId")));
    });
    // The items that the player has looked at: they are new no more until they are granted again.
    AddOrder(router, PlayerEndpoint::UpdatePlayerInventoryMetaInfo, [this](Player& player, const Request& request) {
        const auto seen = Serializer::Deserialize<Ref<ItemMetaInfoSummaryData>>(request.Body);
        if (!seen) throw RefusedOrder("A report of what was seen needs its items");
        StoreOrders(m_live, player.Id).MarkSeen(*seen);
        // The answer is empty; the updated records reach the client through the message that
        // `MarkSeen` adds.
        return Json::object();
    });
}

}  // namespace Brask::DevServer

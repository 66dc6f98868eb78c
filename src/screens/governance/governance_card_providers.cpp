/*
 * Fills the governance hubs with cards and keeps them current while a hub is open. Each hub passes
 * its card types to SetupCards, which builds some cards at once and leaves the sector-bound ones
 * to a listener on sector entities. Cards gather in m_sortedCards, and changes there set a dirty
 * flag; RefreshCardList then sorts them and republishes the bound list, so adding or dropping a
 * card must be followed by a refresh. Sector changes and alliance changes arrive by separate
 * routes but share the per-sector entries in m_sectorCards.
 */
#include "screens/governance/governance_card_providers.h"

#include "components/messages/alliances.h"
#include "components/messages/conflicts.h"
#include "components/messages/governance.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "core/error.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/time/server_time_util.h"
#include "screens/governance/governance_cards_data.h"

namespace Brask {

// Returns null as soon as a step is missing: no alliance, no entity for it, or no subscription
// data on it. Callers treat all of these alike, as nothing to show.
Ref<AllianceSummaryData> GovernanceCards::LocalAllianceSummary(IServiceContext& services) {
    const auto allianceId = services.GetProvider<ILocalPlayerService>()->PlayerAllianceId();
    if (allianceId.IsEmpty()) return nullptr;
    const auto alliance = services.EntityManager()->GetEntity(allianceId);
    const auto subscription = alliance ? alliance->Current<AllianceSubscriptionData>() : nullptr;
    return subscription ? subscription->Summary : nullptr;
}

namespace {

// An active conflict is not enough; its schedule must hold at least one phase. Both the creation
// and the removal of conflict cards depend on this test.
bool HasActiveConflictWithPhases(const Ref<RuntimeEntity>& sector) {
    const auto summary = sector ? sector->Current<SectorSummaryData>() : nullptr;
    const auto conflict = summary ? summary->ConflictSummary : nullptr;
    return conflict && conflict->Active && conflict->ConflictSchedule &&
           !conflict->ConflictSchedule->PhaseSchedules.empty();
}

}  // namespace

// Sorting

int GovernanceCardDataProviderBase::Compare(SortModes mode, const GovernanceHubCardModel& lhs,
                                            const GovernanceHubCardModel& rhs) {
    // A negative result puts lhs first. The two time modes fall back to Recommended when the times
    // are equal, and Recommended does not call Compare again, so the recursion is one level deep.
    switch (mode) {
        case SortModes::EndingSoon: {
            // The sooner end first; cards without an end time come last.
            const int64_t left = lhs.GetEndTime(), right = rhs.GetEndTime();
            if (left != right) {
                // The times differ here, so at most one of them is 0. With ends 0 and 500 the
                // result is 1 and the card without an end goes last; 300 against 500 gives -1.
                if (left == 0 || right == 0) return left == 0 ? 1 : -1;
                return left < right ? -1 : 1;
            }
            return Compare(SortModes::Recommended, lhs, rhs);
        }
        case SortModes::StartingSoon: {
            const int64_t left = lhs.GetStartTime(), right = rhs.GetStartTime();
            if (left != right) return left < right ? -1 : 1;
            return Compare(SortModes::Recommended, lhs, rhs);
        }
        case SortModes::Recommended:
            // A smaller enum value of the priority sorts earlier, so reordering that enum reorders
            // the cards.
            return Brask::Compare(static_cast<int>(lhs.GetRecommendationPriority()),
                                  static_cast<int>(rhs.GetRecommendationPriority()));
    }
    throw Error("Unknown sort mode in on sort changed");
}

String GovernanceCardDataProviderBase::SortModeToString(SortModes mode) {
    switch (mode) {
        case SortModes::EndingSoon: return "txt_endingsoon_label";
        case SortModes::StartingSoon: return "txt_startingsoon_label";
        case SortModes::Recommended: return "txt_label_recommended_label";
    }
    throw Error("Unknown SortMode received in sort mode to string");
}

// Set-up

void GovernanceCardDataProviderBase::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // The derived hub builds its cards here, through SetupCards, before alliance changes are
    // listened to.
    OnInitialize();
    // Attached after the processor is added: the alliance as it is now was read by the card builders.
    m_allianceProcessor =
        Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            return entity->ContainsData<AllianceSubscriptionData>();
        });
    m_allianceProcessor->Initialize();
    services.EntityManager()->AddProcessor(m_allianceProcessor);
    m_subscriptions.Add(m_allianceProcessor->EntityModifiedEvent,
                        Bind(this, &GovernanceCardDataProviderBase::OnAllianceModified));
    // An alliance that appears later, for instance when the player joins one, goes through the
    // same handler as a change to a known alliance.
    m_subscriptions.Add(m_allianceProcessor->EntityAddedEvent,
                        Bind(this, &GovernanceCardDataProviderBase::OnAllianceModified));
}

void GovernanceCardDataProviderBase::SetupCards(const String& title, bool sortAvailable,
                                                const std::vector<CardTypes>& cardTypes) {
    // Holds back RefreshCardList while cards are being added, including those the sector listener
    // adds during set-up, so the list is published once at the end.
    m_bInitializing = true;
    if (cardTypes.empty()) throw Error("No card types given to governance card data provider base. Cards are required");
    const auto hub = Add<NamedModelCollection>("GovernanceHub");
    m_cardList = hub->AddModel(Make<ListModelCollection>("GovernanceCards", false));
    hub->Add<StringModel>("Title", title, true);
    hub->Add<BoolModel>("SortAvailable", sortAvailable);
    m_filteringModes = Make<SelectionListModel>("SortingModes");
    ModelList modes;
    // The entries follow SORT_MODES, because SortCards uses the selected index to look up the mode
    // in that same array.
    for (const auto mode : SORT_MODES) modes.push_back(StringModel::Create("", SortModeToString(mode), true));
    m_filteringModes->SetRange(std::move(modes));
    m_filteringModes->SetSelectedIndex(DEFAULT_SORT_MODE);
    // Bound after the default has been selected, so that first selection does not reach
    // OnSortChanged.
    m_subscriptions.Add(m_filteringModes->SelectionChanged, Bind(this, &GovernanceCardDataProviderBase::OnSortChanged));
    hub->AddModel(m_filteringModes);

    // These types have no card of their own yet. The flags tell the sector handlers which cards to
    // make, so they must be settled before AddSectorListener runs.
    m_bShowSLECards = m_bShowConflictCards = false;
    for (const auto type : cardTypes) {
        switch (type) {
            case CardTypes::ListOfLeaders: AddListOfLeadersCard(); break;
            case CardTypes::MyGovernance: AddMyGovernanceCard(); break;
            case CardTypes::PendingOffers: AddPendingOffersCard(); break;
            case CardTypes::AssignLeaders: AddAssignLeadersCard(); break;
            case CardTypes::FLE: AddFLECard(); break;
            case CardTypes::SLE: m_bShowSLECards = true; break;
            case CardTypes::Conflict: m_bShowConflictCards = true; break;
            default: throw Error("Unknown card type received");
        }
    }
    // The list of leaders counts the governorships of every sector, so it hears of their changes too.
    if (m_bShowSLECards || m_bShowConflictCards || m_listOfLeadersCard) AddSectorListener();
    m_bInitializing = false;
    // Forces a first publication even if no card was added, as can happen in a hub whose cards all
    // depend on sectors. The sort index must be set before the refresh, which reads it.
    m_cardListDirty = true;
    m_selectedSortIndex = DEFAULT_SORT_MODE;
    RefreshCardList();
}

void GovernanceCardDataProviderBase::OnDispose() {
    const auto services = m_services.Lock();
    // Drops every handler first, so that no sort, sector or alliance event runs against a provider
    // that is being taken apart.
    m_subscriptions.Clear();
    if (services) {
        // Removing the sector processor reports each sector as removed, which drops its cards.
        if (m_sectorProcessor) {
            // Only the removal handler is bound again, for the duration of RemoveProcessor, and it
            // is released straight after.
            m_subscriptions.Add(m_sectorProcessor->EntityRemovedEvent,
                                Bind(this, &GovernanceCardDataProviderBase::OnSectorRemoved));
            services->EntityManager()->RemoveProcessor(m_sectorProcessor);
            m_subscriptions.Clear();
        }
        if (m_allianceProcessor) services->EntityManager()->RemoveProcessor(m_allianceProcessor);
        // Covers the sectors that still have an entry at this point; those reported as removed
        // were unwatched in OnSectorRemoved.
        for (const auto& [id, cards] : m_sectorCards)
            services->EntityManager()->UnwatchEntity(id, WeakRef<IEntityListener>(this));
    }
    m_filteringModes = nullptr;
    // The bound list is emptied before the cards are disposed, so the screen is not left bound to
    // disposed cards.
    if (m_cardList) m_cardList->Clear();
    m_cardList = nullptr;
    // The vector is swapped out before the loop, so m_sortedCards is already empty while cards are
    // disposed. Sector cards are in it as well, which is why m_sectorCards only needs clearing
    // below.
    for (const auto& card : std::exchange(m_sortedCards, {})) card->Dispose();
    m_sectorCards.Clear();
    m_listOfLeadersCard = nullptr;
    BraskUIDataProviderBase::OnDispose();
}

// Cards

void GovernanceCardDataProviderBase::AddCard(const Ref<GovernanceHubCardModel>& card) {
    // The card is not visible yet; it appears with the next RefreshCardList.
    m_sortedCards.push_back(card);
    m_cardListDirty = true;
}

// Takes the card out of the sorted set without disposing it. DropCard is the call that also ends
// the card's life.
void GovernanceCardDataProviderBase::RemoveCard(const Ref<GovernanceHubCardModel>& card) {
    RemoveFirst(m_sortedCards, card);
    m_cardListDirty = true;
}

// Takes the card by reference and nulls the caller's variable, so a card cannot be dropped twice
// and a null one is ignored. The published list still holds the card until RefreshCardList runs,
// so callers must make sure that follows.
template <class Card>
void GovernanceCardDataProviderBase::DropCard(Ref<Card>& card) {
    if (!card) return;
    RemoveCard(card);
    card->Dispose();
    card = nullptr;
}

void GovernanceCardDataProviderBase::RefreshCardList() {
    // Returns early during set-up, when nothing has changed, and once disposal has released the
    // list, which makes it cheap to call after every event.
    if (m_bInitializing || !m_cardListDirty || !m_cardList) return;
    m_cardList->Clear();
    SortCards();
    ModelList shown(m_sortedCards.begin(), m_sortedCards.end());
    m_cardList->AddRange(shown);
    m_cardListDirty = false;
}

void GovernanceCardDataProviderBase::SortCards() {
    // The index comes from the selection model, so a cleared or out-of-range selection is refused
    // before it is used on the array.
    if (m_selectedSortIndex < 0 || m_selectedSortIndex >= static_cast<int>(std::size(SORT_MODES))) {
        throw Error("Unknown sort mode in on sort changed");
    }
    const auto mode = SORT_MODES[m_selectedSortIndex];
    std::sort(m_sortedCards.begin(), m_sortedCards.end(),
              [mode](const auto& lhs, const auto& rhs) { return Compare(mode, *lhs, *rhs) < 0; });
}

void GovernanceCardDataProviderBase::OnSortChanged(const Ref<SelectionListModel>&, int selectedIndex) {
    // Picking the mode already in use does not rebuild the list. The new index is stored before
    // the refresh because SortCards reads it.
    m_cardListDirty = selectedIndex != m_selectedSortIndex;
    m_selectedSortIndex = selectedIndex;
    RefreshCardList();
}

// Gives the summary to the alliance's leader alone and null to ordinary members. The governance,
// pending offers and assign leaders cards all rest on this, so other members do not get them.
Ref<AllianceSummaryData> GovernanceCardDataProviderBase::LedAllianceSummary() const {
    const auto summary = GovernanceCards::LocalAllianceSummary(Services());
    const auto player = Services().GetProvider<ILocalPlayerService>();
    return summary && summary->LeaderId.EntityId() == player->LocalPlayerId() ? summary : nullptr;
}

// Entries of the list may be null and are skipped, here and in IsFactionLeader.
bool GovernanceCardDataProviderBase::IsSectorGov(const std::vector<Ref<GovernorshipData>>& governorships) {
    return std::ranges::any_of(governorships,
                               [](const auto& g) { return g && g->GovernorshipType == GovernorshipTypeEnum::Sector; });
}

bool GovernanceCardDataProviderBase::IsFactionLeader(const std::vector<Ref<GovernorshipData>>& governorships) {
    return std::ranges::any_of(governorships,
                               [](const auto& g) { return g && g->GovernorshipType == GovernorshipTypeEnum::Faction; });
}

void GovernanceCardDataProviderBase::AddListOfLeadersCard() {
    m_listOfLeadersCard = Make<ListOfLeadersCardModel>(Services());
    AddCard(m_listOfLeadersCard);
}

void GovernanceCardDataProviderBase::AddMyGovernanceCard() {
    const auto summary = LedAllianceSummary();
    if (summary && !summary->Governorships.empty())
        AddCard(Make<MyGovernanceCardModel>(Services(), summary->Governorships));
}

void GovernanceCardDataProviderBase::AddPendingOffersCard() {
    // Set even when no card results, so that UpdatePendingOffersCard can add one when an offer
    // arrives later.
    m_bShowPendingOffers = true;
    const auto summary = LedAllianceSummary();
    if (!summary) return;
    const int64_t now = ServerTimeUtil::Instance().ServerTimeMillis();
    // One offer that is still pending and expires after now is enough. An offer expiring at 1000
    // no longer counts at 1000.
    if (std::ranges::any_of(summary->GovernorshipOffers, [now](const auto& offer) {
            return offer && offer->Status == GovernorshipOfferStatus::Pending && offer->ExpiresAt > now;
        })) {
        m_pendingOffersCard = Make<PendingOffersCardModel>(Services());
        AddCard(m_pendingOffersCard);
    }
}

void GovernanceCardDataProviderBase::UpdatePendingOffersCard() {
    // Alliance events reach hubs that did not ask for this card too, and those stop here.
    if (!m_bShowPendingOffers) return;
    const auto summary = LedAllianceSummary();
    const int offers = summary ? CountOf(summary->GovernorshipOffers) : 0;
    const auto shown = m_pendingOffersCard ? m_pendingOffersCard->TryGetModel<IntModel>("NumOffers") : nullptr;
    // An offer that arrives, or the last that goes, while the hub is open changes its cards.
    if (m_pendingOffersCard && shown && shown->Get() == offers) return;
    if (!m_pendingOffersCard && offers == 0) return;
    // AddPendingOffersCard makes its own check for live offers, so dropping first also covers the
    // case where no card should return. The caller refreshes the list afterwards.
    DropCard(m_pendingOffersCard);
    AddPendingOffersCard();
}

void GovernanceCardDataProviderBase::AddAssignLeadersCard() {
    const auto summary = LedAllianceSummary();
    // Meant for leaders who hold a sector but not the faction: a faction leader gets no such card
    // even when also governing a sector.
    if (summary && IsSectorGov(summary->Governorships) && !IsFactionLeader(summary->Governorships)) {
        AddCard(Make<AssignLeadersCardModel>(Services()));
    }
}

void GovernanceCardDataProviderBase::AddFLECard() {
    AddCard(Make<FactionLeadershipEventCardModel>(Services()));
}

// Sectors

void GovernanceCardDataProviderBase::AddSectorListener() {
    m_sectorProcessor =
        Make<EntityCollectionProcessor>(Services(), [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            return entity->ContainsData<SectorSummaryData>();
        });
    // Bound before the processor is initialised and added, unlike the alliance handlers, so that
    // sectors reported while it is being added reach OnSectorAdded.
    m_subscriptions.Add(m_sectorProcessor->EntityAddedEvent,
                        Bind(this, &GovernanceCardDataProviderBase::OnSectorAdded));
    m_subscriptions.Add(m_sectorProcessor->EntityRemovedEvent,
                        Bind(this, &GovernanceCardDataProviderBase::OnSectorRemoved));
    m_sectorProcessor->Initialize();
    Services().EntityManager()->AddProcessor(m_sectorProcessor);
}

bool GovernanceCardDataProviderBase::ShouldAddSLECard(const Ref<RuntimeEntity>& sector) const {
    if (!m_bShowSLECards || !sector) return false;
    const auto summary = sector->Current<SectorSummaryData>();
    const auto faction = sector->Current<FactionData>();
    const auto player = Services().GetProvider<ILocalPlayerService>();
    // The sector must have a leadership event in its summary and belong to the player's own
    // faction.
    if (!summary || !summary->SLESummary || !faction || faction->Faction != player->PlayerFaction()) return false;
    EntityId home;
    // An alliance member's home is the alliance's sector; the sector of the player's base counts
    // only outside an alliance. A member whose alliance has no home therefore gets no card, with
    // no fallback to the base.
    if (player->IsInAlliance()) {
        const auto alliance = GovernanceCards::LocalAllianceSummary(Services());
        if (alliance && alliance->AllianceHome) home = alliance->AllianceHome->Sector.EntityId();
    } else if (const auto base = player->BaseSpaceNodeEntity()) {
        const auto node = base->Current<SpaceNodeSummaryData>();
        if (node) home = node->Sector.EntityId();
    }
    return !home.IsEmpty() && home == sector->UniqueId();
}

bool GovernanceCardDataProviderBase::ShouldAddConflictCard(const Ref<RuntimeEntity>& sector) const {
    return m_bShowConflictCards && HasActiveConflictWithPhases(sector);
}

void GovernanceCardDataProviderBase::OnSectorAdded(EntityCollectionProcessor&, const Ref<RuntimeEntity>& sector) {
    // Watching the entity is what brings later changes of this sector to WatchedEntityModified.
    Services().EntityManager()->WatchEntity(sector->UniqueId(), WeakRef<IEntityListener>(this));
    SectorCards cards;
    if (ShouldAddSLECard(sector)) AddSLECard(cards, sector);
    if (ShouldAddConflictCard(sector)) {
        cards.ConflictCard = Make<ConflictEventCardModel>(Services(), sector);
        AddCard(cards.ConflictCard);
    }
    // An entry is stored even when it holds no card, because WatchedEntityModified adds cards only
    // to sectors it finds here.
    m_sectorCards.Set(sector->UniqueId(), cards);
    RefreshCardList();
}

void GovernanceCardDataProviderBase::OnSectorRemoved(EntityCollectionProcessor&, const Ref<RuntimeEntity>& sector) {
    // The services are held weakly and may already be gone; the cards are removed either way.
    if (const auto services = m_services.Lock()) {
        services->EntityManager()->UnwatchEntity(sector->UniqueId(), WeakRef<IEntityListener>(this));
    }
    RemoveSectorCards(sector);
}

void GovernanceCardDataProviderBase::WatchedEntityDestroyed(const Ref<RuntimeEntity>& sector) {
    RemoveSectorCards(sector);
}

void GovernanceCardDataProviderBase::RemoveSectorCards(const Ref<RuntimeEntity>& sector) {
    auto* entry = sector ? m_sectorCards.Find(sector->UniqueId()) : nullptr;
    // Removal and destruction may both be reported for one sector; the second finds no entry and
    // does nothing.
    if (!entry) return;
    // The entry is copied out because the pointer must not be used once Remove has erased it. The
    // copy keeps the cards alive until they are dropped.
    SectorCards cards = *entry;
    m_sectorCards.Remove(sector->UniqueId());
    DropCard(cards.SLECard);
    DropCard(cards.ConflictCard);
    RefreshCardList();
}

void GovernanceCardDataProviderBase::WatchedEntityModified(const Ref<RuntimeEntity>& sector) {
    if (IsDisposed()) return;
    // Told of every watched sector change, before the entry is looked up, since its figures do not
    // belong to one sector.
    if (m_listOfLeadersCard) m_listOfLeadersCard->OnSectorModified();
    if (auto* entry = m_sectorCards.Find(sector->UniqueId())) {
        // Worked out afresh on each change, so the card appears or goes when the event, the
        // sector's faction or the player's home has changed.
        const bool showSLE = ShouldAddSLECard(sector);
        if (showSLE && !entry->SLECard) {
            AddSLECard(*entry, sector);
        } else if (!showSLE && entry->SLECard) {
            DropCard(entry->SLECard);
            // The remembered sector must be forgotten with its card. Otherwise
            // OnAllianceModifiedInternal would find the home unchanged, return early and not add
            // the card again.
            if (m_allianceSLESectorId == sector->UniqueId()) m_allianceSLESectorId = EntityId::Empty;
        }
        if (HasActiveConflictWithPhases(sector)) {
            if (entry->ConflictCard) {
                // An existing card is updated in place, so the screen keeps the same model; a new
                // one is made only if the hub shows conflicts.
                entry->ConflictCard->OnModified(sector);
            } else if (m_bShowConflictCards) {
                entry->ConflictCard = Make<ConflictEventCardModel>(Services(), sector);
                AddCard(entry->ConflictCard);
            }
        } else {
            DropCard(entry->ConflictCard);
        }
    }
    RefreshCardList();
}

// The alliance

void GovernanceCardDataProviderBase::OnAllianceModified(EntityCollectionProcessor&,
                                                        const Ref<RuntimeEntity>& alliance) {
    OnAllianceModifiedInternal(alliance);
    UpdatePendingOffersCard();
    RefreshCardList();
}

void GovernanceCardDataProviderBase::OnAllianceModifiedInternal(const Ref<RuntimeEntity>& alliance) {
    const auto player = Services().GetProvider<ILocalPlayerService>();
    // The processor reports each alliance entity with subscription data, so those other than the
    // player's own are ignored.
    if (!player->IsInAlliance() || !alliance || alliance->UniqueId() != player->PlayerAllianceId()) return;
    const auto subscription = alliance->Current<AllianceSubscriptionData>();
    const auto summary = subscription ? subscription->Summary : nullptr;
    if (!summary || !summary->AllianceHome) return;
    const auto homeId = summary->AllianceHome->Sector.EntityId();
    const auto home = Services().EntityManager()->GetEntity(homeId);
    const auto sectorSummary = home ? home->Current<SectorSummaryData>() : nullptr;
    // The home has no leadership event to show, so the card remembered for the alliance goes,
    // wherever it stands.
    if (!m_bShowSLECards || !sectorSummary || !sectorSummary->SLESummary) {
        if (!m_allianceSLESectorId.IsEmpty()) {
            RemoveSLECard(m_allianceSLESectorId);
            m_allianceSLESectorId = EntityId::Empty;
        }
        return;
    }
    if (m_allianceSLESectorId == homeId) return;
    // The home has moved. Going from sector A to sector B drops A's card, remembers B and then
    // gives B a card.
    if (!m_allianceSLESectorId.IsEmpty()) RemoveSLECard(m_allianceSLESectorId);
    m_allianceSLESectorId = homeId;
    // B gets a card only if the sector listener already knows it and it has none yet. If it is not
    // known, OnSectorAdded decides when it arrives.
    if (auto* entry = m_sectorCards.Find(homeId); entry && !entry->SLECard) AddSLECard(*entry, home);
}

void GovernanceCardDataProviderBase::AddSLECard(SectorCards& cards, const Ref<RuntimeEntity>& sector) {
    // The card goes into the entry passed in, which is either a live one from m_sectorCards or the
    // local one OnSectorAdded is about to store.
    cards.SLECard = Make<SectorLeadershipEventCardModel>(Services(), sector);
    AddCard(cards.SLECard);
    // A member's card stands on the alliance's home, so it is the one that leaves when the home moves.
    if (Services().GetProvider<ILocalPlayerService>()->IsInAlliance()) m_allianceSLESectorId = sector->UniqueId();
}

// Leaves m_allianceSLESectorId as it is; both callers set it themselves right after. An unknown
// sector is ignored.
void GovernanceCardDataProviderBase::RemoveSLECard(const EntityId& sectorId) {
    if (auto* entry = m_sectorCards.Find(sectorId)) DropCard(entry->SLECard);
}

// The hubs

void GovernanceHubDataProvider::OnInitialize() {
    SetupCards("txt_governancehub_title", false,
               {CardTypes::ListOfLeaders, CardTypes::MyGovernance, CardTypes::PendingOffers, CardTypes::AssignLeaders});
}

void LeadershipEventsHubDataProvider::OnInitialize() {
    // The faction event card is added during set-up, while the sector event card waits for a
    // sector that passes ShouldAddSLECard.
    SetupCards("txt_tasksandops_leadership_list_title", false, {CardTypes::FLE, CardTypes::SLE});
}

void ConflictEventsHubDataProvider::OnInitialize() {
    // Every card here comes from a sector, so this hub opens with an empty list when no sector has
    // an active conflict with phases.
    SetupCards("txt_tasksandops_conflict_list_title", false, {CardTypes::Conflict});
}

}  // namespace Brask

/*
 * Feeds two sets of faction data to the UI: fixed faction models, and the live state of the
 * leadership screen. The leadership part has two sources in the entity store. The galaxy entity,
 * which carries FactionLeadershipData, gives leaders, contributions and the event's end, and is
 * watched once found. The sector entities are followed by a processor, and each change to them
 * leads to a full recount. Many values are published twice, once by faction and once as the
 * player's own side against the opposing one.
 */
#include "screens/world/faction_providers.h"

#include "components/messages/governance.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "definitions/i_faction_config.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_collection_processor.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "screens/events/leaderboard_entry_model.h"
#include "screens/events/leaderboard_models.h"
#include "screens/events/prize_track_models.h"
#include "screens/shared/profile/models/faction_model.h"

namespace Brask {
namespace {

constexpr const char* Dominion = "Dominion";
// The name in the game data; the UI knows this faction as "Commonwealth".
constexpr const char* Insurgency = "Insurgency";

}  // namespace

void GeneralFactionDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_factionModelHolder = Add<NamedModelCollection>("Faction");
    const auto configs = services.GetProvider<IFactionConfigProviderService>();
    // The first of each pair is the key of the configuration, the second the published name, so
    // the configuration of "Insurgency" appears as "Commonwealth".
    for (const auto& [faction, name] :
         {std::pair{Dominion, "Dominion"}, std::pair{Insurgency, "Commonwealth"}, std::pair{"None", "None"}}) {
        const auto config = configs->GetFactionConfig(faction);
        // Without a configuration the proxy is still added, with no target, so the name can be
        // found in the collection.
        m_factionModelHolder->AddModel(ProxyModel::Create(name, config ? config->Model() : nullptr));
    }
}

// The models come first, since the galaxy and sector handlers set at the end write to them. The
// galaxy may already be in the store or arrive later, and both ways lead to InitializeWithGalaxy.
void FactionLeadershipDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Prev", Bind(this, &FactionLeadershipDataProvider::ShowPrevPage));
    HandleAction("Next", Bind(this, &FactionLeadershipDataProvider::ShowNextPage));
    HandleAction("Expand", Bind(this, &FactionLeadershipDataProvider::Expand));
    HandleAction("Collapse", Bind(this, &FactionLeadershipDataProvider::Collapse));
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    // The four leader proxies start on the empty player, which fits the empty last known leaders:
    // a faction without a leader needs no update when the first data comes.
    m_dominionLeader = AddModel(m_sharedModelService->GetEmptyPlayerModelProxy("DominionLeader"));
    m_commonwealthLeader = AddModel(m_sharedModelService->GetEmptyPlayerModelProxy("NewCommonwealthLeader"));
    m_playerFactionLeader = AddModel(m_sharedModelService->GetEmptyPlayerModelProxy("PlayerFactionLeader"));
    m_opposingFactionLeader = AddModel(m_sharedModelService->GetEmptyPlayerModelProxy("PlayerOpposingFactionLeader"));
    m_dominionContribution = Add<StringModel>("DominionLeaderContribution", "");
    m_commonwealthContribution = Add<StringModel>("NewCommonwealthLeaderContribution", "");
    m_playerFactionContribution = Add<StringModel>("PlayerFactionLeaderContribution", "");
    m_opposingFactionContribution = Add<StringModel>("PlayerOpposingFactionLeaderContribution", "");

    Add<TabGroupModel>("SelectedLeadershipEventTab", "LeadershipEventSummaryTab");
    m_leadershipEventModelContainer = Add<NamedModelCollection>("FactionLeadershipEvent");
    m_leaderboardModel =
        m_leadershipEventModelContainer->AddModel(Make<FLELeaderboardModel>(services, String("Leaderboard")));
    m_leaderboardModel->Initialize();
    m_endTime = m_leadershipEventModelContainer->Add<LongModel>("EndTime", 0);
    m_isLoading = m_leadershipEventModelContainer->Add<BoolModel>("IsLoading", true);
    m_prizeTrack = AddModel(Make<FLEPrizeTrackModel>(services, "FactionLeadershipPrizetrack"));
    // The player's progress on the prize track is read once the board's first page is in.
    m_leaderboardModel->FetchData(0, [prizeTrack = WeakRef(m_prizeTrack.Get())](const auto&) {
        // Held weakly, so an answer that comes after the track is gone does nothing and a pending
        // fetch does not keep it alive.
        if (const auto track = prizeTrack.Lock()) track->FetchAndUpdateLocalPlayerProgress();
    });

    const auto entities = services.EntityManager();
    if (const auto galaxy = entities->GetEntityWithData<FactionLeadershipData>()) {
        InitializeWithGalaxy(galaxy);
    } else {
        // Lets through only entities with leadership data, so whatever it reports can serve as the
        // galaxy.
        m_waitForGalaxyProcessor =
            Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
                return entity->Current<FactionLeadershipData>() != nullptr;
            });
        m_subscriptions.Add(m_waitForGalaxyProcessor->EntityAddedEvent,
                            Bind(this, &FactionLeadershipDataProvider::OnGalaxyObtained));
        // The handler is subscribed before the processor starts and joins the store, so no entity
        // reported on the way is missed.
        m_waitForGalaxyProcessor->Initialize();
        entities->AddProcessor(m_waitForGalaxyProcessor);
    }

    for (const auto& model :
         {Ref<ModelBase>(m_dominionOwned), Ref<ModelBase>(m_commonwealthOwned), Ref<ModelBase>(m_playerFactionOwned),
          Ref<ModelBase>(m_opposingFactionOwned), Ref<ModelBase>(m_ownedRatio)}) {
        AddModel(model);
    }
    m_sectorProcessor =
        Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            return entity->Current<SectorSummaryData>() != nullptr;
        });
    m_subscriptions.Add(m_sectorProcessor->EntityAddedEvent,
                        Bind(this, &FactionLeadershipDataProvider::OnSectorChanged));
    m_subscriptions.Add(m_sectorProcessor->EntityRemovedEvent,
                        Bind(this, &FactionLeadershipDataProvider::OnSectorRemoved));
    // A sector that changes hands stays in the collection; its new owner is counted too.
    m_subscriptions.Add(m_sectorProcessor->EntityModifiedEvent,
                        Bind(this, &FactionLeadershipDataProvider::OnSectorChanged));
    m_sectorProcessor->Initialize();
    entities->AddProcessor(m_sectorProcessor);
    // Gives the counts a first value even if no sector event has come.
    UpdateSectorOwnershipCount();
}

void FactionLeadershipDataProvider::OnGalaxyObtained(EntityCollectionProcessor&, const Ref<RuntimeEntity>& galaxy) {
    // The first galaxy is the one; the waiting processor stays added until the screen closes.
    if (m_watchingGalaxy || IsDisposed()) return;
    InitializeWithGalaxy(galaxy);
}

// Runs at most once: either straight from Initialize or through OnGalaxyObtained, which checks
// m_watchingGalaxy.
void FactionLeadershipDataProvider::InitializeWithGalaxy(const Ref<RuntimeEntity>& galaxy) {
    const auto data = galaxy->Current<FactionLeadershipData>();
    m_endTime->SetValue(data ? data->NextEventEndTime : 0);
    // Kept so that OnDispose can stop the watch under the same id.
    m_galaxyId = galaxy->UniqueId();
    Services().EntityManager()->WatchEntity(m_galaxyId, WeakRef<IEntityListener>(this));
    m_watchingGalaxy = true;
    // Called by hand to fill the screen now and not at the galaxy's next change. Loading ends only
    // after that, when the values are in.
    WatchedEntityModified(galaxy);
    m_isLoading->SetValue(false);
}

// Any faction other than "Dominion" counts as the Commonwealth side, "None" included.
bool FactionLeadershipDataProvider::IsDominionSide() const {
    return Services().GetProvider<ILocalPlayerService>()->PlayerFaction() == Dominion;
}

// Without leadership data the last shown values stay as they are.
void FactionLeadershipDataProvider::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    const auto data = entity ? entity->Current<FactionLeadershipData>() : nullptr;
    if (!data || IsDisposed()) return;
    const bool dominionSide = IsDominionSide();
    m_dominionContribution->SetValue(String(std::to_string(data->DominionLeaderContribution)));
    m_commonwealthContribution->SetValue(String(std::to_string(data->CommonwealthLeaderContribution)));
    // Reads back the two models set just above, so those must be set first. With contributions of
    // 120 for the Dominion and 80 for the Commonwealth, a Dominion player sees 120 as the own side
    // and 80 as the opposing one; for a Commonwealth player the two swap.
    m_playerFactionContribution->SetValue(dominionSide ? m_dominionContribution->AsString()
                                                       : m_commonwealthContribution->AsString());
    m_opposingFactionContribution->SetValue(dominionSide ? m_commonwealthContribution->AsString()
                                                         : m_dominionContribution->AsString());

    // A leader who steps down shows the empty player, not the former leader.
    const auto pointAt = [&](const RuntimeEntityRef& leader, const Ref<ProxyModel>& proxy) {
        if (leader.EntityId().IsEmpty()) {
            // Both branches hand over the proxy that is already in the model tree, so the screen
            // keeps its binding and only what lies behind it changes.
            m_sharedModelService->GetEmptyPlayerModelProxy(proxy->Name(), proxy);
        } else {
            m_sharedModelService->GetPlayerModelProxy(leader.EntityId(), proxy);
        }
    };
    // Proxies are pointed anew only when the leader changes, not at each change of a contribution.
    // Each leader stands behind two proxies, the faction's and the side's, and both must move
    // together.
    if (!(data->DominionLeader == m_lastKnownDominionLeader)) {
        pointAt(data->DominionLeader, m_dominionLeader);
        pointAt(data->DominionLeader, dominionSide ? m_playerFactionLeader : m_opposingFactionLeader);
        m_lastKnownDominionLeader = data->DominionLeader;
    }
    if (!(data->CommonwealthLeader == m_lastKnownNewCommonwealthLeader)) {
        pointAt(data->CommonwealthLeader, m_commonwealthLeader);
        pointAt(data->CommonwealthLeader, dominionSide ? m_opposingFactionLeader : m_playerFactionLeader);
        m_lastKnownNewCommonwealthLeader = data->CommonwealthLeader;
    }
    m_endTime->SetValue(data->NextEventEndTime);
}

// Which sector changed does not matter, as the count starts from zero each time and cannot drift.
void FactionLeadershipDataProvider::OnSectorChanged(EntityCollectionProcessor&, const Ref<RuntimeEntity>&) {
    UpdateSectorOwnershipCount();
}

void FactionLeadershipDataProvider::OnSectorRemoved(EntityCollectionProcessor&, const Ref<RuntimeEntity>& sector) {
    // Names the sector to skip, so it is not counted even if the store still lists it at this
    // moment.
    UpdateSectorOwnershipCount(sector);
}

void FactionLeadershipDataProvider::UpdateSectorOwnershipCount(const Ref<RuntimeEntity>& leaving) {
    if (IsDisposed()) return;
    int dominion = 0;
    int insurgency = 0;
    for (const auto& sector : Services().EntityManager()->GetEntitiesWithData<SectorSummaryData>()) {
        if (!sector || sector == leaving) continue;
        const auto owner = sector->Current<FactionData>();
        // A sector without an owner, or with one outside the two factions, adds to neither count
        // and so stays out of the ratio too.
        if (!owner) continue;
        if (owner->Faction == Dominion) ++dominion;
        if (owner->Faction == Insurgency) ++insurgency;
    }
    const bool dominionSide = IsDominionSide();
    m_dominionOwned->SetValue(dominion);
    m_commonwealthOwned->SetValue(insurgency);
    m_playerFactionOwned->SetValue(dominionSide ? dominion : insurgency);
    m_opposingFactionOwned->SetValue(dominionSide ? insurgency : dominion);
    // No owned sector at all is a share of nothing.
    const int owned = dominion + insurgency;
    // The share is taken of owned sectors only: with 6 Dominion and 2 Commonwealth sectors a
    // Dominion player gets 6 / 8 = 0.75 and a Commonwealth player 0.25. The test for zero also
    // avoids 0 / 0, which would publish a value that is not a number.
    m_ownedRatio->SetValue(
        owned == 0 ? 0.0f : static_cast<float>(dominionSide ? dominion : insurgency) / static_cast<float>(owned));
}

void FactionLeadershipDataProvider::ShowPrevPage() {
    m_leaderboardModel->PrevPage();
}

void FactionLeadershipDataProvider::ShowNextPage() {
    m_leaderboardModel->NextPage();
}

ActionResult FactionLeadershipDataProvider::SetRowExpanded(const Ref<ModelBase>& model, bool expanded) {
    // The cast tells leaderboard rows from other models, as the "Expand" and "Collapse" actions
    // carry whichever model raised them.
    const auto entry = model.As<LeaderboardEntryModel>();
    if (!entry) return ActionResult::NotHandled;
    expanded ? entry->OnExpand() : entry->OnCollapse();
    return ActionResult::Handled;
}

// Cuts the ties to the entity store before the base class is disposed, so the store no longer
// calls into this screen.
void FactionLeadershipDataProvider::OnDispose() {
    const auto entities = Services().EntityManager();
    // Without a galaxy there is no watch to end and m_galaxyId was never set.
    if (m_watchingGalaxy) entities->UnwatchEntity(m_galaxyId, WeakRef<IEntityListener>(this));
    m_watchingGalaxy = false;
    for (const auto& processor : {m_waitForGalaxyProcessor, m_sectorProcessor}) {
        // The waiting processor exists only if the galaxy was missing at Initialize.
        if (processor) entities->RemoveProcessor(processor);
    }
    m_waitForGalaxyProcessor = nullptr;
    m_sectorProcessor = nullptr;
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask

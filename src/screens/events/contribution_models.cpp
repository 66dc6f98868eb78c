/*
 * Turns the contribution map held by the processor into bound models: a sorted list of entries,
 * one FLE amount, and one amount with a validity flag for the sector being viewed. Initialize
 * subscribes, builds the models under one root and then runs the first refresh itself. A processor
 * change rebuilds the list and both amounts, while a navigation change recomputes just the
 * sector's. The processor is held weakly; once it is gone the list comes out empty and the amounts
 * fall back to NO_CONTRIBUTION.
 */
#include "screens/events/contribution_models.h"

#include <cmath>

#include "components/definitions/shared.h"
#include "components/messages/conflicts.h"
#include "components/messages/sectors.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/numbers.h"
#include "foundation/entity/entity_manager.h"
#include "navigation/navigation_util.h"
#include "processors/player/player_processors.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/game/world/active_sector_service.h"

namespace Brask {

// ContributionEntryModel

ContributionEntryModel::ContributionEntryModel(String name, IServiceContext& services)
    : ModelBase(std::move(name)), m_services(&services) {}

void ContributionEntryModel::InitializeData(const RuntimeEntityRef& entity, EventContributionType type,
                                            int64_t amount) {
    m_entityId = entity;
    m_eventType = type;
    m_nameModel->SetValue(DetermineContributionTypeName(entity, type));
    m_contributionModel->SetValue(amount);
}

String ContributionEntryModel::DetermineContributionTypeName(const RuntimeEntityRef& entity,
                                                             EventContributionType type) const {
    const auto services = m_services.Lock();
    const auto localization = services->GetProvider<ILocalizationService>();
    const char* id = nullptr;
    switch (type) {
        // This type needs no entity, so it returns before the lookup below; the others put the
        // entity's display name into their text.
        case EventContributionType::FLE: return localization->Translate(FLE);
        case EventContributionType::SLE: id = SLE; break;
        case EventContributionType::SCETotal: id = SCE_TOTAL; break;
        case EventContributionType::SCEPhase: id = SCE_PHASE; break;
        default: return "";
    }
    const auto found = services->EntityManager()->GetEntity(entity.EntityId());
    if (!found) return "";
    const auto fields = DisplaySource(found->Current<UIDisplayData>()).DisplayFields;
    // An entity without display fields still gets its text, with an empty name filled in.
    const String name = fields ? localization->Translate(fields->DisplayName) : String("");
    return localization->Translate(id, {name});
}

int ContributionEntryModelComparer::Compare(const Ref<ModelBase>& x, const Ref<ModelBase>& y) const {
    if (!y) return -1;
    if (!x) return 1;
    const auto right = y.As<ContributionEntryModel>();
    if (!right) return -1;
    const auto left = x.As<ContributionEntryModel>();
    if (!left) return 1;
    // The operands are swapped to put the larger amount first: with 50 on the left and 20 on the
    // right this compares 20 to 50, and the left entry leads.
    return Brask::Compare(right->Contribution(), left->Contribution());
}

// ContributionDataProvider

void ContributionDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    if (const auto processor = services.EntityManager()->GetProcessor<PlayerSoloContributionProcessor>()) {
        m_playerSoloContributionProcessor = processor;
        m_subscriptions.Add(processor->OnContributionUpdated,
                            Bind(this, &ContributionDataProvider::OnContributionUpdated));
    }
    // The models must exist before the first OnContributionUpdated, which writes to them without a
    // null check.
    const auto root = Add<NamedModelCollection>("PlayerSoloContribution");
    m_entriesModel = root->Add<ListModelCollection>("ContributionEntries", true);
    m_currentSectorContributionModel = root->Add<LongModel>("CurrentSectorConflictContribution", NO_CONTRIBUTION);
    m_fleContributionModel = root->Add<LongModel>("FleContribution", NO_CONTRIBUTION);
    m_isCurrentSectorContributionValidModel = root->Add<BoolModel>("IsCurrentSectorContributionValid", false);
    if (const auto navigation = services.TryGetServiceProvider<INavigationService>()) {
        m_subscriptions.Add(navigation->NavspaceStateChanged,
                            Bind(this, &ContributionDataProvider::OnNavigationChange));
    }
    // What the processor already holds shows at once, not only from its next change on.
    OnContributionUpdated();
}

// Looks up the pair of entity and type, and cuts the fraction off toward zero: 12.9 is shown as
// 12. A pair without a record reads as NO_CONTRIBUTION.
int64_t ContributionDataProvider::Amount(const RuntimeEntityRef& entity, EventContributionType type) const {
    const auto processor = m_playerSoloContributionProcessor.Lock();
    if (!processor) return NO_CONTRIBUTION;
    const auto& data = processor->ContributionData();
    const auto found = data.find({entity, type});
    return found == data.end() ? NO_CONTRIBUTION : ToLong(std::trunc(found->second));
}

Ref<ContributionEntryModel> ContributionDataProvider::CreateEntry(const RuntimeEntityRef& entity,
                                                                  EventContributionType type, int64_t amount) {
    auto entry = Make<ContributionEntryModel>("", Services());
    entry->InitializeData(entity, type, amount);
    return entry;
}

// Rebuilds the list from nothing instead of matching old entries to new values, so entries whose
// record has gone need no handling of their own.
void ContributionDataProvider::OnContributionUpdated() {
    if (IsDisposed()) return;
    m_entriesModel->Clear();
    if (const auto processor = m_playerSoloContributionProcessor.Lock()) {
        for (const auto& [key, value] : processor->ContributionData()) {
            const int64_t amount = ToLong(std::trunc(value));
            // The test comes after the cut, so a contribution of 0.7 becomes 0 and gets no line.
            if (amount <= NO_CONTRIBUTION) continue;
            m_entriesModel->Add(CreateEntry(key.first, key.second, amount));
        }
    }
    m_entriesModel->Sort(
        [comparer = m_comparer](const Ref<ModelBase>& x, const Ref<ModelBase>& y) { return comparer.Compare(x, y); });
    UpdateFLEContribution();
    UpdateSectorContribution();
}

void ContributionDataProvider::UpdateFLEContribution() {
    // The FLE amount is recorded under an empty entity reference, as it belongs to no single
    // entity.
    m_fleContributionModel->SetValue(Amount(RuntimeEntityRef(), EventContributionType::FLE));
}

void ContributionDataProvider::OnNavigationChange(const String&, const Ref<StatelyState>&, const Ref<StatelyState>&) {
    // Navigation affects just the sector amount; the list and the FLE amount do not depend on
    // where the player is.
    if (!IsDisposed()) UpdateSectorContribution();
}

void ContributionDataProvider::InvalidateSectorContribution() {
    m_currentSectorContributionModel->SetValue(NO_CONTRIBUTION);
    m_isCurrentSectorContributionValidModel->SetValue(false);
}

bool ContributionDataProvider::IsSectorInConflict(const EntityId& sectorId) const {
    const auto sector = Services().EntityManager()->GetEntity(sectorId);
    const auto summary = sector ? sector->Current<SectorSummaryData>() : nullptr;
    return summary && summary->ConflictSummary && summary->ConflictSummary->Active;
}

void ContributionDataProvider::UpdateSectorContribution() {
    // Resetting first means that each early return below leaves amount 0 and an invalid flag, not
    // the values of the sector viewed before.
    InvalidateSectorContribution();
    auto& services = Services();
    const auto navigation = services.TryGetServiceProvider<INavigationService>();
    // The galaxy map shows no single sector. Without a navigation service the check is skipped and
    // the active sector is still used.
    if (navigation && NavigationUtil::IsInGalaxyMap(*navigation)) return;
    const auto active = services.TryGetServiceProvider<IActiveSectorService>();
    if (!active) return;
    const auto sector = services.EntityManager()->GetEntity(active->SectorId());
    if (!sector || !IsSectorInConflict(sector->UniqueId())) return;
    UpdateSectorContributionModel(RuntimeEntityRef(sector), EventContributionType::SCETotal);
}

void ContributionDataProvider::UpdateSectorContributionModel(const RuntimeEntityRef& sector,
                                                             EventContributionType type) {
    const auto processor = m_playerSoloContributionProcessor.Lock();
    // A missing record leaves the reset values in place, whereas a record of 0.4 passes and gives
    // amount 0 with a flag that may be true.
    if (!processor || !processor->ContributionData().contains({sector, type})) return;
    m_currentSectorContributionModel->SetValue(Amount(sector, type));
    const auto navigation = Services().TryGetServiceProvider<INavigationService>();
    // The amount is set in either case; the flag also requires the player to be in a sector view.
    m_isCurrentSectorContributionValidModel->SetValue(navigation && NavigationUtil::IsInSector(*navigation));
}

}  // namespace Brask

/*
 * Publishes what an asteroid field holds and what mining it can drop. A change to the node settles
 * whether it is minable, then refreshes the resource, the amount and the drop tables while the
 * node is selected. Between changes, the update event recomputes the time-dependent figures
 * through the same ShowRemaining. The drop table is searched from the most specific source to the
 * most general: node override, sector override, sector tier. UpdateMiningDropModels builds the
 * flat lists from it and hands the same table on for the breakdown by pack.
 */
#include "screens/shared/world/space_node_mining_model.h"

#include "components/definitions/galaxy.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/loot.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/instances/mining_extensions.h"
#include "components/messages/progress.h"
#include "components/messages/sectors.h"
#include "components/runtime/space_node_data.h"
#include "contracts/ui/i_localization_service.h"
#include "core/numbers.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "screens/shared/base/rarity.h"
#include "services/game/inventory/i_rarity_service.h"
#include "services/game/inventory/loot_util.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/space_node_data_service.h"

namespace Brask {
namespace {

// Scales by ten, rounds to a whole number with halves to even, and scales back: 33.333 becomes
// 333.33, then 333, then 33.3, while 0.25 becomes 2.5, then 2, then 0.2.
double RoundToTenths(double value) {
    return RoundHalfEven(value * 10) / 10;
}

}  // namespace

SpaceNodeMiningModel::SpaceNodeMiningModel(IServiceContext& services, String name)
    : EntityListenerModel(services, std::move(name)) {
    // The amount left changes with time even when the entity does not, so entity changes alone
    // would not keep it current.
    m_subscriptions.Add(UIDataProviderDispatcher::UpdateEvent(), Bind(this, &SpaceNodeMiningModel::OnUpdate));
}

void SpaceNodeMiningModel::OnDispose() {
    EntityListenerModel::OnDispose();
    // Ends the update callback registered by the constructor, which is bound to this object.
    m_subscriptions.Clear();
}

Ref<IDefinitionDatabase> SpaceNodeMiningModel::Definitions() const {
    return Services->GetProvider<IDefinitionDatabase>();
}

// Gives null when the entity carries no node definition; callers then keep the minable state they
// already had.
Ref<SpaceNodeData> SpaceNodeMiningModel::NodeData(const RuntimeEntity& entity) const {
    const auto definition = entity.Current<SpaceNodeDefinitionData>();
    return definition ? Services->GetProvider<ISpaceNodeDataService>()->GetSpaceNodeData(definition) : nullptr;
}

void SpaceNodeMiningModel::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    // Set before the base handler runs, so that whatever it triggers already sees the type of the
    // new entity.
    if (const auto data = NodeData(*entity)) m_isMinable = data->NodeType() == SpaceNodeData::NodeTypeEnum::Asteroid;
    EntityListenerModel::WatchedEntityModified(entity);
}

int64_t SpaceNodeMiningModel::RemainingAmount(const MiningActivityDetailData& mining, int64_t nowMillis) {
    return MiningActivityDetailDataExtension::ComputeAmountAtTime(mining, nowMillis);
}

void SpaceNodeMiningModel::ResetModels() {
    m_resourceNameModel->SetValue("");
    m_hasResourceModel->SetValue(false);
    m_remainingResourceAmountModel->SetValue(0);
    m_timeToDepleteModel->SetValue(0);
}

// With EndAmount 0 and EndTime 5000 the result is 5000; with EndAmount 200 it is 0, whatever the
// end time.
int64_t SpaceNodeMiningModel::DepletionTime(const MiningActivityDetailData& mining) {
    // An activity that ends with resources left, as one that nobody mines does, never empties the field: its end is
    // only the time of the record.
    return mining.EndAmount <= 0 ? mining.EndTime : 0;
}

void SpaceNodeMiningModel::ShowRemaining(const MiningActivityDetailData& mining) {
    // The amount and the flag come from one reading of the clock, so HasResource cannot disagree
    // with the number shown beside it.
    const auto remaining = RemainingAmount(mining, Services->GetProvider<ITimeProvider>()->NowMillis());
    m_hasResourceModel->SetValue(remaining > 0);
    m_remainingResourceAmountModel->SetValue(remaining);
    m_timeToDepleteModel->SetValue(DepletionTime(mining));
}

void SpaceNodeMiningModel::UpdateInternalModels() {
    const auto entity = Entity();
    if (!entity) return ResetModels();
    const auto nodeData = NodeData(*entity);
    // Worked out here as well as in WatchedEntityModified, so that a refresh arriving by another
    // path does not rely on that handler having run.
    if (nodeData) m_isMinable = nodeData->NodeType() == SpaceNodeData::NodeTypeEnum::Asteroid;
    if (!m_isMinable) return;

    const auto summary = entity->Current<SpaceNodeSummaryData>();
    // Taken from the summary and set before the selection test, so whether mining is going on is
    // known for unselected fields too.
    m_miningExistsModel->SetValue(summary && summary->MiningActive);
    const auto mining = entity->Current<MiningActivityDetailData>();
    // The amounts need the detailed activity record and a selected node; OnUpdate applies the same
    // two conditions.
    if (mining && entity->ContainsData<SelectedInstanceData>()) {
        m_resourceNameModel->SetValue(mining->ResourceType);
        ShowRemaining(*mining);
        // The resource type doubles as the id of its definition, which supplies the name and image
        // to show.
        if (const auto resource = Definitions()->TryGetDefinition(mining->ResourceType)) {
            m_displayDataModel->SetData(resource->Current<UIDisplayData>());
        }
        UpdateMiningDropModels(GetMiningDropTable(nodeData));
    } else {
        m_resourceNameModel->SetValue("");
        m_hasResourceModel->SetValue(false);
        m_remainingResourceAmountModel->SetValue(0);
        m_displayDataModel->SetEmpty();
    }
}

// Redoes just the figures that move with the clock. The drop lists are not rebuilt here, since
// they depend on definitions and not on time.
void SpaceNodeMiningModel::OnUpdate() {
    const auto entity = m_isMinable ? Entity() : nullptr;
    const auto mining = entity ? entity->Current<MiningActivityDetailData>() : nullptr;
    if (!mining || !entity->ContainsData<SelectedInstanceData>()) return;
    ShowRemaining(*mining);
}

// The argument supplies the node's own override, but the fallback goes through the watched
// entity's summary to its sector, so the result also depends on which node is being watched.
Ref<EntityTemplate> SpaceNodeMiningModel::GetMiningDropTable(const Ref<SpaceNodeData>& spaceNodeData) const {
    if (!spaceNodeData) return nullptr;
    const auto& override = spaceNodeData->MiningDropTableOverride();
    if (!override.IsNullOrEmpty()) {
        // An override id that resolves to nothing does not end the search; the sector's table is
        // tried next.
        if (auto table = Definitions()->TryGetDefinition(override)) return table;
    }
    const auto entity = Entity();
    const auto summary = entity ? entity->Current<SpaceNodeSummaryData>() : nullptr;
    const auto sector = summary ? summary->Sector.Value(*Services->EntityManager()) : nullptr;
    return sector ? GetMiningDropTable(sector->Current<SectorDefinitionData>()) : nullptr;
}

// The sector's override wins over its tier. An unresolved override falls through to the tier, and
// null comes back when neither names a table.
Ref<EntityTemplate> SpaceNodeMiningModel::GetMiningDropTable(const Ref<SectorDefinitionData>& sectorDefinition) const {
    if (!sectorDefinition) return nullptr;
    if (!sectorDefinition->MiningDropsOverride.IsNullOrEmpty()) {
        if (auto table = Definitions()->TryGetDefinition(sectorDefinition->MiningDropsOverride)) return table;
    }
    if (sectorDefinition->SectorTier.IsNullOrEmpty()) return nullptr;
    const auto tier = Definitions()->FindData<SectorTierData>(sectorDefinition->SectorTier);
    if (!tier || tier->MiningDrops.IsNullOrEmpty()) return nullptr;
    return Definitions()->TryGetDefinition(tier->MiningDrops);
}

// Expects a percentage from 0 to 100, not a fraction; callers multiply by 100 first.
String SpaceNodeMiningModel::ChanceLabel(double percent) const {
    return Services->GetProvider<ILocalizationService>()->Translate(DROPTABLE_CHANCE_LABEL, {percent});
}

// Returns a proxy even when there is no rarity service or no rarity, so the item still has a
// "Rarity" entry, one that refers to no model.
Ref<ModelBase> SpaceNodeMiningModel::RarityProxy(const String& rarity) const {
    const auto rarities = Services->TryGetServiceProvider<IRarityService>();
    const auto model =
        rarities && !rarity.IsNullOrEmpty() ? rarities->GetRarityModel(MATERIAL_RARITY_SET, rarity) : nullptr;
    return ProxyModel::Create("Rarity", model);
}

void SpaceNodeMiningModel::UpdateMiningDropModels(const Ref<EntityTemplate>& miningDropTableTemplate) {
    const auto table = miningDropTableTemplate ? miningDropTableTemplate->Current<MiningDropTableData>() : nullptr;
    if (!table) return;
    auto& services = *Services.Lock();
    const auto info = LootUtil::GetLootTableDisplayInfo(services, table->Drops);
    const int shown = services.GetProvider<ISharedConstantsService>()->NumMiningDropsToShowUI();
    m_miningDropRateModel->SetValue(table->MiningAmountForGuaranteedDrop);
    m_numDropsModel->SetValue(table->MaxNumOfDrops);
    // Both lists are refilled by appending, so they are emptied first; otherwise each refresh
    // would repeat the drops.
    m_dropListModel->Clear();
    m_expandedListModel->Clear();
    const auto& entries = info.LootTableDisplayInfoEntries();
    // The first `shown` entries go to the main list and the rest to the expanded one: with 5
    // entries and a limit of 3, indexes 0 to 2 are in the main list and 3 and 4 in the expanded
    // one. A null entry list leaves both empty.
    for (int i = 0; entries && i < CountOf(*entries); ++i) {
        const auto& entry = (*entries)[i];
        auto item = Make<NamedModelCollection>("");
        // ItemChance is a fraction, so 0.25 is shown as 25; unlike the pack chances, it is not
        // rounded to tenths here.
        item->Add<StringModel>("Chance", Services->GetProvider<ILocalizationService>()->Translate(
                                             DROPTABLE_CHANCE_LABEL, {entry.ItemChance * 100.0f}));
        item->Add<LongModel>("Amount", entry.ItemAmount);
        item->AddModel(RarityProxy(entry.ItemRarity));
        item->Add<UIDisplayDataModel>("DisplayData", entry.ItemDisplayData);
        (i < shown ? m_dropListModel : m_expandedListModel)->Add(item);
    }
    m_expandedExistsModel->SetValue(m_expandedListModel->Count() > 0);
    UpdateMiningPackModels(*table);
}

void SpaceNodeMiningModel::UpdateMiningPackModels(const MiningDropTableData& miningDropTable) {
    m_packsModel->Clear();
    if (miningDropTable.Drops.empty()) return;
    float sum = 0;
    // The total covers all drops, including those whose pack cannot be found below. Weights 1 and
    // 3 give 25 and 75 percent, and the first stays at 25 even if the second is skipped.
    for (const auto& drop : miningDropTable.Drops) sum += drop ? drop->Weight : 0.0f;
    for (const auto& drop : miningDropTable.Drops) {
        const auto packTemplate = drop ? Definitions()->TryGetDefinition(drop->LootPack) : nullptr;
        const auto pack = packTemplate ? packTemplate->Current<LootPackData>() : nullptr;
        // A pack is found only through a non-null drop, so past this point drop can be
        // dereferenced.
        if (!pack) continue;
        auto packModel = Make<NamedModelCollection>("");
        // No weight at all gives chances of 0, not not-a-number.
        const float share = sum == 0 ? 0.0f : drop->Weight / sum * 100.0f;
        packModel->Add<StringModel>("Chance", ChanceLabel(RoundToTenths(static_cast<double>(share))));
        packModel->Add<UIDisplayDataModel>("DisplayData", packTemplate->Current<UIDisplayData>());
        auto list = packModel->Add<ListModelCollection>("List");
        bool first = true;
        for (const auto& lootEntry : pack->Loot) {
            if (!lootEntry) continue;
            auto entry = Make<NamedModelCollection>("");
            // A loot entry's chance is its own fraction, not a share of the weights above.
            entry->Add<StringModel>("Chance",
                                    ChanceLabel(RoundToTenths(static_cast<double>(lootEntry->Chance * 100.0f))));
            // Just the first non-null loot entry receives the pack model, so it alone can give the
            // pack its headline rarity and amount.
            entry->AddModel(GetItemCollectionFromList(lootEntry->LootItem, first ? packModel : nullptr));
            list->Add(entry);
            first = false;
        }
        m_packsModel->Add(packModel);
    }
}

// Builds the item list of one loot entry. When packModel is given, it also copies the first
// material's rarity and amount up to the pack; null means that the list is all that is wanted.
Ref<ListModelCollection> SpaceNodeMiningModel::GetItemCollectionFromList(
    const std::vector<Ref<ItemWithAmountData>>& itemList, const Ref<NamedModelCollection>& packModel) {
    auto items = Make<ListModelCollection>("Items");
    for (const auto& entry : itemList) {
        const auto itemTemplate = entry ? Definitions()->TryGetDefinition(entry->Item) : nullptr;
        if (!itemTemplate) continue;
        auto item = Make<NamedModelCollection>(entry->Item);
        item->Add<LongModel>("Amount", entry->Amount);
        const auto definition = itemTemplate->Current<ItemDefinitionData>();
        if (definition && definition->MaterialInfo) {
            item->AddModel(RarityProxy(definition->MaterialInfo->Tier));
            if (packModel) {
                // The name checks let the first material win: with materials of amounts 5 and 8,
                // the pack shows 5 and the second adds nothing.
                if (!packModel->ContainsModel("Rarity"))
                    packModel->AddModel(RarityProxy(definition->MaterialInfo->Tier));
                if (!packModel->ContainsModel("Amount")) packModel->Add<LongModel>("Amount", entry->Amount);
            }
        }
        item->Add<UIDisplayDataModel>("DisplayData", itemTemplate->Current<UIDisplayData>());
        items->Add(item);
    }
    return items;
}

}  // namespace Brask

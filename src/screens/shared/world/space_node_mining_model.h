#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class IDefinitionDatabase;
class SpaceNodeData;

/// The mining state of an asteroid field: its resource, how much is left (recomputed each frame while the node is
/// selected), when it runs dry, whether it is mined, and what else its mining drop table can give.
class SpaceNodeMiningModel final : public EntityListenerModel {
public:
    static constexpr const char* DROPTABLE_CHANCE_LABEL = "txt_droptable_chance_label";
    static constexpr const char* MATERIAL_RARITY_SET = "ordered_rarity_set_materials";

    SpaceNodeMiningModel(IServiceContext& services, String name);

    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    /// The amount left at `nowMillis` by the activity's own rule, halves to even.
    static int64_t RemainingAmount(const MiningActivityDetailData& mining, int64_t nowMillis);
    /// When the activity leaves the field empty, or 0 when it leaves resources in it.
    static int64_t DepletionTime(const MiningActivityDetailData& mining);

    Ref<EntityTemplate> GetMiningDropTable(const Ref<SpaceNodeData>& spaceNodeData) const;
    Ref<EntityTemplate> GetMiningDropTable(const Ref<SectorDefinitionData>& sectorDefinition) const;

protected:
    void UpdateInternalModels() override;
    void OnDispose() override;

private:
    void OnUpdate();
    void ResetModels();
    void ShowRemaining(const MiningActivityDetailData& mining);
    void UpdateMiningDropModels(const Ref<EntityTemplate>& miningDropTableTemplate);
    void UpdateMiningPackModels(const MiningDropTableData& miningDropTable);
    Ref<ListModelCollection> GetItemCollectionFromList(const std::vector<Ref<ItemWithAmountData>>& itemList,
                                                       const Ref<NamedModelCollection>& packModel);
    Ref<ModelBase> RarityProxy(const String& rarity) const;
    String ChanceLabel(double percent) const;
    Ref<SpaceNodeData> NodeData(const RuntimeEntity& entity) const;

    /// Looked up when used, so that a model can be made before the game's services are there.
    Ref<IDefinitionDatabase> Definitions() const;
    bool m_isMinable = false;

    Ref<StringModel> m_resourceNameModel = Add<StringModel>("ResourceName", "");
    Ref<LongModel> m_remainingResourceAmountModel = Add<LongModel>("RemainingResourceAmount", 0);
    Ref<BoolModel> m_hasResourceModel = Add<BoolModel>("HasResource", false);
    Ref<BoolModel> m_miningExistsModel = Add<BoolModel>("MiningExists", false);
    Ref<LongModel> m_timeToDepleteModel = Add<LongModel>("TimeToDeplete", 0);
    Ref<UIDisplayDataModel> m_displayDataModel = Add<UIDisplayDataModel>("DisplayData");
    Ref<NamedModelCollection> m_miningDropsModel = Add<NamedModelCollection>("MiningDrops");
    Ref<ListModelCollection> m_dropListModel = m_miningDropsModel->Add<ListModelCollection>("List");
    Ref<ListModelCollection> m_packsModel = m_miningDropsModel->Add<ListModelCollection>("Packs");
    Ref<LongModel> m_miningDropRateModel = m_miningDropsModel->Add<LongModel>("MiningDropRate", 0);
    Ref<LongModel> m_numDropsModel = m_miningDropsModel->Add<LongModel>("NumDrops", 0);
    Ref<NamedModelCollection> m_expandedModel = m_miningDropsModel->Add<NamedModelCollection>("Expanded");
    Ref<ListModelCollection> m_expandedListModel = m_expandedModel->Add<ListModelCollection>("List");
    Ref<BoolModel> m_expandedExistsModel = m_expandedModel->Add<BoolModel>("Exists", false);
};

}  // namespace Brask

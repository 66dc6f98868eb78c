#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/runtime_entity.h"
#include "screens/shared/profile/models/ui_display_data_model.h"

// The models of a blueprint in the tech shop: what it needs, what it can yield, and how the list orders blueprints.

namespace Brask {

/// The rarity set that mods and blueprints are ranked in.
inline constexpr const char* UpgradeRaritySet = "ordered_rarity_set_upgrades";
/// The rarity set of crafting materials.
inline constexpr const char* MaterialRaritySet = "ordered_rarity_set_materials";

/// What one mod slot of a recipe needs: the mod sub-class, its least level, how many, and which types.
class ModRequirementsModel final : public NamedModelCollection {
public:
    ModRequirementsModel(const Ref<ModificationRequirementsData>& requirements, IServiceContext& services,
                         String collectionName);
};

/// What one material slot of a recipe needs: how many of which kind.
class MaterialRequirementsModel final : public NamedModelCollection {
public:
    MaterialRequirementsModel(const Ref<MaterialRequirementsData>& requirements, IServiceContext& services,
                              String modelName);
};

/// The mod and material rows of a recipe.
class BlueprintRecipeModel final : public NamedModelCollection {
public:
    BlueprintRecipeModel(String modelName, IServiceContext& services);

    void UpdateData(const Ref<BlueprintRecipeData>& recipe);
    void ClearData();

private:
    WeakRef<IServiceContext> m_services;
    Ref<ListModelCollection> m_modRequirements;
    Ref<ListModelCollection> m_materialRequirements;
};

/// What one stat of a blueprint's results ranges over.
struct BlueprintBuffData {
    String BuffName;
    String DisplayName;
    String HighestRarityTier;
    String Min;
    String Max;
};

/// One blueprint: its display, level, cost, recipe, the stats its results can carry and the highest rarity it can
/// reach, and the marks that its list sets.
class BlueprintModel final : public NamedModelCollection {
public:
    BlueprintModel(String modelName, const String& blueprintItemTemplateName, IServiceContext& services);

    void UpdateData(const String& templateName);
    void ClearData();
    void UpdateIsCraftable(bool craftable) { m_craftableModel->SetValue(craftable); }
    bool IsCraftable() const { return m_craftableModel->AsBool(); }
    void SetIsNew(bool isNew) { m_isNewModel->SetValue(isNew); }
    bool GetIsNew() const { return m_isNewModel->AsBool(); }
    void SetInventoryEntity(Ref<RuntimeEntity> entity) { m_inventoryEntity = std::move(entity); }
    const Ref<RuntimeEntity>& GetInventoryEntity() const { return m_inventoryEntity; }
    void UpdateMaterialsCount(int count) { m_materialCountModel->SetValue(count); }
    void UpdateModificationsCount(int count) { m_modCountModel->SetValue(count); }
    int GetLevel() const { return m_levelModel->AsInt(); }
    const Ref<ModificationBlueprintData>& BlueprintData() const { return m_blueprintData; }
    const String& DefinitionName() const { return m_definitionName; }

    String GetHighestAvailableRarity(const std::vector<Ref<TierRewardData>>& tierRewards) const;
    bool IsItemRarityHighestTier(const String& rarity) const;
    std::vector<String> GetBuffsForModification(const String& modificationTemplateName) const;
    std::vector<String> GetRarityTiers(const std::vector<Ref<TierRewardData>>& tierRewards) const;

private:
    ModelList GetPotentialBuffModels(const std::vector<Ref<TierRewardData>>& tierRewards);
    void PopulatePotentialBuffs(const TierRewardData& tierReward);

    WeakRef<IServiceContext> m_services;
    Map<String, BlueprintBuffData> m_potentialBuffs;
    Ref<UIDisplayDataModel> m_displayModel;
    Ref<LongModel> m_levelModel;
    Ref<LongModel> m_costModel;
    Ref<BlueprintRecipeModel> m_recipeModel;
    Ref<ListModelCollection> m_buffListModel;
    Ref<ProxyModel> m_maxRarityModel;
    Ref<BoolModel> m_isHighestRarityModel;
    Ref<BoolModel> m_craftableModel;
    Ref<BoolModel> m_isNewModel;
    Ref<StringModel> m_modTypeModel;
    Ref<LongModel> m_modTypeNumberModel;
    Ref<IntModel> m_modCountModel;
    Ref<IntModel> m_materialCountModel;
    Ref<ModificationBlueprintData> m_blueprintData;
    Ref<RuntimeEntity> m_inventoryEntity;
    String m_definitionName;
};

/// The chance range and highest rarity of a blueprint rarity table.
class BlueprintRarityTableModel final : public NamedModelCollection {
public:
    BlueprintRarityTableModel(String modelName, IServiceContext& services);

    void UpdateData(const String& rarityTableTemplateName);
    void ClearData();

private:
    WeakRef<IServiceContext> m_services;
    Ref<StringModel> m_minModel;
    Ref<StringModel> m_maxModel;
    Ref<ProxyModel> m_maxRarityModel;
    Ref<BoolModel> m_isHighestModel;
};

/// Craftable blueprints first, then the higher level first.
class BlueprintCraftabilityAndLevelComparer final {
public:
    /// Throws for a model that is no blueprint.
    static int Compare(const Ref<ModelBase>& left, const Ref<ModelBase>& right);
};

}  // namespace Brask

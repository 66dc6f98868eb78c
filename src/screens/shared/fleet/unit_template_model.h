#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "screens/shared/fleet/unit_class_strength_model.h"

namespace Brask {

class EntityTemplate;
class IEntityTemplate;
class IServiceContext;
class ShipTierModel;
class SoftBoundedNumberModel;
class UIDisplayDataModel;

/// The display data of one ship class. One is shared for each class.
class UnitClassModel : public NamedModelCollection {
public:
    static constexpr const char* CLASS_PREFIX = "unitclass_";

    explicit UnitClassModel(String name);

    /// Shows the definition "unitclass_<class in lower case>", or nothing when there is none.
    virtual void SetData(ShipClass shipClass, IServiceContext& services);
    ShipClass PrimaryShipClass() const { return m_primaryShipClass; }
    /// The first class of the unit; CapitalShip when the template is no unit, Starfighter when it lists none.
    static ShipClass GetShipClassFromUnitTemplateName(const String& unitTemplateName, IServiceContext& services);

private:
    ShipClass m_primaryShipClass = ShipClass::Starfighter;
    Ref<UIDisplayDataModel> m_displayDataModel;
};

/// What stands behind a class proxy while there is no class.
class EmptyUnitClassModel final : public UnitClassModel {
public:
    using UnitClassModel::UnitClassModel;
    void SetData(ShipClass, IServiceContext&) override {}
};

/// Size, hull, cargo, mining speed per hour, speed, combat flag and strength per class of one unit, from its
/// definition or from the server's buffed values.
class UnitStatsModel : public ModelBase {
public:
    explicit UnitStatsModel(String collectionName = "");

    void SetData(const Ref<IEntityTemplate>& unitTemplate, const Ref<UnitStatsOverrideData>& statsOverride,
                 IServiceContext& services);
    void SetUnitTemplate(const Ref<IEntityTemplate>& unitTemplate, IServiceContext& services) {
        SetData(unitTemplate, nullptr, services);
    }
    /// Leaves size, hull and the combat flag as they are.
    void SetStatsOverride(const UnitStatsOverrideData& statsOverride);
    void Clear();

    int GetSize() const { return m_sizeModel->Get(); }
    int GetHull() const { return static_cast<int>(m_hullModel->Get()); }
    int GetCargoCapacity() const { return static_cast<int>(m_cargoCapacityModel->Get()); }
    float GetSpeed() const { return m_speedModel->Get(); }
    /// Per hour, as "MiningSpeed" shows it.
    float GetResourcesPerSecond() const { return m_miningSpeedModel->Get(); }
    const std::shared_ptr<UnitClassStrengthModel::StrengthMap>& GetClassStrength() const {
        return m_strengthModel->GetStrengthMap();
    }
    bool IsCombatUnit() const { return m_combatUnitModel->AsBool(); }
    const Ref<UnitClassStrengthModel>& FleetStrength() const { return m_strengthModel; }

private:
    Ref<BoolModel> m_combatUnitModel;
    Ref<IntModel> m_sizeModel;
    Ref<LongModel> m_cargoCapacityModel;
    Ref<FloatModel> m_miningSpeedModel;
    Ref<LongModel> m_hullModel;
    Ref<FloatModel> m_speedModel;
    Ref<UnitClassStrengthModel> m_strengthModel;
};

/// Everything the definitions say about one ship type. One is shared for each template name; screens hold proxies.
class UnitTemplateModel : public NamedModelCollection {
public:
    UnitTemplateModel(IServiceContext& services, String name);

    /// Throws for a name that is no unit template. The same name again does nothing.
    virtual void SetData(const String& unitTemplateName, IServiceContext& services);

    const String& UnitTemplateName() const { return m_unitTemplateName; }
    const Ref<EntityTemplate>& UnitTemplate() const { return m_unitTemplate; }
    const String& Subclass() const { return m_subclass; }
    int Tier() const;
    const Ref<UnitStatsModel>& GetStatsModel() const { return m_statsModel; }
    void UpdateDefinitionData();

    /// The classes a primary class beats and loses to; none for a class that has no such pair (flagships, frigates).
    static std::optional<std::pair<ShipClass, ShipClass>> StrongAndWeakAgainst(ShipClass primary);

private:
    WeakRef<IServiceContext> m_services;
    String m_unitTemplateName;
    Ref<EntityTemplate> m_unitTemplate;
    Ref<ItemDefinitionData> m_itemDefinition;
    Ref<UnitDefinitionData> m_unitDefinition;
    String m_subclass;
    Ref<StringModel> m_nameModel;
    Ref<UIDisplayDataModel> m_displayDataModel;
    Ref<ShipTierModel> m_tierModel;
    Ref<UnitStatsModel> m_statsModel;
    Ref<BoolModel> m_hasClassStrengthModel;
    Ref<ProxyModel> m_strongVsModel;
    Ref<BoolModel> m_hasClassWeaknessModel;
    Ref<ProxyModel> m_weakVsModel;
    Ref<ProxyModel> m_unitClassModel;
};

/// What stands behind a template proxy while no unit is chosen.
class EmptyUnitTemplateModel final : public UnitTemplateModel {
public:
    using UnitTemplateModel::UnitTemplateModel;
    void SetData(const String&, IServiceContext&) override {}
};

/// A unit template seen through the server's buffed stats: its own "Stats" first, and every other key from the shared
/// template model, which it copies nothing from.
class BuffedUnitModel : public ModelBase {
public:
    BuffedUnitModel(IServiceContext& services, String name);

    /// An empty name shows the empty template and clears the stats.
    void SetData(const String& unitTemplate, const Ref<UnitStatsOverrideData>& statsData, IServiceContext& services);
    Ref<UnitTemplateModel> TemplateModel() const;
    const Ref<UnitStatsModel>& StatsModel() const { return m_statsModel; }

    Ref<ModelBase> FindModel(const UIDataKey& key, const ModelQuery& query) override;

private:
    WeakRef<IServiceContext> m_services;
    Ref<ProxyModel> m_templateModel;
    Ref<UnitStatsModel> m_statsModel;
};

/// A unit with an amount range: a row of a unit list.
class UnitStackModel : public NamedModelCollection {
public:
    /// "Amounts" runs from 0 to `currentUnits`, at `maxUnits`.
    UnitStackModel(String collectionName, IServiceContext& services, const String& unitTemplateName,
                   int64_t currentUnits, int64_t maxUnits);

    /// 0 to `numUnits`, at `numUnits`.
    void SetAmount(int64_t numUnits);
    const Ref<BuffedUnitModel>& Unit() const { return m_unit; }
    const Ref<SoftBoundedNumberModel>& Amounts() const { return m_amounts; }

private:
    Ref<BuffedUnitModel> m_unit;
    Ref<SoftBoundedNumberModel> m_amounts;
};

/// The unit stacks of a fleet being put together, from parallel lists of available and assigned units.
class FleetAssignedUnitsModel : public ListModelCollection {
public:
    using Units = std::shared_ptr<const std::vector<Ref<ItemWithAmountData>>>;

    FleetAssignedUnitsModel(IServiceContext& services, String collectionName);

    /// Entry i of both lists is the same template; the lists are kept, not copied.
    void SetUnits(Units availableUnits, Units assignedUnits);
    void SetUnits(const Units& units) { SetUnits(units, units); }

private:
    WeakRef<IServiceContext> m_services;
    Units m_availableUnits;
    Units m_assignedUnits;
};

}  // namespace Brask

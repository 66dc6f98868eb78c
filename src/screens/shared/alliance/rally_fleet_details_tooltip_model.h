#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/service_context.h"

namespace Brask {

class UnitTemplateModel;

/// One ship type of a fleet details tooltip with its count.
class RallyFleetDetailsShipEntry final : public NamedModelCollection {
public:
    RallyFleetDetailsShipEntry(IServiceContext& services, const String& unitTemplateName, int32_t count);

    String SubClass() const;
    int Tier() const;

private:
    Ref<UnitTemplateModel> m_unitModel;
    Ref<IntModel> m_shipCountModel;
};

/// The ship types of one class in a fleet details tooltip, by tier and then by the rally details' subclass order.
class RallyFleetDetailShipClassModel final : public NamedModelCollection {
public:
    static constexpr int UNLISTED_SUBCLASS_ORDER = 99;

    RallyFleetDetailShipClassModel(const Map<String, int32_t>& ships, ShipClass shipClass, IServiceContext& services);

    ShipClass GetShipClass() const { return m_shipClass; }
    /// Throws for anything but two ship entries.
    int Compare(const Ref<ModelBase>& left, const Ref<ModelBase>& right) const;

private:
    WeakRef<IServiceContext> m_services;
    ShipClass m_shipClass;
    Map<String, int32_t> m_sortingOrder;
    Ref<ProxyModel> m_unitClassModel;
    Ref<ListModelCollection> m_shipsModel;
};

/// The ships of one fleet, or of all fleets of a rally, per class with the total strength. It shows what is known
/// here at once, and asks the server for the fleets' ships each time it is opened.
class RallyFleetDetailsTooltipModel final : public NamedModelCollection {
public:
    static constexpr const char* MODEL_NAME = "FleetTooltip";
    static constexpr const char* TOOLTIP_OPEN_ACTION = "TooltipOpen";

    /// Throws when the shared constants give no order of ship classes for rally details.
    explicit RallyFleetDetailsTooltipModel(IServiceContext& services);

    /// One fleet; its stacks, when given, replace the table.
    void SetEntity(const RuntimeEntityRef& fleet, const Ref<FleetUnitStacksData>& stacks);
    /// The rally gives its fleet list at each of its updates, so an opening always asks about the current one.
    void SetEntities(std::vector<RuntimeEntityRef> fleets) { m_fleets = std::move(fleets); }
    void SetStrength(int strength) { m_strengthModel->SetValue(strength); }
    void OnTooltipOpened();

    /// Orders class rows; throws for anything but two class rows, and for a class the order leaves out.
    int Compare(const Ref<ModelBase>& left, const Ref<ModelBase>& right) const;

    bool IsLoading() const { return m_isLoadingModel->AsBool(); }
    const Ref<ListModelCollection>& ShipClassList() const { return m_shipClassListModel; }
    const std::vector<RuntimeEntityRef>& Fleets() const { return m_fleets; }

private:
    void AddShips(const String& unitTemplateName, int32_t count);
    void AddFleet(const FleetUnitStacksData& stacks);
    void AddFleet(const UnitStackListData& answer);
    void PopulateClassListModel();
    int GetSortingValue(ShipClass shipClass) const;
    void GetDetailsResponseHandler(const Ref<UnitStackListData>& answer);

    WeakRef<IServiceContext> m_services;
    Map<ShipClass, Map<String, int32_t>> m_ships;
    std::vector<RuntimeEntityRef> m_fleets;
    Map<ShipClass, int32_t> m_sortingOrder;
    Ref<ListModelCollection> m_shipClassListModel = Add<ListModelCollection>("ShipClassList", true);
    Ref<BoolModel> m_isLoadingModel = Add<BoolModel>("IsLoading", true);
    Ref<IntModel> m_strengthModel = Add<IntModel>("Strength", 0);
};

}  // namespace Brask

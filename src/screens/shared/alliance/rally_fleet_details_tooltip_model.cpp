/*
 * Turns unit stacks into the rows of a fleet tooltip: a sorted list of ship classes, with the ship
 * types and counts inside each. The stacks come from `SetEntity` or from the server's answer after
 * the tooltip opens. Both paths clear the table, sum the counts per class and type, and rebuild
 * the class list. The orders of classes and subclasses are read from the shared constants when the
 * models are constructed.
 */
#include "screens/shared/alliance/rally_fleet_details_tooltip_model.h"

#include "components/definitions/constants.h"
#include "components/messages/fleets.h"
#include "components/messages/unit_stacks.h"
#include "contracts/services/i_shared_model_service.h"
#include "core/enum.h"
#include "core/error.h"
#include "foundation/entity/entity_manager.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "server_api/requests/i_rally_requests_service.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {

// RallyFleetDetailsShipEntry

RallyFleetDetailsShipEntry::RallyFleetDetailsShipEntry(IServiceContext& services, const String& unitTemplateName,
                                                       int32_t count)
    : NamedModelCollection("") {
    m_unitModel = AddModel(Make<UnitTemplateModel>(services, "Unit"));
    // A type that the definitions lack is still counted; its row shows the count alone.
    if (services.EntityManager()->EntityTemplateProvider()->GetTemplate(unitTemplateName)) {
        m_unitModel->SetData(unitTemplateName, services);
    }
    m_shipCountModel = Add<IntModel>("ShipCount", count);
}

String RallyFleetDetailsShipEntry::SubClass() const {
    return m_unitModel->Subclass();
}

int RallyFleetDetailsShipEntry::Tier() const {
    return m_unitModel->Tier();
}

// RallyFleetDetailShipClassModel

RallyFleetDetailShipClassModel::RallyFleetDetailShipClassModel(const Map<String, int32_t>& ships, ShipClass shipClass,
                                                               IServiceContext& services)
    : NamedModelCollection(""), m_services(&services), m_shipClass(shipClass) {
    // Without a configured order the map stays empty: every subclass then ranks as unlisted, and
    // ships of the same tier compare as equal.
    const auto order = services.GetProvider<ISharedConstantsService>()->GetShipSortOrder();
    if (order && order->SortingInRallyDetails) m_sortingOrder = order->SortingInRallyDetails->Order;
    m_unitClassModel = services.GetProvider<ISharedModelService>()->GetUnitClassModelProxy("UnitClass", shipClass);
    AddModel(m_unitClassModel);
    m_shipsModel = Add<ListModelCollection>("Ships", true);
    for (const auto& [unit, count] : ships) m_shipsModel->Add(Make<RallyFleetDetailsShipEntry>(services, unit, count));
    m_shipsModel->Sort(Bind(this, &RallyFleetDetailShipClassModel::Compare));
}

// Different tiers are compared by tier alone. Within one tier the subclass rank decides, except
// for capital ships, which then compare as equal. Two tier 2 ships with rank 3 and no rank compare
// as 3 against 99.
int RallyFleetDetailShipClassModel::Compare(const Ref<ModelBase>& left, const Ref<ModelBase>& right) const {
    const auto a = left.As<RallyFleetDetailsShipEntry>();
    const auto b = right.As<RallyFleetDetailsShipEntry>();
    if (!a || !b) throw InvalidCastError("Can only compare RallyFleetDetailsShipEntry models");
    if (m_shipClass != ShipClass::CapitalShip && a->Tier() == b->Tier()) {
        const auto valueOf = [&](const RallyFleetDetailsShipEntry& entry) {
            const auto* found = m_sortingOrder.Find(entry.SubClass());
            return found ? *found : UNLISTED_SUBCLASS_ORDER;
        };
        return Brask::Compare(valueOf(*a), valueOf(*b));
    }
    return Brask::Compare(a->Tier(), b->Tier());
}

// RallyFleetDetailsTooltipModel

RallyFleetDetailsTooltipModel::RallyFleetDetailsTooltipModel(IServiceContext& services)
    : NamedModelCollection(MODEL_NAME), m_services(&services) {
    HandleAction("TooltipOpen", Bind(this, &RallyFleetDetailsTooltipModel::OnTooltipOpened));
    const auto sorting = services.GetProvider<ISharedConstantsService>()->GetCreateFleetSorting();
    if (sorting && sorting->SortingWhenRallyDetails) m_sortingOrder = sorting->SortingWhenRallyDetails->Order;
}

// Without stacks the table keeps its former rows, though the next opening already asks about the
// new fleet.
void RallyFleetDetailsTooltipModel::SetEntity(const RuntimeEntityRef& fleet, const Ref<FleetUnitStacksData>& stacks) {
    m_fleets = {fleet};
    if (stacks) AddFleet(*stacks);
}

// Several stacks of one type, also from different fleets, end in one entry: 5 and then 7 give 12.
// An unset count adds 0 but still creates the entry, so the type gets a row. The sum wraps on
// overflow.
void RallyFleetDetailsTooltipModel::AddShips(const String& unitTemplateName, int32_t count) {
    const auto shipClass = UnitClassModel::GetShipClassFromUnitTemplateName(unitTemplateName, *m_services.Lock());
    auto& byName = m_ships.GetOrAdd(shipClass);
    byName.Set(unitTemplateName, WrappingAdd(byName.GetOrDefault(unitTemplateName), IsSet(count) ? count : 0));
}

void RallyFleetDetailsTooltipModel::AddFleet(const FleetUnitStacksData& stacks) {
    m_ships.Clear();
    for (const auto& stack : stacks.Stacks) {
        if (stack) AddShips(stack->Type, stack->ActiveCount);
    }
    PopulateClassListModel();
}

// The answer covers the fleets asked about together, so it replaces the table instead of adding to
// it. Without the clearing, a second opening would double the counts.
void RallyFleetDetailsTooltipModel::AddFleet(const UnitStackListData& answer) {
    m_ships.Clear();
    for (const auto& stack : answer.FleetStacks) {
        if (stack) AddShips(stack->Unit, stack->TotalActiveCount);
    }
    PopulateClassListModel();
}

// Makes new rows from `m_ships` on each call. The sort has to come last, as it compares rows
// already in the list.
void RallyFleetDetailsTooltipModel::PopulateClassListModel() {
    m_shipClassListModel->Clear();
    const auto services = m_services.Lock();
    for (const auto& [shipClass, ships] : m_ships) {
        m_shipClassListModel->Add(Make<RallyFleetDetailShipClassModel>(ships, shipClass, *services));
    }
    m_shipClassListModel->Sort(Bind(this, &RallyFleetDetailsTooltipModel::Compare));
}

// Unlike an unlisted subclass, a class that the order lacks has no fallback rank: the exception
// leaves through the sort and `PopulateClassListModel`.
int RallyFleetDetailsTooltipModel::GetSortingValue(ShipClass shipClass) const {
    const auto* found = m_sortingOrder.Find(shipClass);
    if (!found) {
        throw KeyNotFoundError(
            fmt::format("Could not find ShipClass with the name {0} in the sorting method", EnumName(shipClass)));
    }
    return *found;
}

int RallyFleetDetailsTooltipModel::Compare(const Ref<ModelBase>& left, const Ref<ModelBase>& right) const {
    const auto a = left.As<RallyFleetDetailShipClassModel>();
    const auto b = right.As<RallyFleetDetailShipClassModel>();
    if (!a || !b) throw InvalidCastError("Can only compare RallyFleetDetailShipClassModel models");
    return Brask::Compare(GetSortingValue(a->GetShipClass()), GetSortingValue(b->GetShipClass()));
}

// Sends the fleet ids held at this moment. The callbacks hold a strong reference, so the model
// outlives the request. "IsLoading" is not raised again here, so a later opening shows the former
// rows until its answer arrives.
void RallyFleetDetailsTooltipModel::OnTooltipOpened() {
    const auto services = m_services.Lock();
    if (!services) return;
    auto params = Make<GetFleetUnitStacksParamData>();
    params->FleetIds = m_fleets;
    // The rally's request service asks whoever holds the fleets: the game server, or the first session's world.
    services->GetProvider<IRallyRequestsService>()->GetRallyFleetDetails(
        params, [self = Ref(this)](const Ref<UnitStackListData>& answer) { self->GetDetailsResponseHandler(answer); },
        // A refused or unanswered request counts no ships: the tooltip stops counting rather than wait for good.
        [self = Ref(this)](const Ref<Engine::HttpRequest>&) { self->GetDetailsResponseHandler(nullptr); });
}

// A null answer leaves the rows as they are, such as those from `SetEntity`, and just ends the
// loading state.
void RallyFleetDetailsTooltipModel::GetDetailsResponseHandler(const Ref<UnitStackListData>& answer) {
    if (answer) AddFleet(*answer);
    m_isLoadingModel->SetValue(false);
}

}  // namespace Brask

/*
 * Carries out a player's orders on the buildings of their own base: constructing, upgrading,
 * moving and destroying them, training units in them, and repairing ships at the dock. An order
 * runs its checks first and throws `RefusedOrder` on a failed one, then charges the price, then
 * changes the building, and last sends the client a message built from the changed state, so that
 * order of steps has to be kept. Work under way is a timeline whose last point is its end: the
 * rushes price the time left to that point or move the timeline earlier. Finished units are worked
 * out from the current time, so the regular step, a rush with items and a cancelled training
 * settle them through the same delivery code.
 */
#include "devserver/game/base_orders.h"

#include <cmath>

#include "components/definitions.h"
#include "components/definitions/faction.h"
#include "components/definitions/ui_display_data_extension.h"
#include "core/enum.h"
#include "core/format.h"
#include "devserver/game/charges.h"
#include "devserver/game/research_orders.h"
#include "processors/player_base/local_player_building_processors.h"
#include "services/game/progress/rush.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/ftue_requirements_helpers.h"
#include "world_rules/wire/building_fb_builder.h"
#include "world_rules/wire/fb_builder_helpers.h"

namespace Brask::DevServer {
namespace {

/// The level step `level` of the building's table: what it takes to go from `level` to the next.
Ref<BuildingLevelEntryData> LevelStep(IServiceContext& services, const String& buildingTemplate, int32_t level) {
    // Steps are indexed by the level they start from, so entry 0 is the construction itself. Both
    // lookups refuse the order on missing content, and callers may use the returned step without a
    // null check.
    const auto definition = TemplatesOf(services).FindData<BuildingDefinitionData>(buildingTemplate);
    if (!definition) throw RefusedOrder(fmt::format("There is no building \"{}\"", buildingTemplate));
    const auto table = TemplatesOf(services).FindData<BuildingLevelTableData>(definition->LevelTable);
    // With 5 entries the steps 0 to 4 exist, and a building at level 5 is refused because it has
    // nothing further to reach. A null entry counts as a missing step.
    if (!table || level < 0 || static_cast<size_t>(level) >= table->Levels.size() || !table->Levels[level]) {
        throw RefusedOrder(fmt::format("The building \"{}\" has no level beyond {}", buildingTemplate, level));
    }
    return table->Levels[level];
}

/// When the work of the progress is done, as the client estimates it: its timeline's last point.
int64_t EndOf(const FTUEPointProgressState& progress) {
    // With no timeline the end is 0, which reads as long past: the time left comes out negative,
    // and `TimeRushCost` prices that as zero seconds.
    return progress.Timeline.empty() || !progress.Timeline.back() ? int64_t{0} : progress.Timeline.back()->UniverseTime;
}

/// Milliseconds as seconds, to the millisecond.
float Seconds(int64_t millis) {
    return static_cast<float>(millis) / 1000.0f;
}

/// The repair of the slot, or of the first slot that repairs when none is named.
Ref<FTUEBuildingRepairStack> RepairIn(const FTUEBuilding& building, const String& slotId) {
    if (!building.UnitRepairStacks) return nullptr;
    for (const auto& stack : *building.UnitRepairStacks) {
        // Callers dereference both the stack and its progress without a check, so an entry that
        // lacks either is passed over here.
        if (!stack || !stack->Stack || !stack->PointProgress) continue;
        if (slotId.IsNullOrEmpty() || stack->SlotId == slotId) return stack;
    }
    return nullptr;
}

/// The units of a repair that are done by `now`.
int64_t RepairedBy(const FTUEBuildingRepairStack& stack, int64_t now) {
    int64_t done = 0;
    const auto& items = stack.PointProgress->ItemCompletion;
    // Entry i holds the time by which i units are done, so entry 0 stands for no finished unit and
    // is skipped. With entries at 100, 200 and 300 and `now` at 250, one unit is done.
    for (size_t i = 1; i < items.size(); ++i) {
        if (items[i] && items[i]->UniverseTime <= now) done = static_cast<int64_t>(i);
    }
    // The cap keeps the units left, `InitialCount` less this number, from going below zero in
    // `DeliverRepairs` when the list has more entries than units.
    return std::min(done, stack.InitialCount);
}

/// Repair points that a point of a ship's lost hull takes at the dock; one a point where the content names none.
int64_t RepairPointsPerHull(const IEntityTemplateProvider& templates) {
    for (const auto& entry : templates.GetTemplatesWithData<ConstantsData>()) {
        const auto constants = entry->Current<ConstantsData>();
        // The first template with a set, positive value decides. A zero is passed over like an
        // unset one, since it would make a repair take no points and so no time.
        if (constants && IsSet(constants->ShipRepairPointsPerHull) && constants->ShipRepairPointsPerHull > 0) {
            return constants->ShipRepairPointsPerHull;
        }
    }
    return 1;
}

}  // namespace

Ref<ItemWithAmountData> BaseOrders::TimeRushCost(float seconds, RushType kind) const {
    // Work whose end has passed gives a negative time left; it is priced as zero seconds.
    return RushUtils::GetRushItemWithAmountData(m_world.Services(), std::max(seconds, 0.0f), kind);
}

BaseOrders::BaseOrders(LiveWorld& world, std::string playerId)
    : m_world(world), m_player(world.FindPlayer(playerId)), m_host(world.HostOf(playerId)) {
    // The methods use `m_player` without checking it, so an object without a player must not come
    // into being.
    if (!m_player) throw RefusedOrder("The player has no place in the galaxy");
}

Ref<FTUEBuilding> BaseOrders::OwnBuilding(const RuntimeEntityRef& buildingId) const {
    const String id = buildingId.ToString();
    // The player's own base is searched first. The search through the other players runs on a miss
    // and serves just to tell a foreign building, answered with `ForeignEntityOrder`, from one
    // that does not exist.
    if (auto building = m_player->GetBuilding(id)) return building;
    for (const std::string& other : m_world.PlayerIds()) {
        if (const auto player = m_world.FindPlayer(other); player && player->GetBuilding(id)) {
            throw ForeignEntityOrder(fmt::format("The building \"{}\" is not yours", id.Str()));
        }
    }
    throw RefusedOrder(fmt::format("There is no building \"{}\"", id.Str()));
}

void BaseOrders::Pay(const std::vector<Ref<ItemWithAmountData>>& cost) {
    Charge(*m_player, *m_host, cost);
}

void BaseOrders::Send(MessageBuffers& bytes, MessageTypeList& types) {
    SendToPlayer(*m_host, bytes, types);
}

void BaseOrders::SendBuilding(const FTUEBuilding& building) {
    m_host->AddPlayerMessage(
        BuildMessage(256, [&](auto& fbb) { return BuildingFBBuilder::BuildBuilding(fbb, building); }),
        MessageTypes::BuildingUpdate);
}

void BaseOrders::Create(const CreateBuildingRequestData& request) {
    if (!m_player->IsSlotFree(request.SlotId))
        throw RefusedOrder(fmt::format("The slot {} is not free", request.SlotId));
    // Looking up step 0 also proves that the building exists in the content, before its name is
    // compared with slots and capacities.
    const auto step = LevelStep(m_world.Services(), request.BuildingName, 0);
    if (!SlotTakes(request.SlotId, request.BuildingName)) {
        throw RefusedOrder(fmt::format("The slot {} does not take that building", request.SlotId));
    }
    const auto standing = std::ranges::count_if(
        m_player->Buildings, [&](const Ref<FTUEBuilding>& each) { return each->Template == request.BuildingName; });
    // Buildings still under construction are in the list and count as standing. With a capacity of
    // 2, a second building is accepted and a third is refused.
    if (standing >= BuildingCapacity(request.BuildingName)) {
        throw RefusedOrder("The base has no room for another building of that kind");
    }
    RefuseUnlessStartable(*step);
    // The charge comes after the last check and before the building is made, so a refused payment
    // leaves the base as it was.
    Pay(step->Cost);
    auto building =
        FTUEBuilding::CreateNew(m_world.Services(), *m_host, request.BuildingName, m_player->Id, 0, request.SlotId);
    // A construction is the upgrade from level 0, so it occupies a builder and can be rushed by
    // the same code as a later upgrade.
    building->StartUpgrade(m_world.Services(), *m_host);
    m_player->Buildings.push_back(building);
    SendBuilding(*building);
    ResearchOrders(m_world, m_player->Id.Str()).LabPlaced(building->Id);
}

void BaseOrders::Upgrade(const UpgradeBuildingRequestData& request) {
    const auto building = OwnBuilding(request.BuildingId);
    // A set `PointProgress` marks a construction as well as an upgrade, so a building that is not
    // finished yet is refused here too.
    if (building->PointProgress) throw RefusedOrder("The building is being upgraded already");
    const auto step = LevelStep(m_world.Services(), building->Template, building->Level);
    // This stands before the instant branch on purpose: busy builders and unmet requirements
    // refuse an instant upgrade as well, though it takes up no builder's time.
    RefuseUnlessStartable(*step);
    if (request.Instant) {
        if (!step->InstantCost) throw RefusedOrder("This level cannot be completed at once");
        // The instant cost replaces the step's normal cost and is not added to it. The upgrade is
        // finished without being started, so the client is not shown work under way.
        Pay({step->InstantCost});
        MessageBuffers bytes;
        MessageTypeList types;
        building->FinishUpgrade(m_world.Services(), *m_host, bytes, types);
        return Send(bytes, types);
    }
    Pay(step->Cost);
    building->StartUpgrade(m_world.Services(), *m_host);
    SendBuilding(*building);
}

void BaseOrders::Rush(const RushUpgradeBuildingRequestData& request) {
    const auto building = OwnBuilding(request.BuildingId);
    if (!building->PointProgress) throw RefusedOrder("The building is not being upgraded");
    // The rush price of the time left, a started second counted, as the upgrade's card shows it at the tap; the
    // level's instant price is what an upgrade bought at once before it starts costs.
    const int64_t left = WrappingSubtract(EndOf(*building->PointProgress), m_world.CurrentTime());
    // Rounding up prices a started second in full: 90,400 ms left are 90.4 s and cost as much as
    // 91 s.
    const auto cost = TimeRushCost(std::ceil(Seconds(left)), RushType::BuildingUpgrade);
    // A price of zero skips the charge, and the upgrade is finished all the same.
    if (cost->Amount > 0) Pay({cost});
    MessageBuffers bytes;
    MessageTypeList types;
    building->FinishUpgrade(m_world.Services(), *m_host, bytes, types);
    Send(bytes, types);
}

void BaseOrders::Delete(const DeleteBuildingRequestData& request) {
    const auto building = OwnBuilding(request.BuildingId);
    if (building->PointProgress) throw RefusedOrder("A building cannot be destroyed while it is upgraded");
    const auto sameKind = std::ranges::count_if(
        m_player->Buildings, [&](const Ref<FTUEBuilding>& each) { return each->Template == building->Template; });
    // The count includes the building itself, so 2 means that one of the kind stays behind. The
    // last of a kind cannot be destroyed.
    if (sameKind < 2) throw RefusedOrder("The base has no other building of that kind");
    // `building` is a reference of its own, so the id can still be read for the delete message
    // after the entry has left the list.
    std::erase(m_player->Buildings, building);
    m_host->AddPlayerMessage(
        BuildMessage(256, [&](auto& fbb) { return FBBuilderHelpers::BuildDeleteMessage(fbb, building->Id); }),
        MessageTypes::DeleteMessage);
}

int64_t BaseOrders::BuildingCapacity(const String& buildingTemplate) const {
    const auto& templates = TemplatesOf(m_world.Services());
    int64_t capacity = 0;
    for (const auto& building : m_player->Buildings) {
        const auto definition = templates.FindData<BuildingDefinitionData>(building->Template);
        // The capacity is a sum over the whole base: two buildings whose entries grant 1 and 2 of
        // the template give 3. A building without a table, or with a level beyond it, adds
        // nothing, so a template that no building grants has a capacity of 0 and cannot be built.
        const auto table =
            definition ? templates.FindData<BuildingItemCapacityTableData>(definition->ItemCapacity) : nullptr;
        // Entry L holds what a building of level L grants, as the client counts it.
        if (!table || building->Level < 0 || static_cast<size_t>(building->Level) >= table->Levels.size()) continue;
        const auto& entry = table->Levels[building->Level];
        // The conditional yields a vector by value, which the loop keeps alive until it ends; a
        // missing entry becomes an empty vector.
        for (const auto& amount : entry ? entry->Capacities : std::vector<Ref<CapacityData>>()) {
            // Here a capacity's item category is the template name of the building it makes room
            // for.
            if (amount && amount->ItemCategory == buildingTemplate) capacity = WrappingAdd(capacity, amount->Amount);
        }
    }
    return capacity;
}

bool BaseOrders::SlotTakes(int32_t slotId, const String& buildingTemplate) const {
    std::vector<Ref<IEntityTemplate>> slots =
        TemplatesOf(m_world.Services()).GetTemplatesWithData(typeid(BuildingSlotDefinitionData));
    for (const auto& slot : slots) {
        const auto data = slot->Current<BuildingSlotDefinitionData>();
        // The first slot definition with this id settles the answer. An id that no definition
        // carries takes no building.
        if (!data || !data->SlotData || data->SlotData->Id != slotId) continue;
        // The choice has two ways: a faction that is not Dominion gets the New Commonwealth list.
        const auto& allowed = Faction::IsDominion(m_player->Faction) ? data->SlotData->DominionBuildings
                                                                     : data->SlotData->NewCommonwealthBuildings;
        return Contains(allowed, buildingTemplate);
    }
    return false;
}

void BaseOrders::Move(const MoveBuildingRequestData& request) {
    const auto building = OwnBuilding(request.BuildingId);
    // A construction or an upgrade under way goes with the building, as the client's move carries its note along.
    if (!m_player->IsSlotFree(request.SlotId))
        throw RefusedOrder(fmt::format("The slot {} is not free", request.SlotId));
    if (!SlotTakes(request.SlotId, building->Template)) {
        throw RefusedOrder(fmt::format("The slot {} does not take that building", request.SlotId));
    }
    // The slot changes only after both checks, and the whole building is sent again so that the
    // client sees it in its new place. A move costs nothing.
    building->SlotId = request.SlotId;
    SendBuilding(*building);
}

void BaseOrders::Train(const TrainUnitRequestData& request) {
    const auto building = OwnBuilding(request.BuildingId);
    if (!building->UnitTrainer) throw RefusedOrder("The building trains no units");
    if (building->PointProgress) throw RefusedOrder("The building is being upgraded");
    if (building->UnitTrainer->UnitBeingTrained) throw RefusedOrder("The building is training units already");
    // Checked before the count enters the points, the times and the price, so a zero or negative
    // count cannot produce a free or negative charge.
    if (request.Count <= 0 || request.Count > MaxUnitsPerOrder) {
        throw RefusedOrder(fmt::format("Cannot train {} units at once", request.Count));
    }
    Ref<UnitData> unit;
    // An unknown unit name makes `RequireUnit` throw. It is turned into a refusal here, so the
    // player gets an answer to the order like for the other checks.
    try {
        unit = RequireUnit(m_world.Services(), request.Unit);
    } catch (const KeyNotFoundError&) {
        throw RefusedOrder(fmt::format("There is no unit \"{}\"", request.Unit.Str()));
    }
    // A unit without a faction is open to both sides.
    if (!unit->Faction.IsNullOrEmpty() && unit->Faction != m_player->Faction) {
        throw RefusedOrder("The unit belongs to another faction");
    }
    if (const auto locked = UnmetTrainingRequirement(request.Unit)) {
        throw RefusedOrder(
            fmt::format("The unit \"{}\" is locked until \"{}\" is met", request.Unit.Str(), locked->Str()));
    }
    const auto rate = m_player->GetProgressPointRate(ProgressType::UnitTraining);
    // The rate divides the points below, so a missing or zero rate has to be refused first.
    if (!rate || rate->Rate <= 0) throw RefusedOrder("The player cannot train units");
    const int64_t now = m_world.CurrentTime();
    const int64_t points = WrappingMultiply(unit->BaseConstructionPoints, request.Count);
    // Points over the rate per second, in milliseconds: 4 units of 50 points are 200 points, and
    // at a rate of 10 they take 200 * 1000 / 10 = 20,000 ms. Multiplying before dividing keeps the
    // part below a second.
    const int64_t end = WrappingAdd(now, Divide(WrappingMultiply(points, int64_t{1000}), rate->Rate));
    // An instant order pays the unit's instant price for each unit in place of the training cost, as the order
    // panel shows and confirms it; a unit without one pays the rush price of the whole time.
    const auto instant = request.InstantPurchase ? InstantPriceOf(request.Unit) : nullptr;
    // A null price here has two meanings, no instant order or no instant price in the content, and
    // the second branch tells them apart by the request. The instant price and the training cost
    // are multiplied by the count; the rush price already covers the whole batch.
    if (instant) {
        Charge(*m_player, *m_host, {instant}, static_cast<int32_t>(request.Count));
    } else if (request.InstantPurchase) {
        Charge(*m_player, *m_host, {TimeRushCost(Seconds(WrappingSubtract(end, now)), RushType::ShipConstruction)});
    } else {
        Charge(*m_player, *m_host, unit->BaseValue, static_cast<int32_t>(request.Count));
    }
    // An instant order is started as well, because rushing and delivering work on a running
    // training.
    building->UnitTrainer->StartTraining(request.Unit, request.Count, now, end, points);
    if (request.InstantPurchase) {
        // Delivered with the order itself: pushed as a training that is already over, the queue would show it busy
        // until the next step, for as long as a frame, before the units arrive.
        building->UnitTrainer->RushTraining();
        MessageBuffers bytes;
        MessageTypeList types;
        building->UpdateUnitTraining(m_world.Services(), *m_host, bytes, types);
        Send(bytes, types);
        return;
    }
    m_host->AddPlayerMessage(
        BuildMessage(512, [&](auto& fbb) { return BuildingFBBuilder::BuildBuildingUnitTraining(fbb, *building); }),
        MessageTypes::BuildingUnitTrainingState);
}

int32_t BaseOrders::RushWithItems(const RuntimeEntityRef& buildingId, const RushConsumableData& rush,
                                  const String& rushType, int32_t quantity, const String& repairSlotId) {
    // Returns how many items the cut used up and leaves the inventory alone, so taking them from
    // the player is the caller's part. The count can differ from `quantity`, and the returned one
    // is what counts.
    const auto building = OwnBuilding(buildingId);
    const int64_t now = m_world.CurrentTime();
    ResearchOrders research(m_world, m_player->Id.Str());
    const bool upgrading = building->PointProgress != nullptr;
    const std::optional<int64_t> researching = research.TimeLeftIn(building->Id);
    const bool training =
        building->UnitTrainer && building->UnitTrainer->UnitBeingTrained && building->UnitTrainer->PointProgress;
    const auto repair = RepairIn(*building, repairSlotId);
    std::optional<RushType> kind;
    // A named kind is taken as it is, and its case below refuses it when that timer is not
    // running. With no name the first running timer is chosen, in the order upgrade, research,
    // training, repair: a building that is upgraded while it repairs ships has its upgrade rushed.
    if (!rushType.IsNullOrEmpty()) {
        kind = ParseEnum<RushType>(rushType.Str());
        if (!kind) throw RefusedOrder(fmt::format("There is no rush type \"{}\"", rushType.Str()));
    } else if (upgrading) {
        kind = RushType::BuildingUpgrade;
    } else if (researching) {
        kind = RushType::ResearchProject;
    } else if (training) {
        kind = RushType::ShipConstruction;
    } else if (repair) {
        kind = RushType::ShipRepair;
    } else {
        throw RefusedOrder("The building has no timer to rush");
    }
    // The item's own list of kinds is checked for a chosen kind as well as a named one. If the
    // item does not fit the first running timer, the order is refused and no other timer is tried.
    if (!Contains(rush.AvailableRushTypes, *kind)) {
        throw RefusedOrder(fmt::format("The item cannot rush {}", EnumName(*kind)));
    }
    switch (*kind) {
        case RushType::BuildingUpgrade: {
            if (!upgrading) throw RefusedOrder("The building is not being upgraded");
            const RushCut cut = CutByRushItems(rush, WrappingSubtract(EndOf(*building->PointProgress), now), quantity);
            ShiftEarlier(*building->PointProgress, cut.Millis);
            MessageBuffers bytes;
            MessageTypeList types;
            // Compared after the shift: with 60 s left and a cut of 60 s the end falls on `now`,
            // and the upgrade is finished within this order. Otherwise the building is sent with
            // its shortened timeline.
            if (EndOf(*building->PointProgress) <= now) {
                building->FinishUpgrade(m_world.Services(), *m_host, bytes, types);
                Send(bytes, types);
            } else {
                SendBuilding(*building);
            }
            return cut.ItemsUsed;
        }
        case RushType::ResearchProject: {
            if (!researching) throw RefusedOrder("The lab is not researching");
            // The time left was read from the lab's research above, and the cut goes back through
            // the same `ResearchOrders`, which holds that timer.
            const RushCut cut = CutByRushItems(rush, *researching, quantity);
            research.TakeTimeOff(building->Id, cut.Millis);
            return cut.ItemsUsed;
        }
        case RushType::ShipConstruction: {
            if (!training) throw RefusedOrder("The building is not training units");
            auto& trainer = *building->UnitTrainer;
            const RushCut cut = CutByRushItems(rush, WrappingSubtract(EndOf(*trainer.PointProgress), now), quantity);
            // The units done are counted from the start, so an earlier start delivers them sooner.
            trainer.StartTime = WrappingSubtract(trainer.StartTime, cut.Millis);
            // The start and the timeline move by the same amount. Moving one alone would make the
            // units delivered disagree with the end that the client shows.
            ShiftEarlier(*trainer.PointProgress, cut.Millis);
            MessageBuffers bytes;
            MessageTypeList types;
            building->UpdateUnitTraining(m_world.Services(), *m_host, bytes, types);
            // No unit done yet: the training's new times still go out.
            if (bytes.empty()) {
                AppendMessage(bytes, types, MessageTypes::BuildingUnitTrainingState, 512,
                              [&](auto& fbb) { return BuildingFBBuilder::BuildBuildingUnitTraining(fbb, *building); });
            }
            Send(bytes, types);
            return cut.ItemsUsed;
        }
        case RushType::ShipRepair: {
            if (!repair) throw RefusedOrder("That repair slot repairs nothing");
            const RushCut cut = CutByRushItems(rush, WrappingSubtract(EndOf(*repair->PointProgress), now), quantity);
            // As with training, the start moves together with the timeline, so that both describe
            // the same repair.
            repair->StartTime = WrappingSubtract(repair->StartTime, cut.Millis);
            ShiftEarlier(*repair->PointProgress, cut.Millis);
            DeliverRepairs(*building);
            // Sent whatever `DeliverRepairs` answers: even when no ship is done yet, the repair's
            // times have changed.
            SendRepairs(*building);
            return cut.ItemsUsed;
        }
        default: throw RefusedOrder(fmt::format("The dev server does not rush {} with items", EnumName(*kind)));
    }
}

Ref<ItemWithAmountData> BaseOrders::InstantPriceOf(const String& unit) const {
    // Null stands for no instant price, which `Train` answers by charging the rush price of the
    // whole time.
    const auto faction = TemplatesOf(m_world.Services())
                             .FindData<FactionConfigurationData>(String("factionconfig_" + m_player->Faction.Str()));
    if (!faction || !faction->TrainableUnits) return nullptr;
    for (const auto& entry : faction->TrainableUnits->Units) {
        // An amount of zero counts as no price, so a zero in the content does not make the unit
        // free.
        if (entry && entry->Unit == unit && entry->InstantPurchaseCost && entry->InstantPurchaseCost->Amount > 0) {
            return entry->InstantPurchaseCost;
        }
    }
    return nullptr;
}

std::optional<String> BaseOrders::UnmetTrainingRequirement(const String& unit) const {
    const auto faction = TemplatesOf(m_world.Services())
                             .FindData<FactionConfigurationData>(String("factionconfig_" + m_player->Faction.Str()));
    if (!faction || !faction->TrainableUnits) return std::nullopt;
    for (const auto& entry : faction->TrainableUnits->Units) {
        // The first entry for the unit decides. A unit that the faction does not list, or a
        // faction without a list, has no requirement to name and is not held back here.
        if (entry && entry->Unit == unit) return UnmetRequirement(entry->Requirements);
    }
    return std::nullopt;
}

std::optional<String> BaseOrders::UnmetRequirement(const std::vector<String>& requirements) const {
    for (const String& requirement : requirements) {
        const auto definition = TemplatesOf(m_world.Services()).FindData<PlayerRequirementDefinitionData>(requirement);
        // A requirement without a definition counts as unmet, so a wrong id in the content locks
        // the thing instead of opening it.
        if (!definition) return requirement;
        for (const auto& rule : definition->Rules) {
            // A requirement is met when its rules hold together; one failing rule, or a null one,
            // is enough to return its id. The order of the list decides which of several unmet
            // requirements the player is told about, and one without rules is met.
            if (!rule || !FTUERequirementsHelpers::EvaluateRequirement(m_world.Services(), *m_host, *rule)) {
                return requirement;
            }
        }
    }
    return std::nullopt;
}

void BaseOrders::RefuseUnlessStartable(const BuildingLevelEntryData& step) const {
    // In the order in which the upgrade card dims its button and says why: the builders first, then the
    // requirements; the price is the charge's own refusal.
    std::vector<Ref<FTUEBuilding>> busy;
    // Collects the buildings under construction or upgrade across the base. They are kept and not
    // just counted, because the refusal names the first of them.
    std::ranges::copy_if(m_player->Buildings, std::back_inserter(busy),
                         [](const Ref<FTUEBuilding>& each) { return each->PointProgress != nullptr; });
    if (CountOf(busy) >= LocalPlayerBuildingConstructionProcessor::NUM_OF_CONSTRUCTION_QUEUES) {
        throw RefusedOrder(fmt::format("{} {}", Words("txt_building_other_upgrading", "The builders are busy with"),
                                       NameOf(busy.front()->Template)));
    }
    if (const auto unmet = UnmetRequirement(step.Requirements)) {
        // The requirement's id is itself a template name, so `NameOf` can turn it into the text
        // that the player knows.
        throw RefusedOrder(Format(Words("txt_building_reason_needs", "Needs {0} first").View(), NameOf(*unmet)).Str());
    }
}

String BaseOrders::NameOf(const String& templateName) const {
    const auto display = TemplatesOf(m_world.Services()).FindData<UIDisplayData>(templateName);
    const String id =
        display ? UIDisplayDataExtension::GetFactionSpecificDisplayName(display->UIDisplayFields, m_player->Faction)
                : String();
    // Without display data, or with an empty name, the template name is shown, so a refusal still
    // says what it is about.
    return id.IsNullOrEmpty() ? templateName : m_world.Text(id);
}

String BaseOrders::Words(const char* textId, std::string_view english) const {
    const String text = m_world.Text(textId);
    // A lookup that gives back the id itself means that there is no text for it; the English words
    // then stand in.
    return text == textId ? String(english) : text;
}

void BaseOrders::CancelTraining(const CancelTrainUnitRequestData& request) {
    const auto building = OwnBuilding(request.BuildingId);
    if (!building->UnitTrainer || !building->UnitTrainer->UnitBeingTrained) {
        throw RefusedOrder("The building is not training units");
    }
    MessageBuffers bytes;
    MessageTypeList types;
    // Units that are done by now are the player's already; only the others are given back.
    building->UpdateUnitTraining(m_world.Services(), *m_host, bytes, types);
    auto& trainer = *building->UnitTrainer;
    // Asked again because the update above may have delivered the last units and ended the
    // training. In that case there is nothing to give back.
    if (trainer.UnitBeingTrained) {
        // The refund covers the units still in training, at the unit's base value: with 5 ordered
        // at 100 each and 2 done by now, 3 * 100 = 300 come back.
        const int64_t left = trainer.UnitBeingTrained->Count;
        const auto unit = RequireUnit(m_world.Services(), trainer.UnitBeingTrained->Item);
        for (const auto& cost : unit->BaseValue) {
            if (cost && cost->Amount > 0) {
                m_player->Inventory->AddItem(cost->Item, WrappingMultiply(cost->Amount, left), bytes, types);
            }
        }
        // Cleared before the message is built, so that the client is told of an empty trainer. The
        // delivered units, the refund and this state go out in one send.
        trainer.Clear();
        AppendMessage(bytes, types, MessageTypes::BuildingUnitTrainingState, 512,
                      [&](auto& fbb) { return BuildingFBBuilder::BuildBuildingUnitTraining(fbb, *building); });
    }
    Send(bytes, types);
}

void BaseOrders::SendRepairs(const FTUEBuilding& building) {
    m_host->AddPlayerMessage(
        BuildMessage(512, [&](auto& fbb) { return BuildingFBBuilder::BuildBuildingUnitRepair(fbb, building); }),
        MessageTypes::BuildingUnitRepairState);
}

bool BaseOrders::AdmitForRepair(const String& unit, int64_t count, int64_t hullToRepair) {
    // False means that nothing was admitted and nothing changed, here as well as for a base
    // without a dock or a repair rate; it is not an error. An admitted repair costs nothing here.
    if (count <= 0 || hullToRepair <= 0) return false;
    const auto& templates = TemplatesOf(m_world.Services());
    Ref<FTUEBuilding> dock;
    Ref<BuildingUnitRepairEntryData> level;
    for (const auto& building : m_player->Buildings) {
        const auto definition = templates.FindData<BuildingDefinitionData>(building->Template);
        // The flagship platform has a repair table too, for the flagships; ships go to the repair dock.
        if (!definition || definition->UnitRepair.IsNullOrEmpty() ||
            definition->BuildingType != BuildingType::ShipRepair)
            continue;
        const auto table = templates.FindData<BuildingUnitRepairTableData>(definition->UnitRepair);
        dock = building;
        // The first repair dock is used whatever its level. A level without an entry just brings
        // no time bonus and does not turn the ships away.
        if (table && building->Level >= 0 && static_cast<size_t>(building->Level) < table->Levels.size()) {
            level = table->Levels[building->Level];
        }
        break;
    }
    const auto rate = m_player->GetProgressPointRate(ProgressType::UnitRepair);
    if (!dock || !rate || rate->Rate <= 0) return false;
    if (!dock->UnitRepairStacks) dock->UnitRepairStacks.emplace();
    auto& stacks = *dock->UnitRepairStacks;
    int slot = 1;
    // Takes the lowest free number, so the slots of finished repairs are used again: with 1, 2 and
    // 4 taken, the new repair gets 3. The ids have to differ, since a rush finds its repair by
    // them.
    while (std::ranges::any_of(stacks, [&](const auto& each) { return each->SlotId == String(std::to_string(slot)); }))
        ++slot;
    // The bonus is the share of the time that is saved. The clamp keeps it from making a repair
    // longer than its plain time or ending it before it starts.
    const float bonus = level && IsSet(level->RepairTimeBonus) ? std::clamp(level->RepairTimeBonus, 0.0F, 1.0F) : 0.0F;
    const int64_t now = m_world.CurrentTime();
    const int64_t points = WrappingMultiply(hullToRepair, RepairPointsPerHull(templates));
    const int64_t millis = Divide(WrappingMultiply(points, int64_t{1000}), rate->Rate);
    // For example, 300 hull at 2 points each are 600 points; at a rate of 5 they take 120,000 ms,
    // and a bonus of 0.25 leaves 90,000 ms. The bonus shortens the time and not the points, which
    // the progress keeps in full.
    const int64_t end = WrappingAdd(now, static_cast<int64_t>(static_cast<double>(millis) * (1.0 - bonus)));
    auto entry = Make<FTUEBuildingRepairStack>();
    entry->Stack = Make<FTUERepairableItem>();
    entry->Stack->Template = unit;
    entry->Stack->Count = count;
    entry->Stack->hullToRepair = hullToRepair;
    // This count stays fixed while the stack's own count falls with each delivery;
    // `DeliverRepairs` needs both to tell what it has handed over already.
    entry->InitialCount = count;
    entry->StartTime = now;
    entry->SlotId = String(std::to_string(slot));
    entry->PointProgress = FTUEPointProgressState::CreateNew(now, end, points, count);
    stacks.push_back(entry);
    SendRepairs(*dock);
    return true;
}

bool BaseOrders::DeliverRepairs(FTUEBuilding& building) {
    if (!building.UnitRepairStacks) return false;
    const int64_t now = m_world.CurrentTime();
    bool changed = false;
    MessageBuffers bytes;
    MessageTypeList types;
    auto& stacks = *building.UnitRepairStacks;
    for (const auto& stack : stacks) {
        if (!stack->Stack || !stack->PointProgress) continue;
        // Counted from the initial number and not from the stack, so calling this again at the
        // same time delivers nothing twice. With 10 admitted, 5 done and 8 still in the stack, 5
        // are left and 3 are delivered now.
        const int64_t left = stack->InitialCount - RepairedBy(*stack, now);
        if (left >= stack->Stack->Count) continue;
        // The stack's count has to keep its old value until the hull below is scaled, as both
        // steps use it: 800 hull for 8 units becomes 800 * 5 / 8 = 500 for the 5 that stay.
        m_player->Inventory->AddItem(stack->Stack->Template, stack->Stack->Count - left, bytes, types);
        // The hull still to repair is the share of the units still at the dock (the progress counts points, not hull).
        stack->Stack->hullToRepair =
            Divide(WrappingMultiply(stack->Stack->hullToRepair, left), std::max<int64_t>(stack->Stack->Count, 1));
        stack->Stack->Count = left;
        changed = true;
    }
    // Emptied stacks are removed after the loop, because erasing inside it would invalidate its
    // iterators. This also frees their slot numbers.
    std::erase_if(stacks, [](const auto& stack) { return !stack->Stack || stack->Stack->Count <= 0; });
    Send(bytes, types);
    // True tells the caller to send the dock's state; what goes out above is the inventory's
    // change.
    return changed;
}

void BaseOrders::StepRepairs(LiveWorld& world) {
    for (const std::string& id : world.PlayersToStep(RepairsStepName)) {
        const auto player = world.FindPlayer(id);
        if (!player) continue;
        std::optional<BaseOrders> orders;
        for (const auto& building : player->Buildings) {
            if (!building->UnitRepairStacks || building->UnitRepairStacks->empty()) continue;
            // Made at the first building with repairs, so a player without any costs no more than
            // the look through the base. The player was found above, so the constructor does not
            // refuse.
            if (!orders) orders.emplace(world, id);
            if (orders->DeliverRepairs(*building)) orders->SendRepairs(*building);
            // Ships still in the dock are looked at again at the next step.
            if (building->UnitRepairStacks && !building->UnitRepairStacks->empty())
                world.WakeAt(RepairsStepName, id, world.CurrentTime());
        }
    }
}

void BaseOrders::RushTraining(const RushTrainUnitRequestData& request) {
    const auto building = OwnBuilding(request.BuildingId);
    if (!building->UnitTrainer || !building->UnitTrainer->UnitBeingTrained) {
        throw RefusedOrder("The building is not training units");
    }
    const auto& progress = building->UnitTrainer->PointProgress;
    // Without progress the end is 0 and the price is that of zero seconds.
    const int64_t end = progress ? EndOf(*progress) : 0;
    // The time left to the millisecond, as the training queue prices it.
    Charge(*m_player, *m_host,
           {TimeRushCost(Seconds(WrappingSubtract(end, m_world.CurrentTime())), RushType::ShipConstruction)});
    // Nothing is sent from here: unlike an instant order in `Train`, the finished units are left
    // to the next `UpdateUnitTraining`.
    building->UnitTrainer->RushTraining();
}

}  // namespace Brask::DevServer

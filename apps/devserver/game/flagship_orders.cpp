/*
 * Keeps the timers that repair flagships and swaps a flagship when its commander's level calls for
 * another. A repair is a progress record on the flagship, whose last timeline entry holds its end
 * and its points; the player's FlagshipRepairs lists the commanders that have one, and the two
 * must change together. StartRepair writes both, RushWithItems moves the end earlier, and Finish
 * clears both, called either by a rush that uses up the time or by StepAll once the end has
 * passed. Each change is followed by a message to the player.
 */
#include "devserver/game/flagship_orders.h"

#include "components/definitions/buildings.h"
#include "components/definitions/research.h"
#include "components/definitions/units.h"
#include "core/enum.h"
#include "core/numbers.h"
#include "devserver/game/charges.h"
#include "devserver/game/commander_orders.h"
#include "devserver/game_backend.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/wire/commander_fb_builder.h"
#include "world_rules/wire/fb_builder_helpers.h"

namespace Brask::DevServer {
namespace {

// A record without a last entry ends at 0, so StepAll takes it as done rather than leaving it to
// run for good.
int64_t EndOf(const FTUEPointProgressState& progress) {
    return progress.Timeline.empty() || !progress.Timeline.back() ? int64_t{0} : progress.Timeline.back()->UniverseTime;
}

int64_t PointsOf(const FTUEPointProgressState& progress) {
    return progress.Timeline.empty() || !progress.Timeline.back() ? int64_t{0}
                                                                  : progress.Timeline.back()->CompletedValue;
}

/// The share of repair time that the flagship platform's level takes off, 0 to 1.
float PlatformBonus(IServiceContext& services, const FTUEPlayerContent& player) {
    // The first flagship platform among the buildings decides, even when it gives nothing. Its
    // level is used directly as the index, so level 3 reads Levels[3], and a level outside the
    // table gives no bonus.
    const auto& templates = TemplatesOf(services);
    for (const auto& building : player.Buildings) {
        const auto definition = templates.FindData<BuildingDefinitionData>(building->Template);
        if (!definition || definition->BuildingType != BuildingType::FlagshipPlatform) continue;
        const auto table = definition->UnitRepair.IsNullOrEmpty()
                               ? nullptr
                               : templates.FindData<BuildingUnitRepairTableData>(definition->UnitRepair);
        if (!table || building->Level < 0 || static_cast<size_t>(building->Level) >= table->Levels.size()) return 0;
        const auto& level = table->Levels[static_cast<size_t>(building->Level)];
        // Clamped because StartRepair multiplies the time by 1 minus this: a larger bonus would
        // put the end before the start, and a negative one would lengthen the repair.
        return level && IsSet(level->RepairTimeBonus) ? std::clamp(level->RepairTimeBonus, 0.0F, 1.0F) : 0.0F;
    }
    return 0;
}

}  // namespace

FlagshipOrders::FlagshipOrders(LiveWorld& world, std::string playerId)
    : m_world(world), m_player(world.FindPlayer(playerId)), m_host(world.HostOf(playerId)) {
    // The methods use the player without a check of their own and rely on this one.
    if (!m_player) throw RefusedOrder("The player has no place in the galaxy");
}

Ref<FTUECommander> FlagshipOrders::OwnCommander(const std::string& commanderId) const {
    if (auto commander = m_player->GetCommanderWithId(String(commanderId))) return commander;
    // Reached only when the player has no such commander. The search through the others just
    // chooses the error: one for a commander that is someone else's, another for one that nobody
    // has.
    for (const std::string& other : m_world.PlayerIds()) {
        if (const auto player = m_world.FindPlayer(other); player && player->GetCommanderWithId(String(commanderId))) {
            throw ForeignEntityOrder(fmt::format("The commander \"{}\" is not yours", commanderId));
        }
    }
    throw RefusedOrder(fmt::format("You have no commander \"{}\"", commanderId));
}

bool FlagshipOrders::StartRepair(const String& commanderId, int64_t hullToRepair) {
    const auto commander = m_player->GetCommanderWithId(commanderId);
    const auto rate = m_player->GetProgressPointRate(ProgressType::UnitRepair);
    // Returns before anything is changed, so a repair that already runs goes on as it was.
    if (!commander || !commander->Flagship || hullToRepair <= 0 || !rate || rate->Rate <= 0) return false;
    auto& flagship = *commander->Flagship;
    const int64_t now = m_world.CurrentTime();
    // A repair that runs still has its points to go: the new damage adds to them.
    int64_t points = hullToRepair;
    if (flagship.RepairProgress) {
        const int64_t total = PointsOf(*flagship.RepairProgress);
        // The points still to go are the old total times the share of time left. With 600 points
        // over 60000 ms and 20000 ms left, 600 * 20000 / 60000 = 200 remain, and 100 new ones make
        // 300. An overdue repair counts as 0 left, and the length is at least 1 so that the
        // division holds.
        const int64_t left = std::max<int64_t>(WrappingSubtract(EndOf(*flagship.RepairProgress), now), 0);
        const int64_t length = std::max<int64_t>(
            WrappingSubtract(EndOf(*flagship.RepairProgress), flagship.RepairProgress->Timeline.front()->UniverseTime),
            1);
        points = WrappingAdd(points, Divide(WrappingMultiply(total, left), length));
    }
    // The rate is in points per second, hence the 1000: 300 points at a rate of 10 take 30000 ms,
    // and a bonus of 0.2 makes that 24000. Points carried over are timed anew at the present rate
    // and bonus.
    const int64_t millis = Divide(WrappingMultiply(points, int64_t{1000}), static_cast<int64_t>(rate->Rate));
    const double bonus = PlatformBonus(m_world.Services(), *m_player);
    const int64_t end = WrappingAdd(now, std::llround(static_cast<double>(millis) * (1.0 - bonus)));
    // The new record replaces the old one and starts now. Its end lies at least 1 ms ahead, even
    // when the bonus takes off all the time.
    flagship.RepairProgress = FTUEPointProgressState::CreateNew(now, std::max(end, now + 1), points, 1);
    // A commander whose running repair was added to is in the list already and must not be entered
    // twice.
    if (!Contains(m_player->FlagshipRepairs, commander)) m_player->FlagshipRepairs.push_back(commander);
    SendRepair(*commander);
    return true;
}

std::optional<int64_t> FlagshipOrders::TimeLeft(const FTUECommander& commander) const {
    if (!commander.Flagship || !commander.Flagship->RepairProgress) return std::nullopt;
    // Zero differs from none: the time is up, but Finish has not yet cleared the record.
    return std::max<int64_t>(WrappingSubtract(EndOf(*commander.Flagship->RepairProgress), m_world.CurrentTime()), 0);
}

int32_t FlagshipOrders::RushWithItems(const std::string& commanderId, const RushConsumableData& rush,
                                      const String& rushType, int32_t quantity) {
    const auto commander = OwnCommander(commanderId);
    // An empty rush type is let through. Text that names no rush type at all is refused like a
    // wrong one, since the failed parse is unequal too.
    if (!rushType.IsNullOrEmpty() && ParseEnum<RushType>(rushType.Str()) != RushType::FlagshipRepair) {
        throw RefusedOrder(fmt::format("A commander's timer is not \"{}\"", rushType.Str()));
    }
    if (!Contains(rush.AvailableRushTypes, RushType::FlagshipRepair)) {
        throw RefusedOrder("The item cannot rush a flagship's repair");
    }
    const auto left = TimeLeft(*commander);
    if (!left) throw RefusedOrder("The commander's flagship is not being repaired");
    const RushCut cut = CutByRushItems(rush, *left, quantity);
    ShiftEarlier(*commander->Flagship->RepairProgress, cut.Millis);
    // A cut that reaches the present ends the repair at once instead of leaving it to the next
    // step: with 30000 ms left, a cut of 30000 finishes it, while one of 20000 only sends the new
    // end.
    if (EndOf(*commander->Flagship->RepairProgress) <= m_world.CurrentTime()) {
        Finish(*commander);
    } else {
        SendRepair(*commander);
    }
    return cut.ItemsUsed;
}

void FlagshipOrders::Finish(FTUECommander& commander) {
    commander.Flagship->RepairProgress = nullptr;
    // Compared by address, as only a reference is at hand. The callers hold their own Ref to the
    // commander, so it outlives the entry dropped here and its id can still be sent.
    std::erase_if(m_player->FlagshipRepairs, [&](const Ref<FTUECommander>& each) { return each.Get() == &commander; });
    // Takes back what SendRepair told the client: it names the commander and the kind of record
    // that is gone.
    m_host->AddPlayerMessage(BuildMessage(256,
                                          [&](auto& fbb) {
                                              return FBBuilderHelpers::BuildRemoveMessage(
                                                  fbb, commander.Id, MessageTypes::FlagshipRepairProgress);
                                          }),
                             MessageTypes::RemoveUpdateMessage);
}

void FlagshipOrders::SendRepair(const FTUECommander& commander) {
    m_host->AddPlayerMessage(
        BuildMessage(512, [&](auto& fbb) { return CommanderFBBuilder::BuildCommanderFlagshipRepair(fbb, commander); }),
        MessageTypes::FlagshipRepairProgress);
}

bool FlagshipOrders::FollowLevel(FTUECommander& commander) {
    if (!commander.FleetId.IsNullOrEmpty() || !commander.Flagship) return false;
    auto& templates = TemplatesOf(m_world.Services());
    const String template_ = commander.FlagshipOfLevel(templates);
    if (template_.IsNullOrEmpty() || template_ == commander.Flagship->FlagshipTemplate) return false;
    const auto definition = templates.FindData<FlagshipDefinitionData>(template_);
    const auto unit = definition ? templates.FindData<UnitDefinitionData>(definition->FlagshipUnit) : nullptr;
    // The last check before the first change: a flagship whose definition or unit is not found
    // leaves the old one in place, mods and all.
    if (!unit || !unit->Unit) return false;

    auto& flagship = *commander.Flagship;
    // Only the templates, the speed and the mods change; a repair that runs goes on with its
    // points and end as they were.
    flagship.FlagshipTemplate = template_;
    flagship.UnitTemplate = definition->FlagshipUnit;
    flagship.Speed = unit->Unit->Speed;
    // Each mod keeps its place while the new flagship has a slot of its type for it; the others come off.
    MessageBuffers bytes;
    MessageTypeList types;
    Map<UnitModificationType, int32_t> taken;
    std::vector<Ref<FTUEFlagshipMod>> kept;
    bool removed = false;
    for (const auto& mod : flagship.Mods) {
        if (!mod) continue;
        // Slots are filled in the order of the mods, so the earlier ones stay: with 2 slots of a
        // type and 3 such mods, the third goes to the inventory. A type that the new flagship
        // lacks yields null, and all its mods come off.
        const int32_t* slots = definition->Slots ? definition->Slots->ModSlots.Find(mod->SlotType) : nullptr;
        int32_t& used = taken.GetOrAdd(mod->SlotType);
        if (slots && used < *slots) {
            ++used;
            kept.push_back(mod);
        } else {
            m_player->Inventory->AddItem(mod->Mod, 1, bytes, types);
            removed = true;
        }
    }
    flagship.Mods = std::move(kept);
    // The inventory messages gathered in the loop go out together, ahead of the summary, which is
    // built only now that the new mods are in place.
    SendToPlayer(*m_host, bytes, types);
    m_host->AddPlayerMessage(
        BuildMessage(512, [&](auto& fbb) { return CommanderFBBuilder::BuildCommanderFlagship(fbb, commander); }),
        MessageTypes::FlagshipSummary);
    // Mods that all kept their places need no new buffs sent.
    if (removed) CommanderOrders(m_world, m_player->Id.Str()).SendModBuffs();
    return true;
}

void FlagshipOrders::StepAll(LiveWorld& world) {
    const int64_t now = world.CurrentTime();
    for (const std::string& id : world.PlayersToStep(StepName)) {
        const auto player = world.FindPlayer(id);
        if (!player) continue;
        // Made at most once per player, and only when a commander has something to do.
        std::optional<FlagshipOrders> orders;
        // Walks a copy, which keeps each commander alive and the loop valid whatever the calls
        // below do to the player's list.
        for (const auto& commander : std::vector(player->Commanders)) {
            if (!commander || !commander->Flagship) continue;
            const auto& repair = commander->Flagship->RepairProgress;
            // Worked out as a value here because `repair` refers to the record itself, which
            // Finish sets to null.
            const bool done = repair && EndOf(*repair) <= now;
            // A repair that goes on is looked at again when it is done.
            if (repair && !done) world.WakeAt(StepName, id, EndOf(*repair));
            // A commander with a fleet gets an empty level and so follows nothing; FollowLevel
            // would refuse it anyway.
            const String level = commander->FleetId.IsNullOrEmpty()
                                     ? commander->FlagshipOfLevel(TemplatesOf(world.Services()))
                                     : String();
            const bool follows = !level.IsNullOrEmpty() && level != commander->Flagship->FlagshipTemplate;
            if (!done && !follows) continue;
            if (!orders) orders.emplace(world, id);
            // Both can fall in one step: the finished repair is cleared first, then the flagship
            // is swapped.
            if (done) orders->Finish(*commander);
            if (follows) orders->FollowLevel(*commander);
        }
    }
}

}  // namespace Brask::DevServer

namespace Brask::DevServer {

// The flagship rules have no route of their own (a rush comes as an item's use): they hear of flagships coming home.
void GameBackend::MountFlagships(Router&) {
    // The result is dropped: where StartRepair returns false, no new repair begins and the player
    // is sent nothing.
    m_live.FlagshipReturned = [this](const std::string& playerId, const String& commanderId, int64_t hull) {
        FlagshipOrders(m_live, playerId).StartRepair(commanderId, hull);
    };
}

}  // namespace Brask::DevServer

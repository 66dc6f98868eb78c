/*
 * Gives the activity view's tests their services, their player and short builders for combat data.
 * A test derives from the fixture, whose constructor registers the services in the container
 * inherited from the world models. It then builds a node from `Status`, `Detail` and `Round`, and
 * later changes go through `Update` into the entity store. The view service is a plain holder of
 * state: what a screen sets on it can be read back from its public fields, and a test can write
 * those fields directly.
 */
#pragma once

#include "components/definitions/items.h"
#include "components/messages/combat.h"
#include "components/messages/fleets.h"
#include "components/messages/unit_stacks.h"
#include "contracts/cinematics/i_activity_view_service.h"
#include "screens/world/world_fixture.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

/// What the activity view's screen reads of the visit's service.
class ActivityViewServiceStandIn final : public IActivityViewService {
public:
    // The setter takes null as well, and a null provider here means that no screen is registered.
    Ref<Brask::ActivityViewDataProvider> ActivityViewDataProvider() const override { return Provider; }
    void SetActivityViewDataProvider(const Ref<Brask::ActivityViewDataProvider>& provider) override {
        Provider = provider;
    }
    // Narration is ignored here, so a test that needs it must call the data provider itself.
    void SetNarrationActive(bool) override {}
    bool IsInCinematics() const override { return false; }
    bool ShipListIsShown() const override { return ShipList; }
    void SetShipListIsShown(bool value) override { ShipList = value; }
    bool IsInDebugScene() const override { return false; }
    void SetIsInDebugScene(bool) override {}
    void UpdateFromCombatRoundEvent(const Ref<CombatRoundEvent>&) override {}
    void Deactivate() override {}
    // Returns a reference to the field, so a later `SetSectorId` shows through a reference that
    // was kept.
    const EntityId& SectorId() const override { return Sector; }
    void SetSectorId(EntityId sectorId) override { Sector = std::move(sectorId); }
    void StopWatchingSpaceNode(const EntityId&) override {}
    void WatchSpaceNode(const EntityId&) override {}

    Ref<Brask::ActivityViewDataProvider> Provider;
    bool ShipList = false;
    EntityId Sector = EntityId::Empty;
};

/// The local player "me" of the Insurgency, read from the entity store.
class ActivityPlayer final : public LocalPlayerService {
public:
    using LocalPlayerService::LocalPlayerService;
    // Fixes the faction whatever the entity "me" holds. In the tests of the sides, "Insurgency" is
    // therefore the left side and "Dominion" the right.
    String PlayerFaction() const override { return String("Insurgency"); }
};

/// The world models' services, with the selection, the sector, the actions and the providers that the activity view
/// reaches, and a few units of its own.
class ActivityFixture : public WorldModels {
protected:
    // `m_actions` and `m_me` have initializers in the class, so both exist before this body
    // registers them. The player's id must match the entity "me" that a test adds.
    ActivityFixture() {
        m_services->Register<IUIActionRegistry>(m_actions);
        m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
        m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
        m_services->Register<IActiveSectorService>(Make<ActiveSectorService>(*m_services));
        m_services->Register<ILocalPlayerService>(m_me)->SetLocalPlayerId(EntityId("me"));
    }

    /// A unit of the computer fleets' faction with a hull of 10, shown as `mergeWith` when that is set.
    void DefineUnit(const String& name, const String& mergeWith = {}, const String& faction = "None",
                    std::vector<ShipClass> classes = {ShipClass::Starfighter}) {
        // The definition is filled before it goes into the database under its own name, which is
        // the name that `Units::Unit` has to use.
        auto definition = Make<EntityTemplate>(name);
        auto unit = definition->AddData<UnitDefinitionData>();
        unit->Unit = Make<UnitData>();
        unit->Unit->Hull = 10;
        unit->Unit->Faction = faction;
        unit->Unit->TemplateToMergeWith = mergeWith;
        unit->Unit->Classes = std::move(classes);
        m_database->AddDefinition(name, definition);
    }
    // One line of a faction's unit status. `Health` is measured against the original ships, not
    // the active ones: {10, 7, 0.7} gives a maximum of 1000 and a current health of 700, so the
    // seven ships left are unhurt.
    struct Units {
        const char* Unit;
        int Original;
        int Active;
        double Health;  ///< The share of the maximum, which is 100 a unit.
    };
    // Puts the whole strength under one damage type, so the total equals `strength`. Without units
    // the status still counts as present, with its players and strength.
    static Ref<FactionUnitStatusData> Status(const char* faction, int players, double strength,
                                             std::vector<Units> units = {}) {
        auto status = Make<FactionUnitStatusData>();
        status->Faction = faction;
        status->PlayerCount = players;
        status->FleetStrength = Make<FleetStrengthData>();
        status->FleetStrength->DamageStrengths = {{DamageType::Blaster, strength}};
        for (const auto& u : units) {
            auto entry = status->UnitStatus.emplace_back(Make<UnitStatusData>());
            entry->Unit = u.Unit;
            entry->TotalOriginalCount = u.Original;
            entry->TotalActiveCount = u.Active;
            entry->TotalMaxHealth = 100.0 * u.Original;
            entry->TotalCurrentHealth = u.Health * 100.0 * u.Original;
        }
        return status;
    }
    static Ref<FleetActivityDetailData> Detail(std::vector<Ref<FactionUnitStatusData>> statuses) {
        auto detail = Make<FleetActivityDetailData>();
        detail->FactionUnitStatus = std::move(statuses);
        return detail;
    }
    // A round lasts 5000 and is placed by its end: `Round(3, 9000)` starts at 4000, and `Round(4)`
    // runs from 0 to 5000.
    static Ref<CombatRoundSummaryData> Round(int number, int64_t end = 5000) {
        auto round = Make<CombatRoundSummaryData>();
        round->RoundNumber = number;
        round->StartTime = end - 5000;
        round->EndTime = end;
        return round;
    }
    // Writes the components in `data` and takes off those whose type ids are in `remove`, then
    // runs the store's update, so a test can check the models right after the call.
    void Update(const String& id, DataList data, const std::vector<int>& remove = {}) {
        Entities()->UpdateEntityData(EntityId(id), "", data, remove);
        Entities()->Update();
    }

    Ref<UIActionRegistry> m_actions = Make<UIActionRegistry>();
    Ref<ActivityPlayer> m_me = Make<ActivityPlayer>(*m_services);
};

}  // namespace Brask

/*
 * Builds the services and test data that the fleet model tests share. The constructor registers a
 * definition database, an entity manager that reads templates from it, a localization manager with
 * short text patterns, and shared constants. Derived fixtures and tests then fill the same
 * database through AddTemplate and assemble buffs from the small static builders. The builders
 * nest: a buff holds one entry per entity type, an entry holds modifier sets, and a set holds
 * modifiers. Since the services and the tests work on one database, a template needs its data
 * before a model asks for it.
 */
#pragma once

#include "components/definitions/buffs.h"
#include "components/definitions/constants.h"
#include "components/definitions/shared.h"
#include "components/messages/commanders.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/engine_fixture.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {

/// Services with a definition database that each test fills, and texts whose patterns show what went into them.
class FleetModelsFixture : public EngineFixture {
protected:
    // The default member initialisers have already made m_services and m_database when this body
    // runs. The shared constants service is registered last, once its template holds the combat
    // settings, so it cannot meet a half-filled template.
    FleetModelsFixture() {
        m_services->Register<IDefinitionDatabase>(m_database);
        m_services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(m_database));
        m_services->Register<IEntityManagerService>(
            Make<EntityManagerService>(Make<EntityTemplateProvider>(m_database)));
        m_localization = m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services));
        // The patterns differ in small ways so that a result tells which one was used: "{0} %" has
        // a space and gives "33 %", while "{0}%" would give "33%". Tests compare whole strings, so
        // a change to a pattern here breaks expectations in other files.
        m_localization->LocalizedTextTable().AddTable({
            {"txt_percentage", "{0} %"},
            {"txt_fleet_healthy", "Healthy"},
            {"txt_fleet_damaged", "Damaged"},
            {"txt_fleet_critical", "Critical"},
            {"txt_fleet_destroyed", "Destroyed"},
            {"txt_buff_stat_value_percentage", "{0}%"},
            {"txt_buff_stat_word_separator", " ({0})"},
            {"txt_buff_stat_condition_format", "{0}: {1}"},
            {"txt_buff_stat_multi_conditions_format", "{0} and {1}"},
            {"txt_twovariables_label", "{0} {1}"},
            {"txt_buff_summary_label", "{0} +{1}"},
            {"txt_buff_more_label", "{0} more"},
            {"txt_shipdamage_blaster", "blasters"},
            {"txt_shipdamage_torpedo", "torpedoes"},
            {"txt_shipdamage_heavybeam", "heavy beams"},
            {"txt_shipclass_bomber_plural", "Bombers"},
            {"txt_shipclass_capitalship_plural", "Capital ships"},
            {"txt_everyone", "everyone"},
            {"txt_stat_damage", "Damage{0}"},
            {"txt_damage_plain", "Damage"},
            {"txt_stat_damage_desc", "{0} damage{1} for {2}{3}"},
            {"txt_stat_mining", "Mining"},
            {"txt_stat_mining_desc", "{0} mining for {2}"},
            {"txt_stat_production", "Production"},
            {"txt_stat_production_desc", "{0} production for {2}"},
            {"txt_stat_targetability_down", "Less targeted{0}"},
            {"txt_stat_targetability_up", "More targeted{0}"},
            {"txt_credits_name", "Credits"},
        });
        AddStatTable();
        m_constants = AddTemplate("shared_constants")->AddData<ConstantsData>();
        m_constants->CombatSettings = Make<CombatSettingsData>();
        // A scalar of 1 lets tests expect the bare strength formula: 100 damage over 400 hull
        // gives 200, with no further factor.
        m_constants->CombatSettings->FleetStrengthScalar = 1;
        m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
    }

    // Kept as a member so that a test can still adjust the constants after construction.
    Ref<ConstantsData> m_constants;

    // Registers the template before it has any data and hands it back, so that callers chain
    // AddData on the object the database was given. Each name should be used once per test.
    Ref<EntityTemplate> AddTemplate(const String& name) {
        auto definition = Make<EntityTemplate>(name);
        m_database->AddDefinition(name, definition);
        return definition;
    }

    /// The stat keys the tests use, each with a name, a description and an icon.
    void AddStatTable() {
        auto table = AddTemplate("buffstat_table")->AddData<BuffStatTableData>();
        // Captures the table by reference and runs only within this function. Name and description
        // are text keys, not texts; the icon name is derived from the stat key, so "Damage" gets
        // "icon_Damage".
        auto entry = [&](const char* key, const char* name, const char* description, const char* applier = "") {
            auto stat = Make<BuffStatEntryData>();
            stat->UIDisplayFields = Make<UIDisplayFieldsData>();
            stat->UIDisplayFields->DisplayName = name;
            stat->UIDisplayFields->Description = description;
            stat->UIDisplayFields->ImageSet = Make<UIImageSetData>();
            stat->UIDisplayFields->ImageSet->Images.Set(UIImageType::Default, String("icon_") + key);
            stat->DefaultApplier = applier;
            table->Stats.Set(key, stat);
        };
        // Damage alone has a default applier, which lets a test tell a stat with a fallback
        // recipient text from one without.
        entry("Damage", "txt_stat_damage", "txt_stat_damage_desc", "txt_everyone");
        entry("MiningSpeed", "txt_stat_mining", "txt_stat_mining_desc");
        entry("ResourceGeneration", "txt_stat_production", "txt_stat_production_desc");
        // Both targetability stats borrow the damage description, so only their names tell them
        // apart.
        entry("DecreaseTargetability", "txt_stat_targetability_down", "txt_stat_damage_desc");
        entry("IncreaseTargetability", "txt_stat_targetability_up", "txt_stat_damage_desc");
    }

    static Ref<BuffConditionData> Condition(BuffConditionId id, String param = {}) {
        auto condition = Make<BuffConditionData>();
        condition->ConditionId = id;
        condition->Param = std::move(param);
        return condition;
    }
    // Without conditions the list stays empty, which describes an applier bound to a recipient
    // type alone.
    static Ref<BuffApplierData> Applier(BuffableEntityType recipient,
                                        std::vector<Ref<BuffConditionData>> conditions = {}) {
        auto applier = Make<BuffApplierData>();
        applier->RecipientType = recipient;
        applier->ApplicationConditions = std::move(conditions);
        return applier;
    }
    static Ref<StatModifierData> Modifier(GlobalStatModifierId stat, float amount) {
        auto modifier = Make<StatModifierData>();
        modifier->Stat = stat;
        modifier->Amount = amount;
        return modifier;
    }
    // Carries one amount per damage type, where Modifier carries a single number for the whole
    // stat.
    static Ref<DamageStatModifierData> DamageModifier(GlobalStatModifierId stat, Map<DamageType, double> amounts) {
        auto modifier = Make<DamageStatModifierData>();
        modifier->Stat = stat;
        modifier->Amount = Make<DamageAmountsData>();
        modifier->Amount->Amounts = std::move(amounts);
        return modifier;
    }
    /// The entry of one kind of entity, made on first use.
    static EntitySpecificBuffInfoData& Entry(BuffDefinitionData& buff, BuffableEntityType type) {
        // The returned reference points at the entry object and not at the map's slot, so adding
        // an entry for another type later does not move it.
        return *buff.EntitySpecificInfo.GetOrAdd(type, [] { return Make<EntitySpecificBuffInfoData>(); });
    }
    // Creates the set only when it is absent, so repeated calls for one type add to the same set.
    // A buff can hold plain and damage modifiers side by side, because DamageMods goes through the
    // same entry.
    static StatModifierSetData& Mods(BuffDefinitionData& buff, BuffableEntityType type = BuffableEntityType::Fleet) {
        auto& entry = Entry(buff, type);
        if (!entry.Mods) entry.Mods = Make<StatModifierSetData>();
        return *entry.Mods;
    }
    static DamageStatModifierSetData& DamageMods(BuffDefinitionData& buff,
                                                 BuffableEntityType type = BuffableEntityType::Fleet) {
        auto& entry = Entry(buff, type);
        if (!entry.DamageMods) entry.DamageMods = Make<DamageStatModifierSetData>();
        return *entry.DamageMods;
    }
    /// A buff with one percentage modifier of a plain stat.
    Ref<BuffDefinitionData> AddPercentBuff(const String& name, GlobalStatModifierId stat, float amount) {
        auto buff = AddTemplate(name)->AddData<BuffDefinitionData>();
        // The amount is stored unscaled, and the modifier lands in the Fleet entry because Mods
        // defaults to that type. A test that needs another recipient has to call Mods itself.
        Mods(*buff).PercentageBonuses.push_back(Modifier(stat, amount));
        return buff;
    }
    // The defaults describe an active buff whose expiry is the largest 64-bit value, which no test
    // clock will reach. Tests name only what they vary.
    static Ref<BuffStatusData> Status(String buff, int64_t expiry = INT64_MAX, BuffSource source = BuffSource::DEFAULT,
                                      bool active = true) {
        auto status = Make<BuffStatusData>();
        status->Buff = std::move(buff);
        status->ExpirationTime = expiry;
        status->Source = source;
        status->IsActive = active;
        return status;
    }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    // Filled in the constructor body because the manager takes the service context. It is kept
    // under its concrete type so that derived fixtures can add further text tables.
    Ref<BraskLocalizationManager> m_localization;
};

}  // namespace Brask

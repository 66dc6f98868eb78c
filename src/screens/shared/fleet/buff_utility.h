#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "core/containers.h"
#include "core/object.h"

namespace Brask {

class BuffSetModel;
class IEntityTemplate;
class IEntityTemplateProvider;
class IFactionConfig;
class ILocalizationManager;
class IServiceContext;

/// One display row of a buff: what a buff list shows for one stat it changes.
struct BuffStat {
    /// Translated.
    String StatName;
    String StatValue;
    /// Only the translated description and the icons are set.
    Ref<UIDisplayFieldsData> DisplayData;
    int64_t ExpiryTime = 0;
    BuffSource Source = BuffSource::DEFAULT;
    bool IsActive = false;
    /// The untranslated id of the row's application condition; resource rows are matched on it.
    String ResourceStringId;
};

/// Turns buff definitions, which hold no text, into display rows, and answers what screens ask of them: which stats a
/// buff changes, which resources it boosts, how long it lasts, which buffs a leadership position grants. All wording
/// comes from the "buffstat_table" definition and from text ids. Nothing is cached between calls.
class BuffUtility {
public:
    enum class ModificationType { Flat = 0, Exponential = 1, Percentage = 2 };

    /// One intermediate row, before the stat table gives it its texts.
    struct BuffStatInfo {
        /// The stat key, untranslated.
        String StatName;
        String StatValue;
        /// A text id, or empty.
        String ApplicationCondition;
        /// Already translated, or empty.
        String ActiveCondition;
        /// The translated damage type, or empty.
        String DamageType;
    };

    struct BuffConditionInfo {
        /// Text ids; once built never empty: an empty id stands for a row without condition.
        std::vector<String> ApplicationConditions;
        String ActiveCondition;
    };

    using EntityInfos = Map<BuffableEntityType, Ref<EntitySpecificBuffInfoData>>;

    static constexpr const char* BUFFSTAT_TABLE = "buffstat_table";
    static constexpr const char* BUFFSTAT_INCREASE = "Increase";
    static constexpr const char* BUFFSTAT_DECREASE = "Decrease";
    static constexpr const char* BUFFSTAT_VALUE_PERCENTAGE_KEY = "txt_buff_stat_value_percentage";
    static constexpr const char* BUFFSTAT_CONDITION_FORMAT = "txt_buff_stat_condition_format";
    static constexpr const char* BUFFSTAT_BUFF_MULTI_CONDITIONS_FORMAT = "txt_buff_stat_multi_conditions_format";
    static constexpr const char* BUFFSTAT_WORD_SEPARATOR = "txt_buff_stat_word_separator";

    static std::vector<BuffStat> GenerateBuffStats(const BuffDefinitionData& buffData, const BuffStatusData& buffStatus,
                                                   IServiceContext& services);
    static std::vector<BuffStatInfo> GenerateStatInfo(const BuffDefinitionData& buffData,
                                                      const ILocalizationManager& loc,
                                                      const IEntityTemplateProvider& templates);
    static Map<BuffableEntityType, BuffConditionInfo> GetBuffConditions(const EntityInfos& buffInfo,
                                                                        const IEntityTemplateProvider& templates,
                                                                        const ILocalizationManager& loc);
    static String GenerateActiveConditions(const std::vector<Ref<BuffConditionData>>& conditions,
                                           BuffableEntityType applier, const IEntityTemplateProvider& templates,
                                           const ILocalizationManager& loc);
    static String GetActiveConditionText(const BuffConditionData& condition, BuffableEntityType applier,
                                         const IEntityTemplateProvider& templates, const ILocalizationManager& loc);
    static String GetBuffConditionText(const BuffConditionData& condition, const IEntityTemplateProvider& templates);
    static String GetBuffEntityText(BuffableEntityType entityType);
    /// The display-name id of the template; empty when it has none.
    static String GetUIDisplayName(const String& templateName, const IEntityTemplateProvider& templates);
    static String GetUIDisplayNameForProgressType(std::string_view progressType);

    static void GetNameAndValueForSimpleModifiers(std::vector<BuffStatInfo>& stats,
                                                  const std::vector<Ref<StatModifierData>>& modifiers,
                                                  ModificationType type,
                                                  const std::vector<String>& applicationConditions,
                                                  const String& activeCondition, const ILocalizationManager& loc);
    static void GetNameAndValueForDamageModifiers(std::vector<BuffStatInfo>& stats,
                                                  const std::vector<Ref<DamageStatModifierData>>& modifiers,
                                                  ModificationType type,
                                                  const std::vector<String>& applicationConditions,
                                                  const String& activeCondition, const ILocalizationManager& loc);
    static std::vector<BuffStatInfo> CreateNameAndValueForDamageModifier(
        const DamageStatModifierData& modifier, ModificationType type, const std::vector<String>& applicationConditions,
        const String& activeCondition, const ILocalizationManager& loc);
    /// One row for each application condition.
    static std::vector<BuffStatInfo> CreateBuffStatInfo(const String& name, const String& value,
                                                        const String& damageType,
                                                        const std::vector<String>& applicationConditions,
                                                        const String& activeCondition);
    static String GetModificationAmount(float value, ModificationType type, const ILocalizationManager& loc);
    /// "Increase" or "Decrease" for Targetability, empty for every other stat.
    static String GetModificationChange(double value, ModificationType type, GlobalStatModifierId stat);
    static String GetDamageTypeText(DamageType type);
    static String GetDisplayNameForBuffSource(BuffSource source);

    static Set<GlobalStatModifierId> GetAllStatModifierTypes(const BuffDefinitionData& buffData);
    static void AddStatModifier(const std::vector<Ref<StatModifierData>>& modifiers,
                                Set<GlobalStatModifierId>& statTypes);
    static void AddDamageStatModifier(const std::vector<Ref<DamageStatModifierData>>& modifiers,
                                      Set<GlobalStatModifierId>& statTypes);
    static Set<String> GetResourcesBoosted(const BuffDefinitionData& buffData);
    /// In seconds; 0 when the buff has no duration condition, or one that is no whole number.
    static int GetBuffDuration(const BuffDefinitionData& buffData);

    static std::vector<String> GetAllGovernanceBuffSetsForSectorLeader(IServiceContext& services,
                                                                       const String& sectorTemplateName);
    static std::vector<String> GetAllGovernanceBuffSetsForFactionLeader(IServiceContext& services,
                                                                        const IFactionConfig& factionConfig);
    static std::vector<String> GetAllGovernanceBuffSetsForFactionLeader(IServiceContext& services,
                                                                        std::string_view factionId);
    /// One inactive, never-expiring status for each buff of each set, repeats included.
    static std::vector<Ref<BuffStatusData>> GetPersonalBuffsBuffList(const std::vector<String>& leadershipBuffSets,
                                                                     const IEntityTemplateProvider& templates);
    static std::vector<String> GetPersonalBuffsFromTemplate(const Ref<IEntityTemplate>& buffSetTemplate);
    /// Not yet built: it builds its rows when first shown.
    static Ref<BuffSetModel> GetPersonalBuffsBuffSetModel(const std::vector<String>& leadershipBuffSets,
                                                          IServiceContext& services,
                                                          const IEntityTemplateProvider& templates);
};

}  // namespace Brask

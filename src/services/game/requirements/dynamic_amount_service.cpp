/*
 * Turns a building level or building count into a fraction from 0 to 1, and that fraction into
 * amounts and rewards. A rule's name leads to its definition, whose type picks the shared rule
 * object that measures the player's base. Amounts and rewards take a fraction from the caller's
 * cache if it is there and evaluate the rule otherwise. Watched rules are evaluated again when a
 * building event arrives that their rule object cares about.
 */
#include "services/game/requirements/dynamic_amount_service.h"

#include "components/common.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/loot.h"
#include "contracts/processors/building_event_types.h"
#include "core/numbers.h"
#include "foundation/event_dispatcher.h"
#include "server_api/endpoints/operation.h"
#include "services/game/player/player_base_utility_service.h"

namespace Brask {
namespace {

/// Places a figure of the player's buildings between the rule's bounds.
class DynamicRuleBase : public IDynamicRule {
public:
    // The utility service is fetched once and kept, so it has to be registered before a rule
    // object is made.
    explicit DynamicRuleBase(IServiceContext& services)
        : m_playerBase(services.GetProvider<IPlayerBaseUtilityService>()) {}

protected:
    // With bounds 5 and 25, a value of 10 gives 5 / 20 = 0.25; 3 is clamped to 0 and 40 to 1.
    static float Fraction(int value, const DynamicRuleData& data) {
        const int range = WrappingSubtract(data.MaxValue, data.MinValue);
        // Equal bounds leave nothing to divide by, so the rule becomes a switch that is fully on
        // from the bound upwards.
        if (range == 0) return value >= data.MaxValue ? 1 : 0;
        return std::clamp(static_cast<float>(WrappingSubtract(value, data.MinValue)) / static_cast<float>(range), 0.0f,
                          1.0f);
    }

    const Ref<IPlayerBaseUtilityService> m_playerBase;
};

class BuildingLevelDynamicRule final : public DynamicRuleBase {
public:
    using DynamicRuleBase::DynamicRuleBase;

    float Eval(const DynamicRuleData& data) const override {
        return Fraction(m_playerBase->GetBuildingLevelByType(data.BuildingType), data);
    }
    bool CaresAboutEvent(const std::type_info& eventType) const override {
        return eventType == typeid(BuildingLevelChangeEvent);
    }
};

class BuildingCountDynamicRule final : public DynamicRuleBase {
public:
    using DynamicRuleBase::DynamicRuleBase;

    float Eval(const DynamicRuleData& data) const override {
        return Fraction(CountOf(m_playerBase->GetBuildingsByType(data.BuildingType)), data);
    }
    bool CaresAboutEvent(const std::type_info& eventType) const override {
        return eventType == typeid(BuildingAddedEvent) || eventType == typeid(BuildingRemovedEvent);
    }
};

// The server reads a bound that a table leaves out as it is written, the float marker far above any rule value: an
// absent least value therefore gates every value, and an absent most value none. The shown amounts follow it.
bool IsBound(float limit) {
    // A bound of 0 or less therefore counts as not set: a greatest value of 0 does not cut off
    // anything.
    return limit > 0;
}

// Reverses Fraction to get back the level or count, held within the bounds: with 5 and 25, a
// fraction of 0.25 gives 5 + 5 = 10. Rounding matters because the product can land just beside a
// whole number, and the step is used as an exact key.
int StepOf(const Ref<DynamicRuleData>& rule, float fraction) {
    if (!rule) return 0;
    const auto range = static_cast<float>(WrappingSubtract(rule->MaxValue, rule->MinValue));
    return WrappingAdd(rule->MinValue, RoundToInt(fraction * range));
}

}  // namespace

// A rule type without an object here evaluates to 0. The subscriptions have to cover each event
// class that some rule's CaresAboutEvent accepts; a new rule that cares about another class needs
// its own subscription, or its watched fraction will not follow.
DynamicAmountService::DynamicAmountService(IServiceContext& services) : m_serviceContext(&services) {
    m_rules.Add(DynamicRuleType::BuildingLevel, Make<BuildingLevelDynamicRule>(services));
    m_rules.Add(DynamicRuleType::BuildingCount, Make<BuildingCountDynamicRule>(services));
    const auto events = services.EventDispatcher();
    m_subscriptions.Add(events->Subscribe<BuildingLevelChangeEvent>(
        Bind(this, &DynamicAmountService::OnWatchedEvent<BuildingLevelChangeEvent>)));
    m_subscriptions.Add(
        events->Subscribe<BuildingAddedEvent>(Bind(this, &DynamicAmountService::OnWatchedEvent<BuildingAddedEvent>)));
    m_subscriptions.Add(events->Subscribe<BuildingRemovedEvent>(
        Bind(this, &DynamicAmountService::OnWatchedEvent<BuildingRemovedEvent>)));
}

Ref<DynamicRuleData> DynamicAmountService::GetRuleData(const String& rule) const {
    return m_serviceContext->GetProvider<IDefinitionDatabase>()->FindData<DynamicRuleData>(rule);
}

Ref<IDynamicRule> DynamicAmountService::RuleOf(const Ref<DynamicRuleData>& data) const {
    return data ? m_rules.GetOrDefault(data->DynamicRuleType) : nullptr;
}

float DynamicAmountService::EvaluateRule(const String& ruleName) const {
    const auto data = GetRuleData(ruleName);
    const auto rule = RuleOf(data);
    // RuleOf gives null for null data, so a rule that was found also proves that data can be
    // dereferenced.
    return rule ? rule->Eval(*data) : 0;
}

float DynamicAmountService::ProcessRule(const String& rule) {
    return m_watches.Watch(rule, [&] { return EvaluateRule(rule); });
}

void DynamicAmountService::RemoveProcessRules(const std::vector<String>& ruleNames) {
    for (const String& name : ruleNames) RemoveProcessRule(name);
}

void DynamicAmountService::UpdateWatches(const IEvent& event) {
    for (const String& name : m_watches.Names()) {
        const auto rule = RuleOf(GetRuleData(name));
        // The typeid of the reference is that of the concrete event, and the rules compare it
        // exactly, so a class derived from a building event would not match.
        if (rule && rule->CaresAboutEvent(typeid(event))) m_watches.Update(name, EvaluateRule(name));
    }
}

float DynamicAmountService::FractionOf(const String& rule, const CachedDynamicRules& cachedDynamicRules) const {
    // The search gives a pointer so that a cached 0 is told apart from a rule that is not cached.
    const float* cached = cachedDynamicRules.Find(rule);
    return cached ? *cached : EvaluateRule(rule);
}

int64_t DynamicAmountService::GetAmount(const DynamicAmountData& data,
                                        const CachedDynamicRules& cachedDynamicRules) const {
    const float fraction = FractionOf(data.Rule, cachedDynamicRules);
    // Both bounds are inclusive: with a least value of 0.5, a fraction of 0.5 passes and 0.4 gives
    // 0. They are checked before the specific values, so a specific value outside them is not
    // reached.
    if (IsBound(data.MinLerpValue) && fraction < data.MinLerpValue) return 0;
    if (IsBound(data.MaxLerpValue) && fraction > data.MaxLerpValue) return 0;
    for (const auto& specific : data.SpecificLerpValues) {
        // The fraction comes from a division, so it is compared with a tolerance. The first match
        // wins and replaces the interpolation.
        if (Approximately(specific->LerpValue, fraction)) return specific->ReturnValue;
    }
    const auto range = static_cast<float>(WrappingSubtract(data.EndValue, data.StartValue));
    // From 100 to 300, a fraction of 0.25 gives 100 + 0.25 * 200 = 150.
    return ToInt(static_cast<float>(data.StartValue) + fraction * range);
}

std::vector<Ref<ItemWithAmountData>> DynamicAmountService::GetRewards(
    const std::vector<Ref<DynamicRuleRewardsData>>& data, const CachedDynamicRules& cachedDynamicRules) const {
    std::vector<Ref<ItemWithAmountData>> items;
    for (const auto& rewards : data) {
        const int step = StepOf(GetRuleData(rewards->Rule), FractionOf(rewards->Rule, cachedDynamicRules));
        // The step has to match a key exactly. Without a list for it, this rule adds nothing, and
        // no lower step is used instead. Items from several rules are appended in order and not
        // merged.
        if (const auto list = rewards->RewardsPerValue.GetOrDefault(step))
            std::ranges::copy(list->Items, std::back_inserter(items));
    }
    return items;
}

}  // namespace Brask

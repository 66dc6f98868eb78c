#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "core/delegate.h"
#include "foundation/service_context.h"
#include "services/game/requirements/watch_list.h"

namespace Brask {

class IEvent;

/// Fractions captured earlier, by rule name. A rule found here is not evaluated.
using CachedDynamicRules = Map<String, float>;

/// Scales numbers and rewards with the growth of the player's base. Lives for one stay in the game state.
class IDynamicAmountService : public virtual Object {
public:
    /// From 0 to 1; 0 for an unknown rule.
    virtual float EvaluateRule(const String& ruleName) const = 0;
    /// Adds a watcher and gives the watched fraction, which follows the building events.
    virtual float ProcessRule(const String& rule) = 0;
    virtual void RemoveProcessRule(const String& rule) = 0;
    virtual void RemoveProcessRules(const std::vector<String>& ruleNames) = 0;
    virtual int64_t GetAmount(const DynamicAmountData& data,
                              const CachedDynamicRules& cachedDynamicRules = {}) const = 0;
    virtual std::vector<Ref<ItemWithAmountData>> GetRewards(const std::vector<Ref<DynamicRuleRewardsData>>& data,
                                                            const CachedDynamicRules& cachedDynamicRules) const = 0;
    virtual Ref<DynamicRuleData> GetRuleData(const String& rule) const = 0;
};

/// One way to measure the player's progress.
class IDynamicRule : public virtual Object {
public:
    virtual float Eval(const DynamicRuleData& data) const = 0;
    virtual bool CaresAboutEvent(const std::type_info& eventType) const = 0;
};

/// Needs the player base utility service.
class DynamicAmountService final : public IDynamicAmountService, public Disposable {
public:
    explicit DynamicAmountService(IServiceContext& services);

    float EvaluateRule(const String& ruleName) const override;
    float ProcessRule(const String& rule) override;
    void RemoveProcessRule(const String& rule) override { m_watches.Unwatch(rule); }
    void RemoveProcessRules(const std::vector<String>& ruleNames) override;
    int64_t GetAmount(const DynamicAmountData& data, const CachedDynamicRules& cachedDynamicRules = {}) const override;
    std::vector<Ref<ItemWithAmountData>> GetRewards(const std::vector<Ref<DynamicRuleRewardsData>>& data,
                                                    const CachedDynamicRules& cachedDynamicRules) const override;
    Ref<DynamicRuleData> GetRuleData(const String& rule) const override;

private:
    void OnDispose() override { m_subscriptions.Clear(); }
    Ref<IDynamicRule> RuleOf(const Ref<DynamicRuleData>& data) const;
    float FractionOf(const String& rule, const CachedDynamicRules& cachedDynamicRules) const;
    void UpdateWatches(const IEvent& event);
    /// The listener of one event class: the dispatcher takes a callback for one class only.
    template <class Event>
    void OnWatchedEvent(const Event& event) {
        UpdateWatches(event);
    }

    WeakRef<IServiceContext> m_serviceContext;
    Map<DynamicRuleType, Ref<IDynamicRule>> m_rules;
    WatchList<float> m_watches;
    Subscriptions m_subscriptions;
};

}  // namespace Brask

#pragma once

#include "services/game/requirements/requirement_rules.h"
#include "services/game/requirements/watch_list.h"

namespace Brask {

class DataProcessor;

/// Owns the rules and the processor that raises the building events. Needs the player base utility service. A rule of
/// an unknown kind is met. Requirements that name each other in a circle throw `InvalidOperationError`.
class RequirementService final : public IRequirementsService, public Disposable {
public:
    explicit RequirementService(IServiceContext& services);

    bool EvaluateRequirements(const std::vector<String>& requirementNames) const override;
    bool EvaluateRequirement(const String& requirementName) const override;
    bool ProcessRequirement(const String& requirement) override;
    bool ProcessRequirements(const std::vector<String>& requirementNames) override;
    void RemoveProcessRequirement(const String& requirement) override { m_watches.Unwatch(requirement); }
    void RemoveProcessRequirements(const std::vector<String>& requirementNames) override;
    String GetGotoLink(const String& requirementName) const override;
    void RequestGotoLink(const String& requirementName, LinkCallback callback, Action errorCallback) override;
    int Distance(const String& requirementName) const override;
    int Distance(const std::vector<String>& requirementNames) const override;
    Ref<PlayerRequirementDefinitionData> GetPlayerRequirementDefinitionData(const String& requirement) const override;
    Ref<UIDisplayData> GetRequirementDisplayData(const String& requirement) const override;
    Ref<UIDisplayData> GetRequirementRuleDisplayData(const String& requirementName) const override;

private:
    using Entries = std::vector<Ref<PlayerRequirementRuleData>>;

    void OnDispose() override;
    /// Every rule entry of a requirement, depth first: those of its nested requirements, then its own.
    Entries EntriesOf(const String& requirementName, int depth = 0) const;
    Ref<IRequirementRule> RuleOf(const PlayerRequirementRuleData& entry) const {
        return m_rules.GetOrDefault(entry.RuleType);
    }
    Ref<PlayerRequirementRuleData> FirstUnmetEntry(const String& requirementName) const;
    bool CaresAboutEvent(const String& requirementName, const std::type_info& eventType) const;
    void UpdateWatches(const IEvent& event);
    /// The listener of one event class: the dispatcher takes a callback for one class only.
    template <class Event>
    void OnWatchedEvent(const Event& event) {
        UpdateWatches(event);
    }

    WeakRef<IServiceContext> m_serviceContext;
    RequirementRules m_rules;
    WatchList<bool> m_watches;
    Ref<DataProcessor> m_buildingInfoProcessor;
    Subscriptions m_subscriptions;
};

}  // namespace Brask

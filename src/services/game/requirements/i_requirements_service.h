#pragma once

#include "components/forward.h"
#include "core/delegate.h"
#include "foundation/event_dispatcher.h"

namespace Brask {

using LinkCallback = Delegate<void(const String& link)>;

/// The status of a watched requirement has changed.
class RequirementStatusChangeEvent final : public IEvent {
public:
    RequirementStatusChangeEvent(String requirementName, bool status)
        : RequirementName(std::move(requirementName)), Status(status) {}

    const String RequirementName;
    const bool Status;
};

/// Decides the named requirements that content puts before buildings, units, research and store items. A name without
/// a definition is met. Lives for one stay in the game state.
class IRequirementsService : public virtual Object {
public:
    virtual bool EvaluateRequirements(const std::vector<String>& requirementNames) const = 0;
    virtual bool EvaluateRequirement(const String& requirementName) const = 0;

    /// Adds a watcher and gives the watched status, which changes only on building and research events.
    virtual bool ProcessRequirement(const String& requirement) = 0;
    virtual bool ProcessRequirements(const std::vector<String>& requirementNames) = 0;
    virtual void RemoveProcessRequirement(const String& requirement) = 0;
    virtual void RemoveProcessRequirements(const std::vector<String>& requirementNames) = 0;

    /// A link to the first unmet condition, or the empty string.
    virtual String GetGotoLink(const String& requirementName) const = 0;
    /// The same, for rules that have to ask the server.
    virtual void RequestGotoLink(const String& requirementName, LinkCallback callback, Action errorCallback) = 0;

    /// How far from met, or -1 when that cannot be measured.
    virtual int Distance(const String& requirementName) const = 0;
    virtual int Distance(const std::vector<String>& requirementNames) const = 0;

    virtual Ref<PlayerRequirementDefinitionData> GetPlayerRequirementDefinitionData(
        const String& requirement) const = 0;
    virtual Ref<UIDisplayData> GetRequirementDisplayData(const String& requirement) const = 0;
    /// That of the first rule that has any, nested requirements first.
    virtual Ref<UIDisplayData> GetRequirementRuleDisplayData(const String& requirementName) const = 0;
};

}  // namespace Brask

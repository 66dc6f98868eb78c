/*
 * Answers questions about named requirements by flattening each one, with the requirements nested
 * in it, into a single list of rule entries. Status and links come from the first unmet entry of
 * that list, and distance and display data from a walk over it. Watched requirements are evaluated
 * again when a building or research event concerns one of their entries, and a change of status is
 * announced as an event of its own. The constructor also sets up the building info processor,
 * which is taken out again on disposal.
 */
#include "services/game/requirements/requirement_service.h"

#include "components/definitions/events.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "contracts/processors/building_event_types.h"
#include "core/numbers.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "server_api/endpoints/operation.h"
#include "services/game/requirements/i_requirements_service.h"
#include "tessel/entries.h"

namespace Brask {
namespace {

// Bounds the recursion of EntriesOf, which would not end if two requirements named each other. A
// chain without a loop that is nested deeper than this is refused too.
constexpr int MaxNesting = 64;

}  // namespace

RequirementService::RequirementService(IServiceContext& services)
    : m_serviceContext(&services),
      m_rules(CreateRequirementRules(services)),
      m_buildingInfoProcessor(ProcessorFactories::Create("BuildingInfoDataProcessor", services)) {
    // The processor is initialized before the entity manager gets it, so that the manager receives
    // it ready for use.
    m_buildingInfoProcessor->Initialize();
    services.EntityManager()->AddProcessor(m_buildingInfoProcessor);
    // These classes have to cover what the rules' CaresAboutEvent accepts, or a watched status
    // would miss the change.
    const auto events = services.EventDispatcher();
    m_subscriptions.Add(events->Subscribe<BuildingLevelChangeEvent>(
        Bind(this, &RequirementService::OnWatchedEvent<BuildingLevelChangeEvent>)));
    m_subscriptions.Add(
        events->Subscribe<BuildingAddedEvent>(Bind(this, &RequirementService::OnWatchedEvent<BuildingAddedEvent>)));
    m_subscriptions.Add(
        events->Subscribe<BuildingRemovedEvent>(Bind(this, &RequirementService::OnWatchedEvent<BuildingRemovedEvent>)));
    m_subscriptions.Add(events->Subscribe<PlayerResearchStateChanged>(
        Bind(this, &RequirementService::OnWatchedEvent<PlayerResearchStateChanged>)));
}

void RequirementService::OnDispose() {
    // Undoes the constructor: the listeners bound to this object go first, then the processor,
    // which the entity manager would otherwise keep.
    m_subscriptions.Clear();
    m_serviceContext->EntityManager()->RemoveProcessor(m_buildingInfoProcessor);
}

Ref<PlayerRequirementDefinitionData> RequirementService::GetPlayerRequirementDefinitionData(
    const String& requirement) const {
    return m_serviceContext->GetProvider<IDefinitionDatabase>()->FindData<PlayerRequirementDefinitionData>(requirement);
}

// Nested entries come before the requirement's own rules, at each level. That order decides which
// unmet entry provides the link and which display data is found first. An entry reached by two
// paths appears twice. A name without a definition adds nothing, which is why it counts as met.
auto RequirementService::EntriesOf(const String& requirementName, int depth) const -> Entries {
    // The message names the requirement at which the limit was passed, not the one first asked
    // about.
    if (depth > MaxNesting)
        throw InvalidOperationError(fmt::format("Requirement {} requires itself.", requirementName));
    Entries entries;
    const auto definition = GetPlayerRequirementDefinitionData(requirementName);
    if (!definition) return entries;
    for (const String& nested : definition->Requirements)
        std::ranges::move(EntriesOf(nested, depth + 1), std::back_inserter(entries));
    std::ranges::copy(definition->Rules, std::back_inserter(entries));
    return entries;
}

Ref<PlayerRequirementRuleData> RequirementService::FirstUnmetEntry(const String& requirementName) const {
    for (const auto& entry : EntriesOf(requirementName)) {
        const auto rule = RuleOf(*entry);
        // Equal values mean unmet: a plain rule that evaluates to false, or a negated one that
        // evaluates to true. Entries without a rule object are passed over. An entry returned from
        // here therefore has a rule, and the link methods rely on that.
        if (rule && rule->Eval(*entry) == entry->Negate) return entry;
    }
    return nullptr;
}

bool RequirementService::EvaluateRequirement(const String& requirementName) const {
    return !FirstUnmetEntry(requirementName);
}

bool RequirementService::EvaluateRequirements(const std::vector<String>& requirementNames) const {
    // Stops at the first unmet name, and an empty list is met.
    return std::ranges::all_of(requirementNames, [this](const String& name) { return EvaluateRequirement(name); });
}

bool RequirementService::ProcessRequirement(const String& requirement) {
    return m_watches.Watch(requirement, [&] { return EvaluateRequirement(requirement); });
}

bool RequirementService::ProcessRequirements(const std::vector<String>& requirementNames) {
    bool areAllMet = true;
    // No short circuit here: each name must be watched even after one is unmet, because
    // RemoveProcessRequirements later removes a watcher for every name.
    for (const String& name : requirementNames) areAllMet &= ProcessRequirement(name);
    return areAllMet;
}

void RequirementService::RemoveProcessRequirements(const std::vector<String>& requirementNames) {
    for (const String& name : requirementNames) RemoveProcessRequirement(name);
}

// Looks through nested entries as well, so a requirement also reacts to events that concern only a
// requirement inside it.
bool RequirementService::CaresAboutEvent(const String& requirementName, const std::type_info& eventType) const {
    return std::ranges::any_of(EntriesOf(requirementName), [&](const auto& entry) {
        const auto rule = RuleOf(*entry);
        return rule && rule->CaresAboutEvent(eventType);
    });
}

void RequirementService::UpdateWatches(const IEvent& event) {
    for (const String& name : m_watches.Names()) {
        if (!CaresAboutEvent(name, typeid(event))) continue;
        const bool status = EvaluateRequirement(name);
        // The watch list is updated before the event goes out, and its answer decides whether
        // there is one, so an evaluation that changes nothing stays silent.
        if (m_watches.Update(name, status)) {
            m_serviceContext->EventDispatcher()->TriggerEvent(Make<RequirementStatusChangeEvent>(name, status));
        }
    }
}

// A link leads towards a rule's own condition, which is the wrong way for a negated one.
String RequirementService::GetGotoLink(const String& requirementName) const {
    const auto entry = FirstUnmetEntry(requirementName);
    // Only the first unmet entry counts. If it is negated the link is empty, even when a later
    // unmet entry could offer one.
    return entry && !entry->Negate ? RuleOf(*entry)->GetGotoLink(*entry) : "";
}

void RequirementService::RequestGotoLink(const String& requirementName, LinkCallback callback, Action errorCallback) {
    const auto entry = FirstUnmetEntry(requirementName);
    // Answers at once with the empty string and leaves the error callback alone, since having no
    // link is not a failure.
    if (!entry || entry->Negate) return callback("");
    RuleOf(*entry)->RequestGotoLink(*entry, std::move(callback), std::move(errorCallback));
}

int RequirementService::Distance(const String& requirementName) const {
    return Distance(std::vector{requirementName});
}

// Adds up the shortfalls of all entries: two levels and one building short give 3. An empty list
// gives 0.
int RequirementService::Distance(const std::vector<String>& requirementNames) const {
    int64_t sum = 0;
    for (const String& name : requirementNames) {
        for (const auto& entry : EntriesOf(name)) {
            const auto rule = RuleOf(*entry);
            const int distance = rule ? rule->Distance(*entry) : -1;
            // One entry that cannot be measured, or has no rule object, makes the whole
            // unmeasurable, as a partial sum would look closer than it is.
            if (distance < 0) return -1;
            sum += distance;
        }
    }
    // The sum is kept in 64 bits so that adding many distances does not overflow before the
    // conversion.
    return ToInt(sum);
}

Ref<UIDisplayData> RequirementService::GetRequirementDisplayData(const String& requirement) const {
    return m_serviceContext->GetProvider<IDefinitionDatabase>()->FindData<UIDisplayData>(requirement);
}

Ref<UIDisplayData> RequirementService::GetRequirementRuleDisplayData(const String& requirementName) const {
    for (const auto& entry : EntriesOf(requirementName)) {
        const auto rule = RuleOf(*entry);
        // Whether the entry is met plays no part; the first one with display data ends the search.
        if (const auto display = rule ? rule->GetDisplayData(*entry) : nullptr) return display;
    }
    return nullptr;
}

}  // namespace Brask

/*
 * Chooses the scene that fits a space node by testing lists of rules against it.
 * ActivityViewSceneRules::ChooseRule walks its candidates in order, and RuleEvaluator finds the
 * test for each rule by its type and requires all of them to hold. A test compares the game's
 * state, from RuleData or a service, with the wanted values in RuleObject, and answers false when
 * the data it needs is absent. The Describe methods register the fields of these types by name.
 */
#include "cinematics/cinematic_rules.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/runtime/space_node_data.h"
#include "contracts/cinematics/i_activity_view_service.h"
#include "foundation/service_context.h"

namespace Brask {

// One type carries the operands of every kind of rule, and RuleType decides which of them are
// read: ResourceAmountRule looks at Amount alone, while ShipClassRule looks at ShipClass and
// CinematicFaction. Values set in the other fields have no effect.
void RuleObject::Describe(Fields<RuleObject>& fields) {
    fields.Add("RuleType", &RuleObject::RuleType)
        .Add("Amount", &RuleObject::Amount)
        .Add("NodeType", &RuleObject::NodeType)
        .Add("YieldType", &RuleObject::YieldType)
        .Add("ShipClass", &RuleObject::ShipClass)
        .Add("CinematicFaction", &RuleObject::CinematicFaction)
        .Add("ShipListIsShown", &RuleObject::ShipListIsShown)
        .Add("ResourceType", &RuleObject::ResourceType);
}

void Ruleset::Describe(Fields<Ruleset>& fields) {
    fields.Add("Rules", &Ruleset::Rules);
}

bool PoiTypeRule::Evaluate(const RuleData& ruleData, const RuleObject& ruleObject, IServiceContext*) const {
    return ruleData.SpaceNodeData && ruleData.SpaceNodeData->CinematicNodeType() == ruleObject.NodeType;
}

bool ResourceAmountRule::Evaluate(const RuleData& ruleData, const RuleObject& ruleObject, IServiceContext*) const {
    const auto& resources = ruleData.SpaceNodeData ? ruleData.SpaceNodeData->MiningResources() : nullptr;
    // The bound is inclusive: with a rule amount of 100, a node holding 100 passes and one holding
    // 99 does not.
    return resources && resources->Amount >= ruleObject.Amount;
}

bool YieldTypeRule::Evaluate(const RuleData& ruleData, const RuleObject& ruleObject, IServiceContext*) const {
    return ruleData.SpaceNodeData && ruleData.SpaceNodeData->YieldType() == ruleObject.YieldType;
}

bool ShipClassRule::Evaluate(const RuleData& ruleData, const RuleObject& ruleObject, IServiceContext* services) const {
    const auto& description = ruleData.EventDescription;
    if (!description || !services) return false;
    // Any faction other than Subject selects the template of the other side.
    const String& unitType = ruleObject.CinematicFaction == CinematicFaction::Subject ? description->SubjectTemplate
                                                                                      : description->OtherTemplate;
    if (unitType.IsNullOrEmpty()) return false;
    const auto database = services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto definition = database->FindData<UnitDefinitionData>(unitType);
    // A template without a definition, or a definition without a unit, fails the rule rather than
    // raising an error.
    return definition && definition->Unit && definition->Unit->CinematicClass == ruleObject.ShipClass;
}

bool ShipListShownRule::Evaluate(const RuleData&, const RuleObject& ruleObject, IServiceContext* services) const {
    // Without an open activity view there is no ship list to test.
    const auto view = services ? services->TryGetServiceProvider<IActivityViewService>() : nullptr;
    return view && view->ShipListIsShown() == ruleObject.ShipListIsShown;
}

bool MiningResourceTypeRule::Evaluate(const RuleData& ruleData, const RuleObject& ruleObject, IServiceContext*) const {
    const auto& resources = ruleData.SpaceNodeData ? ruleData.SpaceNodeData->MiningResources() : nullptr;
    if (!resources) return false;
    const char* expected = nullptr;
    switch (ruleObject.ResourceType) {
        case RuleObject::ResourceTypes::Chromium: expected = CHROMIUM; break;
        case RuleObject::ResourceTypes::Ferralloy: expected = FERRALLOY; break;
        case RuleObject::ResourceTypes::Polymerite: expected = POLYMERITE; break;
        case RuleObject::ResourceTypes::XentharGas: expected = XENTHAR; break;
        // A type outside the four cases matches nothing, and leaving here keeps a null name out of
        // the comparison below.
        default: return false;
    }
    return resources->Item == expected;
}

// A new rule type needs an entry here as well as its class, because Evaluate passes over a type
// that it does not find and the rule would then count as met.
RuleEvaluator::RuleEvaluator() {
    m_ruleEvaluators.Add(RuleTypes::PoiTypeRule, Make<PoiTypeRule>());
    m_ruleEvaluators.Add(RuleTypes::ResourceAmountRule, Make<ResourceAmountRule>());
    m_ruleEvaluators.Add(RuleTypes::YieldTypeRule, Make<YieldTypeRule>());
    m_ruleEvaluators.Add(RuleTypes::ShipClassRule, Make<ShipClassRule>());
    m_ruleEvaluators.Add(RuleTypes::ShipListShownRule, Make<ShipListShownRule>());
    m_ruleEvaluators.Add(RuleTypes::MiningResourceTypeRule, Make<MiningResourceTypeRule>());
}

// The rules are joined by a logical and, stopping at the first that fails, so a ruleset with no
// rules holds. Null entries are skipped and do not make it fail.
bool RuleEvaluator::Evaluate(const Ruleset& ruleset, const RuleData& ruleData, IServiceContext* services) const {
    for (const auto& rule : ruleset.Rules) {
        if (!rule) continue;
        const auto* evaluator = m_ruleEvaluators.Find(rule->RuleType);
        if (evaluator && !(*evaluator)->Evaluate(ruleData, *rule, services)) return false;
    }
    return true;
}

void CinematicAudioData::Describe(Fields<CinematicAudioData>& fields) {
    fields.Add("AkStates", &CinematicAudioData::AkStates)
        .Add("AkSwitches", &CinematicAudioData::AkSwitches)
        .Add("EnterSoundEvents", &CinematicAudioData::EnterSoundEvents)
        .Add("ExitSoundEvents", &CinematicAudioData::ExitSoundEvents);
}

void PanoramaSetup::Describe(Fields<PanoramaSetup>& fields) {
    fields.Add("SetupName", &PanoramaSetup::SetupName)
        .Add("EmptyTimeline", &PanoramaSetup::EmptyTimeline)
        .Add("PatrolTimeline", &PanoramaSetup::PatrolTimeline)
        .Add("MiningTimeline", &PanoramaSetup::MiningTimeline)
        .Add("CombatTimeline", &PanoramaSetup::CombatTimeline);
}

void ActivityViewSceneRule::Describe(Fields<ActivityViewSceneRule>& fields) {
    fields.Add("PanoramaName", &ActivityViewSceneRule::PanoramaName)
        .Add("Setups", &ActivityViewSceneRule::Setups)
        .Add("Ruleset", &ActivityViewSceneRule::Ruleset)
        .Add("EmptyAudio", &ActivityViewSceneRule::EmptyAudio)
        .Add("PatrolAudio", &ActivityViewSceneRule::PatrolAudio)
        .Add("MiningAudio", &ActivityViewSceneRule::MiningAudio)
        .Add("CombatAudio", &ActivityViewSceneRule::CombatAudio);
}

void ActivityViewSceneRules::Describe(Fields<ActivityViewSceneRules>& fields) {
    // Base adds the fields of the engine component, which would otherwise be missing from this
    // type's description.
    fields.Base<Engine::Component>().Add("SceneRules", &ActivityViewSceneRules::SceneRules);
}

// The first match wins, so the order of SceneRules is their priority and narrow rules belong
// before broad ones. An entry without a ruleset matches whatever the node is, which makes it a
// fallback and hides the entries after it. The result is null when nothing matches.
Ref<ActivityViewSceneRule> ActivityViewSceneRules::ChooseRule(const Ref<Brask::SpaceNodeData>& node,
                                                              IServiceContext* services) const {
    RuleEvaluator evaluator;
    RuleData data;
    // Only the node is filled in, so a rule that needs an event description, such as
    // ShipClassRule, does not hold here.
    data.SpaceNodeData = node;
    for (const auto& rule : SceneRules) {
        if (rule && (!rule->Ruleset || evaluator.Evaluate(*rule->Ruleset, data, services))) return rule;
    }
    return nullptr;
}

void CinematicSceneRule::Describe(Fields<CinematicSceneRule>& fields) {
    fields.Add("SceneName", &CinematicSceneRule::SceneName)
        .Add("TimelineName", &CinematicSceneRule::TimelineName)
        .Add("Ruleset", &CinematicSceneRule::Ruleset);
}

}  // namespace Brask

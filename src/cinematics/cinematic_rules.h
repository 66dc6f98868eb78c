#pragma once

#include "cinematics/combat/combat_round_event.h"
#include "cinematics/sound/audio_config.h"
#include "cinematics/sound/brask_sound.h"
#include "components/definitions/space_nodes.h"
#include "engine/scene/component.h"

namespace Brask {

class IServiceContext;
class SpaceNodeData;

BRASK_ENUM(RuleTypes, PoiTypeRule, ResourceAmountRule, YieldTypeRule, ShipClassRule, ShipListShownRule,
           MiningResourceTypeRule);
/// Which side of a combat event a rule or a ship slot is about.
BRASK_ENUM(CinematicFaction, Subject, Other);

/// One authored test of a space node or of a combat event; each kind reads its own field.
class RuleObject final : public Object {
public:
    BRASK_NESTED_ENUM(ResourceTypes, Chromium, Ferralloy, Polymerite, XentharGas);

    static void Describe(Fields<RuleObject>& fields);

    RuleTypes RuleType = RuleTypes::PoiTypeRule;
    int32_t Amount = 0;
    SpaceNodeTemplateData::CinematicNodeTypeEnum NodeType = SpaceNodeTemplateData::CinematicNodeTypeEnum::None;
    SpaceNodeTemplateData::YieldTypeEnum YieldType = SpaceNodeTemplateData::YieldTypeEnum::Low;
    Brask::ShipClass ShipClass = Brask::ShipClass::Starfighter;
    Brask::CinematicFaction CinematicFaction = Brask::CinematicFaction::Subject;
    bool ShipListIsShown = false;
    ResourceTypes ResourceType = ResourceTypes::Chromium;
};

/// Passes when every rule passes; an empty ruleset passes.
class Ruleset final : public Object {
public:
    static void Describe(Fields<Ruleset>& fields);

    /// Entries may be null.
    std::vector<Ref<RuleObject>> Rules;
};

/// What one evaluation looks at: the node, and for a combat cinematic the event description shown.
class RuleData final : public Object {
public:
    Ref<Brask::SpaceNodeData> SpaceNodeData;
    Ref<CombatRoundEventDescription> EventDescription;
};

class IRule : public virtual Object {
public:
    virtual bool Evaluate(const RuleData& ruleData, const RuleObject& ruleObject, IServiceContext* services) const = 0;
};

class BaseRule : public IRule {};

class PoiTypeRule final : public BaseRule {
public:
    bool Evaluate(const RuleData& ruleData, const RuleObject& ruleObject, IServiceContext* services) const override;
};

class ResourceAmountRule final : public BaseRule {
public:
    bool Evaluate(const RuleData& ruleData, const RuleObject& ruleObject, IServiceContext* services) const override;
};

class YieldTypeRule final : public BaseRule {
public:
    bool Evaluate(const RuleData& ruleData, const RuleObject& ruleObject, IServiceContext* services) const override;
};

/// The cinematic class of the event's subject or other unit.
class ShipClassRule final : public BaseRule {
public:
    bool Evaluate(const RuleData& ruleData, const RuleObject& ruleObject, IServiceContext* services) const override;
};

/// Whether the activity view shows its ship list; fails while no activity view is open.
class ShipListShownRule final : public BaseRule {
public:
    bool Evaluate(const RuleData& ruleData, const RuleObject& ruleObject, IServiceContext* services) const override;
};

class MiningResourceTypeRule final : public BaseRule {
public:
    static constexpr const char* CHROMIUM = "chromium";
    static constexpr const char* FERRALLOY = "ferralloy";
    static constexpr const char* POLYMERITE = "polymerite";
    static constexpr const char* XENTHAR = "xenthar_gas";

    bool Evaluate(const RuleData& ruleData, const RuleObject& ruleObject, IServiceContext* services) const override;
};

/// Runs a ruleset in order and stops at the first rule that fails.
class RuleEvaluator final : public Object {
public:
    RuleEvaluator();

    bool Evaluate(const Ruleset& ruleset, const RuleData& ruleData, IServiceContext* services) const;

private:
    Map<RuleTypes, Ref<IRule>> m_ruleEvaluators;
};

/// Sounds of one panorama state: posted and set on entering it, and posted on leaving it.
class CinematicAudioData final : public Object {
public:
    static void Describe(Fields<CinematicAudioData>& fields);

    std::vector<Ref<AkStateData>> AkStates;
    std::vector<Ref<AkSwitchData>> AkSwitches;
    std::vector<Ref<BraskSound>> EnterSoundEvents;
    std::vector<Ref<BraskSound>> ExitSoundEvents;
};

/// One setup scene of a panorama with the timeline that it plays in each panorama state; empty means no director.
class PanoramaSetup final : public Object {
public:
    static void Describe(Fields<PanoramaSetup>& fields);

    String SetupName;
    String EmptyTimeline;
    String PatrolTimeline;
    String MiningTimeline;
    String CombatTimeline;
};

/// A panorama that nodes passing its ruleset show, with the sounds of each state.
class ActivityViewSceneRule final : public Object {
public:
    static void Describe(Fields<ActivityViewSceneRule>& fields);

    String PanoramaName;
    std::vector<Ref<PanoramaSetup>> Setups;
    Ref<Brask::Ruleset> Ruleset = Make<Brask::Ruleset>();
    Ref<CinematicAudioData> EmptyAudio;
    Ref<CinematicAudioData> PatrolAudio;
    Ref<CinematicAudioData> MiningAudio;
    Ref<CinematicAudioData> CombatAudio;
};

/// The panoramas of the activity view in priority order; the first whose ruleset passes is shown, so content ends the
/// list with one that always passes.
class ActivityViewSceneRules final : public Engine::Component {
public:
    static void Describe(Fields<ActivityViewSceneRules>& fields);

    /// The first rule that passes for the node, or null.
    Ref<ActivityViewSceneRule> ChooseRule(const Ref<Brask::SpaceNodeData>& node, IServiceContext* services) const;

    std::vector<Ref<ActivityViewSceneRule>> SceneRules;
};

/// A scene and timeline under a ruleset.
class CinematicSceneRule final : public Object {
public:
    static void Describe(Fields<CinematicSceneRule>& fields);

    String SceneName;
    String TimelineName;
    Ref<Brask::Ruleset> Ruleset = Make<Brask::Ruleset>();
};

}  // namespace Brask

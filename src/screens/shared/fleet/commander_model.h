#pragma once

#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/list_model_collection.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class BuffSetModel;
class CommanderFlagshipModel;
class SkillTreeModel;

/// The portrait of an avatar definition, in "Image". It watches no entity.
class AvatarModel final : public EntityModel {
public:
    AvatarModel(IServiceContext& services, String name, String avatarTemplate = "");

    const String& Avatar() const { return m_avatarTemplate; }
    /// The same name again does nothing.
    void SetAvatar(const String& avatarTemplate);

protected:
    void UpdateImageModel() override;

private:
    String m_avatarTemplate;
};

/// The shared model of one commander: level and experience, fleet capacity, deployment, avatar, race, buffs, the
/// flagship, and the skill trees of the commander's expertise with the points available and spent.
class CommanderModel : public EntityModel {
public:
    static constexpr int MAX_VISIBLE_SORTED_EXPERTISE = 2;

    CommanderModel(IServiceContext& services, String name);

    bool IsDeployed() const { return m_isDeployed->AsBool(); }
    bool IsOnOperation() const { return m_isOnOperation->AsBool(); }
    int AvailableSkillPoints() const { return m_availableSkillPoints->Get(); }
    int SpentSkillPoints() const { return m_skillPointsSpent->Get(); }
    String CommanderName() const { return m_nameModel->AsString(); }
    int Level() const { return m_level->Get(); }
    const Ref<CommanderFlagshipModel>& FlagshipModel() const { return m_flagship; }
    const Ref<ListModelCollection>& Expertise() const { return m_expertise; }
    /// The tree of that template name, or null.
    Ref<SkillTreeModel> GetSkillTree(std::string_view skillTree) const;

    /// "CommanderLevelTableData only has {0} entries but you asked for an entry at index {1}" past the table's end.
    static int FleetCapacityAt(const CommanderLevelTableData& table, int index);

protected:
    void SetupInternalModels() override;
    void UpdateInternalModels() override;

private:
    void ClearModelValues();
    void SetupSummaryModels(const RuntimeEntity& commander);
    void SetupSkillTreeModels(const Ref<CommanderExpertiseData>& expertise);

    Ref<CommanderFlagshipModel> m_flagship;
    Ref<BoolModel> m_isOnOperation;
    Ref<BoolModel> m_isDeployed;
    Ref<AvatarModel> m_avatar;
    Ref<BoundedNumberModel> m_xpDelta;
    Ref<LongModel> m_xp;
    Ref<LongModel> m_xpToCurrent;
    Ref<LongModel> m_xpToNext;
    Ref<FloatModel> m_progress;
    Ref<IntModel> m_level;
    Ref<IntModel> m_maxLevel;
    Ref<StringModel> m_race;
    Ref<BuffSetModel> m_buffSet;
    Ref<IntModel> m_fleetCapacityCurrent;
    Ref<IntModel> m_fleetCapacityNext;
    Ref<ListModelCollection> m_expertise;
    Ref<ListModelCollection> m_expertiseSorted;
    Ref<IntModel> m_availableSkillPoints;
    Ref<IntModel> m_skillPointsSpent;
};

/// A commander that can be recruited, made from a commander template before any entity exists.
class RecruitableCommanderModel final : public ModelBase {
public:
    RecruitableCommanderModel(IServiceContext& services, String name);

    const String& Template() const { return m_template; }
    void SetTemplate(const String& commanderTemplate);
    String CommanderName() const { return m_nameModel->AsString(); }
    void SetCommanderName(String name) { m_nameModel->SetValue(std::move(name)); }
    String Race() const { return m_raceModel->AsString(); }
    void SetRace(String race) { m_raceModel->SetValue(std::move(race)); }
    const String& Avatar() const;
    void SetAvatar(const String& avatar);
    const Ref<StringModel>& CommanderNameModel() const { return m_nameModel; }
    bool IsBeingRecruited() const { return m_isRecruiting->AsBool(); }
    void SetIsBeingRecruited(bool recruiting) { m_isRecruiting->SetValue(recruiting); }
    Ref<SkillTreeModel> GetSkillTree(std::string_view skillTree) const;
    /// A name and an avatar are both chosen.
    bool IsRecruitValid() const;

private:
    void UpdateModels();

    WeakRef<IServiceContext> m_services;
    String m_template;
    Ref<StringModel> m_nameModel;
    Ref<StringModel> m_raceModel;
    Ref<AvatarModel> m_avatarModel;
    Ref<IntModel> m_maxLevel;
    Ref<IntModel> m_fleetCapacityCurrent;
    Ref<ListModelCollection> m_expertise;
    Ref<BoolModel> m_isRecruiting;
};

}  // namespace Brask

#pragma once

#include "definitions/i_faction_config.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/ui_data_key.h"
#include "screens/shared/world/entity_model.h"
#include "screens/social/mail_entity_ui_wrapper.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

class IEntityTemplate;
class UnitStatsModel;

/// The view-model of one mail: fixed header models, and one content model per mail component that the entity carries,
/// all rebuilt whenever the mail entity changes. The mailbox re-points its row models at other mails; the toast keeps
/// one for the mail that has just arrived.
class MailEntityModel : public EntityModel, public IMailModel {
public:
    MailEntityModel(IServiceContext& services, String name, UIDataKey dataPath);

    const Ref<MailEntityUIWrapper>& Wrapper() const { return m_wrapper; }
    /// Points the model at the wrapper's mail, or at nothing.
    void SetWrapper(const Ref<MailEntityUIWrapper>& wrapper) override;

    bool IsMarked() const { return m_markedModel->AsBool(); }
    void SetIsMarked(bool marked) { m_markedModel->SetValue(marked); }

    const UIDataKey& DataPath() const override { return m_dataPath; }
    /// Sets the list index at the end of `DataPath`, so that a row model can be re-used for another row.
    void SetIndex(int index);

    /// Title, subject and tooltip come from the layout's texts, whose parameters are found below `DataPath`.
    void UpdateTitleAndSubject();

    /// Adds a content model under its own name; a name that is taken keeps its first model.
    void AddContentModel(const Ref<ModelBase>& model);
    void RemoveContentModels();
    int ContentModelCount() const { return CountOf(m_contentModels); }

    /// "HH:MM:SS" of a duration, with as many hour digits as it needs.
    static String DurationText(int64_t milliseconds);
    /// The rank name id of a governor of that type and faction; empty for none.
    static String RankNameId(GovernorshipTypeEnum type, std::string_view faction);

protected:
    void UpdateInternalModels() override;

private:
    void BuildContentModels(const Ref<RuntimeEntity>& entity);
    // The results of battles, rallies, leaderboards and special projects.
    void AddBattleResultMailContent();
    void AddPVEBattleResultMailContent();
    void AddRallyMailContent();
    void AddFLEResolutionMailContent();
    void AddSLEResolutionMailContent();
    void AddSpecialProjectEndedMailContent();
    void AddSpecialProjectCompletionMailContent();
    void AddContributionRewardsMailContent();
    void AddLeaderboardContent(String name, const Ref<LeaderboardPlayerViewData>& view);
    /// One row for each item, as "Items" holds them.
    Ref<ListModelCollection> ItemList(String name, const std::vector<Ref<ItemWithAmountData>>& items);
    /// One row for each unit of a battle, with what it had and what it kept.
    Ref<ListModelCollection> UnitList(String name, const std::vector<Ref<ItemWithInitialAndCurrentData>>& units);
    Ref<UnitStatsModel> UnitStatsOf(const Ref<IEntityTemplate>& unitTemplate);
    /// A proxy to the player of that id under `modelName`, or an empty one; true for an id.
    bool CreateOptionalPlayerModel(const EntityId& playerId, NamedModelCollection& collection, const String& modelName);
    // The bodies that the client writes for the mails that arrive without one.
    void AddTEMPMailContent();
    Ref<StringModel> AddSimpleBody(const String& body);
    void BuildLeadershipBody(bool sector);
    void BuildTempSpecialProjectCompletionBody(const String& mailType, const String& objectName,
                                               const String& placeholder);
    void BuildTempSpecialProjectEndedBody(const String& mailType, const String& placeholder);
    void BuildRallyBody(const char* textId);
    String GetGovernanceRewardsBuffs(const IFactionConfig& factionConfig, const String& sectorTemplate) const;
    String GetRewardDisplayName(const ContributionPrizetrackDefinitionData& reward,
                                const Map<String, float>& cachedDynamicRules) const;
    String SpecialProjectNameFromTemplate(const String& name, std::string_view faction) const;
    String TemplateName(const String& templateName) const;
    /// One line per item that the prize track's reward grants.
    String PrizeTrackRewardText(const PrizetrackMailData& prizeTrack) const;
    static std::vector<Ref<ItemWithAmountData>> CalculateUnitLosses(
        const std::vector<Ref<ItemWithInitialAndCurrentData>>& units);
    void UpdateCustomImage();
    Ref<ProxyModel> FactionProxy(String name, const Ref<IFactionConfig>& config);
    Ref<NamedModelCollection> ItemRows(const std::vector<Ref<ItemWithAmountData>>& items);
    Ref<UIDisplayDataModel> DisplayDataOf(String name, const String& templateName, bool* resolved = nullptr);
    String RankName(GovernorshipTypeEnum type, std::string_view faction) const;

    Ref<StringModel> m_titleModel = StringModel::Create("Title");
    Ref<StringModel> m_subjectModel = StringModel::Create("Subject");
    Ref<StringModel> m_tooltipModel = StringModel::Create("Tooltip");
    Ref<BoolModel> m_savedModel = Make<BoolModel>("Saved");
    Ref<BoolModel> m_readModel = Make<BoolModel>("Read");
    Ref<BoolModel> m_markedModel = Make<BoolModel>("Check");
    Ref<BoolModel> m_undeletableModel = Make<BoolModel>("Undeletable");
    Ref<LongModel> m_expiryModel = Make<LongModel>("Expiry");
    Ref<LongModel> m_creationTimeModel = Make<LongModel>("CreationTime");
    Ref<SimpleImageModel> m_customImageModel = Make<SimpleImageModel>("CustomImage");
    Ref<BoolModel> m_hasCustomImageModel = Make<BoolModel>("HasCustomImage");
    ModelList m_contentModels;
    Ref<StringModel> m_urlModel = StringModel::Create("URL");
    UIDataKey m_dataPath;
    Ref<MailEntityUIWrapper> m_wrapper;
};

}  // namespace Brask

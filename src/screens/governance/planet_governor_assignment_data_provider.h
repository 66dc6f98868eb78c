#pragma once

#include <optional>

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "screens/events/pagination_data_provider_helper.h"

namespace Brask {

class ProxyModel;

/// A section header of the candidates tree: its name, title and number of entries, collapsed or not.
class EligibleGovernorsSectionModel final : public ModelBase {
public:
    EligibleGovernorsSectionModel(String name, String templateType);

    /// Holds the section's node; a section starts expanded.
    void SetTreeNode(Ref<TreeModelCollection::Node> node);
    void AddChildNode(const Ref<ModelBase>& model);
    void ClearChildren();
    void SetName(const String& name) { m_name->SetValue(name); }
    void SetTitle(const String& title) { m_title->SetValue(title); }
    void SetNumEntries(int count) { m_numberOfEntries->SetValue(count); }
    bool IsExpanded() const { return TreeNode && TreeNode->IsExpanded(); }
    void SetIsExpanded(bool expanded);
    void OnExpand() { m_isCollapsedModel->SetValue(false); }
    void OnCollapse() { m_isCollapsedModel->SetValue(true); }

    Ref<TreeModelCollection::Node> TreeNode;

protected:
    /// Lets go of the node, which holds the section.
    void OnDispose() override;

private:
    Ref<IntModel> m_numberOfEntries;
    Ref<StringModel> m_name;
    Ref<StringModel> m_title;
    Ref<BoolModel> m_isCollapsedModel;
};

/// A sector governor offers one planet's governorship to an alliance: the alliances of the player's coalition and
/// the faction's alliance leaderboard, page by page, and the appointment.
class PlanetGovernorAssignmentDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* COALITION_STRING = "txt_btn_governancelandingpage_coalition";

    PlanetGovernorAssignmentDataProvider();

    void Initialize(IServiceContext& services) override;

    /// Whether the alliance may be offered a planet: it holds no sector or faction governorship.
    static bool IsCandidateEligibleForTitle(const Ref<ProxyModel>& allianceProxy);

private:
    /// On a section's header or a candidate's row; on any other model it is not handled.
    ActionResult SetExpanded(const Ref<ModelBase>& model, bool expanded);
    ActionResult Expand(const DataAction& action) { return SetExpanded(action.Model, true); }
    ActionResult Collapse(const DataAction& action) { return SetExpanded(action.Model, false); }
    /// On a candidate's row, which names its alliance.
    ActionResult Assign(const DataAction& action);
    void ShowPrevPage();
    void ShowNextPage();
    void RequestPage(int startIndex, bool first);
    void OnCandidatesReceived(EligibleGovernorsSectionModel& section, const LeaderBoardAllianceViewData& record);
    void OnAppointmentRequestComplete(const AppointPlanetaryGovernorResultData& result);
    void ShowAppointPlanetaryGovernorErrorMessage(const String& message);
    void SetHeaderExpanded(const ModelBase& header, bool expanded);
    void EnableAssignment();

    Ref<TreeModelCollection> m_playersTreeModel;
    Ref<EligibleGovernorsSectionModel> m_coalitionSection;
    Ref<EligibleGovernorsSectionModel> m_leaderboardSection;
    String m_strSpaceNodeId;
    String m_sectorId;
    String m_allianceId;
    Ref<StringModel> m_spaceNodeNameModel;
    std::optional<PaginationDataProviderHelper> m_paginationHelper;
};

}  // namespace Brask

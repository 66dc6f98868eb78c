#pragma once

#include "foundation/binding/models/list_model_collection.h"
#include "screens/social/mail_entity_model.h"
#include "ui/binding/binders/list_binder_utils.h"

namespace Brask {

/// One widget of the open mail: its type, its named values and what its buttons do. Lists show it with the template
/// of its type.
class WidgetModel final : public NamedModelCollection, public IUITemplatedItem {
public:
    using Behaviours = std::vector<Ref<MailButtonBehaviourData>>;

    /// Each button takes the action of its name, as the first of that name does.
    WidgetModel(IServiceContext& services, String name, Ref<RuntimeEntity> mailEntity,
                const Behaviours& buttonBehaviours, UIDataKey dataPath);

    /// Throws `ArgumentError` for the offers of governorship and for types it does not know.
    void ButtonPressed(const MailButtonBehaviourData& buttonData);
    /// The model that a dotted key names below the open mail's path, or null.
    Ref<PrimitiveModel> ResolveDataKey(std::string_view dataKeyString) const;
    void GoToCoalition(bool goToAlliancesOnFail);
    void ApprovePledgeApplication(const String& allianceId);
    void DeclinePledgeApplication(const String& allianceId);
    void ShowErrorPopup(const String& errorKey);

    String UITemplateType() const override;

private:
    void ReviewPledgeApplication(const String& allianceId, bool approve);
    void OnPledgeReviewed(const Ref<CoalitionApplicationReviewResultData>& result, bool approve);
    void OnPledgeReviewFailed();
    String ValueOf(const MailButtonBehaviourData& buttonData) const;
    void Goto(const std::vector<String>& links);
    void Navigate(const char* request);

    WeakRef<IServiceContext> m_services;
    Ref<RuntimeEntity> m_mailEntity;
    UIDataKey m_dataPath;
    bool m_buttonActionInProgress = false;
};

/// The open mail: the mail model laid out by its layout record, one container per section and a closing one for
/// the buttons, rebuilt whenever the mail changes.
class SelectedMailEntityModel final : public MailEntityModel {
public:
    SelectedMailEntityModel(IServiceContext& services, String name, UIDataKey dataPath);

    const Ref<ListModelCollection>& Contents() const { return m_contents; }

    void AddWidgets(const Ref<NamedModelCollection>& containerModel,
                    const std::vector<Ref<MailLayoutElementData>>& elementList, String widgetModelName);
    void AddAdditionalLocalizedKeys(const MailLayoutElementData& element, const Ref<NamedModelCollection>& widget);

protected:
    void UpdateInternalModels() override;

private:
    Ref<ListModelCollection> m_contents = Make<ListModelCollection>("Contents");
};

}  // namespace Brask

/*
 * Presents a definition's display fields as six sub-models that are built only on first use. Until
 * then the setters merely store their input; LazyInitialize then creates the sub-models and fills
 * them through Refresh, and later setters refresh at once. With services at hand the name and
 * description depend on the local player's faction, and the description can also be translated
 * with parameters.
 */
#include "screens/shared/profile/models/ui_display_data_model.h"

#include "components/definitions/shared.h"
#include "components/definitions/ui_display_data_extension.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/service_context.h"

namespace Brask {

DisplaySource::DisplaySource(const Ref<UIDisplayData>& displayData)
    : DisplayFields(displayData ? displayData->UIDisplayFields : nullptr) {}

UIDisplayDataModel::UIDisplayDataModel(String name, const DisplaySource& source)
    : LazilyInitializedModelBase(std::move(name)), m_displayFields(source.DisplayFields) {}

UIDisplayDataModel::UIDisplayDataModel(String name, const DisplaySource& source, IServiceContext& services)
    : UIDisplayDataModel(std::move(name), source) {
    m_serviceContext = &services;
}

// Starts from a fields record of its own, which it then fills, so no shared definition data is
// written to.
UIDisplayDataModel::UIDisplayDataModel(String name, String displayName, String displayDescription,
                                       String displayShortDescription, Ref<UIImageSetData> imageData,
                                       String prefab3DName, String styleSet)
    : UIDisplayDataModel(std::move(name), Make<UIDisplayFieldsData>()) {
    m_displayFields->DisplayName = std::move(displayName);
    m_displayFields->Description = std::move(displayDescription);
    m_displayFields->ShortDescription = std::move(displayShortDescription);
    m_displayFields->ImageSet = std::move(imageData);
    m_displayFields->Prefab3dName = std::move(prefab3DName);
    m_displayFields->StyleSet = std::move(styleSet);
}

// The sub-model is null until lazy initialization, so Started has to run before the member is
// read.
void UIDisplayDataModel::ConfigureProxyToName(ProxyModel& proxy) {
    proxy.ChangeReferencedModel(Started().m_name);
}

void UIDisplayDataModel::ConfigureProxyToImage(ProxyModel& proxy) {
    proxy.ChangeReferencedModel(Started().m_image);
}

void UIDisplayDataModel::SetData(const DisplaySource& source) {
    m_displayFields = source.DisplayFields;
    // Refresh writes through the sub-models, which do not exist before initialization;
    // LazyInitialize picks the stored fields up later.
    if (HasBeenLazilyInitialized()) Refresh();
}

void UIDisplayDataModel::SetDescriptionParameters(IServiceContext& services,
                                                  std::optional<Values> descriptionParameters) {
    m_serviceContext = &services;
    m_descriptionLocParams = std::move(descriptionParameters);
    if (HasBeenLazilyInitialized()) RefreshDescription();
}

void UIDisplayDataModel::LazyInitialize() {
    m_name = Add<StringModel>("Name", "", true);
    m_description = Add<StringModel>("Description", "", true);
    m_shortDescription = Add<StringModel>("ShortDescription", "", true);
    m_image = Add<UIDisplayDataImageModel>("Image");
    m_prefab3dName = Add<StringModel>("Prefab3dName");
    m_styleSet = Add<StringModel>("StyleSet");
    // Has to come last, since Refresh dereferences all six sub-models.
    Refresh();
}

UIDisplayDataModel& UIDisplayDataModel::Started() {
    RequestLazyInitialization();
    return *this;
}

String UIDisplayDataModel::PlayerFaction() const {
    return m_serviceContext ? m_serviceContext->GetProvider<ILocalPlayerService>()->PlayerFaction() : String();
}

void UIDisplayDataModel::Refresh() {
    // Null fields blank the short description, prefab name and style set, as after SetEmpty.
    const auto fields = m_displayFields;
    m_name->SetValue(UIDisplayDataExtension::GetFactionSpecificDisplayName(fields, PlayerFaction()));
    RefreshDescription();
    m_shortDescription->SetValue(fields ? fields->ShortDescription : "");
    m_image->SetValues(fields);
    m_prefab3dName->SetValue(fields ? fields->Prefab3dName : "");
    m_styleSet->SetValue(fields ? fields->StyleSet : "");
}

void UIDisplayDataModel::RefreshDescription() {
    String text = UIDisplayDataExtension::GetFactionSpecificDescription(m_displayFields, PlayerFaction());
    // Translation needs all three: parameters, services and fields. If one is missing, the text is
    // stored untranslated and still marked for localization.
    const bool translates = m_descriptionLocParams && m_serviceContext && m_displayFields;
    if (translates)
        text = m_serviceContext->GetProvider<ILocalizationService>()->Translate(text, *m_descriptionLocParams);
    // A text translated here is final, so localizing it again must be switched off.
    m_description->SetRequiresLocalization(!translates);
    m_description->SetValue(std::move(text));
}

}  // namespace Brask

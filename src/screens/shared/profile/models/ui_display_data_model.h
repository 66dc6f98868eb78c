#pragma once

#include "ui/binding/models/image_models.h"

namespace Brask {

class IServiceContext;
class ProxyModel;

/// Display fields, given by themselves or by the component that holds them. Either may be null.
struct DisplaySource {
    DisplaySource(std::nullptr_t = nullptr) {}
    DisplaySource(Ref<UIDisplayFieldsData> displayFields) : DisplayFields(std::move(displayFields)) {}
    DisplaySource(const Ref<UIDisplayData>& displayData);

    Ref<UIDisplayFieldsData> DisplayFields;
};

/// How a definition is shown: "Name", "Description", "ShortDescription", "Image", "Prefab3dName" and "StyleSet". It is
/// cheap until one of them is asked for.
class UIDisplayDataModel : public LazilyInitializedModelBase {
public:
    explicit UIDisplayDataModel(String name = "", const DisplaySource& source = {});
    /// With the services, the texts follow the local player's faction.
    UIDisplayDataModel(String name, const DisplaySource& source, IServiceContext& services);
    UIDisplayDataModel(String name, String displayName, String displayDescription, String displayShortDescription,
                       Ref<UIImageSetData> imageData, String prefab3DName, String styleSet);

    String DisplayName() { return Started().m_name->AsString(); }
    String Description() { return Started().m_description->AsString(); }
    String ShortDescription() { return Started().m_shortDescription->AsString(); }
    String StyleSet() { return Started().m_styleSet->AsString(); }
    Ref<UIDisplayDataImageModel> ImageData() { return Started().m_image; }
    void ConfigureProxyToName(ProxyModel& proxy);
    void ConfigureProxyToImage(ProxyModel& proxy);

    void SetData(const DisplaySource& source);
    void SetEmpty() { SetData(nullptr); }
    /// From now on "Description" is the translation with these parameters; without any it is the id again.
    void SetDescriptionParameters(IServiceContext& services, std::optional<Values> descriptionParameters);

protected:
    void LazyInitialize() override;

private:
    UIDisplayDataModel& Started();
    /// Null without services.
    String PlayerFaction() const;
    void Refresh();
    void RefreshDescription();

    Ref<UIDisplayFieldsData> m_displayFields;
    std::optional<Values> m_descriptionLocParams;
    WeakRef<IServiceContext> m_serviceContext;
    Ref<StringModel> m_name;
    Ref<StringModel> m_description;
    Ref<StringModel> m_shortDescription;
    Ref<UIDisplayDataImageModel> m_image;
    Ref<StringModel> m_prefab3dName;
    Ref<StringModel> m_styleSet;
};

}  // namespace Brask

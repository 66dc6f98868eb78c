/*
 * Looks up the display data of templates and picks text ids and image names from it. The
 * faction-specific getters share ForFaction, which reads the chosen field and may add a suffix;
 * the result is still an id, not finished text. The image lookups on display fields pass on to
 * those on the image set once they know there is one.
 */
#include "components/definitions/ui_display_data_extension.h"

#include "components/definitions/faction.h"
#include "components/definitions/i_definition_database.h"

namespace Brask {
namespace {

// The member pointer picks the field to read. When the fields are faction-specific, Dominion in
// any letter case gives "_dom" and any other non-null faction gives "_cmw".
String ForFaction(const Ref<UIDisplayFieldsData>& fields, String UIDisplayFieldsData::* text, const String& faction) {
    if (!fields) return "";
    const String& id = (*fields).*text;
    if (faction.IsNull() || !fields->FactionSpecific) return id;
    return UIDisplayDataExtension::GetFactionSpecificStringEntry(id, Faction::IsDominion(faction) ? "_dom" : "_cmw");
}

}  // namespace

namespace UIDisplayDataExtension {

Ref<UIDisplayData> GetDisplayData(const IDefinitionDatabase& definitionDatabase, const String& templateName) {
    return definitionDatabase.FindData<UIDisplayData>(templateName);
}

String GetDisplayName(const IDefinitionDatabase& definitionDatabase, const String& templateName) {
    auto data = GetDisplayData(definitionDatabase, templateName);
    return data ? data->UIDisplayFields->DisplayName : String();
}

String GetFactionSpecificDisplayName(const Ref<UIDisplayFieldsData>& displayFields, const String& faction) {
    return ForFaction(displayFields, &UIDisplayFieldsData::DisplayName, faction);
}

String GetFactionSpecificDescription(const Ref<UIDisplayFieldsData>& displayFields, const String& faction) {
    return ForFaction(displayFields, &UIDisplayFieldsData::Description, faction);
}

String GetFactionSpecificStringEntry(const String& baseString, std::string_view factionSpecificSuffix) {
    if (baseString.IsNull()) return baseString;
    // Without a colon the position is capped at the size, since insert throws beyond it: "txt_b"
    // becomes "txt_b_dom".
    const size_t end = std::min(baseString.Find(":"), baseString.Size());
    return std::string(baseString.Str()).insert(end, factionSpecificSuffix);
}

}  // namespace UIDisplayDataExtension

namespace UIImageSetDataExtension {

String GetImageNameOrDefault(const UIImageSetData& data, UIImageType imageType, String defaultString) {
    return data.Images.GetOrDefault(imageType, std::move(defaultString));
}

bool TryGetImageName(const UIImageSetData& data, UIImageType imageType, String& imageName) {
    // The output is overwritten even when the type is missing. The result comes from Contains, so
    // it does not depend on the stored name.
    imageName = data.Images.GetOrDefault(imageType);
    return data.Images.Contains(imageType);
}

}  // namespace UIImageSetDataExtension

namespace UIDisplayFieldsDataExtension {

String GetImageNameOrDefault(const UIDisplayFieldsData& data, UIImageType imageType, String defaultString) {
    if (!data.ImageSet) return defaultString;
    return UIImageSetDataExtension::GetImageNameOrDefault(*data.ImageSet, imageType, std::move(defaultString));
}

bool TryGetImageName(const UIDisplayFieldsData& data, UIImageType imageType, String& imageName) {
    if (data.ImageSet) return UIImageSetDataExtension::TryGetImageName(*data.ImageSet, imageType, imageName);
    imageName = "";
    return false;
}

}  // namespace UIDisplayFieldsDataExtension
}  // namespace Brask

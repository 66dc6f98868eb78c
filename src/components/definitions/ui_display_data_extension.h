#pragma once

#include "components/definitions/shared.h"

namespace Brask {

class IDefinitionDatabase;

namespace UIDisplayDataExtension {

/// Null when there is no such template or it has no display data.
Ref<UIDisplayData> GetDisplayData(const IDefinitionDatabase& definitionDatabase, const String& templateName);
/// The text id of the template's name; null when it has no display data.
String GetDisplayName(const IDefinitionDatabase& definitionDatabase, const String& templateName);

/// The text id to show to a player of `faction`; a null faction takes the plain id. Null fields give "".
String GetFactionSpecificDisplayName(const Ref<UIDisplayFieldsData>& displayFields, const String& faction);
String GetFactionSpecificDescription(const Ref<UIDisplayFieldsData>& displayFields, const String& faction);
/// Puts the suffix at the end of the id, before any parameters: "txt_a:2" gives "txt_a_dom:2". Null stays null.
String GetFactionSpecificStringEntry(const String& baseString, std::string_view factionSpecificSuffix);

}  // namespace UIDisplayDataExtension

/// There is no fallback from one image size to another.
namespace UIImageSetDataExtension {

String GetImageNameOrDefault(const UIImageSetData& data, UIImageType imageType, String defaultString);
bool TryGetImageName(const UIImageSetData& data, UIImageType imageType, String& imageName);

}  // namespace UIImageSetDataExtension

/// The same for display fields, which may have no image set.
namespace UIDisplayFieldsDataExtension {

String GetImageNameOrDefault(const UIDisplayFieldsData& data, UIImageType imageType, String defaultString);
bool TryGetImageName(const UIDisplayFieldsData& data, UIImageType imageType, String& imageName);

}  // namespace UIDisplayFieldsDataExtension
}  // namespace Brask

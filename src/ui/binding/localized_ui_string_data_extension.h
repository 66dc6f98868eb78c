#pragma once

#include "components/definitions/presentation.h"

namespace Brask {

class IServiceContext;
class IUIDataProvider;
struct UIDataKey;

namespace LocalizedUIStringDataExtension {

/// The text of an id, filled with the parameters.
using Localizer = std::function<String(const String& id, const Values& parameters)>;

/// The finished text. Each bound parameter is the key of a model below `root`; one that names no model stands for
/// itself. Without a key the text is the first parameter.
String Translate(const LocalizedUIStringData& data, const Localizer& localize, IUIDataProvider& models,
                 const UIDataKey& root);
/// The same, with the game's texts and the models of the open screens.
String Translate(const LocalizedUIStringData& data, IServiceContext& services, const UIDataKey& root);

}  // namespace LocalizedUIStringDataExtension
}  // namespace Brask

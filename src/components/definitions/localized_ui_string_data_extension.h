#pragma once

#include "components/definitions/presentation.h"

namespace Brask {

class IUIDataProvider;
struct UIDataKey;

namespace LocalizedUIStringDataExtension {

/// The text of an id, filled with the parameters.
using Localizer = std::function<String(const String& id, const Values& parameters)>;

/// The finished text. Each bound parameter is the key of a model below `root`; one that names no model stands for
/// itself. Without a key the text is the first parameter.
String Translate(const LocalizedUIStringData& data, const Localizer& localize, IUIDataProvider& models,
                 const UIDataKey& root);

// TODO(ILocalizationService): Translate(data, services, root), which takes it and IUIDataProvidingService from
// services.

}  // namespace LocalizedUIStringDataExtension
}  // namespace Brask

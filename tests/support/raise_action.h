#pragma once

#include "foundation/binding/models/model_base.h"

namespace Brask {

/// Raises a named action on a model as a button bound to it does: the data provider that publishes the model asks its
/// own handlers of that name, then the model's, and tells the model's action listeners. True when a handler took it.
/// The model is published for this one action under its own name; it is neither renamed nor disposed.
inline bool RaiseAction(const Ref<ModelBase>& model, std::string_view actionName, const Values& params = {}) {
    const auto screen = Make<UIDataProviderBase>();
    screen->AddModel(model);
    return screen->HandleDataAction(UIDataKey(model->Name()), actionName, params);
}

}  // namespace Brask

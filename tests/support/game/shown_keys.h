#pragma once

#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "foundation/binding/models/model_base.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/ui_data_key.h"

namespace Brask {

/// A row of a table of what a screen shows: a key, as a binder names it, and the text that its model gives.
struct ShownKey {
    const char* Key;
    const char* Shown;
};

/// The text of the model at `key` under `root` (a provider or a model): "(none)" where no model answers to the key,
/// "(no value)" where the model there holds no value of its own, such as a collection.
template <class Root>
String ShownAt(Root& root, std::string_view key) {
    const auto model = root.template TryGetModel<ModelBase>(*UIDataKey::CreateDataKey(key));
    const auto value = model.template As<IPrimitiveDataModel>();
    return value ? value->AsString() : String(model ? "(no value)" : "(none)");
}

/// Expects each row's key, after `prefix`, to show the row's text; a failure names the key.
template <class Root>
void ExpectShown(Root& root, std::string_view prefix, std::span<const ShownKey> rows) {
    for (const auto& row : rows) {
        const std::string key = std::string(prefix) + row.Key;
        EXPECT_EQ(ShownAt(root, key).Str(), row.Shown) << key;
    }
}

}  // namespace Brask

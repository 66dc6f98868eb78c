#pragma once

#include <algorithm>
#include <iterator>

#include "foundation/binding/ui_data_provider.h"

namespace Brask {

/// An action that a kind of model takes by itself ("Set", "Toggle", "SetRange"), as an entry of one table for the
/// whole class. Value models are pooled and made by the thousand, so they keep no table of their own, as `HandleAction`
/// would give each; the class's table is looked up first, and then the model's own handlers:
///
///     static constexpr OwnAction<BoolModel> Actions[] = {
///         {"Toggle", [](BoolModel& model, const Values&) { model.ToggleValue(); return ActionResult::Handled; }},
///     };
///     return TakeOwnAction(Actions, *this, actionName, actionParams,
///                          [&] { return PrimitiveModel::TryDefaultActionHandling(actionName, actionParams); });
///
/// An entry that answers `PassOn` leaves the action to what comes after the table.
template <class T>
struct OwnAction {
    std::string_view Name;
    ActionResult (*Take)(T& model, const Values& params);
};

/// Whether the entry of that name took the action, or, when there is none or it passed the action on, `otherwise()`.
template <class T, size_t N, class Otherwise>
bool TakeOwnAction(const OwnAction<T> (&actions)[N], T& model, std::string_view name, const Values& params,
                   Otherwise otherwise) {
    const auto entry = std::ranges::find(actions, name, &OwnAction<T>::Name);
    const ActionResult result = entry == std::end(actions) ? ActionResult::PassOn : entry->Take(model, params);
    return result == ActionResult::PassOn ? otherwise() : result == ActionResult::Handled;
}

}  // namespace Brask

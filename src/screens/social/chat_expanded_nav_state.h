#pragma once

#include "states/stately/stately_state.h"

namespace Brask {

/// On the chat's menu state: while it lasts, the chat on the HUD is open, so that it stops previewing lines and the
/// open room counts its lines as seen; leaving it collapses the chat again.
class ChatExpandedNavState final : public StatelyBehaviour {
public:
    static void Describe(Fields<ChatExpandedNavState>& fields);

    void OnStateEnter() override;
    void OnStateStartUnloading() override;

private:
    static void SetExpanded(bool expanded);
};

}  // namespace Brask

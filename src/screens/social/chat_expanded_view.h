#pragma once

#include "engine/scene/component.h"

namespace Brask {

/// On the full chat view: while the view is shown, the chat counts as expanded, so that the strip on the HUD stops
/// previewing lines and the open room counts its lines as seen.
class ChatExpandedView final : public Engine::Component {
public:
    static void Describe(Fields<ChatExpandedView>& fields);

protected:
    void OnEnable() override { SetExpanded(true); }
    void OnDisable() override { SetExpanded(false); }

private:
    static void SetExpanded(bool expanded);
};

}  // namespace Brask

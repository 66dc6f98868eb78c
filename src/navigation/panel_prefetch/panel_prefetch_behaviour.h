#pragma once

#include <vector>

#include "states/stately/stately_manager.h"

namespace Brask {

/// Names panels that its state could fetch before it shows them. Prefetching is off in this game: the panels are
/// fetched when they are shown, and the behaviour only keeps its list so that scenes can carry it.
class PanelPrefetchBehaviour final : public StatelyBehaviour {
public:
    static void Describe(Fields<PanelPrefetchBehaviour>& fields);

    void OnStateStartLoading() override;
    /// Takes the panel off the queue; the panel is not kept.
    bool OnPanelFetchComplete(const String& panelId, const Ref<Object>& panel);

    const std::vector<String>& QueuedForFetch() const { return m_panelsQueuedForFetch; }

    std::vector<String> PanelsToFetch;

private:
    std::vector<String> m_panelsQueuedForFetch;
};

}  // namespace Brask

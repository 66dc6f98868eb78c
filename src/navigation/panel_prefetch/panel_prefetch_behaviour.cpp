#include "navigation/panel_prefetch/panel_prefetch_behaviour.h"

namespace Brask {

void PanelPrefetchBehaviour::Describe(Fields<PanelPrefetchBehaviour>& fields) {
    fields.Base<StatelyBehaviour>().Add("PanelsToFetch", &PanelPrefetchBehaviour::PanelsToFetch);
}

void PanelPrefetchBehaviour::OnStateStartLoading() {
    StatelyBehaviour::OnStateStartLoading();
    // Prefetching is switched off, so loading starts no fetch.
}

bool PanelPrefetchBehaviour::OnPanelFetchComplete(const String& panelId, const Ref<Object>& /*panel*/) {
    std::erase(m_panelsQueuedForFetch, panelId);
    return false;
}

}  // namespace Brask

#pragma once

// Filled in with the fleet screens: the rows, the aggregate, the summary and the modifier flags. Until then it only
// holds its list.

#include "components/forward.h"
#include "foundation/service_context.h"
#include "ui/binding/models/model_base.h"

namespace Brask {

/// The buffs that act on a player, commander, fleet, rally or sector, as panels show them. It builds its sub-models
/// when the first one is asked for. The list is the set's own: a set never writes into a list that a caller gave it.
class BuffSetModel : public LazilyInitializedModelBase {
public:
    using BuffList = std::vector<Ref<BuffStatusData>>;

    BuffSetModel(String name, BuffList buffList, IServiceContext& services);

    const BuffList& Buffs() const { return m_buffList; }
    /// Replaces the held list.
    void SetValues(BuffList buffList);
    void ClearValues() { SetValues({}); }

protected:
    void LazyInitialize() override;

private:
    BuffList m_buffList;
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask

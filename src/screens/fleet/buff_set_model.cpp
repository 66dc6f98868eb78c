#include "screens/fleet/buff_set_model.h"

namespace Brask {

BuffSetModel::BuffSetModel(String name, BuffList buffList, IServiceContext& services)
    : LazilyInitializedModelBase(std::move(name)), m_buffList(std::move(buffList)), m_services(&services) {}

void BuffSetModel::SetValues(BuffList buffList) {
    m_buffList = std::move(buffList);
    // TODO(BuffSetModel): rebuild the rows, the aggregate and the flags once initialized.
    OnPropertyChanged();
}

void BuffSetModel::LazyInitialize() {
    // TODO(BuffSetModel): create "Summary", "Stats", "BuffAggregate", "BuffMore", "BuffTop" and the modifier flags.
}

}  // namespace Brask

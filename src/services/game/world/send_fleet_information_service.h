#pragma once

#include "foundation/entity/runtime_entity.h"

namespace Brask {

/// The commander chosen for the next fleet, from the commander screens to the fleet creation screen.
class ISendFleetInformationService : public virtual Object {
public:
    /// Null when none was chosen.
    virtual Ref<RuntimeEntity> SelectedCommander() const = 0;
    virtual void SetSelectedCommander(Ref<RuntimeEntity> commander) = 0;
};

class SendFleetInformationService final : public ISendFleetInformationService {
public:
    Ref<RuntimeEntity> SelectedCommander() const override { return m_selectedCommander; }
    void SetSelectedCommander(Ref<RuntimeEntity> commander) override { m_selectedCommander = std::move(commander); }

private:
    Ref<RuntimeEntity> m_selectedCommander;
};

}  // namespace Brask

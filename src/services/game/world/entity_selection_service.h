#pragma once

#include "contracts/navigation/i_navigation_service.h"
#include "core/delegate.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

/// Tells the navigation states that the selection changed. Either side may be null.
class SelectionChangedEvent final : public Navigation::StateEvent {
public:
    SelectionChangedEvent(Ref<RuntimeEntity> previous, Ref<RuntimeEntity> current)
        : PreviousSelection(std::move(previous)), CurrentSelection(std::move(current)) {}

    const Ref<RuntimeEntity> PreviousSelection;
    /// A state that lets the change pass on may clear it for the states below.
    Ref<RuntimeEntity> CurrentSelection;
};

/// The one entity that the player has selected in the world. It alone carries `SelectedInstanceData`.
class IEntitySelectionService : public virtual IDisposable {
public:
    virtual Ref<RuntimeEntity> SelectedEntity() const = 0;
    virtual void SetSelectedEntity(Ref<RuntimeEntity> entity) = 0;

    /// The previous selection, then the current one.
    Event<const Ref<RuntimeEntity>&, const Ref<RuntimeEntity>&> EntitySelectionChanged;
};

/// Also answers the action "DeselectEntity".
class EntitySelectionService final : public IEntitySelectionService {
public:
    explicit EntitySelectionService(IServiceContext& services);

    Ref<RuntimeEntity> SelectedEntity() const override { return m_selectedEntity; }
    void SetSelectedEntity(Ref<RuntimeEntity> entity) override;
    void Dispose() override { m_subscriptions.Clear(); }

private:
    void Deselect() { SetSelectedEntity(nullptr); }

    Ref<RuntimeEntity> m_selectedEntity;
    WeakRef<IServiceContext> m_services;
    Subscriptions m_subscriptions;
};

}  // namespace Brask

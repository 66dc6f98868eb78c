/*
 * Keeps a model's change listeners and calls them when a property changes.
 */
#include "foundation/util/bindable.h"

#include "foundation/collections/list_extensions.h"

namespace Brask {

void PropertyChangeBase::AddPropertyChanged(PropertyChangedHandler handler) {
    m_propertyChanged.Add(std::move(handler));
}

void PropertyChangeBase::RemovePropertyChanged(const PropertyChangedHandler& handler) {
    m_propertyChanged.RemoveBySwapBack(handler);
}

void PropertyChangeBase::OnPropertyChanged(std::string_view propertyName) {
    if (m_propertyChanged.IsEmpty()) return;
    // A listener may release the last outside reference to this model; this one keeps the list
    // alive during the calls.
    const Ref self(this);
    ListExtensions::Invoke(m_propertyChanged, PropertyChangedEventArgs::Create(propertyName));
}

}  // namespace Brask

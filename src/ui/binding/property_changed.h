#pragma once

#include "core/delegate.h"

namespace Brask {

/// What a model's listeners are told.
struct PropertyChangedEventArgs {
    static PropertyChangedEventArgs Create(String propertyName) { return {std::move(propertyName)}; }

    /// Empty when no single property is meant.
    String PropertyName;
};

using PropertyChangedHandler = Delegate<void(const PropertyChangedEventArgs&)>;

/// Something that announces changes of its properties.
class INotifyPropertyChanged : public virtual Object {
public:
    /// A handler that is added twice is called twice.
    virtual void AddPropertyChanged(PropertyChangedHandler handler) = 0;
    /// Removes one occurrence, if there is one.
    virtual void RemovePropertyChanged(const PropertyChangedHandler& handler) = 0;
};

}  // namespace Brask

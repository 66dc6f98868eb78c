#pragma once

#include "foundation/binding/models/model_base.h"

namespace Brask {

/// Watches one model at a time. `T` has a `PropertyChanged` event.
template <class T>
class Bindable : public virtual IDisposable {
public:
    const Ref<T>& DataContext() const { return m_dataContext; }
    void SetDataContext(Ref<T> model) {
        if (model == m_dataContext) return;
        if (m_dataContext.Get()) m_dataContext->PropertyChanged.Remove(Bind(this, &Bindable::ItemPropertyChanged));
        if (model) model->PropertyChanged.Add(Bind(this, &Bindable::ItemPropertyChanged));
        m_dataContext = std::move(model);
    }
    virtual void SetDataSource(Ref<T> dataSource) { SetDataContext(std::move(dataSource)); }
    /// Lets go of the model. It may be given another afterwards.
    void Dispose() override { SetDataContext(nullptr); }

protected:
    virtual void ItemPropertyChanged(const PropertyChangedEventArgs& change) = 0;

private:
    Ref<T> m_dataContext;
};

/// The base of plain UI models. Listeners may come and go while they are told.
class PropertyChangeBase : public virtual Object {
public:
    ChangeSafeEvent<const PropertyChangedEventArgs&> PropertyChanged;

protected:
    virtual void OnPropertyChanged(std::string_view propertyName) {
        const Ref self(this);
        PropertyChanged.Raise({propertyName});
    }
};

namespace DefaultValueHelper {

/// What a model's field starts as: the empty text rather than null, and otherwise `T()`.
template <class T>
T GetDefaultValue() {
    if constexpr (std::is_same_v<T, String>) {
        return "";
    } else {
        return T();
    }
}

}  // namespace DefaultValueHelper

}  // namespace Brask

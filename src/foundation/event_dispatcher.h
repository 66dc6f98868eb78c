#pragma once

#include <deque>
#include <typeindex>

#include "core/containers.h"
#include "core/delegate.h"

namespace Brask {

/// Marks what the dispatcher can carry.
class IEvent : public virtual Object {};

template <class T>
using EventDelegate = Delegate<void(const T&)>;

/// The bus for game events that are not data changes. An event reaches the listeners of exactly its class, in order of
/// adding. What a listener throws ends the dispatch and reaches whoever triggered it. Main thread only.
class EventDispatcher final : public Object {
public:
    /// Throws for a listener that is already registered, under this class or another: a method that takes a base class
    /// of several events still serves one of them only.
    template <class T>
    void AddListener(EventDelegate<T> listener) {
        AddDelegate(std::make_shared<TypedListener<T>>(std::move(listener), false));
    }
    /// The listener is removed after its first event.
    template <class T>
    void AddListenerOnce(EventDelegate<T> listener) {
        AddDelegate(std::make_shared<TypedListener<T>>(std::move(listener), true));
    }
    /// Leaves a listener of another class registered.
    template <class T>
    void RemoveListener(const EventDelegate<T>& listener) {
        const auto found = Find(TypedListener<T>(listener, false));
        if (found && found->Type == typeid(T)) Remove(found);
    }
    /// Whether the callback is registered, under any class.
    template <class T>
    bool HasListener(const EventDelegate<T>& listener) const {
        return Find(TypedListener<T>(listener, false)) != nullptr;
    }
    /// Adds a listener and returns what removes it: `m_subscriptions.Add(dispatcher->Subscribe<Foo>(Bind(...)))`.
    template <class T>
    [[nodiscard]] Action Subscribe(EventDelegate<T> listener) {
        AddListener<T>(listener);
        return [weak = WeakRef(this), listener] {
            if (auto self = weak.Lock()) self->template RemoveListener<T>(listener);
        };
    }

    /// Calls the listeners that were there when it began.
    void TriggerEvent(const Ref<IEvent>& event);
    /// Keeps the event for `ProcessEvents`; false, and dropped, when its class has no listener.
    bool QueueEvent(Ref<IEvent> event);
    void ProcessEvents();
    void RemoveAll();
    /// Also empties the queue.
    void CleanUp();

    /// Whether `ProcessEvents` stops after `QueueProcessTime` seconds.
    bool LimitQueueProcesing = false;
    float QueueProcessTime = 0;

private:
    struct Listener {
        Listener(const std::type_info& type, bool isOnce) : Type(type), IsOnce(isOnce) {}
        virtual ~Listener() = default;
        virtual void Invoke(const IEvent& event) const = 0;
        /// `other` is the same callback, whichever class either listens to.
        bool Equals(const Listener& other) const {
            if (other.Type == Type) return EqualsSameClass(other);
            const auto *mine = BoundTo(), *theirs = other.BoundTo();
            return mine && theirs && mine->SameMethod(*theirs);
        }
        /// `other` listens to the same class.
        virtual bool EqualsSameClass(const Listener& other) const = 0;
        virtual const BoundMethodIdentity* BoundTo() const = 0;
        virtual bool IsExpired() const = 0;

        std::type_index Type;
        bool IsOnce;
    };

    template <class T>
    struct TypedListener final : Listener {
        TypedListener(EventDelegate<T> callback, bool isOnce)
            : Listener(typeid(T), isOnce), Callback(std::move(callback)) {}
        void Invoke(const IEvent& event) const override { Callback(dynamic_cast<const T&>(event)); }
        bool EqualsSameClass(const Listener& other) const override {
            return static_cast<const TypedListener&>(other).Callback == Callback;
        }
        const BoundMethodIdentity* BoundTo() const override { return Callback.BoundTo(); }
        bool IsExpired() const override { return Callback.IsExpired(); }

        EventDelegate<T> Callback;
    };

    void AddDelegate(std::shared_ptr<Listener> listener);
    std::shared_ptr<Listener> Find(const Listener& wanted) const;
    void Remove(const std::shared_ptr<Listener>& listener);

    Map<std::type_index, std::vector<std::shared_ptr<Listener>>> m_delegates;
    std::deque<Ref<IEvent>> m_eventQueue;
};

/// How the registry reaches the event dispatcher.
class IEventDispatcherService : public virtual Object {
public:
    virtual Ref<Brask::EventDispatcher> EventDispatcher() const = 0;
};

/// Makes and owns the application's event dispatcher.
class EventDispatcherService final : public IEventDispatcherService {
public:
    Ref<Brask::EventDispatcher> EventDispatcher() const override { return m_eventDispatcher; }

private:
    Ref<Brask::EventDispatcher> m_eventDispatcher = Make<Brask::EventDispatcher>();
};

}  // namespace Brask

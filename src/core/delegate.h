#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "core/object.h"

namespace Brask {

template <class Signature>
class Delegate;

/// The object and method that a delegate binds, apart from the signature it is called with: a method that takes a
/// base class can stand in delegates of several signatures and is still one callback.
class BoundMethodIdentity {
public:
    virtual ~BoundMethodIdentity() = default;
    virtual bool SameMethod(const BoundMethodIdentity& other) const = 0;
};

/// A method of an object, not yet given a signature. See `Bind` and `BindStrong`.
template <class Holder, class Method>
struct BoundMethod {
    Holder Target;
    Method Function;

    bool operator==(const BoundMethod&) const = default;
    auto Lock() const {
        if constexpr (IsRef<Holder>) {
            return Target;
        } else {
            return Target.Lock();
        }
    }
};

template <class Holder, class Method>
struct BoundMethodHolder : BoundMethodIdentity {
    explicit BoundMethodHolder(BoundMethod<Holder, Method> method) : Bound(std::move(method)) {}
    bool SameMethod(const BoundMethodIdentity& other) const override {
        auto* same = dynamic_cast<const BoundMethodHolder*>(&other);
        return same && same->Bound == Bound;
    }

    BoundMethod<Holder, Method> Bound;
};

/// A subscription: it does not keep the object alive, and is skipped once the object is gone.
template <class T, class Member, class Class>
auto Bind(T* object, Member Class::* method) {
    return BoundMethod<WeakRef<T>, Member Class::*>{WeakRef<T>(object), method};
}
template <class T, class Member, class Class>
auto Bind(const Ref<T>& object, Member Class::* method) {
    return Bind(object.Get(), method);
}

/// A completion: it keeps the object alive, like a lambda that captures `Ref(this)`.
template <class T, class Member, class Class>
auto BindStrong(T* object, Member Class::* method) {
    return BoundMethod<Ref<T>, Member Class::*>{Ref<T>(object), method};
}

/// A callback that can be compared, and so removed by naming it again.
///
/// Bound methods are equal by object and method, plain functions by address, and a lambda only to its own copies.
/// Calling an empty delegate, or one whose object is gone, does nothing and gives the default result.
template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}
    template <class Holder, class Method>
        requires std::is_invocable_r_v<R, Method, decltype(std::declval<Holder>().operator->()), Args...>
    Delegate(BoundMethod<Holder, Method> method) : m_callable(new MethodCallable<Holder, Method>(std::move(method))) {}
    template <class F>
        requires(!std::is_same_v<F, Delegate> && std::is_invocable_r_v<R, F&, Args...>)
    Delegate(F function) : m_callable(new FunctionCallable<F>(std::move(function))) {}

    R operator()(Args... args) const {
        auto callable = m_callable;  // The callee may overwrite this delegate.
        return callable ? callable->Invoke(std::forward<Args>(args)...) : R();
    }

    explicit operator bool() const { return m_callable != nullptr; }
    /// True for a bound method whose object is gone.
    bool IsExpired() const { return m_callable && m_callable->IsExpired(); }
    bool operator==(const Delegate& other) const {
        return m_callable == other.m_callable ||
               (m_callable && other.m_callable && m_callable->Equals(*other.m_callable));
    }
    /// What this binds when it is a bound method; null for a function or a lambda.
    const BoundMethodIdentity* BoundTo() const { return m_callable ? m_callable->BoundTo() : nullptr; }

private:
    struct Callable {
        virtual ~Callable() = default;
        virtual R Invoke(Args... args) = 0;
        virtual bool Equals(const Callable& other) const = 0;
        virtual bool IsExpired() const { return false; }
        virtual const BoundMethodIdentity* BoundTo() const { return nullptr; }
    };

    template <class Holder, class Method>
    struct MethodCallable final : Callable, BoundMethodHolder<Holder, Method> {
        using BoundMethodHolder<Holder, Method>::Bound;
        explicit MethodCallable(BoundMethod<Holder, Method> method)
            : BoundMethodHolder<Holder, Method>(std::move(method)) {}
        R Invoke(Args... args) override {
            auto target = Bound.Lock();
            return target ? static_cast<R>((target.Get()->*Bound.Function)(std::forward<Args>(args)...)) : R();
        }
        bool Equals(const Callable& other) const override {
            auto* same = dynamic_cast<const MethodCallable*>(&other);
            return same && same->Bound == Bound;
        }
        bool IsExpired() const override { return !Bound.Target; }
        const BoundMethodIdentity* BoundTo() const override { return this; }
    };

    template <class F>
    struct FunctionCallable final : Callable {
        explicit FunctionCallable(F function) : Function(std::move(function)) {}
        R Invoke(Args... args) override { return static_cast<R>(Function(std::forward<Args>(args)...)); }
        bool Equals([[maybe_unused]] const Callable& other) const override {
            if constexpr (std::is_pointer_v<F>) {
                auto* same = dynamic_cast<const FunctionCallable*>(&other);
                return same && same->Function == Function;
            } else {
                return false;
            }
        }

        F Function;
    };

    std::shared_ptr<Callable> m_callable;
};

using Action = Delegate<void()>;

/// A list of listeners. `Raise` calls those that were there when it began, in order of adding; an exception ends the
/// raise and reaches its caller. A listener may free the event's owner. One thread only.
template <class... Args>
class Event {
public:
    using Listener = Delegate<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Add(Listener listener) {
        if (!listener) return;
        if (!m_state) m_state = std::make_shared<State>();
        auto& listeners = m_state->Edit();
        // Pruning only when the list would grow keeps adding cheap and the list bounded.
        if (listeners.size() == listeners.capacity()) std::erase_if(listeners, std::mem_fn(&Listener::IsExpired));
        listeners.push_back(std::move(listener));
    }
    /// Removes the last equal listener, if there is one.
    void Remove(const Listener& listener) {
        if (m_state) m_state->Remove(listener);
    }
    void Clear() { m_state = nullptr; }
    void operator+=(Listener listener) { Add(std::move(listener)); }
    void operator-=(const Listener& listener) { Remove(listener); }

    void Raise(Args... args) const {
        if (!m_state) return;
        auto snapshot = m_state->Listeners;
        for (const auto& listener : *snapshot) listener(args...);
    }

    /// The listeners that are still alive.
    size_t Count() const {
        if (!m_state) return 0;
        return std::ranges::count_if(*m_state->Listeners, [](const Listener& each) { return !each.IsExpired(); });
    }
    bool HasListeners() const { return Count() > 0; }
    bool Contains(const Listener& listener) const {
        return m_state && std::ranges::find(*m_state->Listeners, listener) != m_state->Listeners->end();
    }

    /// Adds a listener and returns what removes it again, which stays safe to call after the event is gone.
    [[nodiscard]] Action Subscribe(Listener listener) {
        Add(listener);
        return [weak = std::weak_ptr(m_state), listener = std::move(listener)] {
            if (auto state = weak.lock()) state->Remove(listener);
        };
    }

private:
    struct State {
        /// The list, copied first if a raise is walking it.
        std::vector<Listener>& Edit() {
            if (Listeners.use_count() > 1) Listeners = std::make_shared<std::vector<Listener>>(*Listeners);
            return *Listeners;
        }
        void Remove(const Listener& listener) {
            auto& listeners = Edit();
            auto found = std::find(listeners.rbegin(), listeners.rend(), listener);
            if (found == listeners.rend()) return;
            Listener removed = std::move(*found);  // Its captures are released once the list is whole again.
            listeners.erase(std::next(found).base());
        }

        std::shared_ptr<std::vector<Listener>> Listeners = std::make_shared<std::vector<Listener>>();
    };

    std::shared_ptr<State> m_state;
};

/// Remembers what its owner subscribed to, and undoes it all in `Clear`. Its destructor undoes nothing.
class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;

    /// `source` is an `Event`, or anything else with a `Listener` type and a `Subscribe` like its own.
    template <class Source>
    void Add(Source& source, typename Source::Listener listener) {
        Add(source.Subscribe(std::move(listener)));
    }
    /// Any other registration, given as the action that undoes it.
    void Add(Action undo);
    /// Undoes the newest first.
    void Clear();
    bool IsEmpty() const { return m_undo.empty(); }

private:
    std::vector<Action> m_undo;
};

}  // namespace Brask

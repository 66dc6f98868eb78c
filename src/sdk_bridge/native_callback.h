#pragma once

#include <functional>
#include <tuple>

#include "core/engine_log.h"
#include "sdk_bridge/marshal_utility.h"

// How the SDK's answers reach the game. A bridge function runs on the SDK's thread: it takes over everything it was
// handed, finds the object behind the callback data and queues the call for the main thread.

namespace Brask {

/// The callback data for an object, made when it is first asked for, so that a call that fails earlier pins nothing.
/// From then on the SDK's dispose notice is what releases the object.
class Pin {
public:
    explicit Pin(Ref<Object> target) : m_target(std::move(target)) {}

    /// Throws `InvalidOperationError` while the application is not running.
    Tessel::CallbackData Data() const;

    /// The object behind callback data; null when there is none, or no longer.
    static Ref<Object> TargetOf(Tessel::CallbackData data);
    static void RunOnMainThread(Tessel::CallbackData data, Action action);

private:
    Ref<Object> m_target;
    mutable Tessel::CallbackData m_data = nullptr;
};

/// A delegate as an object that can be pinned.
template <class Callback>
class PinnedCallback;

template <class Result, class... Parameters>
class PinnedCallback<Delegate<Result(Parameters...)>> final : public Object {
public:
    using Callback = Delegate<Result(Parameters...)>;

    explicit PinnedCallback(Callback callback) : m_callback(std::move(callback)) {}
    /// No object for an absent callback, whose answers are then dropped.
    static Ref<Object> For(const Callback& callback) { return callback ? Make<PinnedCallback>(callback) : nullptr; }

    const Callback& Get() const { return m_callback; }
    Result Invoke(Parameters... arguments) { return m_callback(arguments...); }

private:
    Callback m_callback;
};

/// The body of a bridge function. No exception may unwind into the SDK: it is logged, and the answer is dropped.
template <class Body>
void ContainErrors(Body&& body) noexcept {
    CatchAndLog("SDK bridge function", body);
}

/// Has the main thread call `action` with the `Target` behind `data`. Another kind of object throws
/// `InvalidCastError`.
template <class Target, class Function>
void Deliver(Tessel::CallbackData data, Function action) {
    if (const auto target = Pin::TargetOf(data).CastTo<Target>(); target.Get()) {
        Pin::RunOnMainThread(data, [target, action = std::move(action)] { action(*target); });
    }
}

/// The bridge function that ends in a call of `Method` on the pinned object. It converts to whichever C callback type
/// an entry takes, and turns each native argument into the method's parameter at the same place.
template <auto Method>
class BridgeFunction;

template <class Target, class... Parameters, void (Target::*Method)(Parameters...)>
class BridgeFunction<Method> {
public:
    template <class... Native>
    using Function = void (*)(Native...);

    template <class... Native>
    operator Function<Native...>() const {
        static_assert(sizeof...(Native) == sizeof...(Parameters) + 1, "The entry calls back with other arguments");
        return &OnAnswer<Native...>;
    }

private:
    template <class... Native>
    static void OnAnswer(Native... native) noexcept {
        ContainErrors([&] { Convert(std::tuple(native...), std::index_sequence_for<Parameters...>()); });
    }

    template <class NativeArguments, size_t... Index>
    static void Convert(const NativeArguments& native, std::index_sequence<Index...>) {
        NativeBatch batch(MarshalType::CallbackParam);
        std::tuple<std::decay_t<Parameters>...> results{
            batch.Take<std::decay_t<Parameters>>(std::get<Index>(native))...};
        batch.Finish();
        Deliver<Target>(std::get<sizeof...(Index)>(native), [results = std::move(results)](Target& target) {
            (target.*Method)(std::get<Index>(results)...);
        });
    }
};

}  // namespace Brask

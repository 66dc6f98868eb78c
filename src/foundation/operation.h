#pragma once

#include "core/delegate.h"
#include "core/enum.h"

namespace Brask {

BRASK_ENUM(OperationErrorCode, Success, Fatal, Network, AssetDbCorrupted, FollowUp, FileRead, RemotePlayerInfo);

/// Why an operation failed. Handlers get it by `Ref`; without a handler a copy is thrown.
class OperationException final : public Error, public Object {
public:
    OperationException(Brask::OperationErrorCode code, std::string_view message, std::exception_ptr cause = nullptr)
        : Error(std::string(message), std::move(cause)), OperationErrorCode(code) {}

    String ToString() const override { return DescribeError(*this); }

    Brask::OperationErrorCode OperationErrorCode;
};

/// An asynchronous step, as whoever drives it sees it.
class IOperation : public virtual Object {
public:
    /// Null unless it failed.
    virtual Ref<OperationException> Exception() const = 0;
    virtual bool IsFinished() const = 0;
    virtual bool Succeeded() const = 0;
    /// Does a frame's work, and tells whether to call again.
    virtual bool Update() = 0;
    virtual void UpdatePriority(int priority, bool allowPriorityDecrease) = 0;
};

/// The part of `Operation<T>` that does not depend on `T`.
class OperationBase : public virtual IOperation {
public:
    Ref<OperationException> Exception() const override { return m_exception; }
    bool IsFinished() const override { return m_outcome != Outcome::Running; }
    bool Succeeded() const override { return m_outcome == Outcome::Succeeded; }
    virtual bool IsCancelled() const { return m_outcome == Outcome::Cancelled; }
    virtual bool IsFinishedSuccessfully() const { return Succeeded(); }
    bool Update() override { return !IsFinished(); }
    void UpdatePriority(int /*priority*/, bool /*allowPriorityDecrease*/) override {}

    // The first of these ends the operation; later ones change nothing.
    void Success();
    /// With no failure handler attached, the exception is thrown to the caller.
    void Failure(OperationErrorCode code, std::string_view message);
    void Failure(Ref<OperationException> exception);
    /// Calls no handler.
    void Cancel();

protected:
    /// For an operation that starts as it is made, before anyone could attach a handler: a failure that finds none is
    /// not thrown, but kept for the handler that comes next.
    void KeepUnhandledFailure(bool keep = true) { m_keepsUnhandledFailure = keep; }
    /// After the handlers were called and dropped.
    virtual void OnCleanUp() {}

    void AddSuccessHandler(Action handler);
    void AddFailureHandler(Action handler);

private:
    enum class Outcome { Running, Succeeded, Failed, Cancelled };

    void End(Outcome outcome, std::vector<Action> handlers);

    Outcome m_outcome = Outcome::Running;
    bool m_keepsUnhandledFailure = false;
    Ref<OperationException> m_exception;
    std::vector<Action> m_onSuccessCallbacks;
    std::vector<Action> m_onFailureCallbacks;
};

/// The handlers of an operation of class `T`.
template <class T>
struct OperationDelegates {
    using OnOperationSuccessDelegate = Delegate<void(const Ref<T>&)>;
    using OnOperationFailureDelegate = Delegate<void(const Ref<T>&, const Ref<OperationException>&)>;
};

/// An asynchronous step that ends once, in success, failure or cancellation. `T` is the deriving class. Attach the
/// handlers before starting it; one that comes after the end is called at once. Main thread only.
template <class T>
class Operation : public OperationBase {
public:
    Ref<T> OnSuccess(typename OperationDelegates<T>::OnOperationSuccessDelegate callback) {
        const auto self = Self();
        AddSuccessHandler([weak = WeakRef(self), callback] { callback(weak.Lock()); });
        return self;
    }
    /// Attached after a cancellation, it is called with a null exception.
    Ref<T> OnFailure(typename OperationDelegates<T>::OnOperationFailureDelegate callback) {
        const auto self = Self();
        AddFailureHandler([weak = WeakRef(self), callback] { callback(weak.Lock(), weak->Exception()); });
        return self;
    }

private:
    Ref<T> Self() { return static_cast<T*>(this); }
};

}  // namespace Brask

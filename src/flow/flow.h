#pragma once

#include "core/delegate.h"
#include "core/enum.h"

namespace Brask {

class IServiceContext;

BRASK_ENUM(StepFinishType, Success, Failed, Skipped, Canceled);

using StepFinishedCallback = Delegate<void(StepFinishType)>;

/// One small piece of asynchronous work in a flow. It may finish inside `Start`, and may be started again. All times
/// are in milliseconds.
class IStep : public virtual IDisposable {
public:
    virtual bool IsRunning() const = 0;
    virtual void Start(StepFinishedCallback finishedCallback) = 0;
    virtual void Reset() = 0;
    virtual void Update(float deltaTime) = 0;
    virtual void Cancel() = 0;
};

/// Steps that run one after another, until one fails or is cancelled. A flow is a step itself, so flows nest.
class IFlow : public virtual IStep {
public:
    virtual void AddStep(Ref<IStep> step) = 0;
    virtual void AddDelay(float delayInMillis) = 0;
    virtual void AddFrameDelay(int frameDelay) = 0;
    /// Whether it is nested in this one, at any depth.
    virtual bool ContainsFlow(const Ref<IFlow>& flow) const = 0;
    virtual void CancelFlow() = 0;
};

/// Holds and advances the running top-level flows. The game state updates it, so flows stand still outside the game.
class IFlowService : public virtual Object {
public:
    virtual void Add(const Ref<IFlow>& flow) = 0;
    /// Takes effect at the next update.
    virtual void Remove(const Ref<IFlow>& flow) = 0;
    /// In seconds.
    virtual void Update(float deltaTime) = 0;
};

class BaseStep : public virtual IStep {
public:
    explicit BaseStep(IServiceContext& services);

    bool IsRunning() const override { return m_isRunning; }
    void Start(StepFinishedCallback finishedCallback) override;
    void Reset() override {}
    void Update(float /*deltaTime*/) override {}
    /// Reports `Canceled`, running or not.
    void Cancel() override { m_finishCallback(StepFinishType::Canceled); }
    void Dispose() override { m_finishCallback = nullptr; }

protected:
    /// Called by `Start`, once the step is running.
    virtual void OnStart() {}
    /// Does nothing unless the step is running.
    virtual void Finish(StepFinishType finishType);
    void Succeed() { Finish(StepFinishType::Success); }
    void Fail() { Finish(StepFinishType::Failed); }
    IServiceContext& Services() const;

private:
    bool m_isRunning = false;
    StepFinishedCallback m_finishCallback;
    WeakRef<IServiceContext> m_services;
};

class Flow final : public BaseStep, public IFlow {
public:
    using BaseStep::BaseStep;

    /// Starts a flow that only waits.
    static Ref<Flow> DelayCall(float delayMilliseconds, StepFinishedCallback finishedCallback,
                               IServiceContext& services);

    /// Adds a new `T`, made from the services and these arguments.
    template <class T, class... Args>
    void Add(Args&&... args) {
        AddStep(Make<T>(Services(), std::forward<Args>(args)...));
    }
    void AddStep(Ref<IStep> step) override { m_steps.push_back(std::move(step)); }
    void AddDelay(float delayInMillis) override;
    void AddFrameDelay(int frameDelay) override;
    bool ContainsFlow(const Ref<IFlow>& flow) const override;
    const std::vector<Ref<IStep>>& Steps() const { return m_steps; }

    /// Ignored while it is running.
    void Start(StepFinishedCallback finishedCallback) override;
    void Update(float deltaTime) override;
    /// The flow ends with `Canceled` when its current step next finishes.
    void Reset() override;
    void CancelFlow() override;

private:
    void Finish(StepFinishType finishType) override;
    void RunNextStep();
    void StepFinished(StepFinishType finishType);

    std::vector<Ref<IStep>> m_steps;
    Ref<IStep> m_currentStep;
    size_t m_stepIndex = 0;
    bool m_reset = false;
};

class FlowService final : public IFlowService {
public:
    void Add(const Ref<IFlow>& flow) override;
    void Remove(const Ref<IFlow>& flow) override;
    void Update(float deltaTime) override;
    bool ContainsFlow(const Ref<IFlow>& flow) const;

private:
    std::vector<Ref<IFlow>> m_flows;
    std::vector<Ref<IFlow>> m_flowsToRemove;
};

class DelayStep final : public BaseStep {
public:
    DelayStep(IServiceContext& services, float delayTimeMilli) : BaseStep(services), m_delay(delayTimeMilli) {}

    void Update(float deltaTime) override;

private:
    void OnStart() override { m_elapsed = 0; }

    float m_delay;
    float m_elapsed = 0;
};

/// Finishes at update number `frameDelay` + 1.
class FrameDelayStep final : public BaseStep {
public:
    FrameDelayStep(IServiceContext& services, int frameDelay) : BaseStep(services), m_frameDelay(frameDelay) {}

    void Update(float deltaTime) override;

private:
    void OnStart() override { m_frameCount = 0; }

    int m_frameDelay;
    int m_frameCount = 0;
};

}  // namespace Brask

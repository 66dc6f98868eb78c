/*
 * Runs lists of steps one after another. Starting a flow registers it with the flow service, which
 * updates it, and the finish callback of one step starts the next, so steps that finish inside
 * their own start run through in one nested call. A failed or cancelled step, or the end of the
 * list, takes the flow off the service and reports to its caller.
 */
#include "flow/flow.h"

#include "core/containers.h"
#include "foundation/service_context.h"

namespace Brask {

BaseStep::BaseStep(IServiceContext& services) : m_services(&services) {}

IServiceContext& BaseStep::Services() const {
    return *m_services.Lock();
}

void BaseStep::Start(StepFinishedCallback finishedCallback) {
    m_finishCallback = std::move(finishedCallback);
    m_isRunning = true;
    OnStart();
}

void BaseStep::Finish(StepFinishType finishType) {
    // The flag falls before the callback runs, so a second finish does nothing and the callback
    // may start the step again.
    if (std::exchange(m_isRunning, false)) m_finishCallback(finishType);
}

Ref<Flow> Flow::DelayCall(float delayMilliseconds, StepFinishedCallback finishedCallback, IServiceContext& services) {
    auto flow = Make<Flow>(services);
    flow->AddDelay(delayMilliseconds);
    flow->Start(std::move(finishedCallback));
    return flow;
}

void Flow::AddDelay(float delayInMillis) {
    Add<DelayStep>(delayInMillis);
}

void Flow::AddFrameDelay(int frameDelay) {
    Add<FrameDelayStep>(frameDelay);
}

bool Flow::ContainsFlow(const Ref<IFlow>& flow) const {
    return std::ranges::any_of(m_steps, [&](const Ref<IStep>& step) {
        const auto nested = step.As<IFlow>();
        return nested && (nested == flow || nested->ContainsFlow(flow));
    });
}

void Flow::Start(StepFinishedCallback finishedCallback) {
    if (IsRunning()) return;
    Services().GetProvider<IFlowService>()->Add(this);
    BaseStep::Start(std::move(finishedCallback));
    m_stepIndex = 0;
    m_reset = false;
    RunNextStep();
}

void Flow::Update(float deltaTime) {
    if (IsRunning()) Ref(m_currentStep)->Update(deltaTime);
}

void Flow::Reset() {
    m_reset = true;
    m_stepIndex = 0;
    if (IsRunning()) m_currentStep->Reset();
}

void Flow::CancelFlow() {
    Ref self(this);
    if (IsRunning()) {
        Ref(m_currentStep)->Cancel();
        for (const auto steps = m_steps; const auto& step : steps) step->Cancel();
    }
    if (!IsRunning()) Services().GetProvider<IFlowService>()->Remove(this);
}

void Flow::Finish(StepFinishType finishType) {
    Ref self(this);
    // Before the callback, which may start this flow again.
    Services().GetProvider<IFlowService>()->Remove(this);
    BaseStep::Finish(finishType);
}

void Flow::RunNextStep() {
    if (m_stepIndex >= m_steps.size()) return Succeed();
    // The index moves on before the step starts, because a step that finishes inside `Start` comes
    // back here before that call returns.
    const Ref<IStep> step = m_currentStep = m_steps[m_stepIndex++];
    step->Start(Bind(this, &Flow::StepFinished));
}

void Flow::StepFinished(StepFinishType finishType) {
    if (!IsRunning()) return;
    if (m_reset) return Finish(StepFinishType::Canceled);
    // `Skipped` goes on to the next step, as `Success` does.
    if (finishType == StepFinishType::Failed || finishType == StepFinishType::Canceled) return Finish(finishType);
    RunNextStep();
}

void FlowService::Add(const Ref<IFlow>& flow) {
    // A flow started again before the next update is still queued for removal, and without this it
    // would be taken off while it runs.
    std::erase(m_flowsToRemove, flow);
    // A nested flow is left out, since its parent already updates it as a step.
    if (!ContainsFlow(flow)) m_flows.push_back(flow);
}

void FlowService::Remove(const Ref<IFlow>& flow) {
    if (Contains(m_flows, flow)) m_flowsToRemove.push_back(flow);
}

bool FlowService::ContainsFlow(const Ref<IFlow>& flow) const {
    return std::ranges::any_of(m_flows,
                               [&](const Ref<IFlow>& each) { return each == flow || each->ContainsFlow(flow); });
}

void FlowService::Update(float deltaTime) {
    for (const auto& flow : std::exchange(m_flowsToRemove, {})) RemoveFirst(m_flows, flow);
    // Walked by index because an update may append flows, which could invalidate iterators.
    // Seconds become milliseconds here: 0.02 reaches the flows as 20.
    for (size_t i = 0; i < m_flows.size(); ++i) Ref(m_flows[i])->Update(deltaTime * 1000);
}

void DelayStep::Update(float deltaTime) {
    m_elapsed += deltaTime;
    if (m_elapsed >= m_delay) Succeed();
}

void FrameDelayStep::Update(float) {
    // The count is compared before it grows: with a delay of 2 it reads 0, 1 and 2, so the third
    // update succeeds.
    if (m_frameCount++ >= m_frameDelay) Succeed();
}

}  // namespace Brask

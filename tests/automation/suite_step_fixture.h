#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "automation/helpers/brask_test_helper.h"
#include "automation/register_types.h"
#include "processors/processor_fixture.h"
#include "support/game/taf_test_thread.h"
#include "taf/engine_proxy.h"
#include "taf/taf_core.h"

namespace Brask::Automation {

/// The game's side of the test automation over the processors' store, for tests that run a suite's steps: the
/// automation is connected to the framework, its helpers reach the store's services, and what the framework logs is
/// kept, from either thread.
class SuiteStepFixture : public ProcessorFixture {
protected:
    SuiteStepFixture() {
        ConnectAutomationToFramework();
        Taf::EngineProxy::Instantiate();
        BraskTestHelper::SetServices(Services);
        Taf::TAFCore::AddLogListener(m_listener);
    }
    ~SuiteStepFixture() override {
        Taf::TAFCore::RemoveLogListener(m_listener);
        BraskTestHelper::SetServices(nullptr);
    }

    /// Runs a suite's step on the test thread, with `frame` after each frame of the game side; gives its failure.
    std::string Failure(const std::function<void()>& step, const std::function<void()>& frame = [] {}) {
        const auto failure = Taf::RunOnTestThread(step, [&] {
            StepFrames(1);
            frame();
        });
        return failure ? Taf::TAFCore::FormatTestResultDescription(failure).Str() : std::string();
    }

    /// The lines logged so far that start with `start`.
    std::vector<std::string> LoggedLines(std::string_view start) const {
        std::vector<std::string> found;
        std::scoped_lock lock(m_lines->Mutex);
        for (const auto& line : m_lines->All) {
            if (line.starts_with(start)) found.push_back(line);
        }
        return found;
    }
    /// Whether a line logged so far holds `text`; safe to ask while the test thread logs.
    bool HasLogged(std::string_view text) const {
        std::scoped_lock lock(m_lines->Mutex);
        for (const auto& line : m_lines->All) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    void ForgetLog() {
        std::scoped_lock lock(m_lines->Mutex);
        m_lines->All.clear();
    }

private:
    struct Recorded {
        mutable std::mutex Mutex;
        std::vector<std::string> All;
    };
    std::shared_ptr<Recorded> m_lines = std::make_shared<Recorded>();
    Taf::TAFCore::LogListener m_listener = [lines = m_lines](Taf::LogLevel, const String& text) {
        std::scoped_lock lock(lines->Mutex);
        lines->All.push_back(text.Str());
    };
};

}  // namespace Brask::Automation

#include "core/global.h"

#include <vector>

namespace Brask {
namespace {

std::vector<void (*)()>& TearDowns() {
    static std::vector<void (*)()> tearDowns;
    return tearDowns;
}

}  // namespace

std::recursive_mutex& Detail::GlobalsMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

void Detail::AddGlobal(void (*tearDown)()) {
    TearDowns().push_back(tearDown);
}

void TearDownGlobals() {
    // Unlocked while one is freed: it may join a thread that is making another, which is then freed in its turn.
    std::unique_lock lock(Detail::GlobalsMutex());
    while (!TearDowns().empty()) {
        auto tearDown = TearDowns().back();
        TearDowns().pop_back();
        lock.unlock();
        tearDown();
        lock.lock();
    }
}

}  // namespace Brask

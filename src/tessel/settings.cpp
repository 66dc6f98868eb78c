#include "tessel/settings.h"

#include <mutex>

namespace Brask::Tessel {
namespace {

std::mutex settingsLock;

Settings& Stored() {
    static auto* settings = new Settings();  // Never destroyed: the worker may read it as the process ends.
    return *settings;
}

}  // namespace

Settings Settings::Current() {
    std::scoped_lock lock(settingsLock);
    return Stored();
}

void Settings::Set(Settings settings) {
    std::scoped_lock lock(settingsLock);
    Stored() = std::move(settings);
}

}  // namespace Brask::Tessel

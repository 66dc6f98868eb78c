#include "engine/platform/driver_leak_guard.h"

#if __has_feature(address_sanitizer)
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>

#include <string>
#include <vector>
#endif

namespace Brask::Engine {

#if __has_feature(address_sanitizer)

DriverLeakGuard::DriverLeakGuard() {
    __lsan_disable();
}

DriverLeakGuard::~DriverLeakGuard() {
    // What the driver allocates later hangs from its static variables, which the checker sees only if it stays loaded.
    std::vector<std::string> libraries;
    const auto collect = [](dl_phdr_info* library, size_t, void* list) {
        static_cast<std::vector<std::string>*>(list)->emplace_back(library->dlpi_name);
        return 0;
    };
    dl_iterate_phdr(collect, &libraries);
    for (const auto& library : libraries) dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    __lsan_enable();
}

#else

DriverLeakGuard::DriverLeakGuard() = default;
DriverLeakGuard::~DriverLeakGuard() = default;

#endif

}  // namespace Brask::Engine

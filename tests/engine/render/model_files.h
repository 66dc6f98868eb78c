#pragma once

#include <unistd.h>

#include "core/files.h"

namespace Brask::Engine {

/// A file of the test models beside this header. The compiler may have been given this header's path relative to the
/// build folder, which is the parent of the folder that holds the test program.
inline Path TestModelFile(std::string_view name) {
    Path here = Path(__FILE__).parent_path();
    if (here.is_relative()) {
        char program[4096] = "";
        const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
        if (length > 0)
            here = Path(std::string(program, static_cast<size_t>(length))).parent_path().parent_path() / here;
    }
    return here / "models" / name;
}

inline Bytes ReadTestModel(std::string_view name) {
    return ReadFile(TestModelFile(name));
}

}  // namespace Brask::Engine

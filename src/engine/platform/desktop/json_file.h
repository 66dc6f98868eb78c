#pragma once

#include "core/engine_log.h"
#include "core/files.h"
#include "core/json.h"

namespace Brask::Engine {

/// The value stored in a file. A missing file gives an empty value, and so does a damaged one, which is logged.
template <class T>
T LoadJsonFile(const Path& file) {
    try {
        return FileExists(file) ? FromJson<T>(ParseJson(ReadTextFile(file))) : T();
    } catch (const Error& error) {
        EngineLog::Warning(fmt::format("Ignoring {}: {}", file.string(), error.Message()));
        return T();
    }
}

/// Replaces the file as a whole; a failure is logged.
template <class T>
bool SaveJsonFile(const Path& file, const T& value) {
    return CatchAndLog("saving " + file.string(), [&] {
        WriteFile(file, PrintJson(ToJson(value), JsonStyle::Indented).View(), FileAccess::OwnerOnly);
    });
}

}  // namespace Brask::Engine

#pragma once

namespace Brask {

/// A marker file that exists exactly while the game is in the foreground, so that finding it at start-up means that
/// the last run ended abnormally.
class CrashSentinal {
public:
    static constexpr const char* SENTINAL_CONFIG_FILE = "sentinal.config";

    CrashSentinal() = delete;

    /// Looks for the file, then writes it.
    static void CheckIfCrashDetected();
    static bool HasCrashed();
    static void MarkSentinal();
    static void ClearSentinal();
};

}  // namespace Brask

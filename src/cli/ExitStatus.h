// The exit statuses of the launcher and of the commands, each defined here once. The help texts
// and the manual page tell which command gives which.
#pragma once

namespace cli {

inline constexpr int kSuccess = 0;
// A library could not be read or is damaged, a file was not written, a refusal, a write error.
inline constexpr int kFailure = 1;
// A usage error, or bad launcher options.
inline constexpr int kUsage = 2;
// The launcher's key script ran out before the program ended.
inline constexpr int kScriptEnded = 3;
// salvage could save nothing of the damaged library (and wrote nothing).
inline constexpr int kNothingSaved = 3;
// A conflict worth retrying: the library was changed or locked by another program (EX_TEMPFAIL).
inline constexpr int kTryAgain = 75;

// In a table of exit statuses: 128 + the number of the signal that ended the run.
inline constexpr int kSignalled = 128;

// The status of a run that signal `number` ended.
constexpr int signalled(int number) {
    return kSignalled + number;
}

}  // namespace cli

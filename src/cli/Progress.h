// A one-line progress indication on standard error for work that may run long: done/total and
// the current file. It is shown only where standard error is a terminal, --quiet was not given,
// and the work has run past half a second; it is redrawn at most ten times a second, erased
// before an error is told, and erased at the end.
//
//   Progress progress(run, "extract", blocks.size(), true);
//   for (size_t i = 0; i < blocks.size(); ++i) {
//       progress.at(i, path);  // unit i (from 0) begins, on `path`
//       ...
//   }
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

struct Run;

class Progress {
  public:
    // `word`, the command's, leads the line; `total` units of work. A command whose output goes
    // on while it works (`printsAsItGoes`) shows none where standard output is a terminal as
    // well, for the output itself shows how far it is and the two would mix.
    Progress(const Run& run, std::string_view word, size_t total, bool printsAsItGoes);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // The number of units, for work whose count is known only once it has begun; the time it
    // has run is counted from the start all the same.
    void setTotal(size_t total) { total_ = total; }
    // Unit `done` (from 0) begins, on `current`, a path printed as paths are.
    void at(size_t done, std::string_view current);
    // Takes the line away, until the next at().
    void erase();

  private:
    using Clock = std::chrono::steady_clock;

    const Run& run_;
    std::string word_;
    size_t total_;
    bool allowed_;
    Clock::time_point start_;
    Clock::time_point drawn_{};
    size_t shownWidth_ = 0;  // columns of the line on the terminal, 0 when none is
};

}  // namespace cli

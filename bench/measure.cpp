// Runs a command several times and reports its wall time (median, least, most) and the peak
// memory of its process, read from the kernel's resource usage of each finished run.
//
//   measure [--runs N] [--name TEXT] [--max-rss-mib M] [--before SHELL-COMMAND]
//           [--result FILE] [--status S] [--quiet] -- COMMAND [ARGUMENT]...
//
// --before runs (untimed, with sh -c) before each run, to put back files a run changes.
// --result writes "MEDIAN_SECONDS PEAK_KIB" to FILE, for a step that compares two commands.
// --status is the exit status every run must end with (0 by default): a refusal can be measured.
// --quiet sends the command's standard output and error to /dev/null.
// The exit status is 0 when every run ended with its status and the peak stayed within the limit.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Settings {
    int runs = 11;
    int status = 0;
    bool quiet = false;
    std::string name = "run";
    std::optional<double> maxRssMib;
    std::optional<std::string> before;
    std::optional<std::string> resultFile;
    std::vector<std::string> command;
};

struct Run {
    double seconds = 0;
    long peakKib = 0;
    int status = -1;  // exit status; 128 + n after signal n
};

std::optional<Run> runOnce(const std::vector<std::string>& command, bool quiet = false) {
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) dup2(null, STDIN_FILENO);
        if (null >= 0 && quiet) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKib = usage.ru_maxrss;  // KiB on Linux
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

bool parse(int argc, char** argv, Settings& settings) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (argument == "--quiet") {
            settings.quiet = true;
            continue;
        }
        if (argument == "--") {
            settings.command.assign(arguments.begin() + static_cast<long>(i) + 1, arguments.end());
            return !settings.command.empty();
        }
        if (i + 1 >= arguments.size()) return false;
        std::string_view value = arguments[++i];
        if (argument == "--runs") {
            auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), settings.runs);
            if (error != std::errc{} || settings.runs < 1) return false;
        } else if (argument == "--name") {
            settings.name = value;
        } else if (argument == "--max-rss-mib") {
            double limit = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), limit);
            if (error != std::errc{} || limit <= 0) return false;
            settings.maxRssMib = limit;
        } else if (argument == "--status") {
            auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), settings.status);
            if (error != std::errc{}) return false;
        } else if (argument == "--before") {
            settings.before = std::string(value);
        } else if (argument == "--result") {
            settings.resultFile = std::string(value);
        } else {
            return false;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse(argc, argv, settings)) {
        std::cerr << "usage: measure [--runs N] [--name TEXT] [--max-rss-mib M] "
                     "[--before SHELL-COMMAND] [--result FILE] [--status S] [--quiet] -- "
                     "COMMAND [ARGUMENT]...\n";
        return 2;
    }
    std::vector<double> times;
    long peakKib = 0;
    for (int i = 0; i < settings.runs; ++i) {
        if (settings.before) {
            std::optional<Run> setup = runOnce({"sh", "-c", *settings.before});
            if (!setup || setup->status != 0) {
                std::cerr << settings.name << ": the --before command failed\n";
                return 1;
            }
        }
        std::optional<Run> run = runOnce(settings.command, settings.quiet);
        if (!run || run->status != settings.status) {
            std::cerr << settings.name << ": run " << i + 1 << " ended with status "
                      << (run ? run->status : -1) << "\n";
            return 1;
        }
        times.push_back(run->seconds);
        peakKib = std::max(peakKib, run->peakKib);
    }
    std::sort(times.begin(), times.end());
    double median = times.size() % 2 == 1
                        ? times[times.size() / 2]
                        : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    double peakMib = static_cast<double>(peakKib) / 1024.0;

    char line[256];
    std::snprintf(line, sizeof line,
                  "%s: median %.2f ms (least %.2f, most %.2f) over %d runs; peak memory %.2f MiB",
                  settings.name.c_str(), median * 1e3, times.front() * 1e3, times.back() * 1e3,
                  settings.runs, peakMib);
    std::cout << line;
    bool pass = true;
    if (settings.maxRssMib) {
        pass = peakMib < *settings.maxRssMib;
        std::snprintf(line, sizeof line, "  %s (limit %.0f MiB)", pass ? "PASS" : "FAIL",
                      *settings.maxRssMib);
        std::cout << line;
    }
    std::cout << '\n';
    if (settings.resultFile) {
        std::ofstream out(*settings.resultFile);
        out << median << ' ' << peakKib << '\n';
        if (!out) {
            std::cerr << settings.name << ": cannot write " << *settings.resultFile << '\n';
            return 1;
        }
    }
    return pass ? 0 : 1;
}

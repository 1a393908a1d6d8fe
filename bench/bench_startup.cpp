// Start-up time and peak memory of the program against a bare Qt window.
//
//   bench_startup <velmorquin> <bench_bare_window> [runs]
//
// Each run starts the program afresh, in a new empty folder of its own (so that there
// is no settings file) and measures from the start of the process to its end. Both
// programs end as soon as their main window has been painted; the program is told so,
// and to skip the splash's fixed one-second hold, by VELMORQUIN_STARTUP_BENCH. The
// platform is whatever QT_QPA_PLATFORM and DISPLAY say. Peak memory is the largest
// resident size the kernel reports for one run (wait4).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Run
{
    double ms = 0;
    long maxRssKb = 0;
    int status = 0;
};

Run runOnce(const std::filesystem::path &program)
{
    char *argv[] = { const_cast<char *>(program.c_str()), nullptr };
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Run run;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        run.status = -1;
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    run.maxRssKb = usage.ru_maxrss;
    run.status = status;
    return run;
}

struct Summary
{
    double median = 0;
    double best = 0;
    long maxRssKb = 0;
    bool ok = true;
};

Summary measure(const std::filesystem::path &source, int runs)
{
    // A copy in a folder of its own: the program looks for its settings file beside itself.
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("velmorquin-bench-" + std::to_string(getpid()) + "-" + source.filename().string());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / source.filename();
    std::filesystem::copy_file(source, program);

    Summary summary;
    std::vector<double> times;
    runOnce(program); // warms the page cache and fontconfig's cache
    for (int i = 0; i < runs; ++i) {
        // Nothing may be left over from the run before.
        std::filesystem::remove(folder / "velmorquin.ini");
        const Run run = runOnce(program);
        if (run.status != 0) {
            std::fprintf(stderr, "%s: run %d ended with status %d\n", source.c_str(), i, run.status);
            summary.ok = false;
        }
        times.push_back(run.ms);
        summary.maxRssKb = std::max(summary.maxRssKb, run.maxRssKb);
    }
    std::filesystem::remove_all(folder);
    std::sort(times.begin(), times.end());
    summary.median = times[times.size() / 2];
    summary.best = times.front();
    return summary;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <velmorquin> <bench_bare_window> [runs]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 21;
    setenv("VELMORQUIN_STARTUP_BENCH", "1", 1);
    const char *platform = std::getenv("QT_QPA_PLATFORM");

    const Summary program = measure(std::filesystem::absolute(argv[1]), runs);
    const Summary bare = measure(std::filesystem::absolute(argv[2]), runs);
    if (!program.ok || !bare.ok)
        return 1;

    std::printf("platform %s, %d runs each, median (best)\n", platform ? platform : "(default)", runs);
    std::printf("  velmorquin   %7.1f ms (%6.1f)  peak %6.1f MB\n", program.median, program.best,
        program.maxRssKb / 1024.0);
    std::printf(
        "  bare window  %7.1f ms (%6.1f)  peak %6.1f MB\n", bare.median, bare.best, bare.maxRssKb / 1024.0);
    std::printf("  ratio        %7.2f\n", program.median / bare.median);
    return 0;
}

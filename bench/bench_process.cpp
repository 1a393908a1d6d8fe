// Times whole processes: the median and best wall time of a command over many runs,
// and its peak memory.
//
//   bench_process RUNS COMMAND [ARGS...]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_process RUNS COMMAND [ARGS...]\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<double> times;
    long peakKb = 0;
    // One run first, to warm the file and font caches.
    for (int i = -1; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
            std::perror("posix_spawnp");
            return 1;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const double ms
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "bench_process: %s failed\n", argv[2]);
            return 1;
        }
        if (i >= 0) {
            times.push_back(ms);
            peakKb = std::max(peakKb, usage.ru_maxrss);
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("median %.1f ms, best %.1f ms, peak %.1f MiB, %d runs\n", times[times.size() / 2],
        times.front(), peakKb / 1024.0, runs);
    return 0;
}

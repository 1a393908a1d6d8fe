// Start-up time and peak memory of the program as it ships, against a bare Qt window,
// both seen from outside through the X server.
//
//   bench_startup <velmorquin> <bench_bare_window> [runs]
//
// Needs DISPLAY: an X server with the DAMAGE extension and no window manager (Xvfb, as
// bench/startup_xvfb.sh starts it). Each run starts the program afresh, in a new empty
// folder of its own (so that there is no settings file), and measures from the start
// of the process to the first drawing into its main window that the X server reports.
// The process is then ended. The splash's fixed hold, which keeps the main window back,
// is taken off the program's time; whatever the hold overran by stays in it. Peak
// memory is the largest resident size the kernel reports for one run (wait4).

#include "shell/splashhold.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// A program runs this long at most before its run counts as failed.
constexpr std::chrono::seconds kRunLimit{ 20 };

struct Subject
{
    std::filesystem::path source;
    std::string mainTitle; // the main window's title, as the program sets it
    Ms hold{ 0 }; // what the program waits on purpose before showing its main window
};

struct Run
{
    double ms = 0;
    long maxRssKb = 0;
    bool ok = false;
};

class Display
{
public:
    bool open()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c)) {
            std::fprintf(stderr, "bench_startup: cannot reach the X server (DISPLAY)\n");
            return false;
        }
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_c, &xcb_damage_id);
        if (!damage || !damage->present) {
            std::fprintf(stderr, "bench_startup: the X server has no DAMAGE extension\n");
            return false;
        }
        m_damageEvent = damage->first_event;
        free(xcb_damage_query_version_reply(m_c, xcb_damage_query_version(m_c, 1, 1), nullptr));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        m_name = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
        xcb_flush(m_c);
        return true;
    }

    ~Display()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    // Waits for the first drawing into a top-level window titled `title` and returns
    // when it arrived; nothing when `pid` ends first or the limit passes.
    std::optional<Clock::time_point> firstPaint(const std::string &title, pid_t pid)
    {
        const auto deadline = Clock::now() + kRunLimit;
        pollfd fd{ xcb_get_file_descriptor(m_c), POLLIN, 0 };
        bool ended = false;
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                const auto at = Clock::now();
                const std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(event, &free);
                const int type = event->response_type & 0x7F;
                if (type == XCB_CREATE_NOTIFY) {
                    // Watched from its creation, so that no drawing after the map is missed.
                    const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                    if (created->parent == m_root) {
                        xcb_damage_create(
                            m_c, xcb_generate_id(m_c), created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                        xcb_flush(m_c);
                    }
                } else if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
                    const auto *damaged = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                    if (titleOf(damaged->drawable) == title)
                        return at;
                }
            }
            if (xcb_connection_has_error(m_c) || ended) {
                if (ended)
                    std::fprintf(stderr, "bench_startup: the program ended before it painted\n");
                return std::nullopt;
            }
            // Looked at without reaping it, so that its pid stays ours to end; what it
            // drew before it ended is still read once more above.
            siginfo_t info{};
            ended = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
            if (!ended)
                poll(&fd, 1, 100);
        }
        return std::nullopt;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply
            = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    }

    std::string titleOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply
            = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, m_name, m_utf8, 0, 1024), nullptr);
        std::string title;
        if (reply) {
            title.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                size_t(xcb_get_property_value_length(reply)));
            free(reply);
        }
        return title;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    int m_damageEvent = 0;
    xcb_atom_t m_name = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
};

Run runOnce(Display &display, const std::filesystem::path &program, const Subject &subject)
{
    char *argv[] = { const_cast<char *>(program.c_str()), nullptr };
    Run run;
    const auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return run;
    const std::optional<Clock::time_point> painted = display.firstPaint(subject.mainTitle, pid);
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!painted)
        return run;
    run.ms = (Ms(*painted - t0) - subject.hold).count();
    run.maxRssKb = usage.ru_maxrss;
    run.ok = true;
    return run;
}

struct Summary
{
    double median = 0;
    double best = 0;
    long maxRssKb = 0;
    bool ok = true;
};

Summary measure(Display &display, const Subject &subject, int runs)
{
    // A copy in a folder of its own: the program looks for its settings file beside itself.
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("velmorquin-bench-" + std::to_string(getpid()) + "-" + subject.source.filename().string());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / subject.source.filename();
    std::filesystem::copy_file(subject.source, program);

    Summary summary;
    std::vector<double> times;
    runOnce(display, program, subject); // warms the page cache and fontconfig's cache
    for (int i = 0; i < runs; ++i) {
        // A killed program writes no settings file, but nothing may be left over anyway.
        std::filesystem::remove(folder / "velmorquin.ini");
        const Run run = runOnce(display, program, subject);
        if (!run.ok) {
            std::fprintf(stderr, "%s: run %d showed no painted main window\n", subject.source.c_str(), i);
            summary.ok = false;
            break;
        }
        times.push_back(run.ms);
        summary.maxRssKb = std::max(summary.maxRssKb, run.maxRssKb);
    }
    std::filesystem::remove_all(folder);
    if (times.empty())
        return summary;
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
    Display display;
    if (!display.open())
        return 1;

    const Subject velmorquin{ std::filesystem::absolute(argv[1]), "Velmorquin(年間管理情報)",
        Ms(velmorquin::kSplashHold) };
    const Subject bare{ std::filesystem::absolute(argv[2]), "bare window" };
    const Summary program = measure(display, velmorquin, runs);
    const Summary yardstick = measure(display, bare, runs);
    if (!program.ok || !yardstick.ok)
        return 1;

    std::printf("to the first paint of the main window, %d runs each, median (best)\n", runs);
    std::printf("  velmorquin   %7.1f ms (%6.1f)  peak %6.1f MB  (splash hold of %.0f ms taken off)\n",
        program.median, program.best, program.maxRssKb / 1024.0, velmorquin.hold.count());
    std::printf("  bare window  %7.1f ms (%6.1f)  peak %6.1f MB\n", yardstick.median, yardstick.best,
        yardstick.maxRssKb / 1024.0);
    std::printf("  ratio        %7.2f\n", program.median / yardstick.median);
    return 0;
}

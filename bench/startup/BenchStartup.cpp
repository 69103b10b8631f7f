// Start-up benchmark: the time from exec to a painted window, for several programs in turns.
// It watches the whole screen through the X DAMAGE extension: "first paint" is the first
// drawing after the exec, "painted" the last drawing before the screen stays still for the
// quiet time (the window is complete then). Run it on an X server of its own (run.sh starts
// Xvfb with a window manager), where nothing else draws. Drawings that repeat the area of the
// one before (an animation) do not count.
//
// usage: bench_startup [-v] [-n RUNS] [-q QUIET_MS] [-t TIMEOUT_S] LABEL=COMMAND...
//        bench_startup --frames SECONDS MIN_PIXELS
//   --frames counts the drawings of at least MIN_PIXELS for SECONDS and prints "frames=N" (the
//   pictures a video player shows, for playback_cost.py)
//   -v prints the time, area and box of every drawing (to see what a program draws late)
//   COMMAND runs through /bin/sh; the runs take turns (A B C A B C ...). Each ratio is taken
//   pair by pair against the last command, or against the one named after "~" in the label
//   (LABEL~ANCHOR=COMMAND), and the median is printed.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Program {
    std::string label, command, anchor;
    std::vector<double> first, painted;
};

struct DamageWatch {
    Display* dpy = nullptr;
    int damageEvent = 0;
    Damage damage = 0;

    bool Open() {
        dpy = XOpenDisplay(nullptr);
        if (!dpy) return false;
        int error;
        if (!XDamageQueryExtension(dpy, &damageEvent, &error)) return false;
        damage = XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportNonEmpty);
        parts = XFixesCreateRegion(dpy, nullptr, 0);
        XSync(dpy, False);
        return true;
    }
    XserverRegion parts = 0;
    // The area of the last drawing taken, and the box around it.
    long area = 0;
    XRectangle box{};

    // Waits up to ms for drawing; true when some came (and was taken).
    bool WaitForDrawing(int ms) {
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            while (XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                if (ev.type == damageEvent + XDamageNotify) {
                    XDamageSubtract(dpy, damage, None, parts);
                    int n = 0;
                    XRectangle* rects = XFixesFetchRegion(dpy, parts, &n);
                    area = 0;
                    box = {};
                    for (int i = 0; i < n; ++i) {
                        area += static_cast<long>(rects[i].width) * rects[i].height;
                        const int x1 = std::max(box.x + box.width, rects[i].x + rects[i].width);
                        const int y1 = std::max(box.y + box.height, rects[i].y + rects[i].height);
                        if (i == 0) box = {rects[i].x, rects[i].y, 0, 0};
                        box.x = std::min<int>(box.x, rects[i].x);
                        box.y = std::min<int>(box.y, rects[i].y);
                        box.width = static_cast<unsigned short>(x1 - box.x);
                        box.height = static_cast<unsigned short>(y1 - box.y);
                    }
                    if (rects) XFree(rects);
                    return true;
                }
            }
            int left = static_cast<int>(Ms(Clock::now(), until));
            if (left <= 0) return false;
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, left);
        }
    }
    // Until nothing has drawn for ms (bounded by limitMs).
    void Settle(int ms, int limitMs) {
        auto limit = Clock::now() + std::chrono::milliseconds(limitMs);
        while (WaitForDrawing(ms) && Clock::now() < limit) {}
    }
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Stop(pid_t pid) {
    kill(-pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(20000);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
}  // namespace

int CountFrames(int seconds, long minPixels) {
    DamageWatch screen;
    if (!screen.Open()) {
        std::fprintf(stderr, "no display with the DAMAGE extension\n");
        return 1;
    }
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    long frames = 0;
    for (int left; (left = static_cast<int>(Ms(Clock::now(), until))) > 0;)
        if (screen.WaitForDrawing(left) && screen.area >= minPixels) ++frames;
    std::printf("frames=%ld\n", frames);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--frames") return CountFrames(std::atoi(argv[2]), std::atol(argv[3]));
    int runs = 7, quietMs = 500, timeoutS = 20;
    bool verbose = false;
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-v") {
            verbose = true;
        } else if ((a == "-n" || a == "-q" || a == "-t") && i + 1 < argc) {
            int v = std::atoi(argv[++i]);
            (a == "-n" ? runs : a == "-q" ? quietMs : timeoutS) = v;
        } else if (a.find('=') != std::string::npos && a[0] != '-') {
            std::string label = a.substr(0, a.find('=')), anchor;
            if (label.find('~') != std::string::npos) {
                anchor = label.substr(label.find('~') + 1);
                label.resize(label.find('~'));
            }
            programs.push_back({label, a.substr(a.find('=') + 1), anchor, {}, {}});
        } else {
            std::fprintf(stderr, "usage: bench_startup [-v] [-n RUNS] [-q QUIET_MS] [-t TIMEOUT_S] LABEL=COMMAND...\n");
            return 2;
        }
    }
    if (programs.empty() || runs < 1 || quietMs < 50 || timeoutS < 1) {
        std::fprintf(stderr, "usage: bench_startup [-v] [-n RUNS] [-q QUIET_MS] [-t TIMEOUT_S] LABEL=COMMAND...\n");
        return 2;
    }
    DamageWatch screen;
    if (!screen.Open()) {
        std::fprintf(stderr, "bench_startup needs an X display with the DAMAGE extension (DISPLAY=%s)\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    // One warm-up round (page cache, first-start files), then the counted rounds.
    for (int round = -1; round < runs; ++round) {
        for (Program& p : programs) {
            screen.Settle(300, 5000);
            auto t0 = Clock::now();
            pid_t pid = fork();
            if (pid == 0) {
                setpgid(0, 0);
                execl("/bin/sh", "sh", "-c", ("exec " + p.command).c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid < 0) {
                std::perror("fork");
                return 1;
            }
            // A drawing of the same area as the one before is a frame of an animation (VLC
            // animates a part of its window): it does not make the window any more painted.
            Clock::time_point first{}, last{};
            auto limit = t0 + std::chrono::seconds(timeoutS);
            bool any = false;
            long lastArea = -1;
            while (Clock::now() < limit) {
                int wait = any ? std::max(1, quietMs - static_cast<int>(Ms(last, Clock::now()))) : 100;
                if (screen.WaitForDrawing(wait)) {
                    auto now = Clock::now();
                    bool repeat = screen.area == lastArea;
                    lastArea = screen.area;
                    if (verbose)
                        std::fprintf(stderr, "%s: drawing at %.0f ms, %ld pixels in %dx%d+%d+%d%s\n", p.label.c_str(),
                                     Ms(t0, now), screen.area, screen.box.width, screen.box.height, screen.box.x,
                                     screen.box.y, repeat ? " (repeat)" : "");
                    if (repeat) continue;
                    last = now;
                    if (!any) first = last;
                    any = true;
                } else if (any) {
                    break;  // nothing new for the quiet time: painted
                } else if (waitpid(pid, nullptr, WNOHANG) == pid) {
                    pid = 0;
                    break;
                }
            }
            if (pid) Stop(pid);
            if (!any) {
                std::fprintf(stderr, "%s: nothing was drawn within %d s\n", p.label.c_str(), timeoutS);
                return 1;
            }
            if (round >= 0) {
                p.first.push_back(Ms(t0, first));
                p.painted.push_back(Ms(t0, last));
            }
        }
    }
    std::printf("%d runs each, in turns; quiet time %d ms; medians\n", runs, quietMs);
    std::printf("%-28s %12s %12s %14s\n", "program", "first paint", "painted", "painted ratio");
    for (const Program& p : programs) {
        const Program* anchor = &programs.back();
        for (const Program& q : programs)
            if (q.label == p.anchor) anchor = &q;
        std::vector<double> ratios;
        for (size_t i = 0; i < p.painted.size(); ++i) ratios.push_back(p.painted[i] / anchor->painted[i]);
        std::printf("%-28s %9.0f ms %9.0f ms %8.2f (against %s)\n", p.label.c_str(), Median(p.first), Median(p.painted),
                    Median(ratios), anchor->label.c_str());
    }
    return 0;
}

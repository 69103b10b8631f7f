#!/usr/bin/env python3
"""CPU and peak memory of playing a generated 1080p H.264/AAC file for 20 s into a 1280x720
picture, once with 8-bit 4:2:0 pictures and once with 10-bit 4:4:4 ones: the Korvo program
(`korvo FILE`, its default video path, in its main window laid out so that the video pane shows
the picture at 1280x720) against `cvlc --vout=x11` and `mpv --vo=x11` in the same run. Every
player decodes the sound too, into an output that discards it in real time (Korvo's fakesink,
VLC's adummy, mpv's null). Goal: CPU <= VLC's, peak memory <= 1.0 x VLC's. The players run in
turn, RUNS rounds (default 5), each round in another order; the medians and the median of the
per-round ratios are printed, with the pictures each showed per second (counted on the screen
through X DAMAGE by bench_startup --frames): a player that drops pictures would look cheap.

VLC and mpv are installed with apt-get when missing (as root). Needs a display that lets other
users in (VLC will not run as root, so under root it runs as nobody), e.g.
`Xvfb :77 -ac -screen 0 1920x1080x24 & DISPLAY=:77 ...`.

    bench/playback/playback_cost.py BUILD_DIR [SECONDS] [RUNS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")
WIDTH, HEIGHT = 1280, 720
KORVO_LEFT = 200  # the Contents pane's width in the benchmark's window
CLIP_WIDTH, CLIP_HEIGHT = 1920, 1080


def ensure_players():
    """Installs VLC and mpv with their x11 outputs when they are missing."""
    if shutil.which("cvlc") and shutil.which("mpv"):
        return True
    if os.geteuid() != 0:
        print("cvlc or mpv missing: install vlc and mpv (or run this as root)", file=sys.stderr)
        return False
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "update", "-q"], env=env, check=False, stdout=subprocess.DEVNULL)
    subprocess.run(["apt-get", "install", "-y", "-q", "--no-install-recommends", "vlc-bin", "vlc-plugin-base",
                    "vlc-plugin-video-output", "mpv"], env=env, check=False, stdout=subprocess.DEVNULL)
    return bool(shutil.which("cvlc") and shutil.which("mpv"))


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime + stime


def peak_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def measure(cmd, seconds, frame_counter, env=None):
    """CPU share of one core, peak resident memory and pictures per second over the run (after
    a 2 s start)."""
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                         env=env)
    try:
        time.sleep(2.0)
        if p.poll() is not None:
            return None
        counter = subprocess.Popen(frame_counter + [str(seconds), str(WIDTH * HEIGHT // 4)], stdout=subprocess.PIPE,
                                   text=True)
        c0, t0 = cpu_seconds(p.pid), time.monotonic()
        time.sleep(seconds)
        if p.poll() is not None:
            counter.kill()
            return None
        c1, t1 = cpu_seconds(p.pid), time.monotonic()
        out, _ = counter.communicate(timeout=10)
        frames = int(out.strip().split("=")[1]) if out.startswith("frames=") else 0
        return 100.0 * (c1 - c0) / (t1 - t0), peak_mb(p.pid), frames / seconds
    finally:
        p.kill()
        p.wait()


def korvo_home(build, work):
    """A copy of the program folder whose korvo.conf sends the sound to a fake sink, and a home
    whose window.conf lays the main window out for a 1280x720 picture (the video pane is the
    window less the Contents pane, the menu, the controls bar and the status bar; the picture
    keeps its shape in it)."""
    program = os.path.join(work, "korvo-program")
    if not os.path.exists(program):
        shutil.copytree(os.path.join(build, "bin"), program, symlinks=True)
        with open(os.path.join(program, "korvo.conf"), "a") as f:
            f.write("\naudio_sink=fakesink sync=true\n")
    home = os.path.join(work, "korvo-home")
    os.makedirs(os.path.join(home, "config", "Korvo"), exist_ok=True)
    os.makedirs(os.path.join(home, "data"), exist_ok=True)
    with open(os.path.join(home, "config", "Korvo", "window.conf"), "w") as f:
        f.write("x=0\ny=0\nwidth=%d\nheight=%d\nmaximized=0\nleft_width=%d\nstatus_bar=1\n" %
                (WIDTH + KORVO_LEFT + 8, HEIGHT + 160, KORVO_LEFT))
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k != "DBUS_SESSION_BUS_ADDRESS"}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"))
    return os.path.join(program, "korvo"), env


def make_clip(path, seconds, pixels):
    frames = (seconds + 4) * 30
    subprocess.run(
        ["timeout", "300", "gst-launch-1.0", "-q", "-e", "videotestsrc", "num-buffers=%d" % frames, "pattern=ball", "!",
         "video/x-raw,format=%s,width=%d,height=%d,framerate=30/1" % (pixels, CLIP_WIDTH, CLIP_HEIGHT), "!", "x264enc", "speed-preset=superfast",
         "bitrate=6000", "key-int-max=60", "!", "h264parse", "!", "queue", "!", "mp4mux", "name=m", "!", "filesink",
         "location=" + path, "audiotestsrc", "num-buffers=%d" % ((seconds + 4) * 47), "!",
         "audio/x-raw,rate=48000,channels=2", "!", "avenc_aac", "!", "aacparse", "!", "queue", "!", "m."],
        check=True)


# The common kind of 1080p H.264 first; the other is what x264 makes of an unconstrained test
# source (High 4:4:4, 10 bits): pictures four times the size, which stress the copies.
CLIPS = [("8-bit 4:2:0", "I420"), ("10-bit 4:4:4", "Y444_10LE")]


def play_clip(build, work, clip, seconds, runs):
    """Per player: a list of (CPU %, peak MB, pictures/s), the players taking turns, each round
    another order."""
    # VLC refuses to run as root: then it runs as nobody (the display must let it in: Xvfb -ac).
    as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] if os.geteuid() == 0 else []
    size = "%dx%d" % (WIDTH, HEIGHT)
    korvo, korvo_env = korvo_home(build, work)
    frame_counter = [os.path.join(build, "bin", "bench_startup"), "--frames"]
    players = {
        "korvo": ([korvo, clip], korvo_env),
        # VLC's x11 output sizes its window by the picture (--width and --height do not size it):
        # a zoom gives it the same window as the others (1278x719 for 2/3).
        "vlc": (as_user + ["cvlc", "--vout=x11", "--aout=adummy", "--no-video-title-show", "--play-and-exit",
                           "--no-autoscale", "--zoom=%.4f" % (WIDTH / CLIP_WIDTH), clip], None),
        "mpv": (["mpv", "--no-config", "--vo=x11", "--ao=null", "--geometry=" + size, clip], None),
    }
    names = list(players)
    results = {name: [] for name in names}
    for i in range(runs):
        for name in names[i % len(names):] + names[:i % len(names)]:
            cmd, env = players[name]
            r = measure(cmd, seconds, frame_counter, env)
            if r is None:
                print("%s did not play %s" % (name, clip), file=sys.stderr)
                return None
            results[name].append(r)
    return results


def report(label, results, seconds, runs):
    print("%dp H.264 %s (30 fps) + AAC, %d s into a %dx%d X window (x11 output), %d rounds, medians (min..max)" %
          (CLIP_HEIGHT, label, seconds, WIDTH, HEIGHT, runs))
    for name, rows in results.items():
        cpus = [r[0] for r in rows]
        mems = [r[1] for r in rows]
        fps = [r[2] for r in rows]
        print("  %-6s CPU %6.1f %% of a core (%5.1f..%5.1f)   peak memory %7.1f MB (%6.1f..%6.1f)   %4.1f pictures/s"
              " (%4.1f..%4.1f)" % (name, statistics.median(cpus), min(cpus), max(cpus), statistics.median(mems),
                                  min(mems), max(mems), statistics.median(fps), min(fps), max(fps)))
        if min(fps) < 27:
            print("  note: %s showed fewer than 27 of the clip's 30 pictures a second in a round" % name)
    cpu_ratio = statistics.median(k[0] / v[0] for k, v in zip(results["korvo"], results["vlc"]))
    mem_ratio = statistics.median(k[1] / v[1] for k, v in zip(results["korvo"], results["vlc"]))
    print("  korvo / vlc: CPU %.2f (goal <= 1.0), peak memory %.2f (goal <= 1.0)" % (cpu_ratio, mem_ratio))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    runs = max(1, int(sys.argv[3]) if len(sys.argv) > 3 else 5)
    if not ensure_players():
        return 1
    work = tempfile.mkdtemp(prefix="korvo-bench-cost-")
    os.chmod(work, 0o755)
    clip = os.path.join(work, "1080p.mp4")
    try:
        for label, pixels in CLIPS:
            make_clip(clip, seconds, pixels)
            os.chmod(clip, 0o644)
            results = play_clip(build, work, clip, seconds, runs)
            if results is None:
                return 1
            report(label, results, seconds, runs)
            sys.stdout.flush()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

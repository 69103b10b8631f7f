#!/usr/bin/env python3
"""CPU and peak memory of playing a generated 1080p H.264/AAC file for 20 s into an X window:
Korvo's player (bench_video_memory --play, default video path, sound into a fake sink) against
`cvlc --vout=x11` and `mpv --vo=x11` (sound off) in the same run. Goal: CPU <= VLC's, peak
memory <= 1.1 x VLC's. Needs a display that lets other users in (VLC will not run as root, so
under root it runs as nobody), e.g. `Xvfb :77 -ac -screen 0 1920x1080x24 & DISPLAY=:77 ...`.

    bench/playback/playback_cost.py BUILD_DIR [SECONDS]
"""
import os
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")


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


def measure(cmd, seconds):
    """CPU share of one core and peak resident memory over the run (after a 1 s start)."""
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        if p.poll() is not None:
            return None
        c0, t0 = cpu_seconds(p.pid), time.monotonic()
        time.sleep(seconds)
        if p.poll() is not None:
            return None
        c1, t1 = cpu_seconds(p.pid), time.monotonic()
        return 100.0 * (c1 - c0) / (t1 - t0), peak_mb(p.pid)
    finally:
        p.kill()
        p.wait()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    work = tempfile.mkdtemp(prefix="korvo-bench-cost-")
    clip = os.path.join(work, "1080p.mp4")
    frames = (seconds + 4) * 30
    subprocess.run(
        ["timeout", "300", "gst-launch-1.0", "-q", "-e", "videotestsrc", "num-buffers=%d" % frames, "pattern=ball", "!",
         "video/x-raw,width=1920,height=1080,framerate=30/1", "!", "x264enc", "speed-preset=superfast",
         "bitrate=6000", "key-int-max=60", "!", "h264parse", "!", "queue", "!", "mp4mux", "name=m", "!", "filesink",
         "location=" + clip, "audiotestsrc", "num-buffers=%d" % ((seconds + 4) * 47), "!",
         "audio/x-raw,rate=48000,channels=2", "!", "avenc_aac", "!", "aacparse", "!", "queue", "!", "m."],
        check=True)
    geometry = ["--width=1280", "--height=720"]
    # VLC refuses to run as root: then it runs as nobody (the display must let it in: Xvfb -ac).
    as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] if os.geteuid() == 0 else []
    os.chmod(work, 0o755)
    players = {
        "korvo": [os.path.join(build, "bin", "bench_video_memory"), "--play", clip, str(seconds + 3)],
        "vlc": as_user + ["cvlc", "--vout=x11", "--no-audio", "--no-video-title-show", "--play-and-exit"] + geometry + [clip],
        "mpv": ["mpv", "--no-config", "--vo=x11", "--no-audio", "--geometry=1280x720", clip],
    }
    results = {}
    for name, cmd in players.items():
        r = measure(cmd, seconds)
        if r is None:
            print("%s did not play" % name, file=sys.stderr)
            return 1
        results[name] = r
    os.remove(clip)
    print("1080p H.264 (30 fps) + AAC, %d s into an X window (x11 output), one run each" % seconds)
    for name, (cpu, mem) in results.items():
        print("  %-6s CPU %6.1f %% of a core   peak memory %7.1f MB" % (name, cpu, mem))
    kc, km = results["korvo"]
    vc, vm = results["vlc"]
    print("  korvo / vlc: CPU %.2f (goal <= 1.0), peak memory %.2f (goal <= 1.1)" % (kc / vc, km / vm))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""CPU of playing the playback tests' two-minute 640x360 H.264/AAC clip (ball.mp4) for SECONDS
through `korvo-tool play` at twice the speed, against the same at normal speed (the anchor;
goal: within 1.5 times). Picture and sound go into fake sinks in real time, so decoding,
scaletempo and the renderers' work are measured. The two run in turn, RUNS rounds (default 5),
each round in the other order; the medians and the median of the per-round ratios are printed.

    bench/playback/speed_cost.py BUILD_DIR [SECONDS] [RUNS]
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile


def cpu_of(tool, clip, seconds, speed, folder):
    """CPU seconds (user + system) of one run, and whether it played to the time limit."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    args = [tool, "play", "--seconds", str(seconds)]
    if speed != 1:
        args += ["--speed", str(speed)]
    run = subprocess.run(args + [clip], cwd=folder, capture_output=True, text=True, timeout=seconds + 60)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, run.returncode == 0


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    tool = os.path.join(build, "bin", "korvo-tool")
    clip = os.path.join(build, "tests", "playback", "media", "ball.mp4")
    if not os.path.exists(clip):
        print("make the test media first: ctest -R playback_make_media", file=sys.stderr)
        return 1
    normal, fast, ratios = [], [], []
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "korvo.conf"), "w") as f:
            f.write("video_sink=fakesink sync=true\naudio_sink=fakesink sync=true\n")
        for r in range(runs):
            order = [1, 2] if r % 2 == 0 else [2, 1]
            got = {}
            for speed in order:
                cpu, ok = cpu_of(tool, clip, seconds, speed, folder)
                if not ok:
                    print("korvo-tool play failed at speed %s" % speed, file=sys.stderr)
                    return 1
                got[speed] = cpu
            normal.append(got[1])
            fast.append(got[2])
            ratios.append(got[2] / got[1])
            print("round %d: 1x %.2f s CPU, 2x %.2f s CPU, ratio %.2f" % (r + 1, got[1], got[2], ratios[-1]))
    print("median over %d s: 1x %.2f s CPU, 2x %.2f s CPU; ratio %.2f (goal <= 1.5)" %
          (seconds, statistics.median(normal), statistics.median(fast), statistics.median(ratios)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Time from start to the first audio sample of network streams on 127.0.0.1: korvo-tool play
against mpv and GStreamer's playbin (gst-launch-1.0), alternating, same server, same run. Each
player writes its decoded sound into a FIFO (korvo-tool and playbin through a synchronised
filesink, mpv through its PCM output without a header); the time is from exec to the first
byte there. Streams: an ICY radio stream (MP3 at 8000 B/s), an MP4 file over HTTP (H.264/AAC)
and an HLS playlist of three segments. Also counts the connections and requests each start
makes. Goal: Korvo's median <= mpv's.

    bench/playback/stream_start.py BUILD_DIR [RUNS]

BUILD_DIR is the build folder (its bin/korvo-tool and tests/playback/media are used; build the
playback test media first with `ctest -R playback_make_media`).
"""
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "..", "tests", "playback", "media_server.py")
STREAMS = [("ICY stream (MP3, 8000 B/s)", "icy/icy.mp3"), ("MP4 file over HTTP (H.264/AAC)", "av.mp4"),
           ("HLS, three 1 s segments (H.264/AAC)", "hls/list.m3u8")]


def first_sample(cmd, fifo, cwd, timeout=20):
    """Seconds from exec until the first byte of sound reaches the FIFO (None: never)."""
    if os.path.exists(fifo):
        os.remove(fifo)
    os.mkfifo(fifo)
    # Opened for reading first and without blocking, so the player's open of it never waits.
    fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         stdin=subprocess.DEVNULL)
    seen = None
    try:
        while seen is None and time.monotonic() - t0 < timeout and p.poll() is None:
            ready, _, _ = select.select([fd], [], [], 0.05)
            if not ready:
                continue
            try:
                chunk = os.read(fd, 65536)
            except BlockingIOError:
                continue
            if chunk:
                seen = time.monotonic() - t0
            else:
                time.sleep(0.002)  # no writer yet: the FIFO reads as closed until one opens it
    finally:
        p.kill()
        p.wait()
        os.close(fd)
    return seen


def players(tool, url, fifo):
    sink = "filesink sync=true location=" + fifo
    return {
        "korvo-tool play": [tool, "play", url],  # its korvo.conf names the same sink
        "mpv": ["mpv", "--no-config", "--vo=null", "--ao=pcm", "--ao-pcm-waveheader=no", "--ao-pcm-file=" + fifo,
                url],
        "playbin": ["gst-launch-1.0", "playbin", "uri=" + url, "audio-sink=" + sink, "video-sink=fakesink sync=true"],
    }


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    media = os.path.join(build, "tests", "playback", "media")
    tool = os.path.join(build, "bin", "korvo-tool")
    work = tempfile.mkdtemp(prefix="korvo-bench-stream-")
    fifo = os.path.join(work, "sound.fifo")
    with open(os.path.join(work, "korvo.conf"), "w") as f:
        f.write("video_sink=fakesink sync=true\naudio_sink=filesink sync=true location=%s\n" % fifo)
    log = os.path.join(work, "server.log")
    env = dict(os.environ, KORVO_SERVER_LOG=log)
    server = subprocess.Popen([sys.executable, SERVER, media], stdout=subprocess.PIPE, text=True, env=env)
    port = int(server.stdout.readline())
    try:
        for title, path in STREAMS:
            url = "http://127.0.0.1:%d/%s" % (port, path)
            cmds = players(tool, url, fifo)
            times = {name: [] for name in cmds}
            connections = {name: [] for name in cmds}
            requests = {name: [] for name in cmds}
            for _ in range(runs):
                for name, cmd in cmds.items():
                    open(log, "w").close()
                    t = first_sample(cmd, fifo, work)
                    time.sleep(0.2)  # the server logs the connection of a killed client too
                    with open(log) as f:
                        lines = [line.strip() for line in f]
                    connections[name].append(sum(1 for line in lines if line == "connect"))
                    requests[name].append(sum(1 for line in lines if line and line != "connect"))
                    if t is None:
                        print("%s played no sound of %s" % (name, url), file=sys.stderr)
                        return 1
                    times[name].append(t)
            print("%s on 127.0.0.1, %d alternating runs, exec to the first audio sample (median)" % (title, runs))
            for name in cmds:
                print("  %-16s %7.0f ms   connections per start: %d, requests up to the first sample: %d" %
                      (name, 1000 * statistics.median(times[name]), max(connections[name]), max(requests[name])))
            ratio = statistics.median(times["korvo-tool play"]) / statistics.median(times["mpv"])
            print("  korvo / mpv      %7.2f (goal <= 1.0)" % ratio)
    finally:
        server.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())

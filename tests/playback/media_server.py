#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 with Range support, for playback tests.

Prints the chosen port on the first line of stdout. /live/NAME sends the file NAME over and
over without a length, paced, like an internet radio stream. /icy/NAME does the same in real
time at ?rate=BYTES-PER-SECOND (default 8000) with ICY metadata when the client asks for it:
StreamTitle cycles through ?titles=A|B|C (UTF-8), one every ?period=SECONDS (default 2);
?blocks=N ends the stream after N seconds; ?stall=N stops sending after N seconds and keeps
the connection open without a word, as a server that hangs.
"""
import http.server
import os
import re
import socketserver
import sys
import time
import urllib.parse

ROOT = os.path.abspath(sys.argv[1])
TYPES = {".mp4": "video/mp4", ".webm": "video/webm", ".mp3": "audio/mpeg", ".ts": "video/mp2t",
         ".m3u8": "application/vnd.apple.mpegurl", ".ogg": "audio/ogg", ".opus": "audio/ogg"}


LOG = os.environ.get("KORVO_SERVER_LOG")


def log(line):
    """With KORVO_SERVER_LOG set, each connection and request is a line of that file."""
    if LOG:
        with open(LOG, "a") as f:
            f.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        log("connect")

    def parse_request(self):
        ok = super().parse_request()
        if ok:
            log("%s %s" % (self.command, self.path))
        return ok

    def do_HEAD(self):
        self.handle_get(head=True)

    def do_GET(self):
        self.handle_get(head=False)

    def handle_get(self, head):
        path, _, query = self.path.partition("?")
        if path == "/silent":
            # accepts and never answers: for opening time-outs
            time.sleep(120)
            return
        if path.startswith("/live/"):
            return self.live(path[len("/live/"):])
        if path.startswith("/icy/"):
            return self.icy(path[len("/icy/"):], urllib.parse.parse_qs(query), head)
        name = os.path.normpath(os.path.join(ROOT, path.lstrip("/")))
        if not name.startswith(ROOT + os.sep) or not os.path.isfile(name):
            self.send_error(404)
            return
        size = os.path.getsize(name)
        start, end = 0, size - 1
        status = 200
        m = re.match(r"bytes=(\d*)-(\d*)$", self.headers.get("Range", ""))
        if m and (m.group(1) or m.group(2)):
            if m.group(1):
                start = int(m.group(1))
                if m.group(2):
                    end = min(int(m.group(2)), size - 1)
            else:
                start = max(0, size - int(m.group(2)))
            if start >= size:
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            status = 206
        self.send_response(status)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(end - start + 1))
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        self.end_headers()
        if head:
            return
        with open(name, "rb") as f:
            f.seek(start)
            left = end - start + 1
            try:
                while left > 0:
                    chunk = f.read(min(65536, left))
                    if not chunk:
                        break
                    self.wfile.write(chunk)
                    left -= len(chunk)
            except (BrokenPipeError, ConnectionResetError):
                pass

    def live(self, rel):
        name = os.path.normpath(os.path.join(ROOT, rel))
        if not name.startswith(ROOT + os.sep) or not os.path.isfile(name):
            self.send_error(404)
            return
        data = open(name, "rb").read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        try:
            while True:
                for i in range(0, len(data), 4096):
                    self.wfile.write(data[i:i + 4096])
                    time.sleep(0.01)
        except (BrokenPipeError, ConnectionResetError):
            pass


    def icy(self, rel, query, head):
        name = os.path.normpath(os.path.join(ROOT, rel))
        if not name.startswith(ROOT + os.sep) or not os.path.isfile(name):
            self.send_error(404)
            return
        data = open(name, "rb").read()
        rate = int(query.get("rate", ["8000"])[0])
        period = float(query.get("period", ["2"])[0])
        titles = query.get("titles", ["Test Title"])[0].split("|")
        metaint = rate  # one metadata block a second
        last = int(query.get("blocks", ["0"])[0])
        stall = int(query.get("stall", ["0"])[0])
        want_meta = self.headers.get("Icy-MetaData", "") == "1"
        self.send_response(200)
        self.send_header("Content-Type", "audio/mpeg")
        self.send_header("icy-name", "Korvo Test Radio")
        if want_meta:
            self.send_header("icy-metaint", str(metaint))
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        if head:
            return
        start = time.monotonic()
        sent_title = None
        pos = 0
        blocks = 0
        try:
            while not last or blocks < last:
                if stall and blocks >= stall:
                    time.sleep(120)
                    break
                chunk = b""
                while len(chunk) < metaint:
                    take = data[pos:pos + metaint - len(chunk)]
                    chunk += take
                    pos = (pos + len(take)) % len(data)
                # real time: block n leaves at second n
                delay = start + blocks - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
                self.wfile.write(chunk)
                blocks += 1
                if not want_meta:
                    continue
                # by the stream's own time, so a slow reader skips no title
                title = titles[int((blocks - 1) / period) % len(titles)]
                if title == sent_title:
                    self.wfile.write(b"\0")
                    continue
                meta = ("StreamTitle='%s';" % title).encode("utf-8")
                meta += b"\0" * (-len(meta) % 16)
                self.wfile.write(bytes([len(meta) // 16]) + meta)
                self.wfile.flush()
                sent_title = title
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    # Ends when the test closes our stdin or kills us.
    server.serve_forever()


if __name__ == "__main__":
    main()

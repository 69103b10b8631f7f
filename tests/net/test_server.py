#!/usr/bin/env python3
"""HTTP(S) server for the downloader tests, on 127.0.0.1 and a port the system picks.

Prints the port on the first line of stdout. Exits when stdin closes (the test is gone) or
after --lifetime seconds, whichever comes first.

  /bytes/N          N bytes of a fixed pattern (byte i is (i * 7 + 3) % 251)
  /status/CODE[/..] that status with the body "status CODE body"
  /redirect?to=P    302 to P
  /slow             an endless trickle of the pattern, 16 KiB every 20 ms
  /silent           reads the request and never answers
  /drip             headers, then one byte every 2 s
  /loop             a redirect to itself, for ever
  /longheader       a header line of 100 MiB
  /audio           audio/mpeg frames, 1 MiB
  /icy              an ICY 200 answer with audio/mpeg frames
  /octet            MPEG frames as application/octet-stream
  /page             an HTML page
  /agent            audio for a request whose User-Agent is Korvo/VERSION, else 403
  /hold             audio after 300 ms; /maxheld answers how many /hold were open at once at most
  /moved?to=P       301 to P (/moved308?to=P: 308)
  /list.m3u?to=P    an M3U playlist naming P (/list.pls?to=P: PLS; /mlist?to=P: M3U by type only)
  a file F with a file F.cut-at beside it: the first N bytes of F (N in F.cut-at), no
                    Content-Length, then the connection closes
  anything else     the file under --root, or 404 "not found"
"""

import argparse
import http.server
import os
import re
import ssl
import sys
import threading
import time
import urllib.parse


def pattern(start, n):
    return bytes(((start + i) * 7 + 3) % 251 for i in range(n))


# One MPEG-1 layer III frame header and its silent body.
MP3 = b"\xff\xfb\x90\x64" + b"\x00" * 413


# Requests to /hold open now, and the most open at once.
HELD = [0, 0]
HELD_LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."

    def log_message(self, fmt, *args):
        pass

    def send_body(self, code, body, extra=None):
        self.send_response(code)
        extra = dict(extra or {})
        self.send_header("Content-Type", extra.pop("Content-Type", "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra.items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        parts = url.path.strip("/").split("/")
        if len(parts) == 2 and parts[0] == "bytes" and parts[1].isdigit():
            self.send_body(200, pattern(0, int(parts[1])))
        elif len(parts) >= 2 and parts[0] == "status" and parts[1].isdigit():
            self.send_body(int(parts[1]), b"status %s body" % parts[1].encode())
        elif parts == ["redirect"]:
            target = urllib.parse.parse_qs(url.query).get("to", ["/"])[0]
            self.send_body(302, b"moved", {"Location": target})
        elif parts == ["slow"]:
            self.send_response(200)
            self.send_header("Content-Length", str(1 << 30))
            self.end_headers()
            sent = 0
            try:
                while True:
                    self.wfile.write(pattern(sent, 16384))
                    self.wfile.flush()
                    sent += 16384
                    time.sleep(0.02)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                return
        elif parts == ["silent"]:
            time.sleep(600)
        elif parts == ["drip"]:
            self.send_response(200)
            self.end_headers()
            try:
                for i in range(300):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(2)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                return
        elif parts in (["audio"], ["octet"]):
            kind = "audio/mpeg" if parts == ["audio"] else "application/octet-stream"
            try:
                self.send_body(200, MP3 * ((1 << 20) // len(MP3)), {"Content-Type": kind})
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                return
        elif parts == ["icy"]:
            try:
                self.wfile.write(b"ICY 200 OK\r\nicy-name: Test\r\nicy-br: 128\r\n"
                                 b"Content-Type: audio/mpeg\r\n\r\n")
                for _ in range(64):
                    self.wfile.write(MP3 * 16)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                pass
            self.close_connection = True
        elif parts == ["hold"]:
            with HELD_LOCK:
                HELD[0] += 1
                HELD[1] = max(HELD[1], HELD[0])
            time.sleep(0.3)
            with HELD_LOCK:
                HELD[0] -= 1
            self.send_body(200, MP3 * 20, {"Content-Type": "audio/mpeg"})
        elif parts == ["maxheld"]:
            self.send_body(200, str(HELD[1]).encode(), {"Content-Type": "text/plain"})
        elif parts == ["agent"]:
            agent = self.headers.get("User-Agent", "")
            if re.fullmatch(r"Korvo/[0-9]+\.[0-9]+\.[0-9]+", agent):
                self.send_body(200, MP3 * 20, {"Content-Type": "audio/mpeg"})
            else:
                self.send_body(403, agent.encode())
        elif parts == ["page"]:
            self.send_body(200, b"<html><body>gone</body></html>", {"Content-Type": "text/html"})
        elif parts in (["moved"], ["moved308"]):
            target = urllib.parse.parse_qs(url.query).get("to", ["/"])[0]
            self.send_body(301 if parts == ["moved"] else 308, b"moved", {"Location": target})
        elif parts in (["list.m3u"], ["list.pls"], ["mlist"]):
            target = urllib.parse.parse_qs(url.query).get("to", ["/"])[0]
            if parts == ["list.pls"]:
                body = ("[playlist]\nNumberOfEntries=1\nFile1=%s\nTitle1=x\n" % target).encode()
                kind = "audio/x-scpls"
            else:
                body = ("#EXTM3U\n#EXTINF:-1,x\n%s\n" % target).encode()
                kind = "audio/x-mpegurl" if parts == ["mlist"] else "text/plain"
            self.send_body(200, body, {"Content-Type": kind})
        elif parts == ["loop"]:
            self.send_body(302, b"again", {"Location": "/loop"})
        elif parts == ["longheader"]:
            self.send_response(200)
            self.flush_headers()
            try:
                self.wfile.write(b"X-Long: ")
                for _ in range(100):
                    self.wfile.write(b"a" * (1 << 20))
                self.wfile.write(b"\r\n")
                self.end_headers()
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                return
        else:
            path = os.path.realpath(os.path.join(self.root, url.path.lstrip("/")))
            if os.path.isfile(path) and os.path.isfile(path + ".cut-at"):
                with open(path + ".cut-at") as f:
                    n = int(f.read().strip())
                with open(path, "rb") as f:
                    body = f.read()[:n]
                self.close_connection = True
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(body)
                self.wfile.flush()
                return
            if path.startswith(os.path.realpath(self.root) + os.sep) and os.path.isfile(path):
                with open(path, "rb") as f:
                    self.send_body(200, f.read())
            else:
                self.send_body(404, b"not found")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=".")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--lifetime", type=float, default=120)
    args = ap.parse_args()

    Handler.root = args.root
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)

    def watch_stdin():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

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
  a file F with a file F.cut-at beside it: the first N bytes of F (N in F.cut-at), no
                    Content-Length, then the connection closes
  anything else     the file under --root, or 404 "not found"
"""

import argparse
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse


def pattern(start, n):
    return bytes(((start + i) * 7 + 3) % 251 for i in range(n))


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."

    def log_message(self, fmt, *args):
        pass

    def send_body(self, code, body, extra=None):
        self.send_response(code)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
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

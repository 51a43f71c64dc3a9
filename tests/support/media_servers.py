#!/usr/bin/python3
"""Serves a folder of clips on 127.0.0.1 over HTTP and FTP, each on a port of its own choosing.

Prints "http PORT" and "ftp PORT" once both listen, and ends when its standard input closes.
Under /stall/NAME the HTTP server answers HEAD as for NAME but never sends GET's body, which
makes an open that hangs; under /silent/NAME it answers nothing at all.
"""
import functools
import http.server
import logging
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

STALL = "/stall/"
SILENT = "/silent/"
HANG_SECONDS = 120


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.startswith(SILENT):
            return time.sleep(HANG_SECONDS)
        if not self.path.startswith(STALL):
            return super().do_GET()
        self.path = "/" + self.path[len(STALL):]
        head = self.send_head()
        if head:
            head.close()
        self.wfile.flush()
        time.sleep(HANG_SECONDS)

    def do_HEAD(self):
        if self.path.startswith(SILENT):
            return time.sleep(HANG_SECONDS)
        if self.path.startswith(STALL):
            self.path = "/" + self.path[len(STALL):]
        return super().do_HEAD()


def end_when_stdin_closes():
    sys.stdin.read()
    os._exit(0)


def main():
    folder = sys.argv[1]
    logging.disable(logging.CRITICAL)
    web = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    web.daemon_threads = True
    threading.Thread(target=web.serve_forever, daemon=True).start()

    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(folder)
    FTPHandler.authorizer = authorizer
    FTPHandler.auth_failed_timeout = 0
    ftp = FTPServer(("127.0.0.1", 0), FTPHandler)

    print("http", web.server_address[1])
    print("ftp", ftp.address[1], flush=True)
    threading.Thread(target=end_when_stdin_closes, daemon=True).start()
    ftp.serve_forever()


if __name__ == "__main__":
    main()

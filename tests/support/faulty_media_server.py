#!/usr/bin/python3
"""Serves a folder of clips on 127.0.0.1 over HTTP and FTP at a steady pace, with one fault that
strikes in the middle of a clip.

    faulty_media_server.py --folder DIR --fault FAULT --rate BYTES [--after BYTES]

Every transfer runs at RATE bytes a second, in twenty pieces a second, so that the player
streams the clip while it plays instead of holding all of it at once. Once a transfer has sent
AFTER bytes of a clip (counted from the start of the clip, also for a request of a range):

    cut     the connections of the transfer are reset, and from then on the server turns every
            new connection away at once (HTTP resets it, FTP says 421): it has stopped
    stall   the server sends nothing more and keeps the connection open
    slow    the transfer goes on at a twentieth of RATE
    none    nothing happens

HTTP answers ranges, as a real web server does, so the player may reconnect where it broke off.
Whatever the fault, three HTTP paths misbehave on their own, at full speed:

    /zeros/NAME         zero bytes without end, of unknown length
    /noise/NAME         random bytes without end, claiming a length of 2**62 bytes
    /redirect/LOCATION  a redirection (302) to LOCATION, as written after the prefix

Prints "http PORT" and "ftp PORT" once both listen, "fault" when the fault strikes, and ends
when its standard input closes.
"""
import argparse
import functools
import http.server
import logging
import os
import re
import socket
import struct
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

PIECES_PER_SECOND = 20
HOLD_SECONDS = 300
ENDLESS_PIECE = 65536


class Fault:
    """The fault of this server and whether it has struck."""

    def __init__(self, kind, rate, after):
        self.kind, self.rate, self.after = kind, rate, after
        self.struck = threading.Event()
        self.lock = threading.Lock()

    def strike(self):
        with self.lock:
            if self.struck.is_set():
                return
            self.struck.set()
        print("fault", flush=True)

    def stopped(self):
        return self.kind == "cut" and self.struck.is_set()

    def piece(self, offset):
        """How many bytes to send next from `offset` of the clip, and the pause before them;
        None when the fault cuts or stalls the transfer here."""
        if self.kind != "none" and offset >= self.after:
            self.strike()
            if self.kind in ("cut", "stall"):
                return None
            return max(1, self.rate // PIECES_PER_SECOND // 20), 1 / PIECES_PER_SECOND
        size = max(1, self.rate // PIECES_PER_SECOND)
        if self.kind != "none":
            size = min(size, max(1, self.after - offset))
        return size, 1 / PIECES_PER_SECOND


def reset(sock):
    """Closes a connection with a reset instead of an orderly end."""
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    except OSError:
        pass
    sock.close()


class Handler(http.server.SimpleHTTPRequestHandler):
    fault = None
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        if self.fault.stopped():
            reset(self.request)
            raise ConnectionAbortedError
        super().setup()

    def do_HEAD(self):
        if not self.misbehave(body=False):
            self.answer(body=False)

    def do_GET(self):
        if not self.misbehave(body=True):
            self.answer(body=True)

    def misbehave(self, body):
        """Answers the paths that misbehave whatever the fault; False for any other path."""
        if self.path.startswith("/redirect/"):
            self.send_response(302)
            self.send_header("Location", self.path[len("/redirect/"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return True
        endless = {"/zeros/": lambda: bytes(ENDLESS_PIECE),
                   "/noise/": lambda: os.urandom(ENDLESS_PIECE)}
        for prefix, piece in endless.items():
            if self.path.startswith(prefix):
                self.send_response(200)
                self.send_header("Content-Type", "video/x-ms-asf")
                if prefix == "/noise/":
                    self.send_header("Content-Length", str(2**62))
                self.close_connection = True
                self.end_headers()
                while body:
                    try:
                        self.wfile.write(piece())
                    except OSError:
                        return True
                return True
        return False

    def answer(self, body):
        path = self.translate_path(self.path)
        if not os.path.isfile(path):
            self.send_error(404)
            return
        size = os.path.getsize(path)
        start, end = 0, size - 1
        match = re.fullmatch(r"bytes=(\d*)-(\d*)", self.headers.get("Range", ""))
        if match and (match.group(1) or match.group(2)):
            if match.group(1):
                start = int(match.group(1))
                end = int(match.group(2)) if match.group(2) else size - 1
            else:
                start = max(0, size - int(match.group(2)))
            if start >= size:
                self.send_response(416)
                self.send_header("Content-Range", f"bytes */{size}")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            end = min(end, size - 1)
            self.send_response(206)
            self.send_header("Content-Range", f"bytes {start}-{end}/{size}")
        else:
            self.send_response(200)
        self.send_header("Content-Type", "video/x-ms-asf")
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(end - start + 1))
        self.end_headers()
        if body:
            with open(path, "rb") as clip:
                clip.seek(start)
                self.send_paced(clip, start, end + 1)

    def send_paced(self, clip, offset, end):
        while offset < end:
            piece = self.fault.piece(offset)
            if piece is None:
                if self.fault.kind == "cut":
                    reset(self.request)
                else:
                    time.sleep(HOLD_SECONDS)
                self.close_connection = True
                return
            size, pause = piece
            time.sleep(pause)
            data = clip.read(min(size, end - offset))
            if not data:
                return
            self.wfile.write(data)
            self.wfile.flush()
            offset += len(data)


def faulty_dtp(fault, held):
    class PacedDTP(DTPHandler):
        # Every byte sent passes through send(), where the pace is kept and the fault strikes.
        def use_sendfile(self):
            return False

        def offset(self):
            return self.cmd_channel.transfer_start + self.tot_bytes_sent

        def send(self, data):
            piece = fault.piece(self.offset())
            if piece is None:
                if fault.kind == "cut":
                    command = self.cmd_channel
                    reset(self.socket)
                    reset(command.socket)
                    self.close()
                    command.close()
                else:
                    # Off the loop, and kept: neither connection hears from the server again.
                    held.extend((self, self.cmd_channel))
                    self.del_channel()
                    self.cmd_channel.del_channel()
                return 0
            size, pause = piece
            time.sleep(pause)
            return super().send(data[:size])

    return PacedDTP


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--fault", choices=("cut", "stall", "slow", "none"), required=True)
    parser.add_argument("--rate", type=int, required=True)
    parser.add_argument("--after", type=int, default=0)
    args = parser.parse_args()
    logging.disable(logging.CRITICAL)
    fault = Fault(args.fault, args.rate, args.after)

    Handler.fault = fault
    web = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Handler, directory=args.folder))
    web.daemon_threads = True
    web.handle_error = lambda request, address: None
    threading.Thread(target=web.serve_forever, daemon=True).start()

    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(args.folder)

    class Command(FTPHandler):
        auth_failed_timeout = 0

        transfer_start = 0

        def ftp_RETR(self, file):
            # Where in the clip the transfer starts: pyftpdlib forgets the REST offset at once.
            self.transfer_start = self._restart_position
            return super().ftp_RETR(file)

        turned_away = False

        def handle(self):
            if fault.stopped():
                # What a server that is going down says to a new connection.
                self.turned_away = True
                self.respond("421 Service not available, closing control connection.")
                return
            super().handle()

        def add_channel(self, *args, **kwargs):
            # The connection's own loop closes it: closed before, it would take the loop down.
            super().add_channel(*args, **kwargs)
            if self.turned_away:
                self.close_when_done()

    Command.authorizer = authorizer
    held = []
    Command.dtp_handler = faulty_dtp(fault, held)
    ftp = ThreadedFTPServer(("127.0.0.1", 0), Command)
    threading.Thread(target=ftp.serve_forever, daemon=True).start()

    print("http", web.server_address[1])
    print("ftp", ftp.address[1], flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()

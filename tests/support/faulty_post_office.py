#!/usr/bin/python3
"""A test Post Office that misbehaves: the FTP server of post_office.py with one fault.

    faulty_post_office.py --fault FAULT [the options of post_office.py]

FAULT is one of:
    silent              accepts connections and never answers
    drop-upload         an upload's first bytes arrive, then both connections are reset
    drop-download       a download's first bytes are sent, then both connections are reset
    stall-download      a download's first bytes are sent, then the server sends nothing more
                        and keeps both connections open
    full-upload=CODE    an upload's data is taken and thrown away, and the reply is the disk-full
                        reply CODE (452 or 552) instead of 226
    full-download=CODE  a download's first bytes are sent, then the data connection closes and
                        the reply is CODE (451 or 452)
    slow=RATE           every transfer runs steadily at RATE bytes a second, in ten pieces a
                        second
    phrases             the greeting holds every phrase the player judges by, each on a line of
                        its own, and every upload is refused with "553 Transfer complete."
    drip=SECONDS        every reply is sent one byte every SECONDS seconds
    flood               the greeting never ends: reply lines as fast as the client takes them
    broken-tls          AUTH TLS is taken, and what follows is no TLS at all
    escapes             every upload is refused with a reply that holds terminal escapes: a
                        new window title, a cleared screen, BEL, DEL and a C1 control
    endless[=SIZE]      a download never ends: data as fast as the client takes it; SIZE is
                        answered with SIZE, or refused (502) without one
    trickle=RATE        a download never ends, and runs steadily at RATE bytes a second in ten
                        pieces a second; SIZE is refused (502)
    reset-tls           AUTH TLS is taken, and the connection is reset at the client's hello

Like post_office.py it prints "PORT DIR" once it listens and serves until its standard input
closes.
"""
import argparse
import os
import socket
import struct
import sys
import time

from pyftpdlib.handlers import DTPHandler
from pyftpdlib.log import logger

import post_office

# How much of a transfer passes before the fault strikes.
FIRST_BYTES = 16384

REPLIES = {
    "451": "451 Requested action aborted: local error in processing.",
    "452": "452 Insufficient storage space in system.",
    "552": "552 Requested file action aborted. Exceeded storage allocation.",
}


def reset(channel):
    """Closes a connection with a reset instead of an orderly end."""
    try:
        channel.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    except OSError:
        pass
    channel.close()


def faulty_dtp(fault, argument):
    """The data channel class that carries the fault."""

    class FaultyDTP(DTPHandler):
        moved = 0

        def use_sendfile(self):
            # Every byte sent passes through send(), where the fault strikes.
            return False

        def drop(self):
            self._resp = None
            command = self.cmd_channel
            reset(self)
            reset(command)

        def recv(self, buffer_size):
            if fault == "slow":
                time.sleep(0.1)
                buffer_size = max(1, min(buffer_size, argument // 10))
            chunk = super().recv(buffer_size)
            self.moved += len(chunk)
            if fault == "drop-upload" and chunk:
                self.drop()
                return b""
            return chunk

        def send(self, data):
            if fault in ("slow", "trickle"):
                time.sleep(0.1)
                data = data[: max(1, argument // 10)]
            elif fault in ("drop-download", "stall-download", "full-download"):
                data = data[: max(0, FIRST_BYTES - self.moved)]
            sent = super().send(data) if data else 0
            self.moved += sent
            if self.moved >= FIRST_BYTES and not self._closed:
                self.strike()
            return sent

        def strike(self):
            if fault == "drop-download":
                self.drop()
            elif fault == "stall-download":
                # Off the loop: neither connection hears from the server again.
                self.del_channel()
                self.cmd_channel.del_channel()
            elif fault == "full-download":
                self._resp = (REPLIES[str(argument)], logger.warning)
                self.transfer_finished = False
                self.close()

        def close(self):
            if fault == "full-upload" and self.receive and not self._closed:
                self._resp = (REPLIES[str(argument)], logger.warning)
                self.transfer_finished = False
                name = self.file_obj.name if self.file_obj else None
                super().close()
                if name and os.path.exists(name):
                    os.remove(name)
                return
            super().close()

    return FaultyDTP


PHRASES = ["Transfer complete.", "Login failed.", "File not found.", "Unknown host.",
           "Invalid command."]


# A refusal that, printed raw, would retitle a terminal, clear it and forge a prompt.
ESCAPED_REPLY = "553 \x1b]0;owned\x07\x1b[2J\x1b[H\x7f\x9b31mroot@host:~# \x08\x08"


class Endless:
    """A file without end."""

    def more(self):
        return b"\0" * 65536


class Flood:
    """An endless reply: a producer whose lines never run out."""

    def more(self):
        return b"220-Transfer complete.\r\nTransfer complete.\r\n" * 256


def faulty_handler(fault, argument):
    """Changes to the control channel of the handler class `post_office.ftp_server` makes."""

    def install(handler):
        if fault == "phrases":
            handler.banner = "\r\n".join(["ready."] + PHRASES + [""])

            def refuse_upload(self, file, mode="w"):
                self.respond("553 Transfer complete.")

            handler.ftp_STOR = refuse_upload
        elif fault == "drip":
            def drip(self, text):
                for byte in text.encode("utf8"):
                    self.socket.sendall(bytes([byte]))
                    time.sleep(argument)

            handler.push = drip
        elif fault == "broken-tls":
            def broken(self, line):
                self.respond("234 AUTH TLS successful.")
                # Once the client's hello has come, as the server's answer to it.
                self.ioloop.call_later(
                    0.2, lambda: self.push("this is not a TLS handshake\r\n" * 8))

            handler.ftp_AUTH = broken
            handler.proto_cmds = dict(handler.proto_cmds, AUTH=dict(
                perm=None, auth=False, arg=True, help="Syntax: AUTH <SP> TLS|SSL."))
        elif fault == "reset-tls":
            def taken(self, line):
                self.respond("234 AUTH TLS successful.")
                # What comes next is the client's hello: the connection goes with a reset.
                self.handle_read = lambda: reset(self)

            handler.ftp_AUTH = taken
            handler.proto_cmds = dict(handler.proto_cmds, AUTH=dict(
                perm=None, auth=False, arg=True, help="Syntax: AUTH <SP> TLS|SSL."))
        elif fault == "flood":
            def flood(self):
                self.push_with_producer(Flood())

            handler.handle = flood
        elif fault == "escapes":
            def refuse_escaped(self, file, mode="w"):
                self.respond(ESCAPED_REPLY)

            handler.ftp_STOR = refuse_escaped
        elif fault in ("endless", "trickle"):
            def size(self, path):
                if fault == "endless" and argument:
                    self.respond(f"213 {argument}")
                else:
                    self.respond("502 SIZE not implemented.")

            def retrieve(self, file):
                self.push_dtp_data(Endless(), isproducer=True, cmd="RETR")

            handler.ftp_SIZE = size
            handler.ftp_RETR = retrieve
        return handler

    return install


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fault", required=True)
    parser.add_argument("--home", required=True)
    parser.add_argument("--user", default="postman")
    parser.add_argument("--password", default="")
    parser.add_argument("--mailhost", default="")
    parser.add_argument("--clip", action="append", default=[])
    args = parser.parse_args()
    fault, _, value = args.fault.partition("=")
    post_office.prepare(args)
    if fault == "silent":
        port = post_office.stalling_server()
    else:
        argument = int(value) if value else 0
        port = post_office.ftp_server(args, faulty_dtp(fault, argument),
                                      faulty_handler(fault, argument))
    print(port, args.home, flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()

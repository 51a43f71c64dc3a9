#!/usr/bin/python3
"""The test Post Office of post_office.py with its data connections held to a rate, counting
what the client has received of it and what it has received of the client.

    throttled_post_office.py --rate BYTES --count-log FILE [the options of post_office.py]

Each data connection sends and receives at most BYTES a second, in slices of 50 ms
(pyftpdlib's ThrottledDTPHandler, in finer slices than its bursts of a whole second). Every
20 ms a line "TIME RECEIVED SENT" is appended to FILE: the wall time (seconds since the epoch),
the bytes received from clients so far, counted as they reach this server's socket (read by the
server or waiting in its socket to be read), and the bytes sent to clients, counted as they
reach the client (handed to the socket less what still waits in it unacknowledged), over the
data connections since the server started.
"""
import fcntl
import struct
import sys
import termios
import threading
import time

from pyftpdlib.handlers import ThrottledDTPHandler

import post_office

SLICE = 0.05


def queued(sock, request):
    try:
        return struct.unpack("i", fcntl.ioctl(sock.fileno(), request, b"\0" * 4))[0]
    except (OSError, ValueError, AttributeError):
        return 0


class Counted(ThrottledDTPHandler):
    """A throttled data connection that takes part in the count."""
    newest = None
    final = (0, 0)

    def __init__(self, sock, cmd_channel):
        super().__init__(sock, cmd_channel)
        # Buffers no larger than a slice's share keep the slices smooth.
        self.ac_in_buffer_size = self.ac_out_buffer_size = max(512, int(self.read_limit * SLICE))
        self._slice_start = time.monotonic()
        Counted.newest, Counted.final = self, (0, 0)

    def _throttle_bandwidth(self, len_chunk, max_speed):
        self._datacount += len_chunk
        if self._datacount < max_speed * SLICE:
            return
        wait = self._slice_start + self._datacount / max_speed - time.monotonic()
        self._datacount = 0
        self._slice_start = time.monotonic() + max(0.0, wait)
        if wait <= 0:
            return

        def wake():
            self.add_channel(events=self.ioloop.READ if self.receive else self.ioloop.WRITE)
        self.del_channel()
        self._cancel_throttler()
        self._throttler = self.ioloop.call_later(wait, wake, _errback=self.handle_error)

    def counts(self):
        return (self.tot_bytes_received + queued(self.socket, termios.FIONREAD),
                self.tot_bytes_sent - queued(self.socket, termios.TIOCOUTQ))

    def close(self):
        if Counted.newest is self:
            Counted.newest, Counted.final = None, (self.tot_bytes_received, self.tot_bytes_sent)
        super().close()


def keep_count(path):
    with open(path, "a", buffering=1) as log:
        while True:
            channel = Counted.newest
            received, sent = channel.counts() if channel else Counted.final
            log.write(f"{time.time():.3f} {received} {sent}\n")
            time.sleep(0.02)


def option(name):
    at = sys.argv.index(name)
    value = sys.argv[at + 1]
    del sys.argv[at:at + 2]
    return value


def main():
    Counted.read_limit = Counted.write_limit = int(option("--rate"))
    threading.Thread(target=keep_count, args=(option("--count-log"),), daemon=True).start()
    serve = post_office.ftp_server
    post_office.ftp_server = lambda args: serve(args, data_channel=Counted)
    post_office.main()


if __name__ == "__main__":
    main()

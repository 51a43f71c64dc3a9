#!/usr/bin/python3
"""A tap on the wire in front of an FTP server: what a listener on the network sees.

    wire_tap.py --to PORT --log FILE

Listens on a free port of 127.0.0.1 and passes every connection on to 127.0.0.1:PORT. Each
command line that the client sends in clear is appended to FILE as a JSON array: the line and
false. Once the server has answered 234 to AUTH, the rest of that connection is TLS: the tap
notes ["", true] once and can read no more of it. Data connections do not pass through it (the
server's passive replies name its own port). It prints its port and serves until its standard
input closes.
"""
import argparse
import json
import socket
import sys
import threading


def serve(client, target, log, lock):
    server = socket.create_connection(("127.0.0.1", target))
    secured = threading.Event()

    def note(line, tls):
        with lock:
            log.write(json.dumps([line, tls]) + "\n")
            log.flush()

    def upstream():
        pending = b""
        try:
            while data := client.recv(65536):
                if secured.is_set():
                    if pending is not None:
                        note("", True)
                        pending = None
                else:
                    pending += data
                    *lines, pending = pending.split(b"\n")
                    for line in lines:
                        note(line.rstrip(b"\r").decode("latin-1"), False)
                server.sendall(data)
        except OSError:
            pass
        finally:
            server.close()

    def downstream():
        try:
            while data := server.recv(65536):
                # The client's next bytes are its TLS hello: noted before it can send them.
                if not secured.is_set() and any(
                        line.startswith(b"234") for line in data.split(b"\n")):
                    secured.set()
                client.sendall(data)
        except OSError:
            pass
        finally:
            client.close()

    threading.Thread(target=upstream, daemon=True).start()
    threading.Thread(target=downstream, daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--to", type=int, required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    log = open(args.log, "a", encoding="utf-8")
    lock = threading.Lock()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)

    def accept():
        while True:
            client, _ = listener.accept()
            serve(client, args.to, log, lock)

    threading.Thread(target=accept, daemon=True).start()
    print(listener.getsockname()[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()

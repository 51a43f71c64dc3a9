#!/usr/bin/python3
"""The test Post Office: an FTP server on 127.0.0.1 for the transfer tests.

    post_office.py --home DIR --user NAME --password TEXT [--mailhost NAME]
                   [--clip FILE[=REMOTE]]... [--stall]

Makes DIR/MAILHOST/kt1 (DIR/kt1 without a mail host), copies each clip into the mail-host folder
(under REMOTE when given), listens on a free port and prints "PORT DIR" on one line. With --stall
it accepts connections and never answers. It serves until its standard input closes.
"""
import argparse
import os
import shutil
import socket
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def prepare(args):
    mail_host = os.path.join(args.home, args.mailhost) if args.mailhost else args.home
    os.makedirs(os.path.join(mail_host, "kt1"), exist_ok=True)
    for clip in args.clip:
        source, _, remote = clip.partition("=")
        shutil.copyfile(source, os.path.join(mail_host, remote or os.path.basename(source)))


def stalling_server():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    held = []

    def accept():
        while True:
            connection, _ = listener.accept()
            held.append(connection)

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


def ftp_server(args, data_channel=DTPHandler, change=lambda handler: handler):
    """Serves on a free port; `change` may alter the handler class before it serves."""
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm="elradfmwMT")

    class Handler(FTPHandler):
        # A refused login is answered at once, not after pyftpdlib's usual 3 s.
        auth_failed_timeout = 0

    Handler = change(Handler)
    Handler.authorizer = authorizer
    Handler.dtp_handler = data_channel
    server = FTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.address[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--home", required=True)
    parser.add_argument("--user", default="postman")
    parser.add_argument("--password", default="")
    parser.add_argument("--mailhost", default="")
    parser.add_argument("--clip", action="append", default=[])
    parser.add_argument("--stall", action="store_true")
    args = parser.parse_args()
    prepare(args)
    port = stalling_server() if args.stall else ftp_server(args)
    print(port, args.home, flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()

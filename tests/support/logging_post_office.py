#!/usr/bin/python3
"""The test Post Office of post_office.py, keeping a log of every command that it receives.

    logging_post_office.py --command-log FILE [the options of post_office.py]

Each command line that reaches the server's command handler is appended to FILE as it arrives,
one JSON array of one string a line, so that a line break or a control byte inside a command shows as such.
A test reads the log to tell whether any command arrived that the client's script did not mean.
"""
import json
import sys

from pyftpdlib.handlers import FTPHandler

import post_office


def main():
    at = sys.argv.index("--command-log")
    log = open(sys.argv[at + 1], "a", buffering=1, encoding="utf-8")
    del sys.argv[at : at + 2]
    handle = FTPHandler.pre_process_command

    def logged(self, line, cmd, arg):
        log.write(json.dumps([line]) + "\n")
        handle(self, line, cmd, arg)

    FTPHandler.pre_process_command = logged
    post_office.main()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Production servers from Debian as test Post Offices: vsftpd, ProFTPD and Pure-FTPd over FTP,
nginx over HTTP, each started in the foreground on 127.0.0.1 with a config of its own.

    ftp_servers.py --server NAME --home DIR --config-dir DIR [--mailhost NAME]
                   [--clip FILE[=REMOTE]]... [--no-passive] [--tls CERT,KEY [--force-tls]]
                   [--anonymous]

Prepares DIR like post_office.py (DIR/MAILHOST/kt1 and the clips), hands it to the login user of
tools/ci/test-servers.sh, writes the server's config into the config folder, starts the server
on a free port and prints "PORT DIR" once it answers, or "0 REASON" when it cannot run here. It
stops the server by its process id when its standard input closes. vsftpd, which the setup
script installs, is found on the PATH; the others in the cache folder the script unpacked them
to (KESTOVA_SERVER_CACHE). With --tls, vsftpd offers explicit TLS (--force-tls: logins and data
only over TLS) and nginx serves https; with --anonymous, vsftpd lets anonymous logins read the
home, without TLS.
"""
import argparse
import grp
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import time

import post_office

USER = "kestova-postman"
PASSWORD = "kestova-letterbox-7"
PAM_SERVICE = "kestova-test-ftp"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def answers(port, process):
    """Waits until the server accepts connections, or has ended."""
    for _ in range(100):
        if process.poll() is not None:
            return False
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            time.sleep(0.05)
    return False


def hand_over(home, user):
    """The login user owns the home; the folders above it let it pass."""
    for folder, _, files in os.walk(home):
        os.chown(folder, user.pw_uid, user.pw_gid)
        for name in files:
            os.chown(os.path.join(folder, name), user.pw_uid, user.pw_gid)
    parent = os.path.dirname(os.path.abspath(home))
    while parent != "/":
        os.chmod(parent, os.stat(parent).st_mode | 0o011)
        parent = os.path.dirname(parent)


def vsftpd(args, port, config):
    empty = os.path.join(config, "empty")
    os.makedirs(empty, exist_ok=True)
    os.chmod(empty, 0o755)
    lines = {
        "listen": "YES", "listen_ipv6": "NO", "listen_address": "127.0.0.1",
        "listen_port": port, "background": "NO", "anonymous_enable": "NO", "local_enable": "YES",
        "write_enable": "YES", "local_umask": "022", "local_root": args.home,
        "pam_service_name": PAM_SERVICE, "secure_chroot_dir": empty, "seccomp_sandbox": "NO",
        "isolate": "NO", "isolate_network": "NO", "connect_from_port_20": "NO",
        "xferlog_enable": "NO", "vsftpd_log_file": os.path.join(config, "vsftpd.log"),
        "pasv_enable": "NO" if args.no_passive else "YES",
        "pasv_address": "127.0.0.1",
    }
    if args.tls:
        cert, key = args.tls.split(",")
        forced = "YES" if args.force_tls else "NO"
        lines.update({"ssl_enable": "YES", "rsa_cert_file": cert, "rsa_private_key_file": key,
                      "force_local_logins_ssl": forced, "force_local_data_ssl": forced})
    if args.anonymous:
        # Anonymous logins read the home; TLS is refused to them, as vsftpd does by default.
        lines.update({"anonymous_enable": "YES", "anon_root": args.home, "no_anon_password": "YES",
                      "allow_anon_ssl": "NO"})
        for folder, _, _ in os.walk(args.home):
            os.chmod(folder, 0o755)
    path = os.path.join(config, "vsftpd.conf")
    with open(path, "w") as out:
        out.writelines(f"{key}={value}\n" for key, value in lines.items())
    return [shutil.which("vsftpd") or "/usr/sbin/vsftpd", path]


def proftpd(args, port, config, cache):
    root = os.path.join(cache, "proftpd-core")
    path = os.path.join(config, "proftpd.conf")
    with open(path, "w") as out:
        out.write(f"""ServerType standalone
ServerName "Kestova test Post Office"
DefaultServer on
Port {port}
DefaultAddress 127.0.0.1
SocketBindTight on
UseIPv6 off
UseReverseDNS off
User nobody
Group nogroup
PidFile {config}/proftpd.pid
ScoreboardFile {config}/proftpd.scoreboard
DelayTable none
WtmpLog off
SystemLog {config}/proftpd.log
TransferLog none
ModulePath {root}/usr/lib/proftpd
AuthOrder mod_auth_unix.c
RequireValidShell off
DefaultRoot {args.home}
AllowOverwrite on
Umask 022
""")
    return [os.path.join(root, "usr/sbin/proftpd"), "--nodaemon", "--config", path]


def pure_ftpd(args, port, config, cache, user):
    root = os.path.join(cache, "pure-ftpd")
    passwd = os.path.join(config, "pureftpd.passwd")
    database = os.path.join(config, "pureftpd.pdb")
    # The account line as pure-pw writes it (the home followed by "/./" is the login's root), with
    # a SHA-512 crypt hash: pure-pw's own hash takes seconds for every login, on purpose.
    digest = subprocess.run(["openssl", "passwd", "-6", "-stdin"], input=PASSWORD, text=True,
                            capture_output=True, check=True).stdout.strip()
    with open(passwd, "w") as out:
        out.write(f"{USER}:{digest}:{user.pw_uid}:{user.pw_gid}::{args.home}/./" + ":" * 12 + "\n")
    subprocess.run([os.path.join(root, "usr/bin/pure-pw"), "mkdb", database, "-f", passwd],
                   check=True, stdout=subprocess.DEVNULL)
    return [os.path.join(root, "usr/sbin/pure-ftpd"), "--bind", f"127.0.0.1,{port}",
            "--login", f"puredb:{database}", "--noanonymous", "--dontresolve", "--minuid", "1",
            "--umask", "133:022"]


def nginx(args, port, config, cache):
    root = os.path.join(cache, "nginx")
    temp = os.path.join(config, "temp")
    os.makedirs(temp, exist_ok=True)
    path = os.path.join(config, "nginx.conf")
    tls = ""
    if args.tls:
        cert, key = args.tls.split(",")
        tls = f" ssl;\n        ssl_certificate {cert};\n        ssl_certificate_key {key}"
    with open(path, "w") as out:
        out.write(f"""daemon off;
master_process off;
pid {config}/nginx.pid;
error_log stderr;
events {{ worker_connections 64; }}
http {{
    access_log off;
    client_body_temp_path {temp}/body;
    proxy_temp_path {temp}/proxy;
    fastcgi_temp_path {temp}/fastcgi;
    uwsgi_temp_path {temp}/uwsgi;
    scgi_temp_path {temp}/scgi;
    types {{ video/x-ms-asf asf; }}
    server {{
        listen 127.0.0.1:{port}{tls};
        root {args.home};
    }}
}}
""")
    return [os.path.join(root, "usr/sbin/nginx"), "-p", config, "-c", path, "-e", "stderr"]


def command(args, port, cache):
    if os.geteuid() != 0:
        raise RuntimeError("the production servers need root to log users in")
    try:
        user = pwd.getpwnam(USER)
        grp.getgrgid(user.pw_gid)
    except KeyError:
        raise RuntimeError(f"no user {USER}: run tools/ci/test-servers.sh") from None
    hand_over(args.home, user)
    makers = {
        "vsftpd": lambda: vsftpd(args, port, args.config_dir),
        "proftpd": lambda: proftpd(args, port, args.config_dir, cache),
        "pure-ftpd": lambda: pure_ftpd(args, port, args.config_dir, cache, user),
        "nginx": lambda: nginx(args, port, args.config_dir, cache),
    }
    argv = makers[args.server]()
    if not os.access(argv[0], os.X_OK):
        raise RuntimeError(f"{argv[0]} is missing: run tools/ci/test-servers.sh")
    return argv


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True,
                        choices=["vsftpd", "proftpd", "pure-ftpd", "nginx"])
    parser.add_argument("--home", required=True)
    parser.add_argument("--config-dir", required=True)
    parser.add_argument("--mailhost", default="")
    parser.add_argument("--clip", action="append", default=[])
    parser.add_argument("--no-passive", action="store_true")
    parser.add_argument("--tls")
    parser.add_argument("--force-tls", action="store_true")
    parser.add_argument("--anonymous", action="store_true")
    args = parser.parse_args()
    cache = os.environ.get("KESTOVA_SERVER_CACHE", "")
    os.makedirs(args.config_dir, exist_ok=True)
    post_office.prepare(args)
    log = open(os.path.join(args.config_dir, "server.out"), "wb")
    server = None
    try:
        for _ in range(5):
            port = free_port()
            server = subprocess.Popen(command(args, port, cache), stdin=subprocess.DEVNULL,
                                      stdout=log, stderr=subprocess.STDOUT)
            if answers(port, server):
                break
            server.kill()
            server.wait()
            server = None
        if server is None:
            raise RuntimeError(f"{args.server} did not start; see {log.name}")
    except (RuntimeError, OSError, subprocess.CalledProcessError) as failure:
        print(0, str(failure).replace("\n", " "), flush=True)
        return
    print(port, args.home, flush=True)
    sys.stdin.read()
    server.send_signal(signal.SIGTERM)
    try:
        server.wait(5)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


if __name__ == "__main__":
    main()

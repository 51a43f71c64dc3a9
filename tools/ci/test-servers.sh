#!/usr/bin/env bash
# Makes the production FTP and web servers the Post Office tests run against ready, as root:
# - vsftpd, installed from Debian without starting or enabling its service;
# - ProFTPD and Pure-FTPd, which conflict with vsftpd on install, and nginx, fetched with
#   `apt-get download` and unpacked with `dpkg-deb -x` into the cache folder, never installed;
# - the system user the FTP servers log in, with the password the tests know, and a PAM service
#   of its own for vsftpd (Debian's own one also asks for a login shell, which this user lacks);
# - the de_DE.UTF-8 locale (Debian's `locales`), in which the German end-to-end run plays.
# The tests start every server themselves, in the foreground on 127.0.0.1, and stop it again.
#   tools/ci/test-servers.sh [CACHE]      CACHE defaults to .cache/test-servers in the source tree
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${1:-$root/.cache/test-servers}

# Known to the tests (tests/support/ftp_servers.py).
user=kestova-postman
password=kestova-letterbox-7
unpacked=(proftpd-core pure-ftpd nginx)

if [ "$(id -u)" -ne 0 ]; then
    echo "test-servers.sh needs root (it installs vsftpd and adds the user $user);" >&2
    echo "the tests against production servers are skipped without it." >&2
    exit 0
fi

# Installs vsftpd with a policy that refuses every service start, so that no server is left
# listening on port 21; a policy that is there already stays as it is.
install_vsftpd() {
    [ "$(dpkg-query -W -f='${db:Status-Status}' vsftpd 2>/dev/null)" = installed ] && return 0
    local policy=/usr/sbin/policy-rc.d made=
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' >"$policy"
        chmod 755 "$policy"
        made=1
    fi
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends vsftpd || {
        [ -n "$made" ] && rm -f "$policy"
        return 1
    }
    [ -n "$made" ] && rm -f "$policy"
    return 0
}

# A service that an earlier install started or enabled is stopped and disabled.
quiet_vsftpd() {
    if command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
        systemctl disable --now vsftpd >/dev/null 2>&1 || true
    else
        update-rc.d vsftpd disable >/dev/null 2>&1 || true
        if [ -x /etc/init.d/vsftpd ] && /etc/init.d/vsftpd status >/dev/null 2>&1; then
            /etc/init.d/vsftpd stop >/dev/null 2>&1 || true
        fi
    fi
}

unpack() {
    local package=$1 stamp=$cache/$1.version version
    version=$(apt-cache policy "$package" | awk '/Candidate:/ { print $2 }')
    [ -n "$version" ] || { apt-get update && version=$(apt-cache policy "$package" | awk '/Candidate:/ { print $2 }'); }
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && return 0
    local download
    download=$(mktemp -d)
    chmod 755 "$download"
    # apt fetches as its own user where it may write.
    getent passwd _apt >/dev/null && chown _apt "$download"
    (cd "$download" && apt-get download "$package=$version" >/dev/null)
    rm -rf "${cache:?}/$package"
    mkdir -p "$cache/$package"
    dpkg-deb -x "$download"/*.deb "$cache/$package"
    rm -rf "$download"
    echo "$version" >"$stamp"
}

add_user() {
    # An empty home that belongs to root: vsftpd enters it before the test's own folder.
    local home=/var/lib/$user
    mkdir -p "$home"
    chmod 755 "$home"
    if ! getent passwd "$user" >/dev/null; then
        useradd --system --no-create-home --home-dir "$home" --shell /usr/sbin/nologin "$user"
    fi
    [ "$(getent passwd "$user" | cut -d: -f6)" = "$home" ] || usermod --home "$home" "$user"
    echo "$user:$password" | chpasswd
    # Only this user may log in through the tests' PAM service.
    cat >/etc/pam.d/kestova-test-ftp <<EOF
auth     required pam_succeed_if.so quiet user = $user
auth     required pam_unix.so
account  required pam_unix.so
session  required pam_permit.so
EOF
}

# Generated once; a locale that is there already is left as it is.
make_german_locale() {
    locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8' && return 0
    sed -i 's/^# *de_DE.UTF-8/de_DE.UTF-8/' /etc/locale.gen
    locale-gen >/dev/null
}

install_vsftpd
quiet_vsftpd
make_german_locale
mkdir -p "$cache"
for package in "${unpacked[@]}"; do
    unpack "$package"
done
add_user
echo "test servers ready: vsftpd $(dpkg-query -W -f='${Version}' vsftpd), ${unpacked[*]} in $cache; locale de_DE.UTF-8"

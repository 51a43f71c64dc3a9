#!/bin/sh
# zorvelftp.bat SCRIPT TRANSCRIPT
#
# Carries out an FTP script that the player wrote as one transfer of curl's command line, and
# appends curl's account of it to the transcript, followed by one verdict line of its own:
#   Transfer complete.   the transfer completed with the server's final reply
#   Login failed.        the login, or the TLS that the settings ask for, was refused
#   Key changed.         the Post Office's key is not the one recorded at the first contact
#   File not found.      a folder of a "cd" line, or the file to fetch, is not there
#   Unknown host.        the Post Office's name cannot be found
#   Invalid command.     a line of the script was refused (it is not carried out)
# and no verdict for any other failure. curl's own lines start with "* ", "> ", "} " or "{ ",
# the server's with "< ", so nothing a server says or a file is called stands alone on a line.
#
# The script: "open HOST [PORT]", the login, the password, then "binary", any "cd DIR" (each one
# CWD, the first refused one stops everything), "lcd DIR", one "send LOCAL REMOTE",
# "recv REMOTE LOCAL" or "delete REMOTE" (the sender's tool takes back what it stored), and "quit". Names may stand in double quotation marks. A local name keeps
# every byte: on a send line the remote name is the last word; on a recv line the remote name,
# which never holds a quotation mark, ends at the first '" "'.
#
# Settings from the environment:
#   KESTOVA_FTP_TLS    auto (default): TLS when the server offers it, its key pinned once
#                      recorded; without TLS only when the server refuses AUTH, never once it
#                      took it; require: TLS with the certificate checked against the system's
#                      CAs, or no transfer (anything else counts as require); off: no TLS
#   KESTOVA_FTP_KEY    under auto, the server's key recorded at the first contact
#                      ("sha256//BASE64"): TLS with exactly that key, or no transfer
#   KESTOVA_FTP_CERTS  under auto without a key, a file that gets the server's chain (PEM)
#   KESTOVA_FTP_STALL  seconds a transfer may run below 1 KB/s before it fails (default 60); a
#                      connection gets 30 s, or as long as this when that is less
#   KESTOVA_FTP_LIMIT  seconds the whole run may take (default 3600)
#   KESTOVA_FTP_MAXSIZE  bytes a fetched file may grow to (default 4 GiB): the player gives the
#                      least of its maximum clip size and the disk's free space above a margin
#
# The script holds a password: it is removed as soon as it is open. curl dies with this shell,
# and this shell is started to die with the program that runs it, so a killed program leaves
# no transfer behind.

set -u

if [ "$#" -ne 2 ]; then
    echo "usage: zorvelftp.bat SCRIPT TRANSCRIPT" >&2
    exit 2
fi
script=$1
transcript=$2

# Byte-wise from here on, and no word is ever a file pattern. Besides curl (through setpriv) the
# shell starts two awks and one rm and no other program, and takes no value from a subshell: each
# program or subshell it waits for adds a millisecond or so to the user's wait, so rm and the
# awk that writes curl's configuration run beside the rest.
LC_ALL=C
export LC_ALL
set -f

# The longest script line taken: the server command made of it stays within 512 bytes.
longest=500
# The most of curl's account that goes into the transcript.
account_limit=4194304

# Whole seconds only; anything else falls back to the default.
stall=${KESTOVA_FTP_STALL:-60}
limit=${KESTOVA_FTP_LIMIT:-3600}
case $stall in *[!0-9]*) stall=60 ;; esac
case $limit in *[!0-9]*) limit=3600 ;; esac
maxsize=${KESTOVA_FTP_MAXSIZE:-4294967296}
case $maxsize in '' | *[!0-9]*) maxsize=4294967296 ;; esac
connect=30
[ "$stall" -lt "$connect" ] && connect=$stall
[ "$connect" -ge 1 ] || connect=1

note() {
    printf 'zorvelftp.bat: %s\n' "$1" >>"$transcript"
}

# Ends the run with a verdict line (none for an empty one), on a line of its own.
verdict() {
    printf '\n' >>"$transcript"
    [ -n "$1" ] && printf '%s\n' "$1" >>"$transcript"
    wait
    exit 0
}

refuse_script() {
    note "$1"
    verdict 'Invalid command.'
}

refuse() {
    refuse_script "line $number of the script is refused: $1"
}

# A name with its enclosing quotation marks taken off, as text.
unquote() {
    text=$1
    case $text in
    '"'*'"') text=${text#'"'} && text=${text%'"'} ;;
    esac
}

# The awk program that writes curl's configuration: it reads the script once more, byte for byte
# (the shell's "read" drops zero bytes), from the start, through the descriptor that outlives its
# name (gawk would take /dev/fd/3 as that descriptor, read to its end already), and prints the
# location "ftp://LOGIN:PASSWORD@HOST/FOLDERS/NAME", every byte of the values but the unreserved
# ones percent-encoded, so that no byte of a value means anything to the URL: not a separator, not
# curl's ";type=", not a glob. (curl is told to leave "." and ".." as they are.) A script with a
# zero byte gets a location with no host, which curl refuses (status 3) before any connection,
# and a note of why. The values come in its environment, the folders each ended by a line feed.
# It runs beside curl, which takes its configuration once both have started.
# shellcheck disable=SC2016 # awk's own fields
location_program='
    BEGIN {
        for (i = 1; i < 256; i++) {
            c = sprintf("%c", i)
            code[c] = c ~ /^[A-Za-z0-9._~-]$/ ? c : sprintf("%%%02X", i)
        }
    }
    index($0, "\0") { zero = 1 }
    function encoded(text,    i, out) {
        for (i = 1; i <= length(text); i++)
            out = out code[substr(text, i, 1)]
        return out
    }
    END {
        if (zero) {
            printf "zorvelftp.bat: the script holds a zero byte\n" >>ENVIRON["transcript"]
            print "url = \"ftp://\""
            exit
        }
        n = split(ENVIRON["folders"], folder, "\n")
        for (i = 1; i < n; i++)
            path = path encoded(folder[i]) "/"
        printf "url = \"ftp://%s:%s@%s/%s%s\"\n", encoded(ENVIRON["login"]),
            encoded(ENVIRON["password"]), ENVIRON["host"], path, encoded(ENVIRON["name"])
    }'

# Copies curl's account to the transcript with the password masked, at most account_limit bytes
# of it, in one pass of awk (the shell's "read" takes a pipe one byte at a time). The last line
# of its input is curl's status, which becomes its own; 255 when it is lost.
# shellcheck disable=SC2016 # awk's own fields
account_program='
    NR > 1 {
        copied += length(held) + 1
        if (copied > limit) {
            over = 1
            exit
        }
        print held
        # Line by line, as curl tells it: the progress of a transfer is read from the transcript
        # while it runs.
        fflush()
    }
    { held = /^> PASS / ? "> PASS (not shown)" : $0 }
    END {
        if (over)
            exit 255
        if (held ~ /^[0-9]([0-9]?[0-9])?$/)
            exit held + 0
        print held
        exit 255
    }'
# mawk fills its whole input buffer before it takes a line, unless it is told to take lines as
# they come; "command -v" starts no program.
account_awk="awk -v limit=$account_limit"
command -v mawk >/dev/null && account_awk="mawk -W interactive -v limit=$account_limit"

: >>"$transcript" || exit 1
if [ ! -r "$script" ] || ! exec 3<"$script"; then
    note "cannot read the script $script"
    verdict ''
fi
# Beside the shell, which waits for it only as it ends.
rm -f -- "$script" &

# A carriage return, literally: "$(printf '\r')" would cost a subshell.
cr=''
nl='
'
number=0
host='' port='' login='' password='' folders='' lcd='' action='' local='' remote=''
while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    line=${line%"$cr"}
    case $line in
    *[[:cntrl:]]*) refuse 'it holds a control character' ;;
    esac
    [ "${#line}" -le "$longest" ] || refuse "it is longer than $longest bytes"
    case $number in
    1)
        case $line in
        'open '*) ;;
        *) refuse 'the first line must open the Post Office' ;;
        esac
        # shellcheck disable=SC2086 # the words of the open line
        set -- ${line#open }
        host=${1:-} port=${2:-}
        [ "$#" -le 2 ] || refuse 'it names more than a host and a port'
        continue
        ;;
    2) login=$line && continue ;;
    3) password=$line && continue ;;
    esac
    [ -z "$action" ] || [ -z "$line" ] || [ "$line" = quit ] || refuse 'it follows the transfer'
    case $line in
    '' | binary) ;;
    quit) break ;;
    'cd '*) unquote "${line#cd }" && folders=$folders$text$nl ;;
    'lcd '*) unquote "${line#lcd }" && lcd=$text ;;
    'send '*)
        words=${line#send }
        [ "$words" != "${words##* }" ] || refuse 'it names no remote file'
        unquote "${words##* }" && remote=$text
        unquote "${words% *}" && local=$text
        action=send
        ;;
    'recv '*)
        words=${line#recv }
        case $words in
        '"'*'" "'*'"')
            words=${words#'"'}
            remote=${words%%'" "'*}
            local=${words#*'" "'}
            local=${local%'"'}
            ;;
        *' '*)
            unquote "${words%% *}" && remote=$text
            unquote "${words#* }" && local=$text
            ;;
        *) refuse 'it names no local file' ;;
        esac
        action=recv
        ;;
    'delete '*)
        unquote "${line#delete }" && remote=$text
        local=/dev/null
        action=delete
        ;;
    *) refuse 'the client has no such command' ;;
    esac
    case $line in
    'send '* | 'recv '*)
        if [ -z "$remote" ] || [ -z "$local" ]; then
            refuse 'a file name is empty'
        fi
        # A relative local name is below the "lcd" folder, as the client would find it.
        case $local in
        /*) ;;
        *) local=${lcd:-.}/$local ;;
        esac
        ;;
    esac
done <&3
[ -n "$action" ] || refuse_script 'the script transfers nothing'

# The location names the folder of a delete, and the file of a transfer.
name=$remote
[ "$action" != delete ] || name=
if [ -z "$host" ]; then
    note 'the script names no Post Office host'
    verdict ''
fi
case $host in
*[!A-Za-z0-9.:_-]*)
    note 'the Post Office host is not a host name'
    verdict 'Unknown host.'
    ;;
*:*) host="[$host]" ;;
esac
# A port may be named as a service, as in /etc/services.
case $port in
'') ;;
*[!0-9]*)
    service=$(getent services "$port/tcp") || service=
    if [ -z "$service" ]; then
        note "no service is called $port"
        verdict 'Unknown host.'
    fi
    # shellcheck disable=SC2086 # name, port/protocol, aliases
    set -- $service
    host=$host:${2%/*}
    ;;
*) host=$host:$port ;;
esac
# Without a login there is nothing to log in with; curl would log in as anonymous instead.
if [ -z "$login" ]; then
    note 'the script names no login'
    verdict 'Login failed.'
fi

# Anything but auto and off asks for the strict form. Under auto the key, not a CA, vouches for
# the server: a server whose key is recorded has shown that it does TLS, and is held to it.
mode=${KESTOVA_FTP_TLS:-auto}
key=${KESTOVA_FTP_KEY:-}
certs=/dev/null
case $mode in
off) tls= ;;
auto)
    case $key in
    '') tls='--ssl --insecure' certs=${KESTOVA_FTP_CERTS:-/dev/null} ;;
    sha256//*[!A-Za-z0-9+/=]* | sha256//) refuse_script 'the recorded key is not a key' ;;
    sha256//*) tls="--ssl-reqd --insecure --pinnedpubkey $key" ;;
    *) refuse_script 'the recorded key is not a key' ;;
    esac
    ;;
*) mode=require tls=--ssl-reqd ;;
esac

transfer='--output'
# The action's own options, as the positional parameters.
set --
case $action in
send) transfer='--upload-file' ;;
recv) ;;
# A listing of the folder, then DELE in it; its refusal is curl's status 21.
delete) set -- --list-only --quote "-DELE $remote" ;;
esac
note "$action by curl, TLS $mode"

# A fetched file stops at its bound: one announced above it is not fetched, and one that grows
# past it fails its next write (EFBIG rather than SIGXFSZ, so curl reports it).
if [ "$action" = recv ]; then
    trap '' XFSZ
    # In whole blocks of 512 bytes, rounded up: a clip of just the bound is whole. A lower
    # bound set from outside stays: the shell cannot raise it, and need not.
    ulimit -f $(((maxsize + 511) / 512)) 2>/dev/null || :
    set -- "$@" --max-filesize "$maxsize"
fi
# curl is killed when this shell ends, even by SIGKILL, where setpriv can ask for that.
die_with_us=
command -v setpriv >/dev/null && die_with_us='setpriv --pdeathsig KILL'

# One run of curl, its status in status. The location with the login and the password reaches
# curl on its input, never on a command line; its account goes to the transcript through the
# account program, and curl writes its own exit status after it (curl 7.75 and later), and the
# server's chain, when there was TLS, to the certs file. Only the location program has the script.
run_curl() {
    # shellcheck disable=SC2086 # the words of the setpriv and the awk commands
    name=$name login=$login password=$password folders=$folders host=$host \
        transcript=$transcript awk "$location_program" /proc/self/fd/3 |
        $die_with_us curl --disable --config - --verbose --no-progress-meter --proto =ftp,ftps \
            --globoff --path-as-is --ftp-method multicwd --connect-timeout "$connect" \
            --speed-limit 1024 --speed-time "$stall" --max-time "$limit" \
            --write-out '%{certs}%{stderr}%{exitcode}\n' "$@" "$transfer" "$local" \
            2>&1 >"$certs" 3<&- |
        $account_awk "$account_program" >>"$transcript" 3<&-
    status=$?
}

# shellcheck disable=SC2086 # the TLS options are words
run_curl $tls --ftp-pasv "$@"
# A Post Office that took AUTH and whose TLS then broke is not tried again without TLS: someone
# on the way could break it on purpose to read the password.
case $status in
35) note 'TLS failed after the server accepted it; no try without TLS' ;;
64) note 'the server offers no TLS, which is required of it' ;;
esac
# A server that refuses passive mode gets a second try in active mode; nothing was sent yet.
if [ "$status" = 13 ] || [ "$status" = 30 ]; then
    note 'passive mode refused; active mode next'
    # shellcheck disable=SC2086
    run_curl $tls --ftp-port - "$@"
fi
note "curl ended with status $status"
[ "$action$status" != recv23 ] || note "the file reached its bound of $maxsize bytes or filled the disk"

case $status in
0) verdict 'Transfer complete.' ;;
90)
    note "the Post Office ${host} showed a key other than the one recorded at the first contact"
    verdict 'Key changed.'
    ;;
35 | 60 | 64 | 67) verdict 'Login failed.' ;;
9 | 78) verdict 'File not found.' ;;
6) verdict 'Unknown host.' ;;
3) verdict 'Invalid command.' ;;
*) verdict '' ;;
esac

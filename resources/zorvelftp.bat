#!/bin/sh
# zorvelftp.bat SCRIPT TRANSCRIPT
#
# Carries out an FTP script that the player wrote as one transfer of curl's command line, and
# appends curl's account of it to the transcript, followed by one verdict line of its own:
#   Transfer complete.   the transfer completed with the server's final reply
#   Login failed.        the login, or the TLS that the settings ask for, was refused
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
#   KESTOVA_FTP_TLS    auto: TLS when the server offers it, certificate unchecked, and without
#                      it when it breaks (default); require: TLS with the certificate checked,
#                      or no transfer (anything else counts as require); off: no TLS
#   KESTOVA_FTP_STALL  seconds a transfer may run below 1 KB/s before it fails (default 60); a
#                      connection gets 30 s, or as long as this when that is less
#   KESTOVA_FTP_LIMIT  seconds the whole run may take (default 3600)

set -u

if [ "$#" -ne 2 ]; then
    echo "usage: zorvelftp.bat SCRIPT TRANSCRIPT" >&2
    exit 2
fi
script=$1
transcript=$2

# Byte-wise from here on, and no word is ever a file pattern.
LC_ALL=C
export LC_ALL
set -f

# The longest script line taken: the server command made of it stays within 512 bytes.
longest=500
# The most of curl's account that goes into the transcript.
account_limit=4194304

# Whole seconds only; anything else falls back to the default.
seconds() {
    case $1 in
    '' | *[!0-9]*) printf '%s' "$2" ;;
    *) printf '%s' "$1" ;;
    esac
}
stall=$(seconds "${KESTOVA_FTP_STALL:-}" 60)
limit=$(seconds "${KESTOVA_FTP_LIMIT:-}" 3600)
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
    exit 0
}

refuse_script() {
    note "$1"
    verdict 'Invalid command.'
}

refuse() {
    refuse_script "line $number of the script is refused: $1"
}

# Percent-encodes every byte but the unreserved ones, so that no byte of a value means anything
# to the URL: not a separator, not curl's ";type=", not a glob. (curl is told to leave "." and
# ".." as they are.) A value of unreserved bytes only, the usual case, starts no program.
encode() {
    case $1 in
    *[!A-Za-z0-9._~-]*) ;;
    *) printf '%s' "$1" && return ;;
    esac
    printf '%s' "$1" | od -An -v -tx1 | awk '
        BEGIN {
            for (i = 0; i < 256; i++) {
                c = sprintf("%c", i)
                code[sprintf("%02x", i)] = c ~ /^[A-Za-z0-9._~-]$/ ? c : sprintf("%%%02X", i)
            }
        }
        { for (i = 1; i <= NF; i++) printf "%s", code[$i] }'
}

# A name with its enclosing quotation marks taken off.
unquoted() {
    case $1 in
    '"'*'"') text=${1#'"'} && printf '%s' "${text%'"'}" ;;
    *) printf '%s' "$1" ;;
    esac
}

# A local name as the client would find it: relative ones below the "lcd" folder.
local_path() {
    case $1 in
    /*) printf '%s' "$1" ;;
    *) printf '%s/%s' "${lcd:-.}" "$1" ;;
    esac
}

: >>"$transcript" || exit 1
if [ ! -r "$script" ]; then
    note "cannot read the script $script"
    verdict ''
fi
if [ "$(tr -d '\000' <"$script" | wc -c)" -ne "$(wc -c <"$script")" ]; then
    refuse_script 'the script holds a zero byte'
fi

cr=$(printf '\r')
number=0
host='' port='' login='' password='' path='' lcd='' action='' local='' remote=''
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
    'cd '*) path=$path$(encode "$(unquoted "${line#cd }")")/ ;;
    'lcd '*) lcd=$(unquoted "${line#lcd }") ;;
    'send '*)
        words=${line#send }
        [ "$words" != "${words##* }" ] || refuse 'it names no remote file'
        remote=$(unquoted "${words##* }")
        local=$(unquoted "${words% *}")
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
            remote=$(unquoted "${words%% *}")
            local=$(unquoted "${words#* }")
            ;;
        *) refuse 'it names no local file' ;;
        esac
        action=recv
        ;;
    'delete '*)
        remote=$(unquoted "${line#delete }")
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
        local=$(local_path "$local")
        ;;
    esac
done <"$script"
[ -n "$action" ] || refuse_script 'the script transfers nothing'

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

# Anything but auto and off asks for the strict form.
mode=${KESTOVA_FTP_TLS:-auto}
case $mode in
off) tls= ;;
auto) tls='--ssl --insecure' ;;
*) mode=require tls=--ssl-reqd ;;
esac

url="ftp://$(encode "$login"):$(encode "$password")@$host/$path"
transfer='--output'
# The action's own options, as the positional parameters.
set --
case $action in
send) url=$url$(encode "$remote") transfer='--upload-file' ;;
recv) url=$url$(encode "$remote") ;;
# A listing of the folder, then DELE in it; its refusal is curl's status 21.
delete) set -- --list-only --quote "-DELE $remote" ;;
esac
note "$action by curl, TLS $mode"

# One run of curl; its status goes to file descriptor 3. The location with the login and the
# password reaches curl on its input, never on a command line; the password is masked in the
# account.
run_curl() {
    { { printf 'url = "%s"\n' "$url" | curl --disable --config - --verbose --no-progress-meter \
        --proto =ftp,ftps --globoff --path-as-is --ftp-method multicwd --connect-timeout "$connect" \
        --speed-limit 1024 --speed-time "$stall" --max-time "$limit" "$@" \
        "$transfer" "$local" 2>&1 >/dev/null 3>&-; echo "$?" >&3; } \
        | sed 's/^> PASS .*/> PASS (not shown)/' | head -c "$account_limit" >>"$transcript"; } 3>&1
}

# shellcheck disable=SC2086 # the TLS options are words
status=$(run_curl $tls --ftp-pasv "$@")
# With auto, a Post Office whose TLS breaks is reached as it was before: without it.
if [ "$status" = 35 ] && [ "$mode" = auto ]; then
    note 'TLS failed; without TLS next'
    tls=
    status=$(run_curl --ftp-pasv "$@")
fi
# A server that refuses passive mode gets a second try in active mode; nothing was sent yet.
if [ "$status" = 13 ] || [ "$status" = 30 ]; then
    note 'passive mode refused; active mode next'
    # shellcheck disable=SC2086
    status=$(run_curl $tls --ftp-port - "$@")
fi
note "curl ended with status $status"

case $status in
0) verdict 'Transfer complete.' ;;
35 | 60 | 64 | 67) verdict 'Login failed.' ;;
9 | 78) verdict 'File not found.' ;;
6) verdict 'Unknown host.' ;;
3) verdict 'Invalid command.' ;;
*) verdict '' ;;
esac

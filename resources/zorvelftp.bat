#!/bin/sh
# zorvelftp.bat SCRIPT TRANSCRIPT
#
# Runs the FTP client (tnftp) on a script that the player wrote and puts everything the client
# prints, the server's replies included, into the transcript. The script's first line opens the
# host, its second and third lines are the login and the password, the rest are client commands
# up to "quit". The player judges the transfer by fixed phrases in the transcript.
#
# Settings from the environment:
#   KESTOVA_FTP_STALL  seconds a connection may stall before the client gives up (default 60)
#   KESTOVA_FTP_LIMIT  seconds the whole run may take before it is ended (default 3600)

set -u

if [ "$#" -ne 2 ]; then
    echo "usage: zorvelftp.bat SCRIPT TRANSCRIPT" >&2
    exit 2
fi
script=$1
transcript=$2

# Whole seconds only; anything else falls back to the default.
seconds() {
    case $1 in
    '' | *[!0-9]*) printf '%s' "$2" ;;
    *) printf '%s' "$1" ;;
    esac
}
stall=$(seconds "${KESTOVA_FTP_STALL:-}" 60)
limit=$(seconds "${KESTOVA_FTP_LIMIT:-}" 3600)

# Byte-wise from here on: every byte of a login or password is escaped on its own.
LC_ALL=C
export LC_ALL

# The client takes a byte behind a backslash literally, whatever it is; quotation marks would not
# protect a quotation mark or a backslash.
escape() {
    printf '%s' "$1" | sed 's/./\\&/g'
}

# The login and the password as one command. Without a password the client asks for it on its
# input, so an empty line answers. Without a login there is nothing to log in with: the server's
# refusals of the later commands tell the rest.
user_command() {
    [ -n "$1" ] || return 0
    if [ -n "$2" ]; then
        printf 'user %s %s\n' "$(escape "$1")" "$(escape "$2")"
    else
        printf 'user %s\n\n' "$(escape "$1")"
    fi
}

# The client runs a line that starts with "!", and a local file name that starts with "|", through
# the shell; such lines are refused. Quotation marks and backslashes in front of the "|" do not
# hide it, as the client removes them before it looks.
refused() {
    text=$1
    case ${text#"${text%%[![:space:]]*}"} in
    '!'*) return 0 ;;
    esac
    printf '%s\n' "$text" | grep -Eq '(^|[[:space:]])["\\]*[|]'
}

# The commands for the client, from the script with its CRs taken out. A refused line is noted
# in the transcript and left out.
commands() {
    tr -d '\r' <"$script" | {
        number=0
        login=
        while IFS= read -r line || [ -n "$line" ]; do
            number=$((number + 1))
            case $number in
            2) login=$line ;;
            3) user_command "$login" "$line" ;;
            *)
                if refused "$line"; then
                    printf 'Line %s of the script refused.\nInvalid command.\n' "$number" >>"$transcript"
                else
                    printf '%s\n' "$line"
                fi
                ;;
            esac
        done
    }
}

: >"$transcript" || exit 1
if [ ! -r "$script" ]; then
    echo "zorvelftp.bat: cannot read the script $script" >>"$transcript"
    exit 1
fi

# No controlling terminal (setsid), or the client would ask the terminal for a password; no
# ~/.netrc, no globbing of local names, no prompts; a stalled connection ends after $stall s.
# The commands are made first, so that the notes of refused lines stand before the client's output.
input=$(commands)
printf '%s\n' "$input" | setsid -w timeout -k 5 "$limit" \
    tnftp -n -v -g -i -N /dev/null -q "$stall" >>"$transcript" 2>&1
status=$?

# The client's own texts for a host that cannot be found, a missing remote file and a refused
# login are not the phrases the player looks for; these lines add them.
if grep -q "Can't lookup " "$transcript"; then
    echo 'Unknown host.' >>"$transcript"
fi
if grep -q '^550 ' "$transcript"; then
    echo 'File not found.' >>"$transcript"
fi
if grep -q '^530 ' "$transcript" && ! grep -qF 'Login failed.' "$transcript"; then
    echo 'Login failed.' >>"$transcript"
fi
exit "$status"

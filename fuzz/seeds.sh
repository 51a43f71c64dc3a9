#!/usr/bin/env bash
# Writes the seed corpus of the message-file fuzzer: scrambled messages made by ktwtool, from
# well-formed messages and from record texts at the edges of the format.
#   seeds.sh KTWTOOL OUTDIR
set -euo pipefail
ktwtool=${1:?usage: seeds.sh KTWTOOL OUTDIR}
out=${2:?usage: seeds.sh KTWTOOL OUTDIR}
mkdir -p "$out"
raw=$(mktemp)
trap 'rm -f "$raw"' EXIT

pack() {
    local name=$1
    shift
    "$ktwtool" pack -o "$out/$name.ktw" "$@"
}

# A record text as printf writes it (\r, \n, \266 for the pilcrow), scrambled as a message.
text() {
    printf "$2" >"$raw"
    "$ktwtool" scramble "$raw" "$out/$1.ktw"
}

# A record text of N repeated characters between a head and a tail.
long() {
    { printf "$2"; head -c "$3" /dev/zero | tr '\0' "$4"; printf "$5"; } >"$raw"
    "$ktwtool" scramble "$raw" "$out/$1.ktw"
}

pack full WHO=alice/kestova/1 SEQ=mail/42 CANDOWNLOAD=True DAYSTOKEEP=14 \
    HOSTNAME=127.0.0.1 LOGINNAME=recipient PASSWORD=secret MAILHOST=mail/in \
    ASR=ftp://127.0.0.1/mail/clip.asf 'MESSAGE=Hello,\r\nthis is my first clip.'
pack who-asr WHO=a/b/c ASR=q/x/y.asf
pack message-lines 'MESSAGE=hello\r\nthere' WHO=x
pack names-in-any-case asr=v Asr=w message=m DaysToKeep=3
pack tilde-value 'A=~'
pack empty-name-value =
pack two-asr ASR=first.asf WHO=w ASR=http://host/second.asf
pack slashes 'WHO=ends/in/' 'SEQ=back\slash' 'ASR=a/b\c/d.asf' 'WHO=line\nfeed'
pack code-page 'WHO=Zoë/€uro' 'MESSAGE=¡Hola, señor!'
pack pilcrow-in-message 'MESSAGE=ends ¶ early' WHO=after
pack hostile-access 'HOSTNAME=host\n!sh' 'LOGINNAME=!rm -rf x' 'PASSWORD=p"a\\s$(id)`id`|' \
    'MAILHOST=../..|x' 'ASR=ftp://h/"clip|.asf' 'WHO=a\nb' 'SEQ=1 2'
pack unknown-records ZZZ=1 CANDOWNLOAD=False DAYSTOKEEP=0

text empty ''
text no-tilde 'hello\r\n'
text last-lf-missing 'A~b\r'
text last-cr-missing 'A~b'
text message-ends-at-pilcrow 'WHO~w\r\nMESSAGE~bye\266'
text message-without-pilcrow 'MESSAGE~text\r\n'
text tilde-in-value 'A~b~c\r\n'
text end-inside-name 'A\rB~c\r\n'
text trailing-text 'A~b\r\ntrailing words'
text tilde-in-trailing-text 'A~b\r\nx~'
text tilde-as-skipped-end 'A~b\r~~c\r\n'
text nul-bytes 'WHO~a\0b\r\n\0\0ASR~x\r\n'

long end-at-32765 '' 32762 N '~\r\n'
long end-at-32766 '' 32764 N '~\r\n'
long late-tilde 'A~b\r\n' 32760 ' ' '~'
long message-pilcrow-at-32764 'MESSAGE~' 32755 m '\266\r\n'
long message-pilcrow-at-32765 'MESSAGE~' 32756 m '\266\r\n'

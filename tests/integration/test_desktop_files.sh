#!/bin/sh
# The desktop entry, the message file type and the AppStream metainfo are valid, and an install
# into a fresh prefix lays out the program folder, the launcher, the entry, the metainfo, the
# type and the icon.
set -eu
src=$KESTOVA_SOURCE_DIR
desktop-file-validate "$src/resources/com.halcyra.KestovaMailPlayer.desktop"
xmllint --noout "$src/resources/com.halcyra.KestovaMailPlayer.mime.xml"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$KESTOVA_BINARY_DIR" --prefix "$prefix" >/dev/null
libdir=$prefix/lib/kestova-mail
for file in kestova-mail-player ding.wav Exit.wav zorvelftp.bat; do
    test -f "$libdir/$file" || { echo "missing $file in the program folder" >&2; exit 1; }
done
test -x "$libdir/zorvelftp.bat"
test -x "$prefix/bin/kestova-mail-player"
test "$(sh -n "$prefix/bin/kestova-mail-player" && grep -c 'lib/kestova-mail' "$prefix/bin/kestova-mail-player")" = 1
test -f "$prefix/share/applications/com.halcyra.KestovaMailPlayer.desktop"
test -f "$prefix/share/mime/packages/com.halcyra.KestovaMailPlayer.xml"
test -f "$prefix/share/icons/hicolor/scalable/apps/com.halcyra.KestovaMailPlayer.svg"

# The entry offers the player for both names of the ASF type (shared-mime-info gives the
# canonical one) and for messages; file names never reach it as options.
entry=$prefix/share/applications/com.halcyra.KestovaMailPlayer.desktop
desktop-file-validate "$entry"
for type in application/x-kestova-mail application/vnd.ms-asf video/x-ms-asf; do
    grep -q "^MimeType=.*$type;" "$entry" || { echo "the entry lacks $type" >&2; exit 1; }
done
grep -qx 'TryExec=kestova-mail-player' "$entry"
grep -qx 'Exec=kestova-mail-player -- %f' "$entry"
grep -qx 'StartupNotify=true' "$entry"
grep -q '^Keywords=' "$entry"

metainfo=$prefix/share/metainfo/com.halcyra.KestovaMailPlayer.metainfo.xml
appstreamcli validate --no-net "$metainfo"
for type in application/x-kestova-mail application/vnd.ms-asf video/x-ms-asf; do
    grep -q "<mediatype>$type</mediatype>" "$metainfo" || { echo "the metainfo lacks $type" >&2; exit 1; }
done
grep -q '<launchable type="desktop-id">com.halcyra.KestovaMailPlayer.desktop</launchable>' "$metainfo"

# The type is found for a message file once the MIME database knows the package.
update-mime-database "$prefix/share/mime" >/dev/null 2>&1
touch "$prefix/hello.ktw"
XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$prefix/nohome" \
    /usr/bin/python3 - "$prefix/share/mime" <<'PY'
import sys, pathlib
globs = pathlib.Path(sys.argv[1], "globs2").read_text()
assert "application/x-kestova-mail:*.ktw" in globs, globs
PY
echo "desktop files: ok"

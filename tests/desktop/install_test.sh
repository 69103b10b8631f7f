#!/usr/bin/env bash
# cmake --install into a fresh prefix, then the installed files as desktops and the installed
# programs use them: the launcher entry, the icon and the metainfo validate; korvo-tool finds
# the installed station database and filters; korvo started in another folder seeds a new
# user's data folder from share/korvo and comes up on the session bus.
# Run as: dbus-run-session -- xvfb-run -a bash install_test.sh CMAKE BUILD MEDIA WORK
# (with a window manager of its own, which lists the program's windows)
set -u
. "$(dirname "$0")/common.sh"
CMAKE=$1 BUILD=$2 MEDIA=$3 WORK=$4
ID=org.example.korvo.Korvo
rm -rf "$WORK" && mkdir -p "$WORK/home" "$WORK/xdg" "$WORK/config" || exit 1
P=$WORK/prefix

"$CMAKE" --install "$BUILD" --prefix "$P" >"$WORK/install.log" 2>&1 || fail "cmake --install: $(tail -5 "$WORK/install.log")"
for f in bin/korvo bin/korvo-tool lib/korvo/LAV/LAVSplitter_1.ax lib/korvo/LAV/LAVVideo_1.ax \
    lib/korvo/LAV/LAVAudio_1.ax lib/korvo/AsyncCd/AsyncCd.ax share/korvo/KorvoContents.dat \
    share/korvo/KorvoUser.dat share/korvo/RadioBrowse.dat share/korvo/results.txt share/korvo/RadioBrowse_CC.txt \
    share/korvo/RadioBrowse_LC.txt share/korvo/res/ControlsBar.xrc share/korvo/res/RbSearchDlg.xrc \
    share/korvo/help/index.html share/korvo/res/$ID.svg share/korvo/Curl_Local/bin/cacert.pem share/applications/$ID.desktop \
    share/icons/hicolor/scalable/apps/$ID.svg share/metainfo/$ID.metainfo.xml share/man/man1/korvo.1.gz \
    share/man/man1/korvo-tool.1.gz share/bash-completion/completions/korvo-tool share/doc/korvo/copyright; do
    [ -e "$P/$f" ] || fail "not installed: $f"
done
[ -x "$P/bin/korvo" ] || fail "bin/korvo is not executable"
# The icon theme's fixed sizes, each drawn at its own size.
for n in 16 24 32 48 64 128 256; do
    png=$P/share/icons/hicolor/${n}x$n/apps/$ID.png
    [ "$(identify -format '%wx%h %m' "$png" 2>&1)" = "${n}x$n PNG" ] || fail "icon ${n}x$n: $(identify "$png" 2>&1)"
done
# Nothing of the build comes along: no tests, no benchmarks.
[ -z "$(ls "$P/bin" | grep -v '^korvo$' | grep -v '^korvo-tool$')" ] || fail "extra programs: $(ls "$P/bin")"

desktop-file-validate "$P/share/applications/$ID.desktop" >"$WORK/desktop.txt" 2>&1 ||
    fail "desktop file: $(cat "$WORK/desktop.txt")"
appstreamcli validate --no-net "$P/share/metainfo/$ID.metainfo.xml" >"$WORK/metainfo.txt" 2>&1 ||
    fail "metainfo: $(cat "$WORK/metainfo.txt")"
grep -q "^Icon=$ID$" "$P/share/applications/$ID.desktop" || fail "the desktop file names another icon"
gdk-pixbuf-thumbnailer -s 48 "$P/share/icons/hicolor/scalable/apps/$ID.svg" "$WORK/icon.png" && [ -s "$WORK/icon.png" ] ||
    fail "the icon does not render"

# korvo-tool, installed: the station database and the filters of the prefix.
"$P/bin/korvo-tool" stations search "$P/share/korvo/RadioBrowse.dat" --country Germany --max 5 >"$WORK/search.txt" 2>&1 ||
    fail "installed search: $(cat "$WORK/search.txt")"
[ "$(tail -n +2 "$WORK/search.txt" | grep -c .)" -ge 1 ] || fail "installed search found nothing: $(cat "$WORK/search.txt")"
cd "$WORK/home" || exit 1
printf 'video_sink=fakesink sync=false\naudio_sink=fakesink sync=false\n' >korvo.conf
"$P/bin/korvo-tool" play "$MEDIA/av.mp4" >"$WORK/play.txt" 2>&1 || fail "installed play: $(cat "$WORK/play.txt")"
head -1 "$WORK/play.txt" | grep -q "^video=1 audio=1 " || fail "installed play: $(cat "$WORK/play.txt")"
rm korvo.conf

# The installed program, started from an unrelated folder by a new user.
openbox >/dev/null 2>&1 &
WM=$!
wait_for 50 wmctrl -m || fail "no window manager"
XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/config" NO_AT_BRIDGE=1 "$P/bin/korvo" >"$WORK/korvo.log" 2>&1 &
KORVO=$!
has_owner() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.mpris.MediaPlayer2.korvo | grep -q true
}
wait_for 600 has_owner || fail "the installed program did not come up: $(cat "$WORK/korvo.log")"
# Its windows' titles (the window manager's list): the main window alone, no message box.
titles() { wmctrl -lp | awk -v p="$KORVO" '$3 == p { $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print }'; }
wait_for 50 eval '[ "$(titles)" = KORVO ]' || fail "windows of the program: $(titles)"
for f in KorvoContents.dat KorvoUser.dat RadioBrowse.dat results.txt; do
    cmp -s "$WORK/xdg/Korvo/$f" "$P/share/korvo/$f" || fail "$f not seeded from share/korvo"
done
import -window root "$WORK/installed.png" 2>/dev/null
gdbus call --session --dest org.mpris.MediaPlayer2.korvo --object-path /org/mpris/MediaPlayer2 \
    --method org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit call"
wait_for 100 eval '! kill -0 $KORVO' || { fail "the program did not quit"; kill $KORVO; }
wait $KORVO 2>/dev/null
kill $WM 2>/dev/null

[ "$failures" = 0 ] && echo "install: all checks passed"
exit "$failures"

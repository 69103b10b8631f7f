#!/usr/bin/env bash
# The Debian package as a user gets it: cpack builds it, dpkg installs it (as root; otherwise
# it is unpacked into a folder root), the installed programs answer --version, the manual
# page renders, the launcher entry opens a file in the installed program, and removing the
# package leaves no file of ours behind. The machine is left as it was found: a run that
# died with the package installed is cleaned up by the next one.
# Run as: dbus-run-session -- xvfb-run -a bash package_test.sh CPACK BUILD MEDIA WORK
set -u
. "$(dirname "$0")/common.sh"
CPACK=$1 BUILD=$2 MEDIA=$3 WORK=$4
ID=org.example.korvo.Korvo
MARK=/var/tmp/korvo-package-test.installed
skip() {
    echo "SKIPPED: $*"
    exit 77
}
command -v dpkg-deb >/dev/null || skip "no dpkg-deb on this machine: the package cannot be built or opened"
rm -rf "$WORK" && mkdir -p "$WORK/home" "$WORK/data" "$WORK/config" "$WORK/cache" "$WORK/runtime" || exit 1
chmod 700 "$WORK/runtime"

"$CPACK" -G DEB -B "$WORK/pkg" --config "$BUILD/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1 ||
    { fail "cpack: $(tail -5 "$WORK/cpack.log")"; exit 1; }
DEB=$(ls "$WORK"/pkg/korvo_*.deb 2>/dev/null | head -1)
[ -n "$DEB" ] || { fail "no package: $(tail -5 "$WORK/cpack.log")"; exit 1; }

# What the package says: the libraries the binaries use and the plugins they do not show.
deps=$(dpkg-deb -f "$DEB" Depends)
for p in libc6 libstdc++6 libwxgtk3.2-1 libgstreamer1.0-0 libglib2.0-0 libdvdnav4 libcurl4 gstreamer1.0-plugins-base \
    gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-x; do
    echo ", $deps," | grep -q ", $p[ ,]" || fail "Depends lacks $p: $deps"
done
[ "$(dpkg-deb -f "$DEB" Package)" = korvo ] || fail "package name: $(dpkg-deb -f "$DEB" Package)"
dpkg-deb -c "$DEB" | awk '{ print $6 }' >"$WORK/contents.txt"
grep -v '^\./$' "$WORK/contents.txt" | grep -v '^\./usr/' >"$WORK/outside.txt" && fail "files outside /usr: $(cat "$WORK/outside.txt")"
for f in bin/korvo bin/korvo-tool share/man/man1/korvo.1.gz share/man/man1/korvo-tool.1.gz \
    share/bash-completion/completions/korvo-tool share/applications/$ID.desktop share/metainfo/$ID.metainfo.xml \
    share/icons/hicolor/48x48/apps/$ID.png share/icons/hicolor/scalable/apps/$ID.svg share/doc/korvo/copyright \
    share/doc/korvo/changelog.gz share/korvo/RadioBrowse.dat lib/korvo/LAV/LAVSplitter_1.ax; do
    grep -qx "\./usr/$f" "$WORK/contents.txt" || fail "not in the package: /usr/$f"
done
if command -v lintian >/dev/null; then
    lintian "$DEB" >"$WORK/lintian.txt" 2>&1
    grep '^E:' "$WORK/lintian.txt" >"$WORK/lintian-errors.txt" && fail "lintian: $(cat "$WORK/lintian-errors.txt")"
else
    echo "lintian is not installed: the package's policy check is left out"
fi

# Installed by dpkg (one run at a time on a machine), or unpacked into a folder root
# (KORVO_PACKAGE_MODE=folder asks for that as root too).
if [ "$(id -u)" = 0 ] && command -v dpkg >/dev/null && [ "${KORVO_PACKAGE_MODE:-}" != folder ]; then
    exec 9>/var/tmp/korvo-package-test.lock
    flock -w 600 9 || { fail "another package test holds the lock"; exit 1; }
    if dpkg-query -W -f='${Status}\n' korvo 2>/dev/null | grep -q ' installed$'; then
        # ours, left by a run that was killed: taken away; anyone else's: not touched
        [ -e "$MARK" ] || skip "a korvo package is installed on this machine already; the test leaves it alone"
        dpkg -P korvo >/dev/null 2>&1 || fail "could not remove the package a killed run left"
    fi
    rm -f "$MARK"
    dpkg_run() { # dpkg waits for nobody: try again while apt or another dpkg holds its lock
        for _ in $(seq 60); do
            dpkg "$@" >"$WORK/dpkg.log" 2>&1 && return 0
            grep -q "lock" "$WORK/dpkg.log" || return 1
            sleep 2
        done
        return 1
    }
    trap 'cleanup; if [ -e "$MARK" ]; then dpkg -P korvo >/dev/null 2>&1 && rm -f "$MARK"; fi' EXIT
    touch "$MARK"
    dpkg_run -i "$DEB" || fail "dpkg -i: $(cat "$WORK/dpkg.log")"
    P=/usr
    MODE=dpkg
else
    echo "not root (or KORVO_PACKAGE_MODE=folder): the package is unpacked into a folder root, not installed with dpkg"
    dpkg-deb -x "$DEB" "$WORK/root" || fail "dpkg-deb -x"
    P=$WORK/root/usr
    MODE=folder
fi

# The installed programs.
[ "$("$P/bin/korvo-tool" --version 2>&1)" = "korvo-tool 1.0.0.0" ] || fail "korvo-tool --version: $("$P/bin/korvo-tool" --version 2>&1)"
[ "$(env -u DISPLAY "$P/bin/korvo" --version 2>&1)" = "korvo 1.0.0.0" ] || fail "korvo --version: $("$P/bin/korvo" --version 2>&1)"
"$P/bin/korvo-tool" stations search "$P/share/korvo/RadioBrowse.dat" --country Germany --max 3 >"$WORK/search.txt" 2>&1 ||
    fail "installed korvo-tool: $(cat "$WORK/search.txt")"
if [ $MODE = dpkg ]; then
    [ "$(man -w korvo-tool 2>&1)" = /usr/share/man/man1/korvo-tool.1.gz ] || fail "man -w korvo-tool: $(man -w korvo-tool 2>&1)"
    MANWIDTH=100 man korvo-tool >"$WORK/man.txt" 2>"$WORK/man.err"
else
    MANWIDTH=100 man -l "$P/share/man/man1/korvo-tool.1.gz" >"$WORK/man.txt" 2>"$WORK/man.err"
fi
grep -q "^NAME" "$WORK/man.txt" && grep -q "korvo-tool - " "$WORK/man.txt" && grep -q "stations search" "$WORK/man.txt" ||
    fail "man korvo-tool: $(head -5 "$WORK/man.txt") $(cat "$WORK/man.err")"
desktop-file-validate "$P/share/applications/$ID.desktop" >"$WORK/desktop.txt" 2>&1 || fail "desktop file: $(cat "$WORK/desktop.txt")"
bash -c ". '$P/share/bash-completion/completions/korvo-tool' && complete -p korvo-tool" >/dev/null 2>&1 ||
    fail "the bash completion does not load"

# The launcher entry opens a file in the installed program (as the desktop's Open With does),
# with a fresh user's folders.
openbox >/dev/null 2>&1 &
WM=$!
wait_for 50 wmctrl -m || fail "no window manager"
cp "$MEDIA/av.mp4" "$WORK/home/clip one.mp4"
export HOME=$WORK/home XDG_DATA_HOME=$WORK/data XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache
export XDG_RUNTIME_DIR=$WORK/runtime NO_AT_BRIDGE=1 PATH=$P/bin:$PATH
grep -q '^Exec=korvo %U$' "$P/share/applications/$ID.desktop" || fail "Exec line: $(grep ^Exec "$P/share/applications/$ID.desktop")"
(cd "$HOME" && gio launch "$P/share/applications/$ID.desktop" "$HOME/clip one.mp4") >"$WORK/launch.log" 2>&1 ||
    fail "gio launch: $(cat "$WORK/launch.log")"
prop() {
    gdbus call --session --dest org.mpris.MediaPlayer2.korvo --object-path /org/mpris/MediaPlayer2 \
        --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1"
}
wait_for 600 eval '[ "$(prop PlaybackStatus)" = "(<'"'Playing'"'>,)" ]' || {
    import -window root "$WORK/not-playing.png" 2>/dev/null
    fail "the launched program does not play the file: $(prop PlaybackStatus 2>&1)"
}
prop Metadata | grep -q "'xesam:url': <'file://$HOME/clip%20one.mp4'>" || fail "what plays: $(prop Metadata)"
sleep 1
import -window root "$WORK/playing.png" 2>/dev/null
[ -s "$XDG_DATA_HOME/Korvo/KorvoContents.dat" ] || fail "the installed program did not seed the user's folder"
# (its process by the bus: other programs called korvo may run on this machine)
PID=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID org.mpris.MediaPlayer2.korvo | sed 's/.* \([0-9]*\),.*/\1/')
[ -n "$PID" ] && [ "$(readlink "/proc/$PID/exe")" = "$P/bin/korvo" ] || fail "the program on the bus is not the installed one: $PID"
gdbus call --session --dest org.mpris.MediaPlayer2.korvo --object-path /org/mpris/MediaPlayer2 \
    --method org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit call"
wait_for 300 eval '! kill -0 $PID' || { fail "the program did not quit"; kill $PID 2>/dev/null; }
kill $WM 2>/dev/null

# Removed: nothing of ours is left.
if [ $MODE = dpkg ]; then
    dpkg -L korvo >"$WORK/files.txt" 2>/dev/null
    dpkg_run -r korvo || fail "dpkg -r: $(cat "$WORK/dpkg.log")"
    dpkg_run -P korvo || fail "dpkg -P: $(cat "$WORK/dpkg.log")"
    rm -f "$MARK"
    dpkg-query -W -f='${Status}\n' korvo 2>/dev/null | grep -q ' installed$' && fail "still installed after dpkg -P"
    while read -r f; do [ -f "$f" ] || [ -L "$f" ] && fail "left after removal: $f"; done <"$WORK/files.txt"
    for d in /usr/share/korvo /usr/lib/korvo /usr/share/doc/korvo; do [ -e "$d" ] && fail "left after removal: $d"; done
    [ "$(wc -l <"$WORK/files.txt")" -ge 40 ] || fail "dpkg -L listed: $(cat "$WORK/files.txt")"
else
    rm -rf "$WORK/root"
fi

[ "$failures" = 0 ] && echo "package ($MODE): all checks passed"
exit "$failures"

#!/usr/bin/env bash
# Context menus closed with Escape on a topic, a row, the list's empty space and the tree's,
# then the clicks a user makes next (also after a video stopped), on the program under a window
# manager with the real pointer and keys (xdotool): no toolkit assertion (the program logs any
# with KORVO_DEBUG=1; the toolkit's own box, whose Stop ends the program, must never show).
# Run as: dbus-run-session -- xvfb-run -a bash menus_test.sh BIN MEDIA WORK
set -u
. "$(dirname "$0")/common.sh"
BIN=$1 MEDIA=$2 WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK/prog" "$WORK/xdg" "$WORK/config/Korvo" || exit 1
shot() { import -window root "$WORK/$1.png" 2>/dev/null; }
mpris() { gdbus call --session --dest org.mpris.MediaPlayer2.korvo --object-path /org/mpris/MediaPlayer2 --method "$@"; }
windows() { wmctrl -lp | awk -v p="$KORVO" '$3 == p' ; }
main_window() { windows | awk '$5 == "KORVO" && NF == 5 { print $1 }' | head -1; }
# The screen points (x y) of the rows whose icon has a colour, inside a box of the screen: the
# middle of each run of lines that holds the colour, 30 pixels right of the icon.
rows() { # colour x0 x1 y0 y1
    shot now
    convert "$WORK/now.png" -crop "$(($3 - $2))x$(($5 - $4))+$2+$4" +repage txt:- |
        awk -F'[,: ]+' -v c="$1" 'index($0, c) && !($2 in x) { x[$2] = $1 } END { for (y in x) print y, x[y] }' |
        sort -n | awk -v x0="$2" -v y0="$4" '
            $1 != last + 1 { if (n) print x0 + ax + 30, y0 + int((first + last) / 2); first = $1; ax = $2; n = 1 }
            { last = $1 } END { if (n) print x0 + ax + 30, y0 + int((first + last) / 2) }'
}
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 0.7; }
menu_then_escape() { click "$1" "$2" 3; xdotool key Escape; sleep 0.7; }
no_assertion() {
    if grep -qi "assert" "$WORK/korvo.log" || [ "$(windows | wc -l)" != 1 ]; then
        shot "$1"
        fail "$1: $(grep -i assert "$WORK/korvo.log" | head -3) windows: $(windows | awk '{ $1 = $2 = $3 = $4 = ""; print }')"
        return 1
    fi
}

openbox >/dev/null 2>&1 &
pids+=($!)
wait_for 50 wmctrl -m || fail "no window manager"

cd "$WORK/prog" || exit 1
cp "$BIN/korvo" korvo
for f in res LAV AsyncCd help Curl_Local; do ln -s "$BIN/$f" "$f"; done
cp "$BIN/RadioBrowse.dat" "$BIN/results.txt" "$BIN/KorvoUser.dat" .
printf 'video_sink=ximagesink\naudio_sink=fakesink sync=true\n' >korvo.conf
for n in One Two Three; do printf '0\nAUDU\n6\nRadio\n7\nno\n10\n%s\n11\nhttp://127.0.0.1:9/%s\n\n' $n $n; done >items.txt
printf '0\nVIDF\n6\nFilms\n7\nno\n10\nClip\n11\n%s\n' "$MEDIA/av.mp4" >>items.txt
"$BIN/korvo-tool" import --mrf items.txt none.dat KorvoContents.dat >/dev/null || fail "import of the test items"
printf 'x=0\ny=0\nwidth=1000\nheight=700\nmaximized=0\nleft_width=250\nstatus_bar=0\n' >"$WORK/config/Korvo/window.conf"
(KORVO_DEBUG=1 XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/config" NO_AT_BRIDGE=1 exec ./korvo) \
    >"$WORK/korvo.log" 2>&1 &
KORVO=$!
pids+=($KORVO)
has_main_window() { [ -n "$(main_window)" ]; }
wait_for 600 has_main_window || fail "no main window: $(cat "$WORK/korvo.log")"
WID=$(main_window)
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$WID")"
# the tree's rows: Favorites and Radio (their icons are yellow triangles), Films (a folder)
mapfile -t tree < <(rows '#F0C81E' "$X" $((X + 240)) "$Y" $((Y + HEIGHT)))
[ ${#tree[@]} = 2 ] || { shot tree; fail "tree rows: ${tree[*]}"; exit 1; }
read -r _ fav_y <<<"${tree[0]}"
read -r radio_x radio_y <<<"${tree[1]}"
films_x=$radio_x films_y=$((2 * radio_y - fav_y))
tree_space="$radio_x $((Y + HEIGHT - 40))"
click $radio_x $radio_y
# the list's rows: their icons are green
mapfile -t list < <(rows '#28AA3C' $((X + 260)) $((X + WIDTH)) "$Y" $((Y + HEIGHT)))
[ ${#list[@]} = 3 ] || { shot list; fail "list rows: ${list[*]}"; exit 1; }
read -r row_x row_y <<<"${list[1]}"
list_space="$row_x $((row_y + 150))"

# menus on a topic, a row, the list's empty space and the tree's, each closed with Escape; clicks
menu_then_escape $radio_x $radio_y
menu_then_escape ${list[0]}
menu_then_escape $list_space
menu_then_escape $tree_space
click ${list[2]}
click $radio_x $radio_y
click ${list[1]}
no_assertion "menus then clicks"
# a topic selected, a menu on the list's empty space closed, a row clicked
click $radio_x $radio_y
menu_then_escape $list_space
click ${list[0]}
no_assertion "topic, menu on empty space, row"
# a video played and stopped, then the same
click $films_x $films_y
mapfile -t clip < <(rows '#28AA3C' $((X + 260)) $((X + WIDTH)) "$Y" $((Y + HEIGHT)))
read -r clip_x clip_y <<<"${clip[0]:-0 0}"
xdotool mousemove $clip_x $clip_y click --repeat 2 --delay 80 1
playing() { mpris org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player PlaybackStatus | grep -q Playing; }
wait_for 100 playing || fail "the clip does not play"
sleep 1.5
mpris org.mpris.MediaPlayer2.Player.Stop >/dev/null
sleep 1.5
menu_then_escape $clip_x $((clip_y + 150))
click $clip_x $clip_y
no_assertion "video stopped, menu on empty space, row"
kill -0 $KORVO 2>/dev/null || fail "the program ended: $(tail -5 "$WORK/korvo.log")"
[ $failures = 0 ] && rm -rf "$WORK"
exit $((failures > 0))

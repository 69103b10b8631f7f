#!/usr/bin/env bash
# Makes the disc tests' media: a DVD folder from dvdauthor (a menu with two buttons when spumux
# works here, title 1 with three chapters, title 2) and a BIN/CUE audio CD of three tones.
set -euo pipefail
out="$1"
# The discs are made again whenever this script changes.
stamp=$(sha1sum "$0" | cut -c1-40)
if [ "$(cat "$out/.complete" 2>/dev/null)" = "$stamp" ]; then exit 0; fi
rm -rf "$out.tmp"
mkdir -p "$out.tmp"
cd "$out.tmp"
# Each run is bounded and tried again: a rare stall on a loaded machine must not hang the run.
R() {
    for attempt in 1 2 3; do
        if timeout 60 "$@"; then return 0; fi
        echo "make_discs: attempt $attempt of: $*" >&2
    done
    return 1
}
# MPEG-2 with AC-3 audio: what the DVD source plays (it stalls on MP2 audio).
dvd_mpeg() {  # video-source audio-source seconds output
    R ffmpeg -nostdin -v error -f lavfi -i "$1" -f lavfi -i "$2" -t "$3" -target ntsc-dvd -b:v 1500k \
        -c:a ac3 -b:a 128k -y "$4"
}
dvd_mpeg "testsrc=size=720x480:rate=30000/1001" "sine=frequency=440:sample_rate=48000" 6 title1.mpg
dvd_mpeg "smptebars=size=720x480:rate=30000/1001" "sine=frequency=880:sample_rate=48000" 4 title2.mpg
dvd_mpeg "color=c=navy:size=720x480:rate=30000/1001" "anullsrc=r=48000:cl=stereo" 2 menu_bg.mpg

# The menu: two buttons side by side; highlight green, selection red.
menu=""
if command -v spumux >/dev/null && command -v convert >/dev/null; then
    convert -size 720x480 xc:none -fill '#00ff00' -draw 'rectangle 100,200 299,279' \
        -draw 'rectangle 420,200 619,279' -type Palette -colors 2 PNG8:highlight.png
    convert -size 720x480 xc:none -fill '#ff0000' -draw 'rectangle 100,200 299,279' \
        -draw 'rectangle 420,200 619,279' -type Palette -colors 2 PNG8:select.png
    cat > spu.xml <<'XML'
<subpictures><stream><spu force="yes" start="00:00:00.00" highlight="highlight.png" select="select.png">
<button name="b1" x0="100" y0="200" x1="300" y1="280" right="b2"/>
<button name="b2" x0="420" y0="200" x1="620" y1="280" left="b1"/>
</spu></stream></subpictures>
XML
    if R sh -c 'spumux -v 0 spu.xml < menu_bg.mpg > menu.mpg 2>spumux.log'; then
        menu='<menus><pgc entry="title"><vob file="menu.mpg" pause="inf"/>
      <button name="b1">jump title 1;</button><button name="b2">jump title 2;</button></pgc></menus>'
    fi
    # MENU: a disc as users have them. Its first-play program jumps to the manager's menu, whose
    # buttons play title 1 or open the title set's own menu; that menu's buttons play title 1
    # or go back. The title ends the disc.
    dvd_mpeg "color=c=maroon:size=720x480:rate=30000/1001" "anullsrc=r=48000:cl=stereo" 2 vts_bg.mpg
    if [ -n "$menu" ] && R sh -c 'spumux -v 0 spu.xml < vts_bg.mpg > vtsmenu.mpg 2>spumux.log'; then
        cat > menudisc.xml <<'XML'
<dvdauthor dest="MENU">
  <vmgm><fpc>jump menu 1;</fpc>
    <menus><pgc entry="title"><vob file="menu.mpg" pause="inf"/>
      <button name="b1">jump title 1;</button><button name="b2">jump titleset 1 menu;</button></pgc></menus>
  </vmgm>
  <titleset>
    <menus><pgc entry="root"><vob file="vtsmenu.mpg" pause="inf"/>
      <button name="b1">jump title 1;</button><button name="b2">jump vmgm menu 1;</button></pgc></menus>
    <titles><pgc><vob file="title1.mpg" chapters="0,0:02,0:04"/><post>exit;</post></pgc></titles>
  </titleset>
</dvdauthor>
XML
        R sh -c 'VIDEO_FORMAT=NTSC dvdauthor -x menudisc.xml > dvdauthor.log 2>&1'
        test -f MENU/VIDEO_TS/VIDEO_TS.IFO
    fi
fi
cat > dvd.xml <<XML
<dvdauthor dest="DVD">
  <vmgm><fpc>jump title 1;</fpc>$menu</vmgm>
  <titleset><titles>
    <pgc><vob file="title1.mpg" chapters="0,0:02,0:04"/><post>exit;</post></pgc>
    <pgc><vob file="title2.mpg"/><post>exit;</post></pgc>
  </titles></titleset>
</dvdauthor>
XML
R sh -c 'VIDEO_FORMAT=NTSC dvdauthor -x dvd.xml > dvdauthor.log 2>&1'
test -f DVD/VIDEO_TS/VIDEO_TS.IFO
[ -n "$menu" ] && touch DVD/.has-menu
# STREAMS: one title with two sound tracks (English at 440 Hz, German at 880 Hz) and a French
# sub-picture stream (a yellow bar at the bottom, shown each second) for the stream choice.
if command -v spumux >/dev/null && command -v convert >/dev/null; then
    R ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=720x480:rate=30000/1001" \
        -f lavfi -i "sine=frequency=440:sample_rate=48000" -f lavfi -i "sine=frequency=880:sample_rate=48000" \
        -t 10 -map 0:v -map 1:a -map 2:a -target ntsc-dvd -b:v 1500k -c:a ac3 -b:a 128k -y two.mpg
    # only the bar, placed by its offsets: the rest of the picture stays uncovered
    convert -size 320x40 xc:'#ffff00' -type Palette PNG8:sub.png
    # one sub-picture a second, so that one chosen at any time shows within a second
    {
        echo '<subpictures><stream>'
        for s in 0 1 2 3 4 5 6 7 8 9; do
            echo "<spu start=\"00:00:0$s.00\" end=\"00:00:0$s.90\" image=\"sub.png\" xoffset=\"200\" yoffset=\"400\"/>"
        done
        echo '</stream></subpictures>'
    } > sub.xml
    if R sh -c 'spumux -v 0 sub.xml < two.mpg > streams.mpg 2>spumux.log'; then
        cat > streams.xml <<'XML'
<dvdauthor dest="STREAMS"><vmgm/><titleset><titles><audio lang="en"/><audio lang="de"/><subpicture lang="fr"/>
<pgc><vob file="streams.mpg"/></pgc></titles></titleset></dvdauthor>
XML
        R sh -c 'VIDEO_FORMAT=NTSC dvdauthor -x streams.xml > dvdauthor.log 2>&1'
        test -f STREAMS/VIDEO_TS/VIDEO_TS.IFO
    fi
fi
# A DVD without sound, which the player refuses.
R ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=720x480:rate=30000/1001" -t 1 -target ntsc-dvd -an -y silent.mpg
cat > silent.xml <<'XML'
<dvdauthor dest="SILENT"><vmgm/><titleset><titles><pgc><vob file="silent.mpg"/></pgc></titles></titleset></dvdauthor>
XML
R sh -c 'VIDEO_FORMAT=NTSC dvdauthor -x silent.xml > dvdauthor.log 2>&1'
test -f SILENT/VIDEO_TS/VIDEO_TS.IFO
rm -f ./*.mpg ./*.png ./*.xml ./*.log

# The audio CD: three two-second tones of 440, 880 and 1320 Hz, 16-bit stereo at 44.1 kHz
# (each exactly 150 sectors of 2352 bytes).
for f in 440 880 1320; do
    R gst-launch-1.0 -q audiotestsrc wave=sine freq=$f volume=0.5 num-buffers=50 samplesperbuffer=1764 \
        ! audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved ! filesink location=tone$f.raw
done
cat tone440.raw tone880.raw tone1320.raw > cd.bin
rm tone*.raw
cat > cd.cue <<'CUE'
FILE "cd.bin" BINARY
  TRACK 01 AUDIO
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    INDEX 01 00:02:00
  TRACK 03 AUDIO
    INDEX 01 00:04:00
CUE

echo "$stamp" > .complete
rm -rf "$out"
mv "$out.tmp" "$out"

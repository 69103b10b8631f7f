#!/usr/bin/env bash
# Makes the playback tests' media with GStreamer's own encoders: a few seconds each.
set -euo pipefail
out="$1"
# The media are made again whenever this script changes.
stamp=$(sha1sum "$0" | cut -c1-40)
if [ "$(cat "$out/.complete" 2>/dev/null)" = "$stamp" ]; then exit 0; fi
rm -rf "$out.tmp"
mkdir -p "$out.tmp/hls"
cd "$out.tmp"
# Each encoder run is bounded and tried again once: a rare stall of an encoding pipeline on a
# loaded machine must not hang the whole test run.
G() {
    for attempt in 1 2 3; do
        if timeout 40 gst-launch-1.0 -q -e "$@"; then return 0; fi
        echo "make_media: attempt $attempt of: $*" >&2
    done
    return 1
}

# H.264/AAC in MP4, 16:9, four seconds: the file the timing tests play in real time.
G videotestsrc num-buffers=120 ! video/x-raw,width=320,height=180,framerate=30/1,format=I420 \
   ! x264enc speed-preset=ultrafast key-int-max=15 ! h264parse ! queue ! mp4mux name=m ! filesink location=av.mp4 \
   audiotestsrc num-buffers=188 ! audio/x-raw,rate=48000 ! avenc_aac ! aacparse ! queue ! m.
# VP8/Vorbis in WebM, 4:3.
G videotestsrc num-buffers=40 ! video/x-raw,width=160,height=120,framerate=20/1 ! vp8enc deadline=1 ! queue \
   ! webmmux name=m ! filesink location=av.webm \
   audiotestsrc num-buffers=94 ! audio/x-raw,rate=48000 ! audioconvert ! vorbisenc ! queue ! m.
# Video without audio.
G videotestsrc num-buffers=20 ! video/x-raw,width=160,height=120,framerate=20/1 ! vp8enc deadline=1 \
   ! webmmux ! filesink location=video.webm
G audiotestsrc num-buffers=94 ! audio/x-raw,rate=44100 ! audioconvert ! lamemp3enc ! id3v2mux ! filesink location=a.mp3
# 64 kbit/s constant bit rate without tags: the internet radio stream the server sends with
# ICY titles at 8000 bytes a second. And a file with a title tag of its own.
G audiotestsrc num-buffers=172 ! audio/x-raw,rate=44100 ! audioconvert \
   ! lamemp3enc target=bitrate bitrate=64 cbr=true ! filesink location=icy.mp3
# The same as a radio station sending AAC (ADTS frames).
G audiotestsrc num-buffers=172 ! audio/x-raw,rate=44100 ! audioconvert ! avenc_aac bitrate=64000 ! aacparse \
   ! audio/mpeg,stream-format=adts ! filesink location=icy.aac
G audiotestsrc num-buffers=94 ! audio/x-raw,rate=44100 ! audioconvert ! lamemp3enc \
   ! taginject tags="title=Tagged File" ! id3v2mux ! filesink location=titled.mp3
G audiotestsrc num-buffers=94 ! audio/x-raw,rate=48000 ! audioconvert ! opusenc ! oggmux ! filesink location=a.opus
# Twelve seconds of small video: time enough to go full screen, leave and come back.
G videotestsrc num-buffers=120 ! video/x-raw,width=160,height=90,framerate=10/1,format=I420 \
   ! x264enc speed-preset=ultrafast ! h264parse ! mp4mux ! filesink location=long.mp4
# Two minutes of a moving ball, 30 pictures a second, with quiet sound: the renderer stays busy
# while full screen round trips and resizes change the picture's size.
G videotestsrc pattern=ball num-buffers=3600 ! video/x-raw,width=640,height=360,framerate=30/1,format=I420 \
   ! x264enc speed-preset=ultrafast ! h264parse ! queue ! mp4mux name=m ! filesink location=ball.mp4 \
   audiotestsrc num-buffers=120 samplesperbuffer=22050 volume=0.1 ! audio/x-raw,rate=22050,channels=1 \
   ! avenc_aac bitrate=16000 ! aacparse ! queue ! m.
# Thirty seconds of low-rate sound: long enough to stop in the middle, resume and sleep.
G audiotestsrc num-buffers=330 samplesperbuffer=1000 ! audio/x-raw,rate=11025,channels=1 ! audioconvert \
   ! lamemp3enc target=bitrate bitrate=32 cbr=true ! filesink location=long.mp3
# 5.1 Vorbis.
G audiotestsrc num-buffers=94 ! "audio/x-raw,rate=48000,channels=6,channel-mask=(bitmask)0x3f" ! audioconvert \
   ! vorbisenc ! oggmux ! filesink location=s51.ogg
# WMA2 in ASF.
G audiotestsrc num-buffers=94 ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! avenc_wmav2 ! asfmux \
   ! filesink location=a.wma
# A container holding only subtitles: neither video nor audio.
printf '1\n00:00:00,000 --> 00:00:01,000\nHello\n\n2\n00:00:01,500 --> 00:00:02,000\nWorld\n\n' > subs.srt
G filesrc location=subs.srt ! subparse ! matroskamux ! filesink location=subs.mkv
rm subs.srt
# Bytes that are no media at all.
python3 -c "import sys; sys.stdout.buffer.write(bytes((i * 7919 + 13) % 251 for i in range(65536)))" > garbage.bin
# Subtitles over a black picture, ten seconds, a line a second: two SubRip tracks that the
# file names (the first shows "ONE" until 4 s and again from 6 s, the second a wide line), with
# a SubRip file beside it; a 3GPP text track in MP4; a file without subtitles of its own and
# a SubRip file beside it; and one with a broken subtitle file beside it.
G videotestsrc pattern=black num-buffers=100 ! video/x-raw,width=320,height=180,framerate=10/1,format=I420 \
   ! x264enc speed-preset=ultrafast key-int-max=10 ! h264parse ! matroskamux ! filesink location=black.mkv
cues() {  # cues TEXT SECOND... : a one-second cue at each second
    local n=1
    for s in "${@:2}"; do printf '%d\n00:00:%02d,000 --> 00:00:%02d,000\n%s\n\n' $n "$s" $((s + 1)) "$1"; n=$((n + 1)); done
}
cues ONE 0 1 2 3 6 7 8 9 > one.srt
cues "SECOND WIDE LINE" 0 1 2 3 4 5 6 7 8 9 > wide.srt
timeout 40 ffmpeg -v error -y -i black.mkv -i one.srt -i wide.srt -map 0 -map 1 -map 2 -c:v copy -c:s srt \
   -metadata:s:s:0 language=eng -metadata:s:s:0 title=Dialogue -metadata:s:s:1 language=fre subtitled.mkv
cues BESIDE 0 1 2 3 4 5 6 7 8 9 > subtitled.srt
timeout 40 ffmpeg -v error -y -i black.mkv -i one.srt -map 0 -map 1 -c:v copy -c:s mov_text -metadata:s:s:0 language=eng \
   timedtext.mp4
cp black.mkv beside.mkv
printf '1\n00:00:00,000 --> 00:00:10,000\nEXTERNAL\n\n' > beside.SRT
cp black.mkv broken.mkv
head -c 3000 garbage.bin > broken.srt
# Two sound streams the file names, ten seconds each: English at 440 Hz, German at 880 Hz.
for ext in mkv mp4; do
    timeout 40 ffmpeg -v error -y -i black.mkv -f lavfi -i sine=frequency=440:duration=10 \
       -f lavfi -i sine=frequency=880:duration=10 -map 0 -map 1 -map 2 -c:v copy -c:a aac \
       -metadata:s:a:0 language=eng -metadata:s:a:1 language=ger dubbed.$ext
done
rm one.srt wide.srt black.mkv
# HLS: one-second segments and a closed playlist.
( cd hls && G videotestsrc num-buffers=90 ! video/x-raw,width=320,height=180,framerate=30/1,format=I420 \
   ! x264enc speed-preset=ultrafast key-int-max=30 ! h264parse ! hlssink2 name=h location=seg%05d.ts \
   playlist-location=list.m3u8 target-duration=1 playlist-length=0 max-files=0 \
   audiotestsrc num-buffers=141 ! audio/x-raw,rate=48000 ! avenc_aac ! aacparse ! h.audio )
grep -q EXT-X-ENDLIST hls/list.m3u8

echo "$stamp" > .complete
rm -rf "$out"
mv "$out.tmp" "$out"

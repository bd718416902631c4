#!/usr/bin/env bash
# Writes the AAC streams the stream audio tests decode: FLV files made by
# ffmpeg's AAC encoder from sine tones, one stereo at 44,100 Hz and one mono
# at 22,050 Hz, whose FLV audio tags are the messages a stream delivers.
set -euo pipefail
out=$1
mkdir -p "$out"
ff=(ffmpeg -hide_banner -loglevel error -y)
"${ff[@]}" -f lavfi -i "sine=frequency=1000:sample_rate=44100:duration=0.5" -ac 2 -c:a aac -b:a 128k -f flv \
  "$out/aac-stereo-44100.flv"
"${ff[@]}" -f lavfi -i "sine=frequency=500:sample_rate=22050:duration=0.5" -ac 1 -c:a aac -b:a 64k -f flv \
  "$out/aac-mono-22050.flv"

#!/usr/bin/env bash
# Writes the video streams the media tests decode, made by ffmpeg from its
# test pattern, and what they must decode to: the pattern's own pixels for
# the lossless screen video, ffmpeg's own decoding for Sorenson H.263 and for
# the second version of screen video, whose palette-coded blocks are not.
set -euo pipefail
out=$1
mkdir -p "$out"
ff=(ffmpeg -hide_banner -loglevel error -y)
pattern() { echo "testsrc=size=$1:rate=10"; }

"${ff[@]}" -f lavfi -i "$(pattern 72x40)" -frames:v 4 -g 3 -c:v flv1 "$out/sorenson-72x40.flv"
"${ff[@]}" -i "$out/sorenson-72x40.flv" -f rawvideo -pix_fmt yuv420p "$out/sorenson-72x40.yuv"
# The same decoding with its chroma spread over every pixel by bilinear
# interpolation, as a GPU samples a half-size chroma texture.
"${ff[@]}" -i "$out/sorenson-72x40.flv" -vf "scale=flags=bilinear+accurate_rnd+full_chroma_int,format=yuv444p" \
  -f rawvideo -pix_fmt yuv444p "$out/sorenson-72x40-444.yuv"
"${ff[@]}" -f lavfi -i "$(pattern 48x32)" -frames:v 1 -c:v flv1 "$out/sorenson-48x32.flv"
"${ff[@]}" -i "$out/sorenson-48x32.flv" -f rawvideo -pix_fmt yuv420p "$out/sorenson-48x32.yuv"

# Blocks of 32 x 16 over a picture whose last block row and column are partial.
"${ff[@]}" -f lavfi -i "$(pattern 70x36)" -frames:v 3 -pix_fmt bgr24 -f rawvideo "$out/screen-70x36.bgr"
"${ff[@]}" -f lavfi -i "$(pattern 70x36)" -frames:v 3 -c:v flashsv -f flv "$out/screen-70x36.flv"

# The second version: blocks of 64 x 64, key frames every fifth, whole blocks
# and changed rows between them, compressed alone or against the key frame's
# blocks; palette-coded blocks by default, 24-bit ones at the best quality.
pattern2="testsrc2=size=150x90:rate=10"
"${ff[@]}" -f lavfi -i "$pattern2" -frames:v 12 -g 5 -c:v flashsv2 -f flv "$out/screen2-palette-150x90.flv"
"${ff[@]}" -f lavfi -i "$pattern2" -frames:v 12 -g 5 -q:v 1 -c:v flashsv2 -f flv "$out/screen2-24bit-150x90.flv"
for stream in screen2-palette-150x90 screen2-24bit-150x90; do
  "${ff[@]}" -c:v flashsv2 -i "$out/$stream.flv" -f rawvideo -pix_fmt bgr24 "$out/$stream.bgr"
done
# Every palette code: the colours ffmpeg gives them.
python3 "$(dirname "$0")/make_screen2_palette_probe.py" "$out/screen2-palette-codes.flv"
"${ff[@]}" -f flv -c:v flashsv2 -i "$out/screen2-palette-codes.flv" -f rawvideo -pix_fmt bgr24 "$out/screen2-palette-codes.bgr"

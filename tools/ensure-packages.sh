#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are absent.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang lld ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libgc-dev libssl-dev libcurl4-openssl-dev libffi-dev libpcre2-dev libicu-dev
  python3-fonttools libfreetype-dev
  fonts-dejavu-core fonts-liberation2 fonts-noto-cjk fonts-freefont-otf
  zlib1g-dev lzma-dev liblzma-dev libjpeg62-turbo-dev libpng-dev libgif-dev python3-pil python3-numpy libcairo2-dev libpixman-1-dev libmp3lame-dev libmad0-dev lame libxml2-dev libexpat1-dev
  libjxr-dev libjxr-tools libsquish-dev etc1tool libstb-dev libeigen3-dev python3-mutagen
  xz-utils ffmpeg libjpeg-turbo-progs python3 tzdata unicode-data fonts-noto-core libharfbuzz-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libglu1-mesa-dev
  libsdl2-dev libx11-dev libxtst-dev xvfb xclip
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev libspeex-dev libspeexdsp-dev
  libsqlite3-dev sqlite3
  openssl libidn2-dev libwebkit2gtk-4.1-dev
  nginx libnginx-mod-rtmp coturn
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

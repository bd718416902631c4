#!/usr/bin/env bash
# Compiler launcher of the runtime's precompiled headers:
#   compile-pch.sh <source folder> <build folder> <compiler> <arguments>...
# Runs the compile, then writes `<header>.pch.sum` beside a precompiled
# header it made. clang records the build folder's absolute paths in the
# header, so two clones of the tree never make the same bytes, and the
# compiler cache, which hashes the header every object is compiled over,
# would share no runtime object between them. The cache hashes the `.sum`
# instead (CCACHE_PCH_EXTSUM): a digest of what made the header, with the two
# folders' paths taken out, namely the compiler, its arguments and every file
# the compile read, each with its contents' digest.
set -euo pipefail
source_dir=$1
build_dir=$2
shift 2
"$@"

output='' depfile=''
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  case ${args[i]} in
    -o) output=${args[i + 1]} ;;
    -MF) depfile=${args[i + 1]} ;;
  esac
done
[[ $output == *.pch ]] || exit 0
if [[ -z $depfile || ! -f $depfile ]]; then
  echo "compile-pch.sh: no dependency file for $output" >&2
  exit 1
fi

folder_free() { # path or argument
  local text=${1//"$build_dir"/@build}
  printf '%s\n' "${text//"$source_dir"/@source}"
}

# A make-style dependency list: "<output>: <file> <file> \" lines.
read_files() {
  sed -e 's/\\$//' -e '1s/^[^:]*://' "$depfile" | tr -s ' \t' '\n\n' | sed '/^$/d'
}

{
  "$1" --version
  for arg in "$@"; do folder_free "$arg"; done
  read_files | while read -r file; do
    digest=$(sha256sum <"$file")
    printf '%s %s\n' "$(folder_free "$file")" "${digest%% *}"
  done
} | sha256sum | cut -d' ' -f1 >"$output.sum.tmp"
mv "$output.sum.tmp" "$output.sum"

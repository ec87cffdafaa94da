#!/usr/bin/env bash
# Installs a build into a staging folder and checks that everything a system
# needs arrived and passes the desktop's own validators.
#   install_staging_test.sh BUILD_DIR STAGING_DIR GUI(0|1) "ICON SIZES"
set -euo pipefail
build=$1 staging=$2 gui=$3 sizes=$4
id=org.example.kototsuna
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$staging"
cmake --install "$build" --prefix "$staging" >/dev/null

expected=(bin/kototsuna-search share/man/man1/kototsuna-search.1)
for sample in "$(dirname "$0")"/../../data/samples/*.txt; do expected+=("share/kototsuna/samples/$(basename "$sample")"); done
if [[ $gui == 1 ]]; then
  expected+=(bin/kototsuna
    "share/applications/$id.desktop"
    "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg")
  for size in $sizes; do expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png"); done
fi
for file in "${expected[@]}"; do
  [[ -s "$staging/$file" ]] || fail "not installed: $file"
done
for program in bin/kototsuna-search bin/kototsuna; do
  [[ ! -e "$staging/$program" || -x "$staging/$program" ]] || fail "not executable: $program"
done

if [[ $gui == 1 ]]; then
  desktop-file-validate "$staging/share/applications/$id.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$staging/share/metainfo/$id.metainfo.xml" >/dev/null ||
    fail "appstreamcli validate: $(appstreamcli validate --no-net "$staging/share/metainfo/$id.metainfo.xml" 2>&1)"
  grep -qx 'Exec=kototsuna %f' "$staging/share/applications/$id.desktop" || fail "the desktop entry does not start kototsuna"
  # Each bitmap is a PNG of its folder's size (width and height sit at
  # bytes 16-23 of the header).
  for size in $sizes; do
    png="$staging/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [[ -s $png ]] || continue
    [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "not a PNG: $png"
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [[ $dims == "${size}x${size}" ]] || fail "$png is $dims"
  done
fi

# The manual page formats without a single warning.
warnings=$(groff -man -Tutf8 -K utf8 -ww -z "$staging/share/man/man1/kototsuna-search.1" 2>&1)
[[ -z $warnings ]] || fail "groff: $warnings"
shown=$(MANWIDTH=80 man -l "$staging/share/man/man1/kototsuna-search.1" 2>&1) || fail "man -l: $shown"
grep -q '^EXIT STATUS' <<<"$shown" || fail "man -l shows no EXIT STATUS section"

# The installed tool runs on its own and reads a UTF-8 list.
list=$(mktemp)
trap 'rm -f "$list"' EXIT
printf 'りす\nすずめ\nめだか\nかめ\n' >"$list"
expected_out=$(printf 'りす→すずめ→めだか→かめ\r\n' | iconv -t CP932 | od -An -tx1)
actual_out=$("$staging/bin/kototsuna-search" "$list" 2>/dev/null | od -An -tx1) || fail "installed kototsuna-search failed"
[[ $actual_out == "$expected_out" ]] || fail "installed kototsuna-search wrote: $actual_out"

# The installed window keeps list.txt in the user's data folder: given one
# there and another beside the program, it reads the first, with
# XDG_DATA_HOME set and without it. Everything per user lives in a folder
# of the test's own, and the window runs on Qt's offscreen platform.
if [[ $gui == 1 ]]; then
  user=$(mktemp -d)
  trap 'rm -f "$list"; rm -rf "$user"; rm -f "$staging/bin/list.txt"' EXIT
  mkdir -p "$user/home/.local/share/kototsuna" "$user/data/kototsuna"
  for folder in "$staging/bin" "$user/data/kototsuna" "$user/home/.local/share/kototsuna"; do
    printf 'りす\nすずめ\n' >"$folder/list.txt"
  done
  started() {  # XDG_DATA_HOME or "" for none; prints the folders read
    local data=()
    [[ -n $1 ]] && data=("XDG_DATA_HOME=$1")
    env -i PATH="$PATH" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen HOME="$user/home" \
      XDG_CONFIG_HOME="$user/config" XDG_STATE_HOME="$user/state" XDG_CACHE_HOME="$user/cache" "${data[@]}" \
      python3 "$(dirname "$0")/start_read_probe.py" 60 \
      "$staging/bin" "$user/data/kototsuna" "$user/home/.local/share/kototsuna" -- "$staging/bin/kototsuna"
  }
  read_from=$(started "$user/data") || fail "installed kototsuna read no list.txt with XDG_DATA_HOME set"
  [[ $read_from == "$user/data/kototsuna" ]] || fail "with XDG_DATA_HOME set, list.txt was read from: $read_from"
  read_from=$(started "") || fail "installed kototsuna read no list.txt without XDG_DATA_HOME"
  [[ $read_from == "$user/home/.local/share/kototsuna" ]] ||
    fail "without XDG_DATA_HOME, list.txt was read from: $read_from"
fi

[[ $failures -eq 0 ]] && echo "installed and checked: ${#expected[@]} files"
exit $((failures > 0))

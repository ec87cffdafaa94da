#!/usr/bin/env bash
# Packs a build as a Debian package with CPack and checks the package's
# fields and contents.
#   debian_package_test.sh BUILD_DIR WORK_DIR GUI(0|1)
set -euo pipefail
build=$1 work=$2 gui=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >cpack.log 2>&1) || {
  cat "$work/cpack.log" >&2
  exit 1
}
debs=("$work"/kototsuna_*.deb)
[[ ${#debs[@]} -eq 1 && -s ${debs[0]} ]] || { echo "FAIL: no single package in $work" >&2; exit 1; }
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == kototsuna ]] || fail "Package: $(field Package)"
[[ $(field Section) == games ]] || fail "Section: $(field Section)"
depends=$(field Depends)
# The libraries come from dpkg-shlibdeps, not from a hand-written list.
[[ $depends == *libc6* ]] || fail "Depends lacks libc6: $depends"
[[ $depends == *libqt6core6* ]] || fail "Depends lacks Qt Core: $depends"
if [[ $gui == 1 ]]; then
  [[ $depends == *libqt6widgets6* ]] || fail "Depends lacks Qt Widgets: $depends"
  [[ $depends == *libqt6charts6* ]] || fail "Depends lacks Qt Charts: $depends"
  [[ $depends == *qt6-qpa-plugins* ]] || fail "Depends lacks the platform plugins: $depends"
fi

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
wanted=(./usr/bin/kototsuna-search ./usr/share/man/man1/kototsuna-search.1)
for sample in "$(dirname "$0")"/../../data/samples/*.txt; do
  wanted+=("./usr/share/kototsuna/samples/$(basename "$sample")")
done
if [[ $gui == 1 ]]; then
  wanted+=(./usr/bin/kototsuna ./usr/share/applications/org.example.kototsuna.desktop
    ./usr/share/metainfo/org.example.kototsuna.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/org.example.kototsuna.svg
    ./usr/share/icons/hicolor/48x48/apps/org.example.kototsuna.png)
fi
for file in "${wanted[@]}"; do
  grep -qxF "$file" <<<"$contents" || fail "not in the package: $file"
done
[[ $failures -eq 0 ]] && echo "packed $(basename "$deb"): Depends: $depends"
exit $((failures > 0))

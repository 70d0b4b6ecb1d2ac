#!/usr/bin/env bash
# Checks one aspect of an installed Mirador 3D tree.
#
#   check-install.sh CHECK PREFIX VERSION BINDIR DATADIR MANDIR [CMAKE BUILD_DIR]
#
# CHECK is one of
#   tree           install BUILD_DIR into a fresh PREFIX with CMAKE
#   programs       both programs are there, run from there and give their version
#   desktop_entry  the menu entry validates and names the installed program and icon
#   icon           the scalable icon is there and is an SVG picture
#   man_page       the renderer's manual page formats without a warning and
#                  documents every option of --help
# Exit status: 0 passed, 1 failed, 77 skipped (a tool the check needs is missing).
set -euo pipefail

check=$1 prefix=$2 version=$3 bindir=$4 datadir=$5 mandir=$6

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit 77; }
need_file() { [[ -f "$1" ]] || fail "$1 is not installed"; }

viewer=$prefix/$bindir/mirador3d
renderer=$prefix/$bindir/mirador3d-render
desktop=$prefix/$datadir/applications/mirador3d.desktop
icon=$prefix/$datadir/icons/hicolor/scalable/apps/mirador3d.svg
man_dir=$prefix/$mandir/man1

# The manual page, compressed or not, as roff text on standard output.
man_source() {
  if [[ -f $man_dir/mirador3d-render.1.gz ]]; then
    gzip -dc "$man_dir/mirador3d-render.1.gz"
  elif [[ -f $man_dir/mirador3d-render.1 ]]; then
    cat "$man_dir/mirador3d-render.1"
  else
    fail "no manual page mirador3d-render.1 in $man_dir"
  fi
}

case $check in
tree)
  cmake=$7 build_dir=$8
  rm -rf "$prefix"
  "$cmake" --install "$build_dir" --prefix "$prefix"
  echo "installed files:"
  (cd "$prefix" && find . -type f | sort)
  ;;

programs)
  for program in "$viewer" "$renderer"; do
    need_file "$program"
    [[ -x $program ]] || fail "$program is not executable"
  done

  got=$("$renderer" --version)
  [[ $got == "mirador3d-render $version" ]] || fail "mirador3d-render --version printed '$got'"

  got=$(QT_QPA_PLATFORM=offscreen timeout 60 "$viewer" --version) ||
    fail "mirador3d --version exited with status $?"
  [[ $got == "mirador3d $version" ]] || fail "mirador3d --version printed '$got'"

  # The installed renderer draws the built-in house: 15 edges, the first of
  # them from (228, 225) to (306, 256).
  lines=$("$renderer")
  count=$(printf '%s\n' "$lines" | wc -l)
  first=$(printf '%s\n' "$lines" | head -n 1)
  [[ $count -eq 15 ]] || fail "mirador3d-render drew $count edges instead of 15"
  [[ $first == "1 228 225 306 256" ]] || fail "mirador3d-render drew '$first' first"
  ;;

desktop_entry)
  need_file "$desktop"
  command -v desktop-file-validate > /dev/null || skip "desktop-file-validate is not installed"
  desktop-file-validate "$desktop" || fail "$desktop does not validate"
  value() { sed -n "s/^$1=//p" "$desktop"; }
  [[ $(value Exec) == mirador3d ]] || fail "Exec is '$(value Exec)'"
  [[ -x $prefix/$bindir/$(value Exec) ]] || fail "Exec names no installed program"
  [[ $(value Icon) == mirador3d ]] || fail "Icon is '$(value Icon)'"
  [[ $(value Name) == "Mirador 3D" ]] || fail "Name is '$(value Name)'"
  [[ $(value Terminal) == false ]] || fail "Terminal is '$(value Terminal)'"
  [[ ";$(value Categories)" == *";Graphics;"* ]] || fail "Categories lack Graphics"
  ;;

icon)
  need_file "$icon"
  head -c 512 "$icon" | grep -q '<svg' || fail "$icon does not start as an SVG picture"
  grep -q '</svg>' "$icon" || fail "$icon is not closed"
  if command -v xmllint > /dev/null; then
    xmllint --noout "$icon" || fail "$icon is not well-formed XML"
  fi
  ;;

man_page)
  source=$(man_source)
  command -v groff > /dev/null || skip "groff is not installed"
  warnings=$(printf '%s\n' "$source" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
  [[ -z $warnings ]] || fail "groff warns about the manual page: $warnings"

  # The page belongs to this version.
  th=$(printf '%s\n' "$source" | grep -m1 '^\.TH ')
  [[ $th == *"$version"* ]] || fail "the page's title line '$th' does not name version $version"

  # Every option that --help lists is documented, and no other.
  [[ -x $renderer ]] || fail "$renderer is not installed"
  help_options=$("$renderer" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
  page_options=$(printf '%s\n' "$source" | sed 's/\\-/-/g' | grep -o -- '--[a-z][a-z-]*' | sort -u)
  [[ $help_options == "$page_options" ]] ||
    fail "options of --help and of the manual page differ:
$(diff <(echo "$help_options") <(echo "$page_options") || true)"
  ;;

*)
  echo "unknown check '$check'" >&2
  exit 2
  ;;
esac
echo "$check: ok"

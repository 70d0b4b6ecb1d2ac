#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks one aspect of an installed Mirador 3D tree.
#
#   check-install.sh CHECK PREFIX VERSION BINDIR DATADIR MANDIR APP_ID [ARG...]
#
# CHECK is one of
#   tree CMAKE BUILD_DIR  install BUILD_DIR into a fresh PREFIX with CMAKE
#   programs         both programs are there, run from there and give their version
#   desktop_entry    the menu entry validates, names the installed program and
#                    icon, and opens the scene files' MIME type
#   icon             the scalable icon is there and is an SVG picture
#   man_page         the renderer's manual page formats without a warning and
#                    documents every option of --help, every format and stage
#   viewer_man_page  the viewer's manual page formats without a warning,
#                    documents its command line and points to the renderer's
#   metainfo         the AppStream metainfo validates and names the installed
#                    desktop entry, programs and MIME type
#   mime_type        the shared-mime-info file gives *.scene its MIME type
#   doc LICENSE      the copyright file carries LICENSE's text; the changelog
#                    and the metainfo's newest release are this version; the
#                    user's README, whose links all lead to installed files,
#                    the formats, the schema and the examples are there
# Exit status: 0 passed, 1 failed, 77 skipped (a tool the check needs is missing).
set -euo pipefail

check=$1 prefix=$2 version=$3 bindir=$4 datadir=$5 mandir=$6 app_id=$7

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit 77; }
need_file() { [[ -f "$1" ]] || fail "$1 is not installed"; }

viewer=$prefix/$bindir/mirador3d
renderer=$prefix/$bindir/mirador3d-render
desktop=$prefix/$datadir/applications/$app_id.desktop
metainfo=$prefix/$datadir/metainfo/$app_id.metainfo.xml
mime_file=$prefix/$datadir/mime/packages/mirador3d.xml
icon=$prefix/$datadir/icons/hicolor/scalable/apps/mirador3d.svg
man_dir=$prefix/$mandir/man1
doc_dir=$prefix/$datadir/doc/mirador3d
data_dir=$prefix/$datadir/mirador3d
scene_type=application/x-mirador3d-scene
camera_type=application/x-mirador3d-camera
completions=$prefix/$datadir/bash-completion/completions

# A file, compressed (NAME.gz) or not (NAME), as text on standard output.
maybe_compressed() {
  if [[ -f $1.gz ]]; then
    gzip -dc "$1.gz"
  elif [[ -f $1 ]]; then
    cat "$1"
  else
    fail "$1 is not installed, compressed or not"
  fi
}

# Roff text on standard input formats without a single warning.
formats_cleanly() {
  command -v groff > /dev/null || skip "groff is not installed"
  local warnings
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
  [[ -z $warnings ]] || fail "groff warns about the manual page $1: $warnings"
}

# The value of KEY in the desktop entry's main group.
desktop_value() { sed -n "s/^$1=//p" "$desktop"; }

# python3 EXPRESSION over the metainfo parsed as `root`; prints each result.
metainfo_query() {
  command -v python3 > /dev/null || skip "python3 is not installed"
  python3 -c 'import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for value in eval(sys.argv[2]):
    print(value)' "$metainfo" "$1"
}

case $check in
tree)
  cmake=$8 build_dir=$9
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
  [[ $(head -n 1 <<< "$got") == "mirador3d-render $version" ]] || fail "mirador3d-render --version printed '$got'"
  grep -q '^License: MIT' <<< "$got" || fail "mirador3d-render --version names no license: '$got'"

  got=$(QT_QPA_PLATFORM=offscreen timeout 60 "$viewer" --version) ||
    fail "mirador3d --version exited with status $?"
  [[ $got == "mirador3d $version" ]] || fail "mirador3d --version printed '$got'"
  # --help needs no display.
  got=$(DISPLAY= QT_QPA_PLATFORM=xcb timeout 60 "$viewer" --help) || fail "mirador3d --help exited with status $?"
  grep -q 'ARCHIVO' <<< "$got" || fail "mirador3d --help printed '$got'"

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
  # A file manager's "Open with" passes one file in place of %f.
  [[ $(desktop_value Exec) == "mirador3d %f" ]] || fail "Exec is '$(desktop_value Exec)'"
  program=$(desktop_value Exec)
  [[ -x $prefix/$bindir/${program%% *} ]] || fail "Exec names no installed program"
  [[ $(desktop_value Icon) == mirador3d ]] || fail "Icon is '$(desktop_value Icon)'"
  [[ $(desktop_value Name) == "Mirador 3D" ]] || fail "Name is '$(desktop_value Name)'"
  [[ $(desktop_value Terminal) == false ]] || fail "Terminal is '$(desktop_value Terminal)'"
  [[ $(desktop_value MimeType) == "$scene_type;$camera_type;" ]] || fail "MimeType is '$(desktop_value MimeType)'"
  # The class of the viewer's X11 windows, so that a dock matches them to it.
  [[ $(desktop_value StartupWMClass) == mirador3d ]] || fail "StartupWMClass is '$(desktop_value StartupWMClass)'"
  for category in Education Science Graphics; do
    [[ ";$(desktop_value Categories)" == *";$category;"* ]] || fail "Categories lack $category"
  done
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
  source=$(maybe_compressed "$man_dir/mirador3d-render.1")
  printf '%s\n' "$source" | formats_cleanly mirador3d-render.1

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

  # ... and every word of --format and --stage, as the renderer's usage
  # errors list them, in --help and on the page alike.
  text=$(printf '%s\n' "$source" | sed 's/\\-/-/g; s/\\&//g')
  for option in --format --stage; do
    given=$({ "$renderer" "$option" '?' 2>&1 || true; } | sed -n 's/.*: give //p' | sed 's/ or /, /; s/, / /g')
    [[ -n $given ]] || fail "$option lists no words in its usage error"
    for word in $given; do
      grep -qw -- "$word" <<< "$("$renderer" --help)" || fail "--help does not name $option $word"
      grep -qw -- "$word" <<< "$text" || fail "the manual page does not name $option $word"
    done
  done
  ;;

viewer_man_page)
  source=$(maybe_compressed "$man_dir/mirador3d.1")
  printf '%s\n' "$source" | formats_cleanly mirador3d.1
  th=$(printf '%s\n' "$source" | grep -m1 '^\.TH ')
  [[ $th == ".TH MIRADOR3D 1 "*"$version"* ]] || fail "the title line '$th' is not of section 1 and version $version"
  text=$(printf '%s\n' "$source" | sed 's/\\-/-/g; s/\\%//g')
  # The viewer's options, its file argument and the renderer's page.
  options=$(grep -o -- '--[a-z][a-z-]*' <<< "$text" | sort -u | tr '\n' ' ')
  [[ $options == "--help --version " ]] || fail "the page documents the options '$options' instead of --help and --version"
  synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH/p' <<< "$text")
  grep -q '^\.RI \[ FILE \]$' <<< "$synopsis" || fail "the synopsis does not show [FILE]"
  grep -q '^\.BR mirador3d-render (1)' <<< "$text" || fail "the page does not point to mirador3d-render(1)"
  grep -q "$scene_type" <<< "$text" || fail "the page does not name the MIME type $scene_type"
  grep -q "$camera_type" <<< "$text" || fail "the page does not name the MIME type $camera_type"
  grep -q '^\.SH EXIT STATUS' <<< "$text" && grep -q '^\.B 2$' <<< "$text" ||
    fail "the page does not give the exit status 2"
  # ... and the renderer's page points back.
  maybe_compressed "$man_dir/mirador3d-render.1" | grep -q '^\.BR mirador3d (1)' ||
    fail "the renderer's page does not point to mirador3d(1)"
  ;;

metainfo)
  need_file "$metainfo"
  command -v appstreamcli > /dev/null || skip "appstreamcli is not installed"
  appstreamcli validate --no-net "$metainfo" || fail "$metainfo does not validate"
  [[ $(metainfo_query '[root.findtext("id")]') == "$app_id" ]] || fail "the metainfo's id is not $app_id"
  launchable=$(metainfo_query '[e.text for e in root.iter("launchable")]')
  [[ $launchable == "$app_id.desktop" ]] || fail "the metainfo launches '$launchable'"
  need_file "$prefix/$datadir/applications/$launchable"
  for license in metadata_license project_license; do
    [[ $(metainfo_query "[root.findtext('$license')]") == MIT ]] || fail "$license is not MIT"
  done
  categories=$(metainfo_query '[e.text for e in root.iter("category")]' | tr '\n' ' ')
  [[ $categories == "Education Science Graphics " ]] || fail "the categories are '$categories'"
  binaries=$(metainfo_query '[e.text for e in root.iter("binary")]' | tr '\n' ' ')
  [[ $binaries == "mirador3d mirador3d-render " ]] || fail "the metainfo provides the binaries '$binaries'"
  for binary in $binaries; do
    [[ -x $prefix/$bindir/$binary ]] || fail "the metainfo provides $binary, which is not installed"
  done
  mediatypes=$(metainfo_query '[e.text for e in root.iter("mediatype")]')
  [[ $mediatypes == "$scene_type"$'\n'"$camera_type" ]] || fail "the metainfo provides the media types '$mediatypes'"
  # A software centre's page: the project's home, its bug tracker and help,
  # and the screenshots, all under the project's own domain.
  for type in homepage bugtracker help; do
    url=$(metainfo_query "[e.text for e in root.iter('url') if e.get('type') == '$type']")
    [[ $url == https://mirador3d.example/* ]] || fail "the metainfo's $type URL is '$url'"
  done
  images=$(metainfo_query '[e.text for e in root.iter("image")]')
  [[ $(wc -l <<< "$images") -ge 2 ]] || fail "the metainfo shows fewer than two screenshots: '$images'"
  for image in $images; do
    [[ $image == https://mirador3d.example/*.png ]] || fail "the metainfo's screenshot '$image' is not a PNG of the project's"
  done
  defaults=$(metainfo_query '[s.get("type") for s in root.iter("screenshot") if s.get("type") == "default"]')
  [[ $defaults == default ]] || fail "the metainfo has no single default screenshot"
  ;;

mime_type)
  need_file "$mime_file"
  command -v update-mime-database > /dev/null || skip "update-mime-database is not installed"
  # Build a database from this file alone, as the system's is built from
  # every package's.
  data=$(mktemp -d)
  trap 'rm -rf "$data"' EXIT
  database=$data/mime
  mkdir -p "$database/packages"
  cp "$mime_file" "$database/packages/"
  errors=$(XDG_DATA_HOME=$data XDG_DATA_DIRS=$data update-mime-database "$database" 2>&1)
  [[ -z $errors ]] || fail "update-mime-database reports: $errors"
  globs=$(grep -v '^#' "$database/globs")
  [[ $globs == "$camera_type:*.camera"$'\n'"$scene_type:*.scene" ]] || fail "the MIME database's globs are '$globs'"
  subclasses=$(sort "$database/subclasses")
  [[ $subclasses == "$camera_type text/plain"$'\n'"$scene_type text/plain" ]] ||
    fail "the MIME database's subclasses are '$subclasses'"
  # A camera file is also known by its first line, whatever its name.
  grep -q "$camera_type" "$database/magic" || fail "the MIME database knows no camera file by its contents"
  ;;

doc)
  license=$8
  need_file "$doc_dir/copyright"
  copyright=$doc_dir/copyright
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
    fail "$copyright does not declare Debian's copyright format 1.0"
  grep -qx 'Copyright: [0-9]* The Mirador 3D developers' "$copyright" || fail "$copyright names no copyright holder"
  # The license paragraph, without its leading blank and with "." for empty
  # lines, is LICENSE from its permission text on.
  packaged=$(sed -n '/^License: Expat$/,/^$/p' "$copyright" | sed '1d; /^$/d; s/^ //; s/^\.$//')
  original=$(sed -n '/^Permission is hereby granted/,$p' "$license")
  [[ $packaged == "$original" ]] || fail "the license in $copyright differs from $license:
$(diff <(echo "$original") <(echo "$packaged") || true)"

  # The formats in the documentation; the trace's schema and the examples,
  # which the programs and the manual pages point to, beside the programs'
  # other data; and the completions.
  for file in README.md scene-file-format.md camera-file-format.md trace-format.md; do
    need_file "$doc_dir/$file"
  done
  for file in trace.schema.json examples/house.scene examples/cube.scene examples/grid100.scene \
              examples/house.camera; do
    need_file "$data_dir/$file"
  done
  # The README is the user's, and every link of it leads to an installed file
  # or folder.
  ! grep -q 'cmake --build\|install-deps' "$doc_dir/README.md" || fail "the installed README is the developers'"
  links=$(grep -o '\]([^)]*)' "$doc_dir/README.md" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*://' || true)
  [[ -n $links ]] || fail "the installed README links to nothing"
  for link in $links; do
    [[ -e $doc_dir/$link ]] || fail "the installed README links to $link, which is not installed"
  done
  for program in mirador3d mirador3d-render; do
    need_file "$completions/$program"
    bash -n "$completions/$program" || fail "the completion of $program is not valid bash"
  done

  # The manual pages name only installed files (paths under /usr/share).
  for page in mirador3d mirador3d-render; do
    for named in $(maybe_compressed "$man_dir/$page.1" | sed 's/\\-/-/g; s/\\%//g' |
                   grep -o '/usr/share/[A-Za-z0-9/._-]*' | sed 's/[.]$//' | sort -u); do
      [[ -e $prefix/$datadir/${named#/usr/share/} ]] || fail "$page.1 names $named, which is not installed"
    done
  done

  need_file "$doc_dir/changelog.gz"
  gzip -t "$doc_dir/changelog.gz" || fail "changelog.gz is not a whole gzip file"
  top=$(gzip -dc "$doc_dir/changelog.gz" | head -n 1)
  [[ $top == "mirador3d ($version) "* ]] || fail "the changelog's newest entry '$top' is not version $version"
  newest=$(metainfo_query '[e.get("version") for e in root.iter("release")][:1]')
  [[ $newest == "$version" ]] || fail "the metainfo's newest release is '$newest', not $version"
  ;;

*)
  echo "unknown check '$check'" >&2
  exit 2
  ;;
esac
echo "$check: ok"

#!/usr/bin/env bash
# Writes the release's third-party notice to standard output: for every
# library linked into the program or carried beside it, the Debian package
# the copy came from and that package's own copyright file, word for word,
# and at the end the full text of every licence those files only name
# (/usr/share/common-licenses/...). It is made from the packages installed
# at release time, so it always matches what was linked.
#
# Usage: third_party_notices.sh VERSION LINK_MAP OWN_DIR [--carried PATH...] [--system NAME...]
#   LINK_MAP  the linker's map of the program (-Wl,-Map), written in the
#             folder the link ran in: every archive a member was taken
#             from, and every start-up object, is linked in
#   OWN_DIR   files under it are the project's own (the build directory)
#   --carried the shared libraries copied into the archive, as found
#   --system  the libraries used from the viewer's system, only listed
#
# Fails (status 1, naming the library) when a library belongs to no
# installed package or its package has no copyright file: an archive
# without that library's notice must not be made.
set -euo pipefail

version="$1"
map="$2"
own_dir="$(realpath -m "$3")"
shift 3
carried=()
system=()
list=none
for arg in "$@"; do
  case "$arg" in
    --carried) list=carried ;;
    --system) list=system ;;
    *)
      case "$list" in
        carried) carried+=("$arg") ;;
        system) system+=("$arg") ;;
        *) echo "third_party_notices: unexpected argument: $arg" >&2; exit 2 ;;
      esac
      ;;
  esac
done

fail() {
  echo "third_party_notices: $*" >&2
  exit 1
}

[ -r "$map" ] || fail "cannot read the link map $map"

# What the static link used from outside the project: archives that gave
# a member, and objects loaded whole (the C library's and the compiler's
# start-up files). Relative names are the build's, relative to the folder
# the link ran in, where the map is written.
map_dir="$(dirname "$(realpath "$map")")"
linked="$( {
  grep -o '^[^ (]*\.a(' "$map" | sed 's/($//'
  awk '$1 == "LOAD" && $2 ~ /\.o$/ {print $2}' "$map"
} | while read -r f; do (cd "$map_dir" && realpath -m "$f"); done | sort -u |
  while read -r f; do case "$f" in "$own_dir"/*) ;; *) echo "$f" ;; esac; done)"
[ -n "$linked" ] || fail "the link map $map names no library"

# The installed package a file belongs to. /lib is /usr/lib on a merged
# system, and dpkg knows a file under one name only.
owner() {
  local f="$1" alt="" line
  case "$f" in
    /usr/lib/*) alt="${f#/usr}" ;;
    /lib/*) alt="/usr$f" ;;
  esac
  for p in "$f" "$(realpath -m "$f")" ${alt:+"$alt"}; do
    line="$(dpkg -S "$p" 2>/dev/null | grep -v '^diversion' | head -n 1 || true)"
    if [ -n "$line" ]; then
      echo "${line%%: *}" | cut -d, -f1
      return 0
    fi
  done
  return 1
}

# One entry per copyright file: packages whose documentation folders are
# links to another's (gcc's runtime libraries) share one.
declare -A entry_pkgs entry_linked entry_carried
entries=()
add_library() {
  local kind="$1" f="$2" pkg base doc copyright key
  pkg="$(owner "$f")" || fail "$f belongs to no installed package: its notice is unknown"
  base="${pkg%%:*}"
  copyright="/usr/share/doc/$base/copyright"
  [ -s "$copyright" ] || fail "$f comes from $pkg, which has no $copyright"
  key="$(realpath "$copyright")"
  if [ -z "${entry_pkgs[$key]+set}" ]; then
    entries+=("$key")
    entry_pkgs[$key]=""
    entry_linked[$key]=""
    entry_carried[$key]=""
  fi
  doc="$base $(dpkg-query -W -f='${Version}' "$pkg")"
  case " ${entry_pkgs[$key]} " in *" $base "*) ;; *) entry_pkgs[$key]+="${entry_pkgs[$key]:+, }$doc" ;; esac
  if [ "$kind" = linked ]; then
    entry_linked[$key]+=" $(basename "$f")"
  else
    entry_carried[$key]+=" $(basename "$f")"
  fi
}
while read -r f; do add_library linked "$f"; done <<<"$linked"
for f in ${carried[@]+"${carried[@]}"}; do
  [ -f "$f" ] || fail "cannot find the carried library $f"
  add_library carried "$f"
done

# Licences the copyright files name by their place on a Debian system,
# each text once ("GPL" is a link to "GPL-3"): lines "FILE NAME...".
licences="$(for key in "${entries[@]}"; do
  grep -o '/usr/share/common-licenses/[A-Za-z0-9._+-]*[A-Za-z0-9+]' "$key" || true
done | sort -u | while read -r l; do [ -f "$l" ] && echo "$(realpath "$l") $(basename "$l")"; done |
  awk '{n = split($1, part, "/"); if($2 != part[n]) others[$1] = others[$1] " " $2; else others[$1] = others[$1]}
    END {for(f in others) print f others[f]}' | sort)"

title="Vendra $version: third-party notices"
echo "$title"
echo "${title//?/=}"
cat <<'TEXT'

Vendra itself is under the MIT licence (LICENSE). The program links in
parts of the libraries below, and lib/ carries those marked so. For each
one this file gives the Debian package the copy was built from, and that
package's copyright file as Debian ships it: the copyright lines and the
licence. Licences that a copyright file only names are given in full at
the end. The sources of these packages are Debian's: "apt-get source
PACKAGE", or https://sources.debian.org/.

Contents
--------
TEXT
n=0
for key in "${entries[@]}"; do
  n=$((n + 1))
  echo "  $n. ${entry_pkgs[$key]}"
  [ -z "${entry_linked[$key]}" ] || echo "       linked in:$(tr ' ' '\n' <<<"${entry_linked[$key]}" | sort -u | tr '\n' ' ' | sed 's/ $//')"
  [ -z "${entry_carried[$key]}" ] || echo "       carried in lib/:${entry_carried[$key]}"
done
if [ -n "$licences" ]; then
  echo "  Licence texts: $(while read -r l _; do basename "$l"; done <<<"$licences" | tr '\n' ' ' | sed 's/ $//')"
fi
if [ ${#system[@]} -gt 0 ]; then
  echo
  echo "Used from the viewer's system, neither linked in nor carried (their"
  echo "notices come with the system):"
  printf '%s\n' "${system[@]}" | sort -u | fmt -w 72 | sed 's/^/  /'
fi

n=0
for key in "${entries[@]}"; do
  n=$((n + 1))
  echo
  echo
  heading="$n. ${entry_pkgs[$key]}"
  echo "$heading"
  echo "${heading//?/-}"
  echo
  cat "$key"
done
while read -r l names; do
  [ -n "$l" ] || continue
  echo
  echo
  heading="Licence text: $(basename "$l")"
  echo "$heading"
  echo "${heading//?/-}"
  for other in $names; do echo "(also named /usr/share/common-licenses/$other)"; done
  echo
  cat "$l"
done <<<"$licences"

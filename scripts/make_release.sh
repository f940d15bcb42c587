#!/usr/bin/env bash
# Packs the release archive BUILD/vendra-VERSION-linux-x86_64.tar.gz from a
# build whose show directory and release program (BUILD/release/vendra)
# are made. Its top folder holds the program, the show beside it, the
# libraries the program carries (lib/), README.txt, the licence (LICENSE)
# and THIRD_PARTY_NOTICES.txt. The complete source goes beside it, in
# BUILD/vendra-VERSION-source.tar.gz.
#
# Every ELF file in it is checked with objdump: no glibc symbol newer than
# GLIBC_MAX, no C++ library symbol newer than GLIBCXX_MAX, and no library
# needed that is neither carried nor part of a stock desktop system. The
# program must export no symbol of its own (the libraries linked into it
# keep theirs hidden), and every library linked in or carried must have a
# notice: its Debian package's copyright file.
set -euo pipefail

build="${1:-build}"
src="$(cd "$(dirname "$0")/.." && pwd)"
version="$(head -n 1 "$src/VERSION")"
name="vendra-$version"
archive="$build/$name-linux-x86_64.tar.gz"
source_archive="$build/$name-source.tar.gz"
link_map="$build/release/vendra.map"
GLIBC_MAX=2.35
GLIBCXX_MAX=3.4.30
# What a stock desktop Linux (Ubuntu 22.04, Debian 12) has: glibc, the
# OpenGL driver, X11 and the sound libraries.
system_libs=(libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 ld-linux-x86-64.so.2
  libGL.so.1 libX11.so.6 libXext.so.6 libasound.so.2 libpulse-simple.so.0 libpulse.so.0)
system_libs=" ${system_libs[*]} "

stage="$build/release/stage"
top="$stage/$name"
rm -rf "$stage"
mkdir -p "$top/lib"

# The show directory, less the programs that live there in a build.
# The sync tracks are a link to the sources: the files go in, not the
# link, nor the exports kept from before.
tar -C "$build/show" -h --exclude=./vendra --exclude=./vendra-render --exclude=./sync/previous \
  --exclude="./sync.before-*" -cf - . | tar -C "$top" -xf -
cp "$src/release/quelmar.conf" "$top/quelmar.conf"
sed "s/@VERSION@/$version/g" "$src/release/README.txt" > "$top/README.txt"
cp "$src/LICENSE" "$top/LICENSE"
install -m 755 "$build/release/vendra" "$top/vendra"
strip "$top/vendra"

# The shared libraries the program carries: those it needs that the
# system does not provide, copied from where the build found them.
carried_paths=()
for lib in $(objdump -p "$top/vendra" | awk '$1 == "NEEDED" {print $2}'); do
  case "$system_libs" in *" $lib "*) continue ;; esac
  path="$(ldd "$build/release/vendra" | awk -v l="$lib" '$1 == l {print $3}')"
  if [ -z "$path" ] || [ ! -f "$path" ]; then
    echo "make_release: cannot find $lib to carry" >&2
    exit 1
  fi
  install -m 644 "$path" "$top/lib/$lib"
  strip --strip-unneeded "$top/lib/$lib"
  carried_paths+=("$path")
done
find "$top" -type d -exec chmod 755 {} +

# The notice of every library linked in (the link map says which) or
# carried; what the program loads from the viewer's system (ldd, less the
# carried) is listed too. A library without a notice stops the release.
used_from_system=($(ldd "$top/vendra" | awk '$1 != "linux-vdso.so.1" {print $1}' |
  while read -r l; do [ -e "$top/lib/$(basename "$l")" ] || basename "$l"; done))
if ! bash "$src/scripts/third_party_notices.sh" "$version" "$link_map" "$build" \
    --carried ${carried_paths[@]+"${carried_paths[@]}"} --system "${used_from_system[@]}" \
    > "$top/THIRD_PARTY_NOTICES.txt"; then
  echo "make_release: a library of the program has no notice; not made" >&2
  exit 1
fi

# The checks, on every ELF file of the archive.
failed=0
newest_glibc=0
version_gt() { [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$1" ]; }
while IFS= read -r -d '' f; do
  [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = "177ELF" ] || continue
  rel="${f#"$stage/"}"
  syms="$(objdump -T "$f")"
  for v in $(grep -o 'GLIBC_[0-9.]*[0-9]' <<<"$syms" | sed 's/GLIBC_//' | sort -uV); do
    if version_gt "$v" "$newest_glibc"; then newest_glibc="$v"; fi
    if version_gt "$v" "$GLIBC_MAX"; then
      echo "make_release: $rel needs GLIBC_$v (newer than $GLIBC_MAX):" >&2
      grep "GLIBC_$v " <<<"$syms" >&2 || true
      failed=1
    fi
  done
  for v in $(grep -o 'GLIBCXX_[0-9.]*[0-9]' <<<"$syms" | sed 's/GLIBCXX_//' | sort -uV); do
    if version_gt "$v" "$GLIBCXX_MAX"; then
      echo "make_release: $rel needs GLIBCXX_$v (newer than $GLIBCXX_MAX)" >&2
      failed=1
    fi
  done
  # Defined dynamic symbols: only the C library's data copied into the
  # program (stdout, environ, ...) carry a version; anything else would be
  # the program's own, exported to every library it loads.
  exported="$(awk 'NF >= 6 && $0 !~ /\*UND\*/ && $(NF - 1) == "Base" {print $NF}' <<<"$syms" || true)"
  if [ -n "$exported" ] && [ "$rel" = "$name/vendra" ]; then
    echo "make_release: $rel exports $(wc -l <<<"$exported") symbols of its own, such as:" >&2
    head -n 5 <<<"$exported" | sed 's/^/  /' >&2
    failed=1
  fi
  for lib in $(objdump -p "$f" | awk '$1 == "NEEDED" {print $2}'); do
    case "$system_libs" in *" $lib "*) continue ;; esac
    if [ ! -f "$top/lib/$lib" ]; then
      echo "make_release: $rel needs $lib, which is neither carried nor a system library" >&2
      failed=1
    fi
  done
done < <(find "$top" -type f -print0)
if [ "$failed" != 0 ]; then
  echo "make_release: the archive would not run on its oldest target; not made" >&2
  exit 1
fi

rm -f "$archive"
tar -C "$stage" --owner=0 --group=0 --numeric-owner --sort=name -czf "$archive" "$name"
size="$(stat -c %s "$archive")"

# The complete source: the files of the checkout, as they are now (less
# what git ignores), or the whole tree less builds outside a checkout.
rm -f "$source_archive"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done) |
    tar -C "$src" --null -T - --owner=0 --group=0 --numeric-owner --sort=name \
      --transform "s,^,$name-source/," -czf "$source_archive"
else
  tar -C "$src" --exclude='./build*' --exclude=./.git --owner=0 --group=0 --numeric-owner \
    --sort=name --transform "s,^\.,$name-source," -czf "$source_archive" .
fi

echo "release: $archive ($((size / 1024)) KiB)"
echo "  source: $source_archive ($(($(stat -c %s "$source_archive") / 1024)) KiB)"
echo "  notices: $(awk '/^[0-9]+\. / {exit} /^  [0-9]+\. / {n++} END {print n}' "$top/THIRD_PARTY_NOTICES.txt") copyright files in THIRD_PARTY_NOTICES.txt"
echo "  carries: $(cd "$top/lib" && ls | tr '\n' ' ')"
echo "  needs from the system: $(objdump -p "$top/vendra" | awk '$1 == "NEEDED" {print $2}' | grep -v -F -x -f <(ls "$top/lib") | tr '\n' ' ')"
echo "  newest glibc symbol version: GLIBC_$newest_glibc"

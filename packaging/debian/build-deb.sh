#!/usr/bin/env bash
# Builds the Debian package from a release build:
#   <dist>/morvane-hollowave_<version>_<architecture>.deb
# with Debian's own tools, as a package built by dpkg-buildpackage would be: the files staged in
# the layout below, dpkg-shlibdeps reading the binaries' needs into the dependencies,
# dpkg-gencontrol writing the control file, dpkg-deb the archive (files owned by root).
# dpkg-deb rather than CPack's DEB generator: CPack would need install rules for the system
# folders beside the ones `cmake --install` uses for the user's own, and leaves the changelog,
# the manual pages and the stripping to us anyway; these tools are the ones lintian is written
# against.
#   /usr/lib/lv2/Morvane-Hollowave.lv2/    /usr/lib/vst3/Morvane-Hollowave.vst3/
#   /usr/lib/clap/Morvane-Hollowave.clap   /usr/bin/<programs>, each with its manual page
#   /usr/share/doc/morvane-hollowave/      copyright (machine-readable) and changelog
# usage: build-deb.sh <build folder with package-contents.txt> <dist folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(realpath "$1") dist=$(realpath "$2")
contents=$build/package-contents.txt
[[ -f $contents ]] || { echo "build-deb: no $contents (configure and build the release first)" >&2; exit 1; }
field() { sed -n "s/^$1=//p" "$contents"; }
version=$(field version)
lv2=$(field lv2)
[[ -n $lv2 ]] || { echo "build-deb: the build in $build has no LV2 bundle" >&2; exit 1; }
mapfile -t programs < <(field program)
package=morvane-hollowave
architecture=$(dpkg-architecture -qDEB_HOST_ARCH)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/debian/$package
doc=$root/usr/share/doc/$package
mkdir -p "$root/DEBIAN" "$root/usr/lib/lv2" "$root/usr/lib/vst3" "$root/usr/lib/clap" "$root/usr/bin" \
  "$root/usr/share/man/man1" "$doc" "$root/usr/share/lintian/overrides"

# The changelog dates the release by the last commit, so the same sources give the same package.
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH
cp "$here/control" "$work/debian/control"
cat >"$work/debian/changelog" <<EOF
$package ($version) unstable; urgency=medium

  * Release $version.

 -- $(sed -n 's/^Maintainer: //p' "$here/control")  $(date -R -u -d "@$SOURCE_DATE_EPOCH")
EOF

cp -R "$lv2" "$root/usr/lib/lv2/"
cp -R "$(field vst3)" "$root/usr/lib/vst3/"
cp "$(field clap)" "$root/usr/lib/clap/"
for program in "${programs[@]}"; do
  name=$(basename "$program")
  cp "$program" "$root/usr/bin/"
  [[ -f $here/../man/$name.1 ]] || { echo "build-deb: $name has no manual page in packaging/man" >&2; exit 1; }
  sed "s/@VERSION@/$version/" "$here/../man/$name.1" | gzip -9n >"$root/usr/share/man/man1/$name.1.gz"
done
cp "$here/copyright" "$doc/copyright"
gzip -9n <"$work/debian/changelog" >"$doc/changelog.gz"
if [[ -f $here/lintian-overrides ]]; then
  cp "$here/lintian-overrides" "$root/usr/share/lintian/overrides/$package"
else
  rmdir "$root/usr/share/lintian/overrides" "$root/usr/share/lintian"
fi

# Modules and programs as Debian ships them: no symbol tables, no notes, no build comments.
mapfile -t binaries < <(find "$root/usr" -type f \( -name '*.so' -o -name '*.clap' -o -path '*/usr/bin/*' \) | sort)
strip --remove-section=.comment --remove-section=.note --strip-unneeded "${binaries[@]}"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root"/usr/bin/*

(
  cd "$work"
  echo "misc:Depends=" >"debian/$package.substvars"
  dpkg-shlibdeps -T"debian/$package.substvars" "${binaries[@]#"$work"/}"
  dpkg-gencontrol -p"$package" -T"debian/$package.substvars" -P"debian/$package"
)
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

deb=$dist/${package}_${version}_$architecture.deb
rm -f "$deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "package: $deb"

#!/bin/bash
# SPDX-License-Identifier: MIT
# Makes a release of the last commit, at the latest changelog entry's version,
# into the empty folder OUT, signed with the OpenPGP key KEY: the source tarball
# and package; for each architecture of scripts/architectures, the packages and
# .buildinfo that a buildd makes of it in a fresh root of Debian 13 (the suite
# that the repository serves), and a tarball of the same files as `cmake
# --install` lays them out; repository/, a signed APT repository of the
# packages; and SHA256SUMS of every other file, signed. But for the signatures
# and build dates, every byte is the same wherever, whenever, by whomever and
# under whatever umask it is made.
# Usage: scripts/release.sh OUT KEY   (JOBS, default 2: builds at a time;
#        ARCHITECTURES, default all: the ones to make)
#        scripts/release.sh --build SUITE ARCH DSC OUT   (one build, below)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# In the root ROOT for ARCH, which holds the build dependencies, as a buildd
# builds, as nobody: the build (the tests on, natively) and the tarball. The
# parallel level is fixed, as the .buildinfo records it.
if [ "${1:-}" = --in-root ]; then
  root=$2 arch=$3 dsc=$4 cross="" version=${4#fifocap_}
  [ "$arch" = "$(chroot "$root" dpkg --print-architecture)" ] || cross="-a $arch -Pcross,nocheck"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" # zsh's completion test types into one
  chown -R 65534:65534 "$root/build"
  tree=fifocap-${version%.dsc}-$arch triplet=$(chroot "$root" dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE)
  chroot "$root" setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin HOME=/build \
    DEB_BUILD_OPTIONS="parallel=2${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}${cross:+ nocheck}" \
    DEB_CFLAGS_APPEND="${DEB_CFLAGS_APPEND:-}" DEB_CXXFLAGS_APPEND="${DEB_CXXFLAGS_APPEND:-}" \
    sh -ec "cd /build && dpkg-source -x $dsc fifocap
      cd fifocap && dpkg-buildpackage -b -us -uc $cross
      cmake --install obj-$triplet --prefix /build/$tree --component fifocap >/dev/null
      cp debian/fifocap/usr/bin/fifocap /build/$tree/bin/fifocap # as dh_strip stripped it
      tar -C /build --create --sort=name --owner=0 --group=0 --numeric-owner --mode=go-w \
        --mtime=@\$(dpkg-parsechangelog -STimestamp) $tree | gzip -9n >/build/$tree.tar.gz"
  exit
fi

# Builds the source package DSC for ARCH in a fresh root of SUITE that holds
# build-essential (crossbuild-essential-ARCH for another architecture) and
# what apt-get build-dep reads from DSC, into the folder OUT, made once the
# root is set up so.
if [ "${1:-}" = --build ]; then
  suite=$2 arch=$3 dsc=$4 out=$5 native=$(dpkg --print-architecture) cross=() deps=""
  [ "$arch" = "$native" ] ||
    cross=(--architectures="$native,$arch" --include="crossbuild-essential-$arch") deps="-a $arch -Pcross,nocheck"
  # This machine's rules for how fresh Debian's archive must be, if it has any.
  aptopt=$(apt-config dump Acquire::Check-Valid-Until Acquire::Check-Date)
  # shellcheck disable=SC2016 # the root's path, for mmdebstrap's shell
  exec mmdebstrap --quiet --mode=unshare --variant=buildd "${cross[@]}" ${aptopt:+"--aptopt=$aptopt"} \
    --customize-hook='mkdir "$1/build"' --customize-hook="copy-in '$dsc' '${dsc%.dsc}.tar.xz' /build" \
    --customize-hook="chroot \"\$1\" env DEBIAN_FRONTEND=noninteractive apt-get -qq build-dep -y \
      --no-install-recommends $deps /build/$(basename "$dsc") >/dev/null" --customize-hook="sync-out /build '$out'" \
    --customize-hook="unshare --mount '$top/scripts/release.sh' --in-root \"\$1\" $arch $(basename "$dsc")" \
    --customize-hook="sync-out /build '$out'" "$suite" /dev/null
fi
[ $# -eq 2 ] || { echo "usage: $0 OUT KEY" >&2; exit 2; }
out=$(realpath -m "$1") key=$2
"$top/scripts/install_needs.sh" release
cd "$top"
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  { echo "the tree has changes that are not committed; a release is made of a commit"; exit 1; }
mkdir -p "$out"
[ -z "$(ls -A "$out")" ] || { echo "$out is not empty"; exit 1; }
version=$(dpkg-parsechangelog -SVersion)
# Every file is dated from the changelog, as dpkg-buildpackage dates the packages.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -STimestamp)
export SOURCE_DATE_EPOCH
architectures=${ARCHITECTURES:-$(grep -v '^#' scripts/architectures | cut -d' ' -f1)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

git -c tar.umask=0022 archive --format=tar --prefix="fifocap-$version/" HEAD | gzip -9n \
  >"$out/fifocap-$version.tar.gz"
tar -xzf "$out/fifocap-$version.tar.gz" -C "$work"
(cd "$work" && dpkg-source --build "fifocap-$version" >/dev/null && mv "fifocap_$version".* "$out/")

# Builds ARCH's packages and tarball; its log goes to the work folder.
build() {
  "$top/scripts/release.sh" --build trixie "$1" "$out/fifocap_$version.dsc" "$work/$1" >"$work/$1.log" 2>&1 ||
    { tail -n 40 "$work/$1.log"; echo "$1: the build failed"; return 1; }
  mv "$work/$1/"*.deb "$work/$1/"*.buildinfo "$work/$1/"*.tar.gz "$out/"
}
export -f build && export top out version work
# shellcheck disable=SC2016 # an architecture, for the shell of each build
xargs -n1 -P "${JOBS:-2}" bash -c 'build "$0"' <<<"$architectures"
sed -n '/% tests passed/p' "$work"/*.log # the native build's, unless nocheck
sign() { gpg --batch --yes --quiet --local-user "$key" --armor "$@"; }

# The repository: the packages in its pool, an index of them for each
# architecture, and the Release that lists the indices' checksums, signed.
mkdir -p "$out/repository/pool/main"
cp "$out"/*.deb "$out/repository/pool/main/"
cd "$out/repository"
gpg --armor --export "$key" >fifocap.asc
for arch in $architectures; do
  mkdir -p "dists/stable/main/binary-$arch"
  apt-ftparchive --arch "$arch" packages pool >"dists/stable/main/binary-$arch/Packages"
  gzip -9nk "dists/stable/main/binary-$arch/Packages"
done
release=APT::FTPArchive::Release
apt-ftparchive -o "$release::Origin=fifocap" -o "$release::Label=fifocap" \
  -o "$release::Suite=stable" -o "$release::Codename=stable" -o "$release::Components=main" \
  -o "$release::Date=$(date -u -R -d @"$SOURCE_DATE_EPOCH")" \
  -o "$release::Architectures=${architectures//$'\n'/ }" release dists/stable >"$work/Release"
mv "$work/Release" dists/stable/Release
sign --clearsign --output dists/stable/InRelease dists/stable/Release
sign --detach-sign --output dists/stable/Release.gpg dists/stable/Release
cd "$out"
find . -type f ! -name 'SHA256SUMS*' -printf '%P\n' | LC_ALL=C sort | xargs sha256sum -- >SHA256SUMS
sign --detach-sign --output SHA256SUMS.asc SHA256SUMS
ls -l "$out"

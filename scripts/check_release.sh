#!/bin/bash
# SPDX-License-Identifier: MIT
# Makes releases of the last commit as a maintainer makes them, as an ordinary
# user whose keyring holds the release key among other secret keys, gpg's
# default one of them; checks them as Debian's tools and users meet them, in the
# steps that the "==" lines name, here, in fresh roots of Debian 13 and of
# Debian unstable, where tomorrow's tools are, and on Debian's kernels.
# Usage: scripts/check_release.sh   (as root: it adds the maintainer's user, and removes it)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "the release check adds a user and installs into /usr/local: run it as root"; exit 1; }
"$top/scripts/install_needs.sh" release check test kernels
work=$(mktemp -d /var/tmp/fifocap-release.XXXXXX)
maintainer=fifocap-maintainer home=$work/maintainer release=$work/maintainer/release
! id "$maintainer" >/dev/null 2>&1 || userdel -f "$maintainer" # from a check that was killed
chmod 755 "$work" && useradd --create-home --home-dir "$home" "$maintainer"
trap 'kill $(jobs -p) 2>/dev/null || true; wait; pkill -u "$maintainer"; userdel -f "$maintainer" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
cd "$top"
version=$(dpkg-parsechangelog -SVersion) timestamp=$(dpkg-parsechangelog -STimestamp) native=$(dpkg --print-architecture)
architectures=$(grep -v '^#' scripts/architectures | cut -d' ' -f1)
fail() { [ -z "${2:-}" ] || cat "$2"; echo "$1"; exit 1; }
readme_block() { awk -v pattern="$1" -f "$top/tests/readme_blocks.awk" "$top/README.md"; }
SECONDS=0

echo "== as the maintainer, an ordinary user with three secret keys: a release; one under umask 002 in another folder"
echo "   (amd64 and arm64), with the same bytes but the signatures and build dates; one at a binNMU's version, +b1"
as_maintainer() {
  setpriv --reuid="$maintainer" --regid="$maintainer" --init-groups env -i HOME="$home" \
    PATH=/usr/local/bin:/usr/bin:/bin DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-}" ARCHITECTURES="${ARCHITECTURES:-}" \
    DEB_CFLAGS_APPEND="${DEB_CFLAGS_APPEND:-}" DEB_CXXFLAGS_APPEND="${DEB_CXXFLAGS_APPEND:-}" "$@"
}
for key in other release third; do
  as_maintainer gpg --batch --quiet --passphrase '' --quick-gen-key "$key <$key@fifocap.invalid>" default sign 1d 2>/dev/null
done
echo 'default-key other@fifocap.invalid' >>"$home/.gnupg/gpg.conf"
# Makes a release into FOLDER of the maintainer's clone, under umask MASK, after COMMAND.
release() {
  git clone -q "$top" "$home/$1.git" && chown -R "$maintainer:" "$home/$1.git"
  as_maintainer bash -ec "umask $2 && cd ~/$1.git && $3 && scripts/release.sh ~/$1 release@fifocap.invalid" \
    >"$work/$1.log" 2>&1 || fail "the release $1 failed" "$work/$1.log"
}
release release 022 true
"$top/scripts/check_kernels.sh" "$release" >"$work/kernels.log" 2>&1 & # beside the rest
kernels=$!
DEB_BUILD_OPTIONS=nocheck ARCHITECTURES=$native release newer 022 "DEBEMAIL=\$(dpkg-parsechangelog -SMaintainer) \
  dch -v $version+b1 -D unstable 'A release to upgrade to.' && git -c user.name=check -c user.email=check@fifocap.invalid commit -qam next"
# The newer source package in Debian unstable, beside the rest; its root, if it can be set up, makes the folder.
"$top/scripts/release.sh" --build unstable "$native" "$home/newer/fifocap_$version+b1.dsc" "$work/unstable" \
  >"$work/unstable.log" 2>&1 &
unstable=$!
ARCHITECTURES="$native arm64" release other-folder 002 true
(cd "$home/other-folder" && find . -type f ! -path './repository/*' ! -name 'SHA256SUMS*') | while read -r file; do
  diff -I '^Build-Date: ' "$release/$file" "$home/other-folder/$file" >/dev/null || fail "the releases differ: $file"
done
ls -l "$release"

echo "== each signature verifies with the release key alone, the key file holds that key only, and SHA256SUMS lists"
echo "   every other file"
fpr=$(as_maintainer gpg --with-colons --fingerprint release@fifocap.invalid 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
as_maintainer gpg --export release@fifocap.invalid >"$work/release.gpg"
for signed in "SHA256SUMS.asc SHA256SUMS" repository/dists/stable/InRelease \
  "repository/dists/stable/Release.gpg repository/dists/stable/Release"; do
  # shellcheck disable=SC2086 # a signature, and what it signs
  (cd "$release" && gpgv --status-fd 1 --keyring "$work/release.gpg" $signed 2>/dev/null) |
    grep -q "^\[GNUPG:\] VALIDSIG $fpr " || fail "not signed by the release key: ${signed%% *}"
done
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
keys=$(gpg --quiet --with-colons --show-keys "$release/repository/fifocap.asc" | awk -F: '$1 == "pub" { getline; print $10 }')
[ "$keys" = "$fpr" ] || fail "repository/fifocap.asc holds keys $keys, not the release key $fpr alone"
diff <(awk '{ print $2 }' "$release/SHA256SUMS") <(cd "$release" && find . -type f ! -name 'SHA256SUMS*' -printf '%P\n' |
  LC_ALL=C sort) || fail "SHA256SUMS does not list every file of the release but itself and its signature"

echo "== a user's download of SHA256SUMS, its signature and one file (a tarball; a package): the README's check"
echo "   passes, and fails with a byte of that file changed; the README's installs of the tarball, by root, in /usr/local"
gpg --quiet --import "$release/repository/fifocap.asc" 2>/dev/null
check=$(readme_block 'SHA256SUMS.asc')
install=$(readme_block 'SHA256SUMS|tar -xzf')
for file in "fifocap-$version-$native.tar.gz" "fifocap_${version}_$native.deb"; do
  for expected in yes no; do # as released; with a byte changed
    download=$work/$file.$expected && mkdir "$download" && cp "$release/"{SHA256SUMS,SHA256SUMS.asc,"$file"} "$download/"
    [ "$expected" = yes ] || perl -0777 -pi -e 'substr($_, 100, 1) ^= "\x01"' "$download/$file"
    passed=no && (cd "$download" && bash -ec "$check") >"$download.log" 2>&1 && passed=yes
    [ "$passed" = "$expected" ] || fail "the README's check passed: $passed, where $expected was due, on $download" "$download.log"
  done
done
unshare --mount --propagation private bash -ec "mount -t tmpfs tmpfs /usr/local
  cd '$work/fifocap-$version-$native.tar.gz.yes' && export HOME='$work/home' && ${install//sudo /}
  for fifocap in /usr/local/bin/fifocap ~/.local/bin/fifocap; do true | \$fifocap -v /dev/stdin 1; done" \
  >"$work/readme.log" 2>&1 || fail "the README's installs failed" "$work/readme.log"
[ "$(grep -c "^'/dev/stdin' fifo size: 1048576$" "$work/readme.log")" -eq 2 ] ||
  fail "not every install reported a pipe of 1 MiB" "$work/readme.log"

echo "== a fresh Debian 13 root: Debian 13's lintian on every package and the source package; APT refuses an altered"
echo "   repository, and one signed by another key; the README's install, fifocap:arm64 run by qemu-user, the upgrade"
echo "   to the newer release, the removal; autopkgtest"
# The published repository, the one to publish in its place, and copies that
# APT must refuse: one with a byte changed, one signed by another key.
srv=$work/srv
mkdir -p "$srv/lintian"
cp -r "$home/newer/repository" "$srv/newer"
for copy in published altered other-key; do cp -r "$release/repository" "$srv/$copy"; done
sed -i '0,/^Maintainer: fifocap/s//Maintainer: Fifocap/' "$srv/altered/dists/stable/main/binary-amd64/Packages"
gzip -9nkf "$srv/altered/dists/stable/main/binary-amd64/Packages"
chown -R "$maintainer:" "$srv/other-key"
as_maintainer sh -ec "cd '$srv/other-key/dists/stable' && gpg --batch --yes --local-user third@fifocap.invalid \
  --clearsign --output InRelease Release && gpg --batch --yes --local-user third@fifocap.invalid --armor \
  --detach-sign --output Release.gpg Release"
cp "$release"/*.deb "$release"/*.dsc "$release"/*.tar.xz "$srv/lintian/"
cp /usr/bin/qemu-aarch64-static "$srv/"

# Runs in the root, as root (the README's sudo left out), with the README's
# blocks that install, upgrade and remove, and the newer release's version.
walk() {
  local install=${1//sudo /} upgrade=${2//sudo /} removal=${3//sudo /} newer=$4 repository before
  apt-get -qq update && apt-get -qq install -y curl >/dev/null # as the README asks
  for repository in altered other-key; do
    yes | bash -ec "${install//URL/file:///srv/$repository}" >/tmp/log 2>&1 || true
    ! dpkg -s fifocap >/dev/null 2>&1 || { cat /tmp/log; echo "APT installed from the $repository repository"; return 1; }
    rm /etc/apt/sources.list.d/fifocap.sources /etc/apt/keyrings/fifocap.asc
  done
  files() { find / -xdev \( -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/cache -o -path /var/log \
    -o -path /tmp -o -path /srv \) -prune -o -print | sort; }
  before=$(files)
  yes | bash -ec "${install//URL/file:///srv/published}" >/tmp/log 2>&1 || { cat /tmp/log; return 1; }
  mkfifo /tmp/fifo && exec 3<>/tmp/fifo
  [ "$(fifocap -v /tmp/fifo 1)" = "'/tmp/fifo' fifo size: 1048576" ] || { echo "fifocap did not size a FIFO"; return 1; }
  { dpkg --add-architecture arm64 && apt-get -qq update && apt-get -qq install -y fifocap:arm64; } >/tmp/log 2>&1 ||
    { cat /tmp/log; return 1; }
  [ "$(/srv/qemu-aarch64-static /usr/bin/fifocap -v /tmp/fifo 1)" = "'/tmp/fifo' fifo size: 1048576" ] ||
    { echo "fifocap:arm64 did not size a FIFO"; return 1; }
  apt-get -qq install -y "fifocap:$(dpkg --print-architecture)" >/tmp/log 2>&1 || { cat /tmp/log; return 1; }
  rm -r /srv/published && mv /srv/newer /srv/published
  yes | bash -ec "$upgrade" >/tmp/log 2>&1 || { cat /tmp/log; return 1; }
  [ "$(dpkg-query -W -f '${Version}' fifocap)" = "$newer" ] || { cat /tmp/log; echo "the upgrade left another version"; return 1; }
  yes | bash -ec "$removal" >/tmp/log 2>&1 || { cat /tmp/log; return 1; }
  [ "$before" = "$(files)" ] || { diff <(echo "$before") <(files); echo "the removal left these"; return 1; }
}
apt_install=$(readme_block 'apt-get install fifocap')
apt_upgrade=$(readme_block 'apt-get upgrade')
apt_purge=$(readme_block 'apt-get purge')
{ declare -f walk && printf 'walk %q %q %q %q\n' "$apt_install" "$apt_upgrade" "$apt_purge" "$version+b1"; } >"$srv/walk.sh"
aptopt=$(apt-config dump Acquire::Check-Valid-Until Acquire::Check-Date)
mmdebstrap --quiet --mode=unshare --variant=minbase --include=lintian ${aptopt:+"--aptopt=$aptopt"} \
  --customize-hook="cp -r '$srv/.' \"\$1/srv/\" && chroot \"\$1\" setpriv --reuid=65534 --regid=65534 --clear-groups \
    sh -c 'cd /srv/lintian && lintian --pedantic -I -E --show-overrides --fail-on error,warning,info,pedantic,experimental \
    *.deb *.dsc'" \
  --customize-hook="chroot \"\$1\" bash -e /srv/walk.sh" \
  --customize-hook="autopkgtest --quiet --summary-file='$work/autopkgtest' '$release/fifocap_${version}_$native.deb' \
    '$release/fifocap_$version.dsc' -- chroot \"\$1\" >'$work/autopkgtest.log' 2>&1 || { cat '$work/autopkgtest.log'; exit 1; }" \
  trixie /dev/null
sed 's/^/autopkgtest: /' "$work/autopkgtest"

echo "== each architecture: the repository's Release lists it with its index, which names its package; its tarball,"
echo "   unpacked by root, is root's, dated from the changelog, with no group or other write, holds what the CMake"
echo "   install writes and the package's binary; the tests of that binary, natively or under qemu-user (its userland:"
echo "   the kernel's part runs on Debian's kernels); what the package, its .buildinfo and its binary promise, read back"
dists=$release/repository/dists/stable
[ "$(sed -n 's/^Architectures: //p' "$dists/Release")" = "${architectures//$'\n'/ }" ] ||
  fail "the repository's Release does not list the architectures ${architectures//$'\n'/ }"
while read -r arch runner hardening; do
  grep -q " main/binary-$arch/Packages$" "$dists/Release" || fail "$arch: the repository's Release lists no index"
  grep -qx "Filename: pool/main/fifocap_${version}_$arch.deb" "$dists/main/binary-$arch/Packages" ||
    fail "$arch: its index does not name its package"
  tree=$work/$arch/fifocap-$version-$arch
  mkdir "$work/$arch" && tar -xzf "$release/fifocap-$version-$arch.tar.gz" -C "$work/$arch"
  wrong=$(find "$work/$arch" -mindepth 1 \( ! -user 0 -o ! -group 0 -o -perm /022 -o ! -newermt "@$((timestamp - 1))" \
    -o -newermt "@$timestamp" \))
  [ -z "$wrong" ] || fail "$arch: the tarball gives these to a user, dates them otherwise, or lets others write them: $wrong"
  [ "$runner" != none ] || runner=""
  FIFOCAP_TEST_BINARY=$tree/bin/fifocap FIFOCAP_TEST_LAUNCHER=$runner scripts/test.sh installed >"$work/$arch.log" 2>&1 ||
    fail "$arch: the tests failed" "$work/$arch.log"
  [ -d "$work/cmake" ] || DESTDIR=$work/cmake cmake --install build --prefix / --component fifocap >/dev/null # built by the tests
  diff <(cd "$work/cmake" && find . ! -type d | sort) <(cd "$tree" && find . ! -type d | sort) ||
    fail "$arch: the tarball holds other files than the CMake install"
  dpkg-deb --fsys-tarfile "$release/fifocap_${version}_$arch.deb" | tar -xO ./usr/bin/fifocap | cmp - "$tree/bin/fifocap" ||
    fail "$arch: the tarball's binary is not the package's"
  echo "$arch, run by ${runner:-this machine}: $(grep '% tests passed' "$work/$arch.log")"
  # Its .buildinfo: in the release (SHA256SUMS lists every file, above), of
  # this architecture and version, built in a Debian 13 root, giving the .deb's checksum.
  deb=$release/fifocap_${version}_$arch.deb info=$release/fifocap_${version}_$arch.buildinfo
  { [ -f "$info" ] && grep -qx "Architecture: $arch" "$info" && grep -qx "Version: $version" "$info" &&
    grep -q '^ base-files (= 13\.' "$info"; } || fail "$arch: no .buildinfo of $arch $version built in Debian 13"
  grep -qx " $(sha256sum <"$deb" | cut -d' ' -f1) $(stat -c %s "$deb") ${deb##*/}" "$info" ||
    fail "$arch: the .buildinfo does not give the .deb's checksum"
  # Static-Built-Using: the sources of what the link took in, glibc's and gcc's
  # at the .buildinfo's versions natively; the cross toolchain's sources otherwise,
  # which the .buildinfo does not record.
  gcc=$(sed -n 's/^ \(gcc-[0-9]*\) (= \(.*\)),$/\1 (= \2)/p' "$info") built_using=$(dpkg-deb -f "$deb" Static-Built-Using)
  cross="^cross-toolchain-base(-[a-z]+)? \(= [^)]+\), ${gcc% (*}-cross(-[a-z]+)? \(= [^)]+\)$"
  [ "$built_using" = "$gcc, glibc (= $(sed -n 's/^ libc6-dev (= \(.*\)),$/\1/p' "$info"))" ] ||
    { [ "$arch" != "$native" ] && [[ $built_using =~ $cross ]]; } || fail "$arch: Static-Built-Using names other than the sources of its link: '$built_using'"
  footer=$(zcat "$tree/share/man/man1/fifocap.1.gz" | sed -n 's/^\.TH .* "fifocap \([^"]*\)".*/\1/p')
  { [ "$(dpkg-deb -f "$deb" Multi-Arch Version | xargs)" = "Multi-Arch: foreign Version: $version" ] &&
    [ "$footer" = "$version" ]; } ||
    fail "$arch: not Multi-Arch: foreign at version $version, in the package and its manual page's footer"
  # The hardening in the binary, and in the symbols and compilers' records of
  # its -dbgsym: _FORTIFY_SOURCE's checked printf, each flag, RELRO, BTI and PAC.
  # A static binary has no lazy binding for BIND_NOW to turn off, and amd64's
  # loses the CET marking, which the C library's objects lack.
  dpkg-deb --fsys-tarfile "$release/fifocap-dbgsym_${version}_$arch.deb" | tar -xO --wildcards '*.debug' >"$work/$arch.debug"
  producers=$(readelf --debug-dump=info "$work/$arch.debug" | grep 'DW_AT_producer.*GNU C++')
  for flag in -fstack-protector-strong $hardening; do
    [ "$(grep -c -- " $flag" <<<"$producers")" = "$(wc -l <<<"$producers")" ] || fail "$arch: fifocap was not built with $flag"
  done
  readelf -sW "$work/$arch.debug" | grep >/dev/null ' __printf_chk$' || fail "$arch: no checked printf: no _FORTIFY_SOURCE"
  readelf -lW "$tree/bin/fifocap" | grep >/dev/null GNU_RELRO || fail "$arch: no RELRO"
  [[ $hardening != *branch-protection* ]] || readelf -nW "$tree/bin/fifocap" | grep >/dev/null 'AArch64 feature: BTI, PAC' ||
    fail "$arch: not marked for BTI and PAC"
  echo "$arch: ${info##*/}; Static-Built-Using: $built_using; _FORTIFY_SOURCE, RELRO, -fstack-protector-strong $hardening"
done < <(grep -v '^#' scripts/architectures)

echo "== the newer release's source package in a fresh root of Debian unstable, with the tests on"
if wait "$unstable"; then
  echo "unstable: $(grep '% tests passed' "$work/unstable.log")"
elif [ -d "$work/unstable" ]; then
  fail "the source package does not build in Debian unstable" "$work/unstable.log"
else
  echo "Debian unstable could not be set up here, so it built nothing: $(grep -m1 '^E: ' "$work/unstable.log")"
fi
echo "== Debian's kernels, booted under qemu-system: the tests that depend on the kernel, on each tarball's binary"
wait "$kernels" || fail "the kernel check failed" "$work/kernels.log"
cat "$work/kernels.log"
echo "release check passed in $SECONDS s"

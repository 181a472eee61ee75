#!/bin/bash
# SPDX-License-Identifier: MIT
# Boots Debian's own kernels under qemu-system (TCG: KVM is not to be had in
# CI) with busybox as the whole userland, and runs tests/kernel_test.sh in
# each on the fifocap of the release's tarballs, two guests at a time. The
# kernels and busybox-static come from Debian's mirror through apt, with a
# configuration of this check's own, cached in ~/.cache/fifocap-kernels.
# Prints a line per kernel and binary; fails on any failure, or a guest that
# did not report.
# Usage: scripts/check_kernels.sh RELEASE_FOLDER [PATTERN]   (the kernels whose
#        line below PATTERN matches, by grep; by default all)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
release=$(realpath "$1")
"$top/scripts/install_needs.sh" kernels
cache=${XDG_CACHE_HOME:-$HOME/.cache}/fifocap-kernels work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SECONDS=0

# Each kernel: its suite (Debian 13's, or where its pool has none the same
# series from another: Debian 13's lists ppc64el's and s390x's, but its pool
# answers 404), architecture and flavour, the release's binaries it
# runs, its console, and qemu-system's name and machine.
kernels="trixie amd64 amd64 amd64,i386 ttyS0 x86_64 -cpu max
bullseye amd64 amd64 amd64 ttyS0 x86_64 -cpu max
bookworm amd64 amd64 amd64 ttyS0 x86_64 -cpu max
sid amd64 amd64 amd64 ttyS0 x86_64 -cpu max
bookworm i386 686-pae i386 ttyS0 i386 -cpu max
trixie arm64 arm64 arm64 ttyAMA0 aarch64 -M virt -cpu max,pauth-impdef=on
sid arm64 arm64-16k arm64,armhf ttyAMA0 aarch64 -M virt -cpu max,pauth-impdef=on
trixie armhf armmp armhf,armel ttyAMA0 arm -M virt -cpu cortex-a15
bookworm-backports ppc64el powerpc64le ppc64el hvc0 ppc64 -M pseries
sid ppc64el powerpc64le-64k ppc64el hvc0 ppc64 -M pseries
bookworm-backports s390x s390x s390x ttysclp0 s390x
trixie riscv64 riscv64 riscv64 ttyS0 riscv64 -M virt
bookworm-backports mips64el 5kc-malta mips64el ttyS0 mips64el -M malta -cpu 5KEc"

# apt's own sources, lists and cache, reading nothing of this machine's but
# its rules for how fresh the archive must be; busybox-static comes from the
# newest suite that has it for the architecture (Debian 12's for mips64el).
mkdir -p "$cache/archives/partial" "$cache/lists/partial" "$cache/none"
awk '{ a[$1] = a[$1] "," $2 } END { for (s in a) printf "deb [arch=%s signed-by=%s] http://deb.debian.org/debian %s main\n",
  substr(a[s], 2), "/usr/share/keyrings/debian-archive-keyring.gpg", s }' <<<"$kernels
bookworm mips64el
trixie s390x" >"$cache/sources.list"
{ apt-config dump Acquire::Check-Valid-Until Acquire::Check-Date
  echo "Dir::Etc::Parts \"$cache/none\"; Dir::Etc::SourceList \"$cache/sources.list\"; Dir::Etc::SourceParts \"$cache/none\";
    Dir::State \"$cache\"; Dir::State::status \"/dev/null\"; Dir::Cache \"$cache\"; Acquire::Languages \"none\";
    APT::Sandbox::User \"$(id -un)\"; APT::Architectures { $(awk '{ printf "\"%s\"; ", $2 }' <<<"$kernels") };"; } >"$cache/apt.conf"
export APT_CONFIG=$cache/apt.conf
kernels=$(grep -e "${2:-}" <<<"$kernels")
apt-get -qq update
cd "$cache/archives"
# shellcheck disable=SC2046 # a package for each architecture
apt-get -qq download $(awk '{ print "busybox-static:" $2 }' <<<"$kernels" | sort -u)
# The cache's file of package NAME:ARCH[/SUITE], named as apt-get download names it.
# shellcheck disable=SC2317 # this and boot run in the shells that xargs starts
file() { apt-cache show --no-all-versions "$1" | awk -F': ' -v p="${1%%[:/]*}" '/^Version:/ { gsub(/:/, "%3a", $2); v = $2 }
  /^Architecture:/ { print p "_" v "_" $2 ".deb"; exit }'; }

# Boots the kernel of a line of $kernels with the tarballs of its binaries and
# busybox in an initramfs; prints the guest's report, or its console's end.
# shellcheck disable=SC2317
boot() {
  local suite=$1 arch=$2 flavour=$3 binaries=$4 console=$5 system=$6 package root=$work/$1-$3 next
  shift 6
  package="linux-image-$flavour:$arch/$suite"
  # The meta package's image package, and in 7.x that one's binary package.
  while next=$(apt-cache depends "$package" | sed -n "s/^ *Depends: \(linux-\(image\|binary\)-[0-9].*-$flavour\)\(:$arch\)\?$/\1/p") &&
    [ -n "$next" ]; do package=$next:$arch; done
  mkdir -p "$root/bin" "$root/releases" "$root/etc" "$root/proc" "$root/dev"
  apt-get -qq download "$package"
  dpkg-deb --fsys-tarfile "$(file "$package")" | tar -xO --wildcards '*/vmlinu[xz]*' >"$root.kernel"
  dpkg-deb --fsys-tarfile "$(file "busybox-static:$arch")" | tar -xO --wildcards '*bin/busybox' >"$root/bin/busybox"
  for binary in ${binaries//,/ }; do tar -xzf "$release"/fifocap-*-"$binary".tar.gz -C "$root/releases"; done
  cp "$top/tests/kernel_test.sh" "$root/"
  printf '#!/bin/busybox sh\n/bin/busybox --install -s /bin\nmount -t proc proc /proc\nmount -t devtmpfs dev /dev\n%s\nreboot -f\n' \
    'echo; echo "== fifocap"; sh /kernel_test.sh; echo "== end"' >"$root/init"
  chmod 755 "$root/init" "$root/bin/busybox"
  (cd "$root" && find . | cpio --quiet -o -H newc -R 0:0 | gzip -1) >"$root.cpio.gz"
  timeout 300 "qemu-system-$system" "$@" -m 1G -nographic -no-reboot -kernel "$root.kernel" -initrd "$root.cpio.gz" \
    -append "console=$console panic=-1 quiet" </dev/null >"$root.log" 2>&1 || true
  tr -d '\r' <"$root.log" | sed -n '/^== fifocap$/,/^== end$/{//!p}' | sed "s/^kernel /$suite: /" >"$root.report"
  cat "$root.report"
  for binary in ${binaries//,/ }; do
    grep -q " fifocap $binary: " "$root.report" || { tail -n 20 "$root.log"; echo "$suite $flavour: no report for $binary"; return 1; }
  done
}
export -f boot file && export cache work top release
status=0
# shellcheck disable=SC2016 # a line of $kernels, for the shell of each boot
xargs -P 2 -I{} bash -c 'set -eo pipefail && boot {}' <<<"$kernels" >"$work/report" || status=1
cat "$work/report"
! grep -q 'FAIL' "$work/report" || status=1
echo "kernel check: $(grep -c ' passed, ' "$work/report") kernel and binary pairs in $SECONDS s"
exit $status

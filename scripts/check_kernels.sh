#!/bin/bash
# SPDX-License-Identifier: MIT
# Boots Debian's own kernels under qemu-system (TCG: a guest under KVM hangs
# here), two at a time, with busybox and the release's tarballs, and runs
# tests/kernel_test.sh in each. The kernels and busybox-static come from
# Debian's mirror through apt, with a configuration and lists of this check's
# own, in ~/.cache/fifocap-kernels. Prints a line per kernel and binary.
# Usage: scripts/check_kernels.sh RELEASE_FOLDER [PATTERN]   (the kernels
#        whose line below PATTERN matches, by grep; by default all)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
release=$(realpath "$1")
"$top/scripts/install_needs.sh" kernels
cache=${XDG_CACHE_HOME:-$HOME/.cache}/fifocap-kernels work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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
mkdir -p "$cache/lists/partial" "$cache/none"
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

# Boots the kernel of a line of $kernels with busybox and the tarballs of its
# binaries in an initramfs; prints the guest's report, or its console's end.
# shellcheck disable=SC2317 # run in the shells that xargs starts
boot() {
  local suite=$1 arch=$2 flavour=$3 binaries=${4//,/ } console=$5 system=$6 package root=$work/$1-$3 next
  shift 6
  package="linux-image-$flavour:$arch/$suite"
  # The meta package's image package, and in 7.x that one's binary package.
  while next=$(apt-cache depends "$package" | sed -n "s/^ *Depends: \(linux-\(image\|binary\)-[0-9].*-$flavour\)\(:$arch\)\?$/\1/p") &&
    [ -n "$next" ]; do package=$next:$arch; done
  mkdir -p "$root/bin" "$root/releases" "$root.debs" && cd "$root.debs"
  apt-get -qq download "$package" "busybox-static:$arch"
  dpkg-deb --fsys-tarfile linux-*.deb | tar -xO --wildcards '*/vmlinu[xz]*' >"$root.kernel"
  dpkg-deb --fsys-tarfile busybox-static_*.deb | tar -xO --wildcards '*bin/busybox' >"$root/bin/busybox"
  for binary in $binaries; do tar -xzf "$release"/fifocap-*-"$binary".tar.gz -C "$root/releases"; done
  printf '#!/bin/busybox sh\n/bin/busybox --install -s /bin && exec sh /kernel_test.sh\n' >"$root/init"
  cp "$top/tests/kernel_test.sh" "$root/" && chmod 755 "$root/init" "$root/bin/busybox"
  (cd "$root" && find . | cpio --quiet -o -H newc -R 0:0 | gzip -1) >"$root.cpio.gz"
  timeout 300 "qemu-system-$system" "$@" -m 1G -nographic -no-reboot -kernel "$root.kernel" -initrd "$root.cpio.gz" \
    -append "console=$console panic=-1 quiet" </dev/null >"$root.log" 2>&1 || true
  tr -d '\r' <"$root.log" | sed -n '/^== fifocap$/,/^== end$/{//!p}' | sed "s/^kernel /$suite: /" | tee "$root.report"
  [ "$(grep -c ' passed, ' "$root.report")" = "$(wc -w <<<"$binaries")" ] ||
    { tail -n 20 "$root.log"; echo "$suite $flavour: a binary did not report"; return 1; }
}
export -f boot && export work top release
# shellcheck disable=SC2016 # a line of $kernels, for the shell of each boot
xargs -P 2 -I{} bash -c 'set -eo pipefail && boot {}' <<<"$kernels" | tee "$work/report" || true
total=$(awk '{ n += split($4, binaries, ",") } END { print n }' <<<"$kernels") passed=$(grep -c ' 0 failed' "$work/report")
echo "kernel check: $passed of $total kernel and binary pairs passed in $SECONDS s"
[ "$passed" = "$total" ]

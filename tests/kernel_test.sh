#!/bin/sh
# SPDX-License-Identifier: MIT
# The tests of fifocap that depend on the kernel, in a guest that
# scripts/check_kernels.sh boots, with busybox as its only userland. For each
# release tarball unpacked in /releases, as root (who holds CAP_SYS_RESOURCE)
# and as an ordinary user, each test asserts the exact lines and exit status,
# and every figure it expects is the manual page's, read from that tarball:
# its table of kernels, for this machine and page size, and its defaults.
# Prints each failure, then a line per tarball:
#   kernel RELEASE MACHINE, PAGE KiB pages, fifocap ARCH: N passed, N failed, N skipped
# Usage: kernel_test.sh   (as the guest's init)
# shellcheck disable=SC2016 # the commands that expect runs expand in its shell
trap 'echo "== end"; reboot -f' EXIT
printf '\n== fifocap\n'
mkdir -p /proc /dev /etc /tmp && mount -t proc proc /proc && mount -t devtmpfs dev /dev && chmod 1777 /tmp && cd /tmp || exit 1
printf '%s\n' root:x:0:0::/:/bin/sh user:x:1000:1000::/tmp:/bin/sh >/etc/passwd
printf '%s\n' root:x:0: user:x:1000: >/etc/group
machine=$(uname -m) release=$(uname -r)
page=$(awk '/^KernelPageSize:/ { print $2; exit }' /proc/self/smaps)

# The man page's source with its escapes taken off; a figure of its table's row
# for this machine and page size.
manual() { zcat "$tree/share/man/man1/fifocap.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g'; }
row() { manual | awk -F';' -v m="$machine" -v p="$page KiB" -v field="$1" '$1 == m && $2 == p { print $field; exit }'; }
# The default of a setting of FILES, "N ... by default" after its name.
default() { manual | awk -v name="$1" 'index($0, name) { on = 1 } on && /[0-9]+ .*by default/ {
  match($0, /[0-9]+/); print substr($0, RSTART, RLENGTH); exit }'; }

# expect WHO STATUS OUT ERR COMMAND: runs the shell command COMMAND as WHO (root
# or user), with "$F" the tool, f and g two new FIFOs and descriptor 3 holding f
# open, then compares its exit status and its whole output and errors.
expect() {
  who=$1 status=$2 out=$3 err=$4 command=$5
  rm -f f g plain out.g && mkfifo -m 666 f g
  command="F=$F; exec 3<>f; $command"
  if [ "$who" = root ]; then timeout 60 sh -c "$command"; else timeout 60 su -s /bin/sh user -c "$command"; fi >out 2>err
  got=$?
  printf '%s' "$out${out:+
}" >want.out && printf '%s' "$err${err:+
}" >want.err
  if [ "$got" = "$status" ] && cmp -s want.out out && cmp -s want.err err; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL as %s: %s\n  status %s, out: %s, err: %s\n  expected %s, out: %s, err: %s\n' "$who" "$command" \
      "$got" "$(cat out)" "$(cat err)" "$status" "$out" "$err"
  fi
}
skip() { skipped=$((skipped + 1)); echo "skipped: $1"; }
report() { echo "'$1' fifo size: $2"; }
refused="set fifo size failed!:"

for tree in /releases/*; do
  F=$tree/bin/fifocap
  passed=0 failed=0 skipped=0
  new=$(row 3) count=$(row 4) max=$(default /proc/sys/fs/pipe-max-size) soft=$(default /proc/sys/fs/pipe-user-pages-soft)
  raise=$(manual | grep -m1 '^sysctl -w fs.pipe-max-size=')
  largest=1 && while [ "$largest" -lt "${count:-1}" ]; do largest=$((largest * 2)); done # as rounded up
  if [ -z "$new" ] || [ -z "$max" ] || [ -z "$soft" ] || [ -z "$raise" ]; then
    echo "FAIL: the manual gives no figures for $machine with $page KiB pages"
    failed=1
  fi

  expect root 0 "$max $soft" "" 'echo $(cat /proc/sys/fs/pipe-max-size /proc/sys/fs/pipe-user-pages-soft)'
  for who in root user; do
    expect "$who" 0 "$(report f 1048576)" "" '"$F" -v f 1'
    expect "$who" 0 "$(report plain -1)" "$refused Bad file descriptor
get fifo size  failed!: Bad file descriptor" 'echo data >plain && "$F" -v plain 1'
    # Waits in the open, with nothing written, until a writer comes.
    expect "$who" 0 "waiting
$(report g 1048576)" "" '"$F" -v g 1 >out.g & sleep 1; kill -0 $! && [ ! -s out.g ] && echo waiting
      exec 4>g; wait $!; cat out.g'
  done
  expect user 0 "$(report f "$new")" "$refused Operation not permitted" '"$F" -v f 2'
  expect root 0 "$(report f 2097152)" "" '"$F" -v f 2'
  expect root 0 "$(report f 4194304)
$(report f 8388608)" "" '"$F" -v f 3 && "$F" -v f 5'
  expect root 0 "$(report f $((largest << 20)))" "" "\"\$F\" -v f $count"
  if [ "$count" -lt 2047 ]; then
    expect root 0 "$(report f "$new")" "$refused Cannot allocate memory" "\"\$F\" -v f $((count + 1))"
  else
    skip "no count above $count is valid, so none is refused"
  fi
  # The pipe holds 2 MiB, more than a 1 MiB pipe would.
  expect root 0 "$(report f 4194304)" "$refused Device or resource busy" \
    '"$F" f 4 && head -c 2097152 /dev/zero >&3 && "$F" -v f 1'
  # The manual's sysctl raises the limit: 16 is granted, 17 rounds up past it.
  mib=$((${raise##*=} >> 20))
  $raise >/dev/null
  expect user 0 "$(report f $((mib << 20)))
$(report f $((mib << 20)))" "$refused Operation not permitted" "\"\$F\" -v f $mib && \"\$F\" -v f $((mib + 1))"
  echo "$max" >/proc/sys/fs/pipe-max-size
  # Past the soft limit, counting the new pipe's own 16 pages, a new pipe gets
  # two pages and cannot grow.
  echo 24 >/proc/sys/fs/pipe-user-pages-soft
  expect user 0 "$(report g $((page * 2048)))" "$refused Operation not permitted" 'exec 4<>g; "$F" -v g 1'
  echo "$soft" >/proc/sys/fs/pipe-user-pages-soft

  # Each reason the kernel gave is one that DIAGNOSTICS gives.
  for reason in "Operation not permitted" "Cannot allocate memory" "Bad file descriptor" "Device or resource busy"; do
    manual | sed -n '/^\.SH DIAGNOSTICS/,/^\.SH ENV/p' | grep -qF "$reason" ||
      { failed=$((failed + 1)); echo "FAIL: DIAGNOSTICS does not give $reason"; }
  done
  echo "kernel $release $machine, $page KiB pages, fifocap ${tree##*-}: $passed passed, $failed failed, $skipped skipped"
done

#!/bin/bash
# SPDX-License-Identifier: MIT
# Runs an example with fifocap from $FIFOCAP and, when the tests run as
# root, again as an unprivileged user (65534, with a home of its own) with
# fifocap from PATH; the copies let that user reach both wherever they
# were built. Then, where it runs fifocap, with set -e taken out and each
# call of fifocap in a data path in turn taking one byte of its input and
# adding one to its output: the example's own comparison must fail it. A
# call whose output goes to the example's own log is outside the data
# paths. FIFOCAP_TEST_BINARY, when set, names the fifocap to run.
# Usage: example_test.sh EXAMPLE FIFOCAP
set -euo pipefail
example=$1 fifocap=${FIFOCAP_TEST_BINARY:-$2}
limit=$(cat /proc/sys/fs/pipe-max-size)
if [ "$limit" -lt 1048576 ]; then
  echo "skipped: the examples ask for 1 MiB, above this system's pipe-max-size ($limit)"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
# shellcheck source=tests/fifocap_command.sh
source "$(dirname "$0")/fifocap_command.sh"
fifocap_command "$dir" "$fifocap"
FIFOCAP=$dir/fifocap "$example"
if grep -q FIFOCAP "$example"; then
  sed 's/^set -eu$/set -u/' "$example" >"$dir/without_e.sh"
  cat >"$dir/altering" <<EOF
#!/bin/sh
"$dir/fifocap" "\$@"
[ /dev/stdout -ef "$dir/log" ] && exit
call=\$((\$(cat "$dir/calls") + 1)) && echo \$call >"$dir/calls"
[ \$call -ne \$ALTER ] || { dd bs=1 count=1 status=none >/dev/null; printf x; }
EOF
  chmod +x "$dir/altering"
  # Call 1, 2, ... in turn, until a run passes: it must be the one past the last call.
  alter=0
  while alter=$((alter + 1)) && echo 0 >"$dir/calls" &&
    ! ALTER=$alter FIFOCAP=$dir/altering sh "$dir/without_e.sh" </dev/null >"$dir/log" 2>&1; do :; done
  if [ "$(cat "$dir/calls")" -ge "$alter" ]; then
    cat "$dir/log"
    echo "with a byte changed by call $alter of fifocap and without set -e, the example passed"
    exit 1
  fi
fi
if [ "$(id -u)" -eq 0 ]; then
  cp "$example" "$dir/"
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -u FIFOCAP HOME="$dir" PATH="$dir:$PATH" "$dir/$(basename "$example")"
fi

#!/bin/bash
# SPDX-License-Identifier: MIT
# Runs the README's CMake install, as written, into /usr/local, and checks
# what users and their tools find there: the files that the README says it
# installs, and just those that its manifest lists; the binary stripped,
# answering as the built one; the manual page for man; each shell's
# completion for a user who followed the README. Then removes the install
# as the README does. The /usr/local is a private, empty one, and the
# manifest that the install writes a copy, in a mount namespace of this
# test's own: the user's own build/install_manifest.txt is left as it was.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build=$2
if [ "${3:-}" != --inside ]; then
  if ! unshare --mount true 2>/dev/null; then
    echo "skipped: the install needs a mount namespace of its own (root with CAP_SYS_ADMIN) for a private /usr/local"
    exit 0
  fi
  exec unshare --mount --propagation private "$0" "$source_dir" "$build" --inside
fi
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ "$prefix" = /usr/local ] || { echo "skipped: the README's install is into /usr/local, this build's into $prefix"; exit 0; }
mount -t tmpfs tmpfs /usr/local
manifest=$(mktemp)
mount --bind "$manifest" "$build/install_manifest.txt"
# The README's commands, run in a folder whose build/ is this build.
mkdir /usr/local/.source && ln -s "$build" /usr/local/.source/build
(cd /usr/local/.source && bash -ec "$(awk -v pattern='cmake --install' -f "$source_dir/tests/readme_blocks.awk" \
  "$source_dir/README.md" | sed 's/sudo //')") >/dev/null
rm -r /usr/local/.source
written=$(find /usr/local ! -type d | sort)
if [ "$(sort "$manifest")" != "$written" ]; then
  printf 'the install wrote:\n%s\nbut its manifest lists:\n%s\n' "$written" "$(sort "$manifest")"
  exit 1
fi
said=$({ printf '%s\n' bin/fifocap share/man/man1/fifocap.1.gz share/doc/fifocap/{README.md,LICENSE,copyright,changelog.gz} \
  share/{bash-completion/completions/fifocap,zsh/site-functions/_fifocap,fish/vendor_completions.d/fifocap.fish}
  cd "$source_dir" && printf 'share/doc/fifocap/%s\n' examples/*.sh; } | sed 's|^|/usr/local/|' | sort)
[ "$written" = "$said" ] || { diff <(echo "$said") <(echo "$written"); echo "not what the README says it installs"; exit 1; }

# The binary answers as the built one, whose texts the rest of the suite
# checks: the usage, naming each as it was invoked.
installed=/usr/local/bin/fifocap status=0
if readelf -S "$installed" | grep -q '\.symtab'; then
  echo "$installed is not stripped"
  exit 1
fi
out=$(fifocap) || status=$?
built=$("$build/fifocap") || true
if [ "$status" -ne 1 ] || [ -z "$out" ] || [ "${out/fifocap/NAME}" != "${built/"$build/fifocap"/NAME}" ]; then
  echo "fifocap from PATH: status $status, output: $out"
  exit 1
fi
# man finds the page, as a user's man finds it from PATH.
page=$(man -w fifocap) || true
[[ $page == /usr/local/* ]] || { echo "man found no page under /usr/local: $page"; exit 1; }

for shell in "$source_dir"/completion/*; do
  "$(dirname "$0")/completion_test.sh" "$(basename "$shell")" "$source_dir" installed
done

# The README's removal leaves none of the files.
xargs rm -- <"$manifest"
left=$(find /usr/local ! -type d)
[ -z "$left" ] || { echo "the removal left: $left"; exit 1; }

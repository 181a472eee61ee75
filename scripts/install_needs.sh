#!/bin/bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that the given tasks need and this machine
# lacks, after a line that names them, through sudo when not root: the build's
# and the tests' from debian/control's Build-Depends (the tests' marked
# <!nocheck>; debhelper only builds the package), the others' from
# scripts/needs.txt. Where it cannot install, it prints what would, and fails,
# so that the caller stops before it builds anything.
# Usage: scripts/install_needs.sh [--list] TASK...   (build, test, a task of
#        needs.txt, or ci for all; --list prints the packages, installed or not)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list_only=""
[ "${1:-}" != --list ] || { list_only=1; shift; }
[ $# -gt 0 ] || { echo "usage: $0 [--list] TASK... (build, test, see $here/needs.txt, or ci for all)" >&2; exit 2; }

# Every task's packages (Debian takes build-essential as given), then the wanted tasks', once each.
wanted=$({ echo "build: build-essential"
  awk '/^[^ ]/ { keep = sub(/^Build-Depends:/, "") } keep' "$here/../debian/control" | tr , '\n' |
    awk '$1 && $1 != "debhelper-compat" { print (/<!nocheck>/ ? "test" : "build") ":", $1 }'
  grep -v '^#' "$here/needs.txt"; } |
  awk -F: -v tasks=" build $* " '{ n = split($1, task, " "); for (i = 1; i <= n; i++)
    if (index(tasks, " " task[i] " ") || index(tasks, " ci ")) { print $2; next } }' | xargs -n1 | awk '!seen[$0]++')
[ -z "$list_only" ] || { paste -sd ' ' <<<"$wanted"; exit 0; }
# shellcheck disable=SC2086 # a list of packages
installed=$(dpkg-query -W -f '${db:Status-Abbrev}${Package}\n' $wanted 2>/dev/null | sed -n 's/^ii *//p' || true)
mapfile -t missing < <(grep -vxF -f <(echo "$installed") <<<"$wanted")
[ ${#missing[@]} -gt 0 ] || exit 0
install="  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
cannot=""
if ! command -v apt-get >/dev/null; then
  cannot="This system has no apt-get: install their equivalents with its own package manager,"
  install="  a C++ compiler, CMake and make to build; the others for the tests and checks."
elif [ ${#as_root[@]} -gt 0 ] && ! command -v sudo >/dev/null; then
  cannot="This user is not root and has no sudo. As root, run:"
elif [ ${#as_root[@]} -gt 0 ] && ! refusal=$(sudo -n true 2>&1); then
  # sudo wants a password, or refuses this user outright: ask at the
  # terminal, when there is one, so that sudo can say which.
  if ! { : </dev/tty; } 2>/dev/null || ! sudo -v; then
    cannot="sudo did not let this user install (${refusal#sudo: }). As root, run:"
  fi
fi
if [ -n "$cannot" ]; then
  printf '%s\n' "fifocap needs these packages, which are not installed: ${missing[*]}" "$cannot" \
    "$install" "Then run the command again; it stopped before building anything." >&2
  exit 1
fi

echo "installing ${missing[*]}${as_root:+ through sudo}; apt-get may take a minute"
# No prompts, and no debconf warning that apt-utils is missing.
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes apt-get -qq)
"${apt[@]}" update
"${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null

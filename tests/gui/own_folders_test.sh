#!/usr/bin/env bash
# The GUI tests on a machine whose user has Korvo settings of his own and exports XDG folders:
# they pass in one process, in order and shuffled, and the user's files stay as they were.
set -euo pipefail
bin=$1 work=$2
rm -rf "$work"
mkdir -p "$work/config/Korvo" "$work/data/Korvo" "$work/cache"
printf 'x=3000\ny=3000\nwidth=200\nheight=150\nmaximized=0\nleft_width=40\nstatus_bar=1\n' \
  >"$work/config/Korvo/window.conf"
printf 'the user library\n' >"$work/data/Korvo/KorvoContents.dat"
(cd "$work" && find . -type f -exec sha256sum {} + | sort) >"$work.before"
for order in --gtest_shuffle=0 --gtest_shuffle; do
  HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
    "$bin" --gtest_filter='ShellFixture.*:Placement.*' "$order"
done
(cd "$work" && find . -type f -exec sha256sum {} + | sort) >"$work.after"
if ! diff -u "$work.before" "$work.after"; then
  echo "the tests changed the user's folders" >&2
  exit 1
fi
rm -rf "$work" "$work.before" "$work.after"

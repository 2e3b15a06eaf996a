#!/usr/bin/env bash
# The release player's size against its goal: the invitation packed with its
# placeholder music, less that payload, at most 2 MB (2,000,000 bytes).
# Prints the sizes beside the maker's player's; fails over the goal.
#   tests/release/size_check.sh RELEASE MAKER
set -uo pipefail
release="$(realpath "$1")"
maker="$(realpath "$2")"
goal=2000000
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$maker" --export-project invitation.vxshow >/dev/null 2>&1
for who in release maker; do
  VANTORIX_RELEASE_PLAYER="$([ "$who" = release ] && echo "$release" || echo none)" "$maker" --pack "$who" \
    --project invitation.vxshow --music "$(dirname "$maker")/music" >/dev/null 2>&1 || { echo "FAILED: --pack ($who)"; exit 1; }
done
strip -o maker-stripped "$maker"
payload=$(($(stat -c %s release) - $(stat -c %s "$release")))
printf '%-34s %12s %12s\n' "player" "its part" "packed"
printf '%-34s %12d %12d\n' "the maker's player" "$(stat -c %s "$maker")" "$(stat -c %s maker)" \
  "the maker's player, stripped" "$(stat -c %s maker-stripped)" "$(($(stat -c %s maker-stripped) + payload))" \
  "the release player" "$(stat -c %s "$release")" "$(stat -c %s release)"
echo "the payload (show, music, trailer): $payload bytes"
part=$(stat -c %s "$release")
if [ "$part" -le "$goal" ]; then
  echo "ok: the release player's part, $part bytes, is within the goal of $goal"
else
  echo "FAILED: the release player's part, $part bytes, is over the goal of $goal by $((part - goal))"
  exit 1
fi

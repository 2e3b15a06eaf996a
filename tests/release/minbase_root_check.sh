#!/usr/bin/env bash
# The released show on a machine with nothing but Debian 12 and Mesa: a
# minbase root made by debootstrap from Debian's own registry, into which only
# Mesa's GL and EGL libraries are installed (chroot apt-get). Two packed
# programs, made by the maker's --pack (which takes the release player's
# bytes), run there without a display: the invitation with its placeholder
# music, and an edited show with music of its own. Their --capture there gives
# the maker's player's frames and audio.wav byte for byte.
#
# The root is kept in the machine's cache, outside any clone
# ($VANTORIX_CACHE_DIR, by default ~/.cache/vantorix: release-root/KEY, KEY
# hashing the mirror and the packages), and made again only when those
# change. Root only (debootstrap, chroot, mount).
#   tests/release/minbase_root_check.sh RELEASE MAKER
set -uo pipefail
release="$(realpath "$1")"
maker="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
failed=0
pass() { echo "ok: $*"; }
fail() { echo "FAILED: $*"; failed=1; }

mesa=(libgl1-mesa-dri libegl1 libgl1 libopengl0 libglx-mesa0 libegl-mesa0 libgbm1)
# The Debian mirror the machine's own lists name.
mirror="$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null)"
mirror="${mirror:-http://deb.debian.org/debian}"
cache="${VANTORIX_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantorix}/release-root"
key="$(echo "bookworm minbase $mirror ${mesa[*]}" | sha256sum | cut -c1-16)"
root="$cache/$key"
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ ! -f "$root.ready" ]; then
  started=$SECONDS
  rm -rf "$root" "$root.new"
  debootstrap --variant=minbase bookworm "$root.new" "$mirror" >"$cache/debootstrap.log" 2>&1 &&
    chroot "$root.new" apt-get install -y -qq --no-install-recommends "${mesa[@]}" >>"$cache/debootstrap.log" 2>&1 &&
    chroot "$root.new" apt-get clean || {
      echo "FAILED: the minbase root could not be made; the end of $cache/debootstrap.log:"
      tail -n 20 "$cache/debootstrap.log"
      exit 1
    }
  mv "$root.new" "$root"
  touch "$root.ready"
  echo "made the Debian 12 minbase root with Mesa in $root ($((SECONDS - started)) s)"
fi
# Older roots go.
for old in "$cache"/*.ready; do
  [ "$old" = "$root.ready" ] || rm -rf "${old%.ready}" "$old"
done

# The shows, packed on this side; what the maker's player captures of them.
work="$root/vantorix-check"
rm -rf "$work"
mkdir -p "$work/pack" "$work/music" "$work/empty"
mount -t proc proc "$root/proc" || { echo "FAILED: cannot mount /proc in the root"; exit 1; }
trap 'umount "$root/proc"; rm -rf "$work"' EXIT
placeholder="$(dirname "$maker")/music"
cd "$work/pack"
"$maker" --export-project invitation.vxshow >/dev/null 2>&1
sed -e 's/DEAR/OH HI/' invitation.vxshow >edited.vxshow
cmp -s invitation.vxshow edited.vxshow && fail "the edit changed nothing in the show"
sox -n -r 44100 -c 2 "$work/music/intro.ogg" synth 1.5 sine 660 2>/dev/null
sox -n -r 44100 -c 2 "$work/music/loop.ogg" synth 3 square 110 2>/dev/null
for show in invitation:"$placeholder" edited:"$work/music"; do
  name="${show%%:*}"
  said="$(VANTORIX_RELEASE_PLAYER="$release" "$maker" --pack "$work/$name" --project "$name.vxshow" \
    --music "${show#*:}" 2>&1)" || fail "--pack $name: $said"
done
# The invitation's program part: the packed size less its show and music.
echo "the packed invitation: $(stat -c %s "$work/invitation") bytes, the player's $(stat -c %s "$release")"

for show in invitation:"$placeholder" edited:"$work/music"; do
  name="${show%%:*}"
  mkdir -p "$work/ref-$name"
  cp "${show#*:}"/*.ogg "$work/ref-$name/"
  for t in 4.5 44 72; do
    (cd "$work/ref-$name" && "$maker" --project "$work/pack/$name.vxshow" --capture "$work/maker-$name-$t" \
      --mode 480x270 --scale 0.25 --start "$t" --frames 1 >/dev/null 2>&1) || fail "the maker's capture of $name at $t s"
    out="$(chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/tmp LIBGL_ALWAYS_SOFTWARE=1 \
      /bin/sh -c "cd /vantorix-check/empty && /vantorix-check/$name --capture /vantorix-check/root-$name-$t \
      --mode 480x270 --scale 0.25 --start $t --frames 1" 2>&1)" || { fail "$name at $t s in the root: $out"; continue; }
    same=1
    for f in "$work/maker-$name-$t"/*; do
      cmp -s "$f" "$work/root-$name-$t/$(basename "$f")" || { same=0; fail "$name at $t s: $(basename "$f") differs"; }
    done
    [ "$same" -eq 1 ] && [ -s "$work/root-$name-$t/audio.wav" ] &&
      pass "$name at $t s in the minbase root: the maker's player's frame and audio.wav"
  done
done

# The live show in the root (a window under Xvfb, the dialog, Escape) is
# checked by a script of its own where there is one: ROOT and the packed
# invitation's path inside it.
if [ -x "$here/minbase_root_live.sh" ]; then
  "$here/minbase_root_live.sh" "$root" /vantorix-check/invitation || failed=1
fi
exit "$failed"

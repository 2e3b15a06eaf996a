# Sourced: Debian's source packages, as the release build takes them
# (apt-get source, bookworm's main as deb-src in a list of our own, so the
# binary lists stay as they are).

# Makes the source lists known to apt once.
debian_sources() {
  if apt-cache showsrc libogg 2>/dev/null | grep -q '^Version:'; then
    return
  fi
  local sudo="" list=/etc/apt/sources.list.d/vantorix-deb-src.sources
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  if [ ! -f "$list" ]; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      | $sudo tee "$list" >/dev/null
  fi
  # A whole update: one restricted to the new file would drop the binary lists.
  $sudo apt-get update -qq
}

# The version apt would fetch of source package $1.
debian_source_version() {
  apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

# debian_source_fetch PKG VERSION DIR: unpacks the package (patches applied)
# under DIR and prints its folder.
debian_source_fetch() {
  local pkg=$1 version=$2 into=$3
  local dir="$into/$pkg-$version" tmp unpacked
  if [ ! -d "$dir" ]; then
    tmp="$(mktemp -d "$into/fetch.XXXXXX")"
    (cd "$tmp" && apt-get source -qq "$pkg=$version" >/dev/null 2>&1) || {
      echo "cannot fetch the source of $pkg $version" >&2
      rm -rf "$tmp"
      return 1
    }
    unpacked="$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    mv "$unpacked" "$dir"
    rm -rf "$tmp"
  fi
  echo "$dir"
}

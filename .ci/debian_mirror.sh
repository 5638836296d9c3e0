# shellcheck shell=bash
# This machine's own Debian mirror, as apt knows it, for the roots that CI makes from it: the fresh
# roots (.ci/fresh_root) and the cross stage's arm64 root (.ci/cross). Sourced; it sets no shell
# option, and its functions report failure by their status.
#   debian_host_release: the suite this machine's own release goes by in its apt sources.
#   debian_mirror_sources RELEASE: the apt source lines of RELEASE from this machine's mirror.
# Each source is known by its Release file's Codename (bookworm, forky, sid), whatever its line
# calls it (bookworm, testing or forky, unstable or sid), so every Debian machine finds its own.

DEBIAN_OS_RELEASE=${DEBIAN_OS_RELEASE:-/etc/os-release}
DEBIAN_APT_HELPER=${DEBIAN_APT_HELPER:-/usr/lib/apt/apt-helper}
DEBIAN_ARCHIVE_KEYRING=${DEBIAN_ARCHIVE_KEYRING:-/usr/share/keyrings/debian-archive-keyring.gpg}

debian_mirror_say() { printf 'debian_mirror: %s\n' "$*" >&2; }

# "URI|SUITE|CODENAME|LABEL" for each of this machine's Debian sources, SUITE as its line names it
# and CODENAME and LABEL from its Release file: Debian's own archive (Origin Debian) alone.
debian_sources() {
  apt-get indextargets --format "\$(REPO_URI)|\$(RELEASE)|\$(CODENAME)|\$(LABEL)|\$(ORIGIN)" 'Created-By: Packages' |
    awk -F'|' '$5 == "Debian" { print $1 "|" $2 "|" $3 "|" $4 }' | sort -u
}

# debian_own_source: "URI|SUITE|CODENAME|LABEL" of the source of this machine's own release: the one
# whose codename os-release names (on testing the next release's), else, on unstable, whose
# os-release names that same next codename, sid.
debian_own_source() {
  local codename sources wanted
  codename=$(sed -n 's/^VERSION_CODENAME=//p' "$DEBIAN_OS_RELEASE" | tr -d '"')
  sources=$(debian_sources) || return 1
  for wanted in "$codename" sid; do
    if [ -n "$wanted" ] && awk -F'|' -v wanted="$wanted" '$3 == wanted && $4 == "Debian" { print; found = 1; exit } END { exit !found }' <<<"$sources"; then
      return 0
    fi
  done
  debian_mirror_say "no Debian mirror in this machine's apt sources: no Release file of" \
    "${codename:-its release} or of sid (has apt-get update run?)"
  return 1
}

debian_host_release() {
  local own
  own=$(debian_own_source) || return 1
  cut -d '|' -f 2 <<<"$own"
}

# debian_release_expired URI SUITE: whether the suite's Release file, checked against Debian's keys,
# carries a Valid-Until that has passed, as a frozen mirror's testing does a week after its date.
debian_release_expired() {
  local uri=$1 suite=$2 work until status=1
  work=$(mktemp -d) || return 1
  if "$DEBIAN_APT_HELPER" download-file "${uri%/}/dists/$suite/InRelease" "$work/signed" >/dev/null 2>&1 &&
    gpgv --quiet --keyring "$DEBIAN_ARCHIVE_KEYRING" --output "$work/release" "$work/signed" 2>/dev/null; then
    until=$(sed -n 's/^Valid-Until: //p' "$work/release")
    if [ -n "$until" ] && [ "$(date -d "$until" +%s)" -lt "$(date +%s)" ]; then status=0; fi
  fi
  rm -rf "$work"
  return "$status"
}

# debian_source_line URI SUITE: one deb line; a Release that has expired is accepted for that line
# alone, while it has.
debian_source_line() {
  local options=""
  if debian_release_expired "$1" "$2"; then options="[check-valid-until=no] "; fi
  printf 'deb %s%s %s main\n' "$options" "$1" "$2"
}

# debian_mirror_sources RELEASE: the lines of RELEASE, RELEASE-updates and RELEASE-security, from
# the mirrors that serve this machine's own release and its security updates.
debian_mirror_sources() {
  local release=$1 own main codename security
  own=$(debian_own_source) || return 1
  main=$(cut -d '|' -f 1 <<<"$own")
  codename=$(cut -d '|' -f 3 <<<"$own")
  security=$(debian_sources | awk -F'|' -v wanted="$codename-security" '$3 == wanted { print $1; exit }')
  debian_source_line "$main" "$release" || return 1
  debian_source_line "$main" "$release-updates" || return 1
  if [ -n "$security" ]; then debian_source_line "$security" "$release-security"; fi
}

# SPDX-License-Identifier: MIT
# Sourced by the scripts that install Debian packages (POSIX sh and bash).

# as_root COMMAND...: COMMAND as root: directly when this is root, through
# sudo otherwise.
as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# apt_get ARGUMENT...: apt-get as root, without questions, waiting up to
# MIRADOR_APT_LOCK_TIMEOUT seconds (default 600) for a lock that another
# program holds (unattended-upgrades on a new machine) instead of failing at
# once. apt waits for dpkg's locks itself (DPkg::Lock::Timeout); for the
# package lists' lock, which apt-get update takes without waiting, the
# command is tried again every two seconds until the time is up.
apt_get() {
  _apt_deadline=$(($(date +%s) + ${MIRADOR_APT_LOCK_TIMEOUT:-600}))
  _apt_err=$(mktemp) || return 1
  _apt_told=false
  while :; do
    _apt_status=0
    as_root env DEBIAN_FRONTEND=noninteractive \
      apt-get -o "DPkg::Lock::Timeout=${MIRADOR_APT_LOCK_TIMEOUT:-600}" "$@" 2> "$_apt_err" || _apt_status=$?
    if [ "$_apt_status" -ne 0 ] && grep -q 'Could not get lock' "$_apt_err" &&
       [ "$(date +%s)" -lt "$_apt_deadline" ]; then
      if ! $_apt_told; then
        echo "apt-get $1: another program holds a lock of the package system; waiting for it" >&2
        _apt_told=true
      fi
      sleep 2
      continue
    fi
    cat "$_apt_err" >&2
    rm -f "$_apt_err"
    return "$_apt_status"
  done
}

# apt_install PACKAGE...: the packages from Debian's archive, after the
# package lists are brought up to date.
apt_install() {
  apt_get update && apt_get install -y --no-install-recommends "$@"
}

# apt_satisfy DEPENDENCY...: packages that meet each DEPENDENCY (a relation
# as in a Depends field, such as "cmake (>= 3.25), ninja-build" or a bare
# package name), after the package lists are brought up to date.
apt_satisfy() {
  apt_get update && apt_get satisfy -y --no-install-recommends "$@"
}

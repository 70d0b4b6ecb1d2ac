# SPDX-License-Identifier: MIT
# Sourced by the scripts that install Debian packages (POSIX sh and bash).

# as_root COMMAND...: COMMAND as root: directly when this is root, through
# sudo otherwise.
as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# apt waits this many seconds for a lock that another program holds (apt's
# own option, for the package lists' lock and dpkg's), instead of failing at
# once, as it would while unattended-upgrades runs on a new machine.
apt_lock_wait="-o DPkg::Lock::Timeout=${MIRADOR_APT_LOCK_TIMEOUT:-600}"

# apt_install PACKAGE...: the packages from Debian's archive, after the
# package lists are brought up to date.
apt_install() {
  # shellcheck disable=SC2086
  as_root apt-get $apt_lock_wait update
  # shellcheck disable=SC2086
  as_root env DEBIAN_FRONTEND=noninteractive apt-get $apt_lock_wait install -y --no-install-recommends "$@"
}

# apt_satisfy DEPENDENCY...: packages that meet each DEPENDENCY (a relation
# as in a Depends field, such as "cmake (>= 3.25), ninja-build" or a bare
# package name), after the package lists are brought up to date.
apt_satisfy() {
  # shellcheck disable=SC2086
  as_root apt-get $apt_lock_wait update
  # shellcheck disable=SC2086
  as_root env DEBIAN_FRONTEND=noninteractive apt-get $apt_lock_wait satisfy -y --no-install-recommends "$@"
}

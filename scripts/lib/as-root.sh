# SPDX-License-Identifier: MIT
# Sourced by the scripts that install Debian packages (POSIX sh and bash).

# as_root COMMAND...: COMMAND as root: directly when this is root, through
# sudo otherwise.
as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# apt_install PACKAGE...: the packages from Debian's archive, after the
# package lists are brought up to date.
apt_install() {
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@"
}

# SPDX-License-Identifier: MIT
# Sourced by the scripts that build with CXXFLAGS=-Werror (POSIX sh and bash).
# CMake reads CXXFLAGS only when it first configures a build folder: a folder
# configured before keeps the flags of its cache, whatever CXXFLAGS says now.

# werror_cached_flags FOLDER: the C++ flags FOLDER's cache holds.
werror_cached_flags() {
  sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$1/CMakeCache.txt" 2>/dev/null
}

# werror_prepare FOLDER: forgets the configuration of FOLDER unless it already
# compiles with -Werror, so that the next configure reads CXXFLAGS=-Werror.
# What was built stays, and is rebuilt where the flags changed.
werror_prepare() {
  [ -f "$1/CMakeCache.txt" ] || return 0
  case " $(werror_cached_flags "$1") " in
    *" -Werror "*) ;;
    *) echo "$1 was configured without -Werror: configuring it afresh"
       rm -rf "$1/CMakeCache.txt" "$1/CMakeFiles" ;;
  esac
}

# werror_check FOLDER: fails unless FOLDER is configured with -Werror.
werror_check() {
  case " $(werror_cached_flags "$1") " in
    *" -Werror "*) ;;
    *) echo "$1 is not configured with -Werror" >&2; return 1 ;;
  esac
}

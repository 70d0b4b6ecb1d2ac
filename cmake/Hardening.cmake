# SPDX-License-Identifier: MIT
# Debian's hardening: the flags that dpkg-buildflags gives a package built
# with DEB_BUILD_MAINT_OPTIONS=hardening=+all, on every target. The source
# fortification needs an optimized build, so a Debug build goes without it;
# the sanitizers bring checks of their own, and a browser build links no ELF.
#   compile  -fstack-protector-strong -Wformat -Werror=format-security
#            -D_FORTIFY_SOURCE=2 (optimized builds), PIE
#   link     -Wl,-z,relro -Wl,-z,now, -pie
option(MIRADOR_HARDENING "Build with Debian's hardening flags (fortify, stack protector, relro, bindnow, PIE)" ON)

if(MIRADOR_HARDENING AND NOT MIRADOR_SANITIZE AND NOT EMSCRIPTEN
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

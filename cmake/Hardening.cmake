# SPDX-License-Identifier: MIT
# Debian's hardening, for builds whose builder chose none: the flags that
# dpkg-buildflags gives a package built with DEB_BUILD_MAINT_OPTIONS=
# hardening=+all, on every target. A builder's own choice (CXXFLAGS, LDFLAGS,
# or CMAKE_*_FLAGS; debhelper passes dpkg-buildflags' that way) is kept as it
# is: each feature below is added only when the builder's flags do not name it
# at all, so a builder's -D_FORTIFY_SOURCE=3, -fstack-protector-all or
# -Wl,-z,lazy stands. The source fortification needs an optimized build, so a
# Debug build goes without it; the sanitizers bring checks of their own, and a
# browser build links no ELF.
#   compile  -fstack-protector-strong -Wformat -Werror=format-security
#            -D_FORTIFY_SOURCE=2 (optimized builds), PIE
#   link     -Wl,-z,relro -Wl,-z,now, -pie
option(MIRADOR_HARDENING "Build with Debian's hardening flags where the builder gave none" ON)

if(MIRADOR_HARDENING AND NOT MIRADOR_SANITIZE AND NOT EMSCRIPTEN
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" mirador_build_type)
  set(mirador_builder_compile "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${mirador_build_type}}")
  set(mirador_builder_link "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${mirador_build_type}}")
  # Each feature's name in the builder's flags, and what is added without it.
  if(NOT mirador_builder_compile MATCHES "-f(no-)?stack-protector")
    add_compile_options(-fstack-protector-strong)
  endif()
  if(NOT mirador_builder_compile MATCHES "-W(no-)?format")
    add_compile_options(-Wformat)
  endif()
  if(NOT mirador_builder_compile MATCHES "format-security")
    add_compile_options(-Werror=format-security)
  endif()
  if(NOT mirador_builder_compile MATCHES "_FORTIFY_SOURCE")
    # Cleared first, in case the compiler defines a level of its own.
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  if(NOT mirador_builder_link MATCHES "(-z,?|-z )(no)?relro")
    add_link_options(-Wl,-z,relro)
  endif()
  if(NOT mirador_builder_link MATCHES "(-z,?|-z )(now|lazy)")
    add_link_options(-Wl,-z,now)
  endif()
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

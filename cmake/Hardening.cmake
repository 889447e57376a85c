# The hardening a Debian package is expected to carry, in every build but the sanitizer and fuzz
# builds: their runtimes replace the checked library calls and lay out the stack themselves, and
# their reports would then point into the checks instead of at the fault.
if(NOT WAVECOPY_SANITIZE AND NOT WAVECOPY_FUZZ)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # A compiler may define its own level of fortification; this build asks for level 2 whatever it is.
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  # Fortification works on inlined calls only, so a Debug build is optimised as far as debugging
  # allows.
  add_compile_options($<$<CONFIG:Debug>:-Og>)
  add_link_options(-Wl,-z,relro,-z,now)
endif()

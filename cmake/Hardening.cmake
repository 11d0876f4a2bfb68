# The distribution's hardening of every program the project builds: a stack protector, libc
# calls checked against their buffers' sizes (fortified), relocations made read-only after they
# are all bound at start (full RELRO), and position-independent executables.
#
# The flags are those that dpkg-buildflags adds for its hardening features: the difference
# between its flags with every hardening feature on and with every one off, so that its other
# flags (optimisation, debugging, file prefixes) stay the build type's. Where dpkg-buildflags
# is missing or fails, the same flags as Debian 12's stand in.
option(QUENVAR_HARDENING "Build with the distribution's hardening flags" ON)

set(QUENVAR_FALLBACK_CPPFLAGS -D_FORTIFY_SOURCE=2)
set(QUENVAR_FALLBACK_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
set(QUENVAR_FALLBACK_LDFLAGS -Wl,-z,relro -Wl,-z,now)

# quenvar_buildflags(KIND FEATURES OUT): dpkg-buildflags' KIND (CXXFLAGS, ...) with the
# features DEB_BUILD_MAINT_OPTIONS names, as a list; OUT is left undefined when it fails.
function(quenvar_buildflags kind features out)
  unset(${out} PARENT_SCOPE)
  if(NOT QUENVAR_DPKG_BUILDFLAGS)
    return()
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${features} ${QUENVAR_DPKG_BUILDFLAGS} --get ${kind}
    RESULT_VARIABLE result OUTPUT_VARIABLE flags ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(result EQUAL 0)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${out} "${flags}" PARENT_SCOPE)
  endif()
endfunction()

# quenvar_hardening_flags(KIND OUT): the flags of KIND that the hardening features add.
function(quenvar_hardening_flags kind out)
  # Position independence is on for both, so that its flags, which differ by compiler, cancel
  # out: CMake asks for it below in the way of every compiler.
  quenvar_buildflags(${kind} hardening=+all hardened)
  quenvar_buildflags(${kind} hardening=-all,+pie plain)
  if(NOT DEFINED hardened OR NOT DEFINED plain)
    message(STATUS "Hardening ${kind}: dpkg-buildflags gave none, using ${QUENVAR_FALLBACK_${kind}}")
    set(${out} ${QUENVAR_FALLBACK_${kind}} PARENT_SCOPE)
    return()
  endif()
  list(REMOVE_ITEM hardened ${plain})
  set(${out} ${hardened} PARENT_SCOPE)
endfunction()

if(QUENVAR_HARDENING)
  find_program(QUENVAR_DPKG_BUILDFLAGS dpkg-buildflags)
  quenvar_hardening_flags(CPPFLAGS cppflags)
  quenvar_hardening_flags(CXXFLAGS cxxflags)
  quenvar_hardening_flags(LDFLAGS ldflags)
  list(JOIN cppflags " " shown_cpp)
  list(JOIN cxxflags " " shown_cxx)
  list(JOIN ldflags " " shown_ld)
  message(STATUS "Hardening: ${shown_cpp} ${shown_cxx} ${shown_ld}")

  # Fortifying needs the optimiser (glibc warns without it, which -Werror makes an error): it
  # applies to the optimised build types only. A compiler that defines the level itself (as
  # some distributions' do) would warn of the redefinition: its own is undefined first.
  set(fortify ${cppflags})
  list(FILTER fortify INCLUDE REGEX "_FORTIFY_SOURCE")
  list(FILTER cppflags EXCLUDE REGEX "_FORTIFY_SOURCE")
  if(fortify AND NOT "-U_FORTIFY_SOURCE" IN_LIST fortify)
    list(PREPEND fortify -U_FORTIFY_SOURCE)
  endif()
  set(optimised $<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>)
  target_compile_options(quenvar_options INTERFACE ${cppflags} ${cxxflags} "$<${optimised}:${fortify}>")
  target_link_options(quenvar_options INTERFACE ${ldflags})

  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

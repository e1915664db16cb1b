# Which GIMP host the plug-in is built for. `auto` takes the newest GIMP
# that pkg-config finds (gimp-3.0, else the 2.10 host); gimp2, gimp3 or none
# force a choice. VILO_BUILD_PLUGIN=OFF still means none.
set(VILO_HOST auto CACHE STRING "GIMP host to build: auto, gimp2, gimp3 or none")
set_property(CACHE VILO_HOST PROPERTY STRINGS auto gimp2 gimp3 none)

if(NOT VILO_BUILD_PLUGIN)
  set(VILO_HOST_BUILT none)
elseif(VILO_HOST STREQUAL "auto")
  pkg_check_modules(_vilo_gimp3 QUIET gimp-3.0)
  if(_vilo_gimp3_FOUND)
    set(VILO_HOST_BUILT gimp3)
  else()
    # Also when no GIMP is found: the 2.10 host then reports what is missing.
    set(VILO_HOST_BUILT gimp2)
  endif()
elseif(VILO_HOST MATCHES "^(gimp2|gimp3|none)$")
  set(VILO_HOST_BUILT ${VILO_HOST})
else()
  message(FATAL_ERROR "VILO_HOST must be auto, gimp2, gimp3 or none, not '${VILO_HOST}'")
endif()
message(STATUS "Vilo host: ${VILO_HOST_BUILT}")

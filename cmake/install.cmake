# GIMP finds a plug-in in a folder named after the executable inside one of
# its plug-in folders. The user's folder is what `gimptool-2.0 --install-bin`
# uses; VILO_INSTALL_SYSTEM puts it next to GIMP's own plug-ins instead.
option(VILO_INSTALL_SYSTEM "Install into GIMP's system plug-in folder" OFF)

if(VILO_INSTALL_SYSTEM)
  pkg_get_variable(GIMP_LIBDIR gimp-2.0 gimplibdir)
  set(VILO_PLUGIN_DIR "${GIMP_LIBDIR}/plug-ins/vilo")
else()
  if(DEFINED ENV{XDG_CONFIG_HOME} AND NOT "$ENV{XDG_CONFIG_HOME}" STREQUAL "")
    set(_config_home "$ENV{XDG_CONFIG_HOME}")
  else()
    set(_config_home "$ENV{HOME}/.config")
  endif()
  set(VILO_PLUGIN_DIR "${_config_home}/GIMP/2.10/plug-ins/vilo")
endif()

install(TARGETS vilo RUNTIME DESTINATION "${VILO_PLUGIN_DIR}")

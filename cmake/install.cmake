# GIMP finds a plug-in in a folder named after the executable inside one of
# its plug-in folders. The user's folder is what `gimptool-2.0 --install-bin`
# uses; VILO_INSTALL_SYSTEM puts it next to GIMP's own plug-ins instead, as
# a distribution package does.
#
# Help pages and catalogues follow the plug-in (see gimp2/resource_folders.h):
# a user install keeps them in the plug-in's folder (help/, locale/); a
# system install puts the help into GIMP's data folder (vilo/help) and the
# catalogues into the system's locale folder, where gimp_locale_directory()
# points.
option(VILO_INSTALL_SYSTEM "Install into GIMP's system plug-in folder" OFF)
include(GNUInstallDirs)

if(VILO_INSTALL_SYSTEM)
  pkg_get_variable(GIMP_LIBDIR gimp-2.0 gimplibdir)
  pkg_get_variable(GIMP_DATADIR gimp-2.0 gimpdatadir)
  set(VILO_PLUGIN_DIR "${GIMP_LIBDIR}/plug-ins/vilo")
  set(VILO_HELP_DIR "${GIMP_DATADIR}/vilo/help")
  set(VILO_LOCALE_DIR "${CMAKE_INSTALL_FULL_LOCALEDIR}")
else()
  if(DEFINED ENV{XDG_CONFIG_HOME} AND NOT "$ENV{XDG_CONFIG_HOME}" STREQUAL "")
    set(_config_home "$ENV{XDG_CONFIG_HOME}")
  else()
    set(_config_home "$ENV{HOME}/.config")
  endif()
  set(VILO_PLUGIN_DIR "${_config_home}/GIMP/2.10/plug-ins/vilo")
  set(VILO_HELP_DIR "${VILO_PLUGIN_DIR}/help")
  set(VILO_LOCALE_DIR "${VILO_PLUGIN_DIR}/locale")
endif()

install(TARGETS vilo RUNTIME DESTINATION "${VILO_PLUGIN_DIR}")
vilo_install_help("${VILO_HELP_DIR}")
vilo_add_catalogues(gimp20-plugin-vilo "${VILO_LOCALE_DIR}")

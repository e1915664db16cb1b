# Where a host's plug-in, help pages and catalogues are installed.
#
# GIMP finds a plug-in in a folder named after the executable inside one of
# its plug-in folders. The user's folder is what `gimptool --install-bin`
# uses (in the profile GIMP2_DIRECTORY names, when set); VILO_INSTALL_SYSTEM
# puts it next to GIMP's own plug-ins instead, as a distribution package does.
#
# Help pages and catalogues follow the plug-in: a user install keeps them in
# the plug-in's folder (help/, locale/); a system install puts the help into
# GIMP's data folder (vilo/help) and, for GIMP 2.10, the catalogues into
# GIMP's locale folder, where gimp_locale_directory() points. All three come
# from GIMP's pkg-config file, whatever CMAKE_INSTALL_PREFIX is. The 2.10 host
# looks beside itself first, then in those folders (gimp2/resource_folders.h).
option(VILO_INSTALL_SYSTEM "Install into GIMP's system plug-in folder" OFF)
include(GNUInstallDirs)

# vilo_install_plugin(TARGET MODULE USER_VERSION DOMAIN [CATALOGUES_BESIDE])
#   MODULE        pkg-config module of the host's libgimp (gimp-2.0, gimp-3.0)
#   USER_VERSION  the user's profile folder (2.10, 3.0)
#   DOMAIN        the text domain the plug-in binds
#   CATALOGUES_BESIDE  keep the catalogues in the plug-in's locale/ folder in
#                 a system install too (GIMP 3 looks for them only there)
function(vilo_install_plugin target module user_version domain)
  cmake_parse_arguments(PARSE_ARGV 4 arg "CATALOGUES_BESIDE" "" "")
  if(VILO_INSTALL_SYSTEM)
    pkg_get_variable(_libdir ${module} gimplibdir)
    pkg_get_variable(_datadir ${module} gimpdatadir)
    set(_plugin_dir "${_libdir}/plug-ins/vilo")
    set(_help_dir "${_datadir}/vilo/help")
    # GIMP's own locale folder, not the one below CMAKE_INSTALL_PREFIX: the
    # plug-in binds to gimp_locale_directory(), which stays where GIMP was
    # installed (/usr/share/locale) when the prefix is /usr/local.
    pkg_get_variable(_locale_dir ${module} gimplocaledir)
    if(NOT _locale_dir)
      set(_locale_dir "${CMAKE_INSTALL_FULL_LOCALEDIR}")
    endif()
  else()
    # The profile as GIMP finds it (gimp_directory()): GIMP2_DIRECTORY (or
    # GIMP3_DIRECTORY), relative to the home folder unless absolute,
    # overrides the XDG folder whenever it is set; set but empty, it names
    # the home folder itself.
    string(REGEX MATCH "^[0-9]+" _major "${user_version}")
    set(_profile_variable "GIMP${_major}_DIRECTORY")
    if(DEFINED ENV{XDG_CONFIG_HOME} AND NOT "$ENV{XDG_CONFIG_HOME}" STREQUAL "")
      set(_config_home "$ENV{XDG_CONFIG_HOME}")
    else()
      set(_config_home "$ENV{HOME}/.config")
    endif()
    set(_profile "${_config_home}/GIMP/${user_version}")
    if(DEFINED ENV{${_profile_variable}})
      set(_profile "$ENV{${_profile_variable}}")
      if(_profile STREQUAL "")
        set(_profile "$ENV{HOME}")
      elseif(NOT IS_ABSOLUTE "${_profile}")
        set(_profile "$ENV{HOME}/${_profile}")
      endif()
    endif()
    set(_plugin_dir "${_profile}/plug-ins/vilo")
    set(_help_dir "${_plugin_dir}/help")
    set(_locale_dir "${_plugin_dir}/locale")
  endif()
  if(arg_CATALOGUES_BESIDE)
    set(_locale_dir "${_plugin_dir}/locale")
  endif()

  install(TARGETS ${target} RUNTIME DESTINATION "${_plugin_dir}")
  vilo_install_help("${_help_dir}")
  vilo_add_catalogues(${domain} "${_locale_dir}")
endfunction()

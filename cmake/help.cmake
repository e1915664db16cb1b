# Help pages: help/LANG/ holds the pages and the gimp-help.xml map from help
# ids to pages that GIMP's help system reads (it looks for
# FOLDER/LANG/gimp-help.xml below the folder the plug-in registers). The
# pictures in help/images/ are shared by every language.
function(vilo_install_help destination)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${destination}
          FILES_MATCHING PATTERN "*.html" PATTERN "*.xml" PATTERN "*.css" PATTERN "*.png")
endfunction()

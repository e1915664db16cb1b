# Message catalogues. po/ holds one NAME.po per language listed in
# po/LINGUAS and the template made from the sources in po/POTFILES.in.
# Both hosts compile the same catalogues, each under its own text domain.

find_program(VILO_XGETTEXT xgettext)
find_program(VILO_MSGFMT msgfmt REQUIRED)
find_program(VILO_MSGMERGE msgmerge)

file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS VILO_LANGUAGES REGEX "^[a-zA-Z_@]+$")

# `pot` refreshes the template from the sources; `update-po` merges it into
# every catalogue (new messages arrive untranslated, vanished ones become
# obsolete). The C-format flags make msgfmt --check compare the printf
# directives of each translation with its message.
# Run from the top folder; the catalogue test makes a template the same way.
set(VILO_XGETTEXT_OPTIONS --files-from=po/POTFILES.in --directory=. --language=C++
    --from-code=UTF-8 --keyword=_ --keyword=N_ --flag=_:1:pass-c-format
    --flag=N_:1:pass-c-format --add-comments=TRANSLATORS: --sort-by-file
    --package-name=${PROJECT_NAME} --package-version=${PROJECT_VERSION}
    --msgid-bugs-address=vilo@example.org)
if(VILO_XGETTEXT)
  set(_pot ${PROJECT_SOURCE_DIR}/po/gimp20-plugin-vilo.pot)
  add_custom_target(pot
    COMMAND ${VILO_XGETTEXT} ${VILO_XGETTEXT_OPTIONS} --output=${_pot}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Refreshing po/gimp20-plugin-vilo.pot from the sources"
    VERBATIM)
  if(VILO_MSGMERGE)
    set(_merges)
    foreach(language ${VILO_LANGUAGES})
      list(APPEND _merges COMMAND ${VILO_MSGMERGE} --quiet --update --backup=none
           ${PROJECT_SOURCE_DIR}/po/${language}.po ${_pot})
    endforeach()
    add_custom_target(update-po ${_merges} DEPENDS pot VERBATIM)
  endif()
endif()

# Compiles every catalogue for text domain DOMAIN into
# BUILD/locale-DOMAIN/LANG/LC_MESSAGES/DOMAIN.mo (a folder that bindtextdomain
# takes as it is, which the tests use) and installs them below DESTINATION.
function(vilo_add_catalogues domain destination)
  set(_root ${CMAKE_BINARY_DIR}/locale-${domain})
  set(_outputs)
  foreach(language ${VILO_LANGUAGES})
    set(_po ${PROJECT_SOURCE_DIR}/po/${language}.po)
    set(_mo ${_root}/${language}/LC_MESSAGES/${domain}.mo)
    add_custom_command(OUTPUT ${_mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_root}/${language}/LC_MESSAGES
      COMMAND ${VILO_MSGFMT} --check --output-file=${_mo} ${_po}
      DEPENDS ${_po}
      COMMENT "Compiling the ${language} catalogue of ${domain}"
      VERBATIM)
    list(APPEND _outputs ${_mo})
    install(FILES ${_mo} DESTINATION ${destination}/${language}/LC_MESSAGES)
  endforeach()
  add_custom_target(catalogues-${domain} ALL DEPENDS ${_outputs})
  set(VILO_CATALOGUE_ROOT_${domain} ${_root} CACHE INTERNAL "")
endfunction()

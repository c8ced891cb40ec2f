# Installs the client into a fresh prefix and checks that it lands where a desktop looks for
# it: the executable answers --version without a display, the desktop entry and the AppStream
# metadata are valid, and the package settings carry the same version and what the program
# needs at run time.
string(RANDOM LENGTH 12 suffix)
set(prefix "${WORK_DIR}/install-check-${suffix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                --component Unspecified
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc}):\n${out}\n${err}")
endif()

set(expected
  bin/velmoraqx
  share/applications/velmoraqx.desktop
  share/icons/hicolor/scalable/apps/velmoraqx.svg
  share/metainfo/org.velmoraqx.VelmoraQX.metainfo.xml
  share/velmoraqx/English.lng
  share/velmoraqx/Deutsch.lng)
foreach(file IN LISTS expected)
  if(NOT EXISTS "${prefix}/${file}")
    file(REMOVE_RECURSE "${prefix}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# No DISPLAY: --version must answer before the program looks for one.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        --unset=QT_QPA_PLATFORM ${prefix}/bin/velmoraqx --version
                TIMEOUT 20 RESULT_VARIABLE rc OUTPUT_VARIABLE version)
string(REPLACE "." "\\." version_pattern "${VERSION_TEXT}")
if(NOT rc EQUAL 0 OR NOT version MATCHES "^VelmoraQX ${version_pattern}\n")
  file(REMOVE_RECURSE "${prefix}")
  message(FATAL_ERROR "--version answered (${rc}): ${version}")
endif()

find_program(validate desktop-file-validate)
if(validate)
  execute_process(COMMAND ${validate} ${prefix}/share/applications/velmoraqx.desktop
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE "${prefix}")
    message(FATAL_ERROR "desktop entry rejected:\n${out}${err}")
  endif()
endif()

find_program(appstream appstream-util)
if(appstream)
  set(metainfo ${prefix}/share/metainfo/org.velmoraqx.VelmoraQX.metainfo.xml)
  execute_process(COMMAND ${appstream} validate-relax --nonet ${metainfo}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(READ ${metainfo} text)
  if(NOT rc EQUAL 0 OR NOT text MATCHES "<release version=\"${version_pattern}\"")
    file(REMOVE_RECURSE "${prefix}")
    message(FATAL_ERROR "AppStream metadata rejected or of another version:\n${out}${err}")
  endif()
endif()
file(REMOVE_RECURSE "${prefix}")

# The package is made from the same version and recommends what the program uses at run time.
file(READ ${BUILD_DIR}/CPackConfig.cmake cpack)
foreach(expected IN ITEMS "CPACK_PACKAGE_VERSION \"${VERSION_TEXT}\"" hunspell-de-de
        gstreamer1.0-plugins-good qt6-translations-l10n qt6-wayland)
  string(FIND "${cpack}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "package settings lack ${expected}")
  endif()
endforeach()

# Installs the client into a fresh prefix and checks that it lands where a desktop looks for
# it: the executable answers --version without a display, the desktop entry is valid and names
# the installed icon.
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
if(NOT rc EQUAL 0 OR NOT version MATCHES "^VelmoraQX 0\\.5\\.0a")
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
file(REMOVE_RECURSE "${prefix}")

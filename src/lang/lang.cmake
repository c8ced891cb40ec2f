# Language packs. vqx_langpack is the file format alone (reader, writer, source form) on Qt Core
# and the codec, so the fuzz build and the pack writer take it; vqx_lang applies packs to
# windows and keeps the string tables in the program-wide state.
add_library(vqx_langpack STATIC
  lang/langpack.cpp
  lang/langsource.cpp
)
target_link_libraries(vqx_langpack PUBLIC vqx_wire Qt6::Core)

add_library(vqx_lang STATIC
  lang/modmlang.cpp
)
target_link_libraries(vqx_lang PUBLIC vqx_langpack vqx_core)

if(NOT VQX_FUZZ)
  add_executable(vqx-lngpack lang/lngpack_main.cpp)
  target_link_libraries(vqx-lngpack PRIVATE vqx_langpack)

  # The packs that ship with the program, built from their sources beside the executable. The
  # program starts without them; they only fill the options window's language list.
  set(VQX_LANG_PACKS English Deutsch)
  set(VQX_LANG_PACK_FILES)
  foreach(pack ${VQX_LANG_PACKS})
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/lang/packs/${pack}.lngsrc)
    set(output ${CMAKE_BINARY_DIR}/bin/${pack}.lng)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
      COMMAND vqx-lngpack ${source} ${output}
      DEPENDS vqx-lngpack ${source}
      COMMENT "Language pack ${pack}.lng"
      VERBATIM)
    list(APPEND VQX_LANG_PACK_FILES ${output})
  endforeach()
  add_custom_target(vqx_lang_packs ALL DEPENDS ${VQX_LANG_PACK_FILES})
  # An installed client copies these into the user's folder on start (it cannot write beside
  # its executable there).
  include(GNUInstallDirs)
  install(FILES ${VQX_LANG_PACK_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/velmoraqx)
  set(VQX_LANG_PACK_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/lang/packs CACHE INTERNAL "")
endif()

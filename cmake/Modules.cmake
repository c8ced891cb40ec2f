# The two ways a target enters the build.
#
# vqx_add_module(<name> SOURCES <files...> [PUBLIC <libs...>] [PRIVATE <libs...>])
#   A static library of one folder under src/ (or the logic or window half of one). Every
#   module sees src/ and the generated build settings; what it may include is checked by
#   scripts/check-layers.sh, what it links is what PUBLIC and PRIVATE name.
#
# vqx_add_test(<name> SOURCES <files...> LIBS <libs...> [MAIN <file>] [INCLUDES <dirs...>]
#              [PREFIX <text>] [PAGE_ENGINE] [PROPERTIES <test properties...>])
#   A GoogleTest program whose tests CTest discovers. MAIN defaults to the Qt Core main of
#   tests/support; widget tests pass the GUI main. Tests run offscreen. PAGE_ENGINE marks
#   programs that link the page engine: it refuses its sandbox as root, so the sandbox is off
#   for them (the program itself never switches it off).

function(vqx_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 M "" "" "SOURCES;PUBLIC;PRIVATE")
  if(M_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vqx_add_module(${name}): unknown arguments ${M_UNPARSED_ARGUMENTS}")
  endif()
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src
                                            ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${M_PUBLIC} PRIVATE ${M_PRIVATE})
endfunction()

function(vqx_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 T "PAGE_ENGINE" "MAIN;PREFIX"
                        "SOURCES;LIBS;INCLUDES;PROPERTIES")
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vqx_add_test(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT T_MAIN)
    set(T_MAIN ${PROJECT_SOURCE_DIR}/tests/support/testmain.cpp)
  endif()
  add_executable(${name} ${T_MAIN} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${T_INCLUDES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  # One variable only: the test discovery splits a list here, and each pair would lose its
  # meaning. The GUI main runs offscreen by itself when no platform is set.
  set(environment "QT_QPA_PLATFORM=offscreen")
  if(T_PAGE_ENGINE)
    set(environment "QTWEBENGINE_DISABLE_SANDBOX=1")
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${T_PREFIX}" DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${environment}" ${T_PROPERTIES})
endfunction()

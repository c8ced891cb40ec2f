add_library(vqx_testsupport STATIC
  support/fakechatsocket.cpp
  support/eventrecorder.cpp
  support/recordingservices.cpp
)
target_include_directories(vqx_testsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vqx_testsupport PUBLIC vqx_core GTest::gtest Qt6::Test)

function(vqx_add_test name)
  add_executable(${name} support/testmain.cpp ${ARGN})
  target_link_libraries(${name} PRIVATE vqx_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

vqx_add_test(test_core
  core/test_cp1252.cpp
  core/test_inifile.cpp
  core/test_registrystore.cpp
  core/test_settings.cpp
  core/test_osdetection.cpp
  core/test_startup.cpp
  core/test_misc.cpp
  core/test_desktopstart.cpp
  core/test_twips.cpp
  core/filehelpers.h
  core/permissionguard.h
  core/qtprinters.h
)

vqx_add_test(test_protocol
  protocol/test_framer.cpp
  protocol/test_numbers.cpp
  protocol/test_parser.cpp
  protocol/test_handshake.cpp
  protocol/test_commands.cpp
  protocol/test_loopback.cpp
)

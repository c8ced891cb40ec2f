# Language packs, the options window and the stored options that act on the login window and
# the debug log.
if(TARGET vqx_lang)
  vqx_add_test(test_lang
    lang/faketarget.h
    lang/test_langpack.cpp
  )
  target_link_libraries(test_lang PRIVATE vqx_lang)
  target_include_directories(test_lang PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()

if(TARGET vqx_session)
  vqx_add_test(test_options
    lang/test_useroptions.cpp
    lang/test_loginoptions.cpp
  )
  target_link_libraries(test_options PRIVATE vqx_session)
  target_include_directories(test_options PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                             ${CMAKE_CURRENT_SOURCE_DIR}/shell)
endif()

if(TARGET vqx_desktop)
  add_executable(test_options_window shell/guitestmain.cpp lang/test_optionswindow.cpp)
  target_include_directories(test_options_window PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                             ${CMAKE_CURRENT_SOURCE_DIR}/shell)
  target_compile_definitions(test_options_window PRIVATE
    VQX_PACK_SOURCES="${CMAKE_SOURCE_DIR}/src/lang/packs")
  target_link_libraries(test_options_window PRIVATE vqx_desktop vqx_testsupport GTest::gtest)
  gtest_discover_tests(test_options_window DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endif()

# The frame with its real child windows, driven through key events, its accessibility tree and
# its layout at the screen sizes users have, fed from a fake socket. WebEngine is linked (never
# started here: page views are fakes) and refuses its sandbox as root.
if(TARGET vqx_desktop)
  add_executable(test_frame shell/guitestmain.cpp
    frame/test_framekeys.cpp
    frame/test_framelayout.cpp
    frame/test_accessibility.cpp
  )
  target_include_directories(test_frame PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell
                             ${CMAKE_CURRENT_SOURCE_DIR}/conversation)
  target_link_libraries(test_frame PRIVATE vqx_desktop vqx_testsupport GTest::gtest)
  gtest_discover_tests(test_frame DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endif()

# Quick-button bar, MP3 player (on a fake media device, no sound card needed) and status panel
# with its probes. Widgets run offscreen; WebEngine is linked through the frame, never started
# here, and refuses its sandbox as root.
if(TARGET vqx_desktop AND TARGET vqx_desktoptools)
  add_executable(test_desktop_tools shell/guitestmain.cpp
    desktoptools/fakemediadevice.h
    desktoptools/inifiles.h
    desktoptools/test_systemprobes.cpp
    desktoptools/test_statuspanel.cpp
    desktoptools/test_quickbuttons.cpp
    desktoptools/test_mp3player.cpp
  )
  target_include_directories(test_desktop_tools PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell)
  target_link_libraries(test_desktop_tools PRIVATE vqx_desktop vqx_testsupport GTest::gtest)
  gtest_discover_tests(test_desktop_tools DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endif()

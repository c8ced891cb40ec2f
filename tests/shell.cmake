# Tests of the client shell: session router, login window, registry, task bar, frame, browser.
# Widget tests run offscreen; WebEngine (linked, never started by these tests) refuses its
# sandbox as root, so the environment switches it off for them.
set(VQX_SHELL_TEST_ENV "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")

function(vqx_add_shell_test name main library)
  add_executable(${name} ${main} ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell)
  target_link_libraries(${name} PRIVATE ${library} vqx_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${VQX_SHELL_TEST_ENV}")
endfunction()

if(TARGET vqx_session)
  vqx_add_shell_test(test_session support/testmain.cpp vqx_session
    shell/test_router.cpp
    shell/test_registry.cpp
    shell/test_logincontroller.cpp
    shell/test_pages.cpp
    shell/test_reconnect.cpp
    shell/test_toplayout.cpp
  )
endif()
if(TARGET vqx_desktop)
  vqx_add_shell_test(test_shell_widgets shell/guitestmain.cpp vqx_desktop
    shell/fakewebview.h
    shell/test_loginwindow.cpp
    shell/test_mainwindow.cpp
    shell/test_widgetservices.cpp
    shell/test_notifications.cpp
  )
endif()

if(TARGET velmoraqx)
  add_test(NAME install_check
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/install_check.cmake)
endif()

# The WebEngine page view itself on local pages: the engine starts here, offscreen and, as
# root, without its sandbox. The sanitizer defaults deal with the engine's own findings.
if(TARGET vqx_desktop)
  add_executable(test_webengine_view shell/guitestmain.cpp webview/test_webengineview.cpp
    sanitizers/pageengine_defaults.cpp)
  target_link_libraries(test_webengine_view PRIVATE vqx_desktop GTest::gtest Qt6::Test)
  gtest_discover_tests(test_webengine_view DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${VQX_SHELL_TEST_ENV}" TIMEOUT 300)
endif()

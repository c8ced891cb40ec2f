# The room list and whois windows in the real frame, fed through the real protocol client and
# session router from a fake socket, and their headless texts and addresses. WebEngine is
# linked (never started here: the page views are fakes) and refuses its sandbox as root.
if(TARGET vqx_desktop)
  add_executable(test_lists_whois shell/guitestmain.cpp
    roomwhois/test_whoisrules.cpp
    roomwhois/test_roomlistwindow.cpp
    roomwhois/test_whoiswindow.cpp
  )
  target_include_directories(test_lists_whois PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell
                             ${CMAKE_CURRENT_SOURCE_DIR}/conversation)
  target_link_libraries(test_lists_whois PRIVATE vqx_desktop vqx_testsupport GTest::gtest)
  gtest_discover_tests(test_lists_whois DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endif()

# Web services: the record reader, the web-interface client and the mail window against
# scripted loopback servers; with the development server in the build, its mail pages too.
if(TARGET vqx_webwin)
  add_executable(test_web shell/guitestmain.cpp
    web/qxwibytes.h
    web/scriptedserver.cpp
    web/scriptedserver.h
    web/test_qxwirecords.cpp
    web/test_webclient.cpp
    web/test_mailwindow.cpp
    web/searchanswers.h
    web/test_wordinfo.cpp
    web/test_updatewindow.cpp
  )
  target_link_libraries(test_web PRIVATE vqx_webwin vqx_testsupport GTest::gtest)
  gtest_discover_tests(test_web DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endif()

# The mail reader, the search client and the update check against the development server in
# the same process.
if(TARGET vqx_web AND TARGET quorvixd_testsupport)
  add_executable(test_web_server ${CMAKE_CURRENT_SOURCE_DIR}/server/support/testmain.cpp
    web/test_mailserver.cpp
    web/test_searchserver.cpp
  )
  target_link_libraries(test_web_server PRIVATE vqx_web quorvixd_testsupport GTest::gtest Qt6::Test)
  gtest_discover_tests(test_web_server DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()

# The search client, its answers and the update fetch: no display, only loopback peers.
if(TARGET vqx_web)
  add_executable(test_searchlogic support/testmain.cpp
    web/scriptedserver.cpp
    web/scriptedserver.h
    web/searchanswers.h
    web/test_tagtext.cpp
    web/test_searchanswer.cpp
    web/test_searchclient.cpp
  )
  target_link_libraries(test_searchlogic PRIVATE vqx_web vqx_testsupport GTest::gtest)
  gtest_discover_tests(test_searchlogic DISCOVERY_TIMEOUT 60)
endif()

# The popup and the update window reached through the real frame, router and login window.
if(TARGET vqx_desktop)
  add_executable(test_wordinfo_frame shell/guitestmain.cpp
    web/test_wordinfoframe.cpp
  )
  target_include_directories(test_wordinfo_frame PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell
                             ${CMAKE_CURRENT_SOURCE_DIR}/conversation)
  target_link_libraries(test_wordinfo_frame PRIVATE vqx_desktop vqx_testsupport GTest::gtest)
  gtest_discover_tests(test_wordinfo_frame DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endif()

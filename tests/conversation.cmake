# Transcript, RTF writer, log paths and the user list control. A QApplication main, because
# documents need fonts and the control tests drive real widgets (offscreen).
function(vqx_add_gui_test name)
  add_executable(${name} conversation/guitestmain.cpp ${ARGN})
  target_link_libraries(${name} PRIVATE vqx_conversation vqx_testsupport GTest::gtest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

if(TARGET vqx_conversation)
  vqx_add_gui_test(test_transcript
    conversation/documentpieces.cpp
    conversation/rtfreader.cpp
    conversation/test_transcriptlines.cpp
    conversation/test_transcript.cpp
    conversation/test_rtfwriter.cpp
    conversation/test_logsaver.cpp
    conversation/test_logpaths.cpp
    conversation/test_textlog.cpp
  )
  vqx_add_gui_test(test_talk
    conversation/test_talkinterpreter.cpp
    conversation/test_talkassist.cpp
    conversation/test_spelling.cpp
  )
  vqx_add_gui_test(test_userlist
    conversation/test_userlistmodel.cpp
    conversation/test_ctluserlist.cpp
  )
endif()

# The channel and dialog windows in the real frame, fed through the real protocol client and
# session router from a fake socket. WebEngine is linked (never started here) and refuses its
# sandbox as root.
if(TARGET vqx_desktop)
  add_executable(test_conversation_windows shell/guitestmain.cpp
    conversation/test_conversationrules.cpp
    conversation/windowsfixture.h
    conversation/test_channelwindow.cpp
    conversation/test_dialogwindow.cpp
    conversation/test_conversationwindow.cpp
    conversation/test_talkassistwindows.cpp
    conversation/test_attention.cpp
    conversation/test_findbar.cpp
  )
  target_include_directories(test_conversation_windows PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell)
  target_link_libraries(test_conversation_windows PRIVATE vqx_desktop vqx_testsupport GTest::gtest)
  gtest_discover_tests(test_conversation_windows DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endif()

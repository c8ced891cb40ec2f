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
    conversation/test_logpaths.cpp
  )
  vqx_add_gui_test(test_talk
    conversation/test_talkinterpreter.cpp
  )
  vqx_add_gui_test(test_userlist
    conversation/test_userlistmodel.cpp
    conversation/test_ctluserlist.cpp
  )
endif()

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

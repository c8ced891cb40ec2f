# Language packs: the format, its hostile inputs and the pack writer.
if(TARGET vqx_lang)
  vqx_add_test(test_lang
    lang/faketarget.h
    lang/test_langpack.cpp
  )
  target_link_libraries(test_lang PRIVATE vqx_lang)
  target_include_directories(test_lang PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()

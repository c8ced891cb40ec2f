# Transcript appends and RTF saves, and the user list under a big join.
if(TARGET vqx_conversation)
  add_executable(bench_conversation conversation_bench.cpp)
  target_link_libraries(bench_conversation PRIVATE vqx_conversation benchmark::benchmark)
endif()

# The find bar's searches on a long transcript.
if(TARGET vqx_conversation)
  add_executable(bench_search search_bench.cpp)
  target_link_libraries(bench_search PRIVATE vqx_conversation benchmark::benchmark)
endif()

if(TARGET vqx_testsupport)
  add_executable(bench_receive receive_bench.cpp)
  target_link_libraries(bench_receive PRIVATE vqx_testsupport benchmark::benchmark)
endif()

# Status panel steps against their 10 ms timer, the probes' parsing, and the quick-button bar's
# work per mouse move.
if(TARGET vqx_desktoptools)
  add_executable(bench_desktoptools desktoptools_bench.cpp)
  target_link_libraries(bench_desktoptools PRIVATE vqx_desktoptools benchmark::benchmark)
endif()

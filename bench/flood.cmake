# The whole client against a scripted loopback server (see flood_bench.cpp); run by
# scripts/bench.sh with its own arguments.
if(TARGET vqx_desktop)
  add_executable(bench_flood flood_bench.cpp)
  target_link_libraries(bench_flood PRIVATE vqx_desktop)
endif()

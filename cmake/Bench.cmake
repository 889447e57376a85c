# The benchmarks (bench/) build when Google Benchmark is installed (Debian: libbenchmark-dev).
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_subdirectory(bench)
endif()

# libFuzzer targets for the image reading and the whole dialogue (fuzz/). They need clang; the floor
# libraries are then built with coverage instrumentation and the sanitizers, and everything linking
# them links the sanitizer runtimes. fuzz/run.sh configures build-fuzz/ this way and runs the targets.
option(WAVECOPY_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(WAVECOPY_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "WAVECOPY_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(WAVECOPY_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
  foreach(floor ${WAVECOPY_FLOORS})
    target_compile_options(wavecopy_${floor} PRIVATE
      ${WAVECOPY_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
    target_link_options(wavecopy_${floor} INTERFACE ${WAVECOPY_FUZZ_SANITIZERS})
  endforeach()
  add_subdirectory(fuzz)
endif()

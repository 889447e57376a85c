# libFuzzer targets for the image reading and the whole dialogue (fuzz/). They need clang; the core
# library is then built with coverage instrumentation and the sanitizers, and everything linking it
# links the sanitizer runtimes. fuzz/run.sh configures build-fuzz/ this way and runs the targets.
option(WAVECOPY_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(WAVECOPY_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "WAVECOPY_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(WAVECOPY_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
  target_compile_options(wavecopy_core PRIVATE
    ${WAVECOPY_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
  target_link_options(wavecopy_core INTERFACE ${WAVECOPY_FUZZ_SANITIZERS})
  add_subdirectory(fuzz)
endif()

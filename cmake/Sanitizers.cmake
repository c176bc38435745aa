# AddressSanitizer + UndefinedBehaviorSanitizer for the asan preset.
option(FSA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(FSA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -DFSA_CHECK_TABLE_BOUNDS
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# ThreadSanitizer for the tsan preset: the stress computation runs on oneTBB's
# threads. Cannot be combined with FSA_SANITIZE.
option(FSA_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(FSA_SANITIZE_THREAD)
  if(FSA_SANITIZE)
    message(FATAL_ERROR "FSA_SANITIZE_THREAD and FSA_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -DFSA_CHECK_TABLE_BOUNDS -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The fuzz targets need every library instrumented for coverage.
if(FSA_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

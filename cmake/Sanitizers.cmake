# AddressSanitizer + UndefinedBehaviorSanitizer for the asan preset.
option(FSA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(FSA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

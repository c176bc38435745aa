# Warnings are errors on every target of the project.
#
# -ffp-contract=off: the report prints the exact binary value of every stored
# float, so the arithmetic must round exactly where the source says it does; a
# fused multiply-add would skip a rounding and change the last digit.
#
# -Wno-restrict (g++ only): g++ 12 at -O3 reports overlapping memcpy inside
# std::string concatenation that cannot happen (GCC bug 105329).
function(fsa_set_project_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Werror -Wshadow -Wconversion -Wno-sign-conversion
    -ffp-contract=off
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()

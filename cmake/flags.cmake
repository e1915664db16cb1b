# Results must not depend on the compiler's choice to fuse a*b+c into one
# rounding: the diffused field is compared bit for bit with its reference.
add_compile_options(-ffp-contract=off -fno-fast-math)

if(VILO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(vilo_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                           -Wconversion -Wno-sign-conversion)
endfunction()

# Fuzzing: every object carries libFuzzer's coverage hooks and both
# sanitizers; the fuzz targets add libFuzzer's own main when linked.
if(VILO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

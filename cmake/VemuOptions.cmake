# One INTERFACE target carries the language standard, warnings and sanitizer flags; every
# library, executable and test links it instead of setting global flags.
add_library(vemu_options INTERFACE)
target_compile_features(vemu_options INTERFACE cxx_std_20)
set_target_properties(vemu_options PROPERTIES INTERFACE_CXX_EXTENSIONS OFF)
target_compile_options(vemu_options INTERFACE -Wall -Wextra -Wpedantic)
if(VEMU_SANITIZE)
  target_compile_options(vemu_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                -fno-sanitize-recover=undefined)
  target_link_options(vemu_options INTERFACE -fsanitize=address,undefined)
endif()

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
if(VEMU_FUZZ)
  # Coverage for libFuzzer plus memory and undefined-behaviour checks in every library; only the
  # fuzz programs link the fuzzer's own main.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VEMU_FUZZ needs clang (for example -DCMAKE_CXX_COMPILER=clang++-16)")
  endif()
  target_compile_options(vemu_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vemu_options INTERFACE -fsanitize=address,undefined)
endif()

# Start-up of every program: only the shared libraries a program calls are recorded (the
# loader maps and relocates each one at every start), and the relative relocations are packed
# where the linker can (glibc 2.36 and binutils 2.38 on).
target_link_options(vemu_options INTERFACE -Wl,--as-needed)
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" VEMU_HAS_PACKED_RELOCS)
if(VEMU_HAS_PACKED_RELOCS)
  target_link_options(vemu_options INTERFACE -Wl,-z,pack-relative-relocs)
endif()

# vemu_static_runtime: for programs that load no Qt (Qt brings the shared C++ runtime, and two
# copies of it in one process must not meet). Linking libstdc++ and libgcc statically spares
# the loader their symbol lookups at every start; the command-line tool links it.
add_library(vemu_static_runtime INTERFACE)
if(NOT VEMU_SANITIZE AND NOT VEMU_FUZZ)
  target_link_options(vemu_static_runtime INTERFACE -static-libstdc++ -static-libgcc)
endif()

# Libraries that shorten the start-up of every program, included by src/core once the packages
# are found. Measured on `vemu --help`: the dynamic loader took about two thirds of the time,
# mostly for libcrypto (which libzip pulls in too) and for libstdc++, which libspdlog.so and
# libfmt.so need.

# vemu_spdlog_fmt: the compiled parts of spdlog and fmt built from their headers, in place of
# libspdlog.so and libfmt.so (Debian ships no static archives of them). Code that logs is
# compiled with the same definitions as for the shared libraries.
add_library(vemu_spdlog_fmt STATIC ${PROJECT_SOURCE_DIR}/cmake/spdlog_fmt_static.cpp)
target_compile_definitions(vemu_spdlog_fmt
  PUBLIC $<TARGET_PROPERTY:spdlog::spdlog,INTERFACE_COMPILE_DEFINITIONS>
         $<TARGET_PROPERTY:fmt::fmt,INTERFACE_COMPILE_DEFINITIONS>)
target_include_directories(vemu_spdlog_fmt SYSTEM
  PUBLIC $<TARGET_PROPERTY:spdlog::spdlog,INTERFACE_INCLUDE_DIRECTORIES>
         $<TARGET_PROPERTY:fmt::fmt,INTERFACE_INCLUDE_DIRECTORIES>)
find_package(Threads REQUIRED)
target_link_libraries(vemu_spdlog_fmt PUBLIC vemu_options Threads::Threads)

# vemu_lazy_libraries: libzip and libcrypto loaded at the first call into them (see
# cmake/lazy_libraries.cpp). Linked before the libraries themselves, so with --as-needed they
# drop out of the start-up list as long as every function called is forwarded there. Off, or
# when a library's file name cannot be read, the programs load them at start-up as before.
option(VEMU_LAZY_LIBRARIES "Load libzip and libcrypto when first used instead of at start-up" ON)
add_library(vemu_lazy_libraries INTERFACE)

# The SONAME of a shared library file, or "" when it cannot be read.
function(vemu_soname library out)
  set(${out} "" PARENT_SCOPE)
  if(NOT CMAKE_OBJDUMP OR NOT EXISTS "${library}")
    return()
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${library}" OUTPUT_VARIABLE dump ERROR_QUIET)
  if(dump MATCHES "SONAME +([^\n ]+)")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

if(VEMU_LAZY_LIBRARIES AND NOT VEMU_SANITIZE AND NOT VEMU_FUZZ)
  find_library(VEMU_LIBZIP_FILE NAMES zip HINTS ${LIBZIP_LIBRARY_DIRS})
  vemu_soname("${VEMU_LIBZIP_FILE}" zip_soname)
  vemu_soname("${OPENSSL_CRYPTO_LIBRARY}" crypto_soname)
  if(zip_soname AND crypto_soname)
    add_library(vemu_lazy_forwarders STATIC ${PROJECT_SOURCE_DIR}/cmake/lazy_libraries.cpp)
    target_compile_definitions(vemu_lazy_forwarders PRIVATE
      VEMU_LIBZIP_SONAME="${zip_soname}" VEMU_LIBCRYPTO_SONAME="${crypto_soname}")
    target_include_directories(vemu_lazy_forwarders SYSTEM PRIVATE ${LIBZIP_INCLUDE_DIRS})
    target_link_libraries(vemu_lazy_forwarders PRIVATE vemu_options OpenSSL::Crypto
                                               PUBLIC ${CMAKE_DL_LIBS})
    target_link_libraries(vemu_lazy_libraries INTERFACE vemu_lazy_forwarders)
    message(STATUS "Loading ${zip_soname} and ${crypto_soname} at first use")
  else()
    message(STATUS "Loading libzip and libcrypto at start-up (no SONAME found)")
  endif()
endif()

# The Debian package: `cpack -G DEB` in a build folder (scripts/package.sh makes a Release build
# and runs it) writes vemu-study_<version>_amd64.deb with everything `cmake --install` installs,
# under /usr. The dependencies on shared libraries are computed by dpkg-shlibdeps; the fonts the
# screens name are plain dependencies, since no library links them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemu-study)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vemu Study developers")
set(CPACK_PACKAGE_CONTACT "Vemu Study maintainers <maintainers@users.noreply.c-seed-9dad2777.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "study the game of Go from professional games, joseki and lessons")
# The synopsis is the summary above; CPack indents these lines and turns the empty one into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vemu Study helps a student of Go learn from the games of professionals:
guess the moves of a game on a book-like diagram board beside a replay
board, revisit a collection by spaced repetition, explore and drill a joseki
tree, and work through joseki lessons. It comes with a collection of classic
public-domain professional games and a joseki tree mined from them.

The vemu command imports and searches game collections from the shell.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core")
# libzip and libcrypto are opened at first use (cmake/lazy_libraries.cpp), so no program names
# them and dpkg-shlibdeps cannot see them: the packages that own their files are listed here.
if(TARGET vemu_lazy_forwarders)
  foreach(library IN ITEMS "${VEMU_LIBZIP_FILE}" "${OPENSSL_CRYPTO_LIBRARY}")
    get_filename_component(real "${library}" REALPATH)
    execute_process(COMMAND dpkg-query -S "${real}" OUTPUT_VARIABLE owner ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(owner MATCHES "^([^:]+):")
      string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${CMAKE_MATCH_1}")
    else()
      message(WARNING "No Debian package owns ${real}; the package will not depend on it")
    endif()
  endforeach()
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# Only the files this project installs; nothing from the build machine's own folders.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)

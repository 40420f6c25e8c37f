# The shipped data files: the project's data/ folder as a whole (the joseki tree, the classic
# games, and whatever else lands there) is copied beside the programs at build time and installed
# into share/vemu-study, so paths::shipped_data_dir() finds "data/..." in the build tree and after
# installation alike. Nothing here names the files: a new file under data/ comes along by itself.
set(VEMU_DATA_SOURCE_DIR ${PROJECT_SOURCE_DIR}/data)
set(VEMU_DATA_BUILD_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/data)

# Runs on every build (copying a few megabytes), so added, changed and removed files are always
# reflected; the old copy is removed first.
add_custom_target(vemu_shipped_data ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VEMU_DATA_BUILD_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VEMU_DATA_SOURCE_DIR} ${VEMU_DATA_BUILD_DIR}
  COMMENT "Copying the shipped data files"
  VERBATIM)
# Every program and test links vemu_core, so building any of them brings the copy up to date.
add_dependencies(vemu_core vemu_shipped_data)

install(DIRECTORY ${VEMU_DATA_SOURCE_DIR}/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vemu-study/data
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                              WORLD_READ WORLD_EXECUTE)

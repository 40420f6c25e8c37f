# Tests of the games module: window.
target_sources(gui_tests PRIVATE
  first_start_test.cpp
  game_list_model_test.cpp
  import_runner_test.cpp
  study_games_main_window_test.cpp
  study_games_main_window_import_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/storage/games/games_test_support.cpp)
target_include_directories(gui_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/storage/games)
target_link_libraries(gui_tests PRIVATE PkgConfig::LIBZIP)

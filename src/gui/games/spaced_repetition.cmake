# Sources of the games module: spaced-repetition study in the games window.
target_sources(vemu_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sr_settings_override.cpp
  ${CMAKE_CURRENT_LIST_DIR}/starting_game_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/choose_game_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sr_dialog_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spaced_repetition_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spaced_repetition_session_game.cpp)

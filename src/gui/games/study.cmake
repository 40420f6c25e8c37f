# Sources of the games module: studying a game (Board 1, Board 2, the study session and its modes).
target_sources(vemu_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/board1_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board2_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagram_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guess_next_move_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sequential_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/study_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/study_session_guess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/study_session_view.cpp)

# Sources of the joseki screen: screen.
target_sources(vemu_gui PRIVATE
  joseki_settings.h joseki_settings.cpp
  joseki_symmetry.h joseki_symmetry.cpp
  joseki_transpositions.h joseki_transpositions.cpp
  joseki_navigator.h joseki_navigator.cpp
  joseki_board_view.h joseki_board_view.cpp
  joseki_loading_window.h joseki_loading_window.cpp
  joseki_training.h joseki_training.cpp
  joseki_mode.h joseki_mode.cpp joseki_mode_navigation.cpp joseki_mode_menus.cpp
  joseki_mode_teacher.cpp joseki_mode_lessons.cpp joseki_mode_search.cpp)

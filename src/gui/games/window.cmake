# Sources of the games module: window.
target_sources(vemu_gui PRIVATE
  empty_collection_panel.h empty_collection_panel.cpp
  game_list_model.h game_list_model.cpp
  games_help_text.h games_help_text.cpp
  import_runner.h import_runner.cpp
  study_games_settings.h study_games_settings.cpp
  study_games_main_window.h study_games_main_window.cpp
  study_games_main_window_layout.cpp
  study_games_main_window_list.cpp
  study_games_main_window_help.cpp
  study_games_main_window_study.cpp
  study_games_main_window_sr.cpp
  study_games_main_window_search.cpp)

# Tests of the joseki screen: screen.
target_sources(gui_tests PRIVATE
  joseki_fixture.h joseki_mode_test.cpp joseki_training_test.cpp joseki_settings_test.cpp
  joseki_unwritable_tree_test.cpp)

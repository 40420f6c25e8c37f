#pragma once

#include <filesystem>
#include <optional>

// Where the program finds its data. The home folder comes from HOME, so tests point HOME at a
// temporary directory; nothing else reads the environment.
namespace vemu::paths {

// The user's home folder: HOME, or the password database entry when HOME is unset.
std::filesystem::path home_dir();

// The per-user data folder "~/.vemu". It is not created here.
std::filesystem::path data_dir();

// The installation folder: the folder of the running executable, or its "share/vemu-study"
// sibling when the program was installed with "cmake --install". Tests may override it.
std::filesystem::path install_dir();

// Overrides install_dir() (and so resources_dir()) for the rest of the process; an empty
// optional restores the detected folder.
void set_install_dir(std::optional<std::filesystem::path> dir);

// The folder that holds shipped resources such as "vemu_study/db/vemu_joseki_schema.sql".
std::filesystem::path resources_dir();

// The default games-database file: "vemu_games_db/data/go_games.db" under the installation
// folder, or under the data folder when the installation folder is not writable (that fallback
// is logged). The parent folder of the returned path exists when creating it was possible.
std::filesystem::path default_games_db_path();

}  // namespace vemu::paths

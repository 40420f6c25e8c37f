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
// sibling when the program was installed with "cmake --install" (or from the package). Tests may
// override it. The program only reads there: every file it writes lives in the data folder.
std::filesystem::path install_dir();

// Overrides install_dir() (and so resources_dir()) for the rest of the process; an empty
// optional restores the detected folder.
void set_install_dir(std::optional<std::filesystem::path> dir);

// The folder that holds shipped resources such as "vemu_study/db/vemu_joseki_schema.sql".
std::filesystem::path resources_dir();

// The folder of the shipped data files: "data" in the resources folder, a copy of the project's
// data/ folder (the build copies it beside the programs, the installation into
// "share/vemu-study").
std::filesystem::path shipped_data_dir();

// The bundled archive of classic professional games, "games/classic_games.zip" in the shipped
// data folder. It may be missing (a broken installation); callers check.
std::filesystem::path classic_games_archive();

// The default study-database file: "vemu_games_db/data/go_games.db" in the data folder, so that
// users of one installation never share it. A file left beside the program by an earlier version
// (that kept it in the installation folder when it was writable) is copied once into the data
// folder when the data folder has none yet. The parent folder of the returned path exists when
// creating it was possible.
std::filesystem::path default_games_db_path();

// Makes `per_user` the file to use for data that earlier versions, or a shipped template, kept at
// `beside_program`: when `per_user` does not exist and `beside_program` is a regular file, copies
// it (with its SQLite "-wal" file, when there is one) to `per_user`, creating the parent folders,
// and logs the copy. The file beside the program is left as it was. A failed copy is logged and
// leaves no partial file. Returns `per_user`.
std::filesystem::path adopt_file_beside_program(const std::filesystem::path& beside_program,
                                                const std::filesystem::path& per_user);

}  // namespace vemu::paths

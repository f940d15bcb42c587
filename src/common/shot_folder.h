// Where screenshots go: the folder the viewer started the program from
// when it can be written, and otherwise the user's pictures folder or home
// folder (a show played from read-only media writes nothing beside itself).
#ifndef COMMON_SHOT_FOLDER_H_
#define COMMON_SHOT_FOLDER_H_

#include <string>

// The user's pictures folder as the XDG user-dirs file names it
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs, line
// XDG_PICTURES_DIR="$HOME/..."), else $XDG_PICTURES_DIR, else
// $HOME/Pictures; "" without a home folder. The folder may not exist.
std::string pictures_dir();

// The first writable folder of: launch (the current folder when it is
// ""), the pictures folder, the home folder. Returns "" for the current
// folder, and also when none can be written (saving then fails with its
// own message).
std::string choose_shot_folder(const std::string &launch);

#endif  // COMMON_SHOT_FOLDER_H_

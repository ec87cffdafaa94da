// Where the program looks for its files: beside itself when it runs from a
// build tree, in the user's own folders once it is installed.
#pragma once

#include <QString>

namespace kototsuna {

// True when the program in `app_dir` runs installed: the folder is not the
// user's to write (/usr/bin), or it is the bin folder of an install, with
// the program's share folder beside it (root may write /usr/bin, and a
// staged install is anybody's to write).
bool RunsInstalled(const QString& app_dir);

// $XDG_DATA_HOME/kototsuna, or ~/.local/share/kototsuna when that is not
// set (or not an absolute path, which the XDG rules say to ignore): where
// an installed program keeps list.txt.
QString DefaultDataFolder();

// The sample lists: under the install's share folder when installed,
// otherwise the source tree's data/samples the program was built from.
QString DefaultSamplesFolder(const QString& app_dir);

}  // namespace kototsuna

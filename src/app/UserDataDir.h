#pragma once

#include <QString>

// The per-user data folder of the program: the user's local data folder ($XDG_DATA_HOME, by
// default ~/.local/share), then "HALVOREN", then the program file's name without extension, with
// no trailing delimiter. It holds "RecentItems.ini" and "Settings.xml". Empty until the main
// window is created, emptied again when it is destroyed.
extern QString UserDataDir;

// The user's local data folder ($XDG_DATA_HOME or ~/.local/share; under
// QStandardPaths::setTestModeEnabled the test location); empty when it cannot be determined.
QString GetUserDataDirPath();

// The last component of `path` without its extension: "/opt/h/halvoren-json" gives
// "halvoren-json", "/a/b/HalvorenJSON.exe" gives "HalvorenJSON".
QString ExtractFilenameNoExt(const QString& path);

// Puts the data folder together: `base` with a delimiter when missing, "HALVOREN" and a
// delimiter, then ExtractFilenameNoExt(programPath). An empty base gives a folder under the
// root, "/HALVOREN/<name>".
QString BuildUserDataDir(const QString& base, const QString& programPath);

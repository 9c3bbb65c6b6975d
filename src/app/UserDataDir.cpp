/*
 * Works out the path of the per-user data folder as text; nothing here creates the folder or sets
 * the global.
 */
#include "app/UserDataDir.h"

#include <QFileInfo>
#include <QStandardPaths>

QString UserDataDir;

QString GetUserDataDirPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString ExtractFilenameNoExt(const QString& path) {
    // Drops just the last suffix: "tool.v2.exe" gives "tool.v2".
    return QFileInfo(path).completeBaseName();
}

QString BuildUserDataDir(const QString& base, const QString& programPath) {
    auto withDelimiter = [](QString text) {
        if (!text.endsWith(QLatin1Char('/'))) {
            text += QLatin1Char('/');
        }
        return text;
    };
    return withDelimiter(withDelimiter(base) + QStringLiteral("HALVOREN")) +
           ExtractFilenameNoExt(programPath);
}

/*
 * Connects the stored list of paths, its file and a menu. The constructor reads the file, each
 * successful AddFilename rebuilds the items, and a click travels through LoadFile to the opener.
 * Adding a path changes only memory and the menu; the file changes when WriteFile is called.
 */
#include "app/TRecentMenu.h"

#include "app/TFormat.h"
#include "messages/TErrorLog.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>

#include <stdexcept>

namespace {

// Entries are bytes in the file system's encoding; AddFilename does the reverse with encodeName,
// and the two must stay a pair.
QString Path(const std::string& entry) {
    return QFile::decodeName(QByteArray::fromStdString(entry));
}

// A failure of the list's file, for the error log.
class ERecentFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

TRecentMenu::TRecentMenu(const QString& fileName, QMenu* menu, TOpener open, QObject* parent)
    : QObject(parent), FMenu(menu), FOpen(std::move(open)) {
    const QFileInfo info(fileName);
    // Only the last extension goes: "dir/a.b.exe" becomes "dir/a.b.ini".
    FFileName = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".ini");
    QFile file(FFileName);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        FList.Parse(file.readAll().toStdString());
    }
    RebuildMenu();
}

void TRecentMenu::SetMenu(QMenu* menu) {
    FMenu = menu;
    RebuildMenu();
}

bool TRecentMenu::AddFilename(const QString& path) {
    if (!FList.AddFilename(QFile::encodeName(path).toStdString())) {
        return false;
    }
    RebuildMenu();
    return true;
}

void TRecentMenu::RebuildMenu() {
    if (!FMenu) {
        return;
    }
    FMenu->clear();
    FMenu->setToolTipsVisible(true);
    const std::vector<std::string>& entries = FList.Entries();
    int number = 1;
    // The list runs from oldest to newest, so walking it backwards gives number 1 to the newest
    // path.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it, ++number) {
        const QString path = Path(*it);
        QString caption =
            TFormat::Format(QStringLiteral("%D. %S"), QStringList{QString::number(number), path});
        // A "&" of the path is shown, not taken as the item's accelerator.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = FMenu->addAction(caption);
        item->setToolTip(path);
        item->setStatusTip(path);
        // LoadFile reads the path from here, as the caption has a number and doubled ampersands.
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, item] { LoadFile(item); });
    }
}

void TRecentMenu::LoadFile(QAction* item) {
    if (item && FOpen) {
        // The path is taken out of the item before the call: an opener that adds a path rebuilds
        // the menu, which deletes this item.
        FOpen(item->data().toString());
    }
}

bool TRecentMenu::WriteFile() const {
    QSaveFile file(FFileName);
    const std::string text = FList.Text();
    // A failed open or a short write skips commit, and without commit QSaveFile leaves the
    // existing file alone.
    if (file.open(QIODevice::WriteOnly) &&
        file.write(text.data(), static_cast<qint64>(text.size())) ==
            static_cast<qint64>(text.size()) &&
        file.commit()) {
        return true;
    }
    const ERecentFileError error(TFormat::Format(QStringLiteral("Cannot create file \"%s\". %s"),
                                                 QStringList{FFileName, file.errorString()})
                                     .toStdString());
    LogError(&error);
    return false;
}

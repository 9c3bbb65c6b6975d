#pragma once

#include "app/TRecentList.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;

// The History submenu miRecent over the recent-files list in "RecentItems.ini": one item per
// entry, newest first, captioned "%D. %S" with its number and the path (shown as written, "&"
// included), the path as its hint; a click hands the path to the opener. An empty path means:
// ask with the Open dialog.
//
// The list is read when this is made and written by WriteFile (the main window calls it at
// shutdown), through a temporary file and a rename, so a failed write keeps the old file. A
// file that cannot be read gives the lines that can be read, or none.
class TRecentMenu : public QObject {
    Q_OBJECT
public:
    using TOpener = std::function<void(const QString& path)>;

    // `fileName` with its extension replaced by ".ini" is the list's file. `menu` (not owned;
    // may be null) gets the items; `open` is called with the path of a clicked item.
    TRecentMenu(const QString& fileName, QMenu* menu, TOpener open, QObject* parent = nullptr);

    const QString& FIniFileName() const { return FFileName; }
    const TRecentList& List() const { return FList; }

    // The menu the items go under (not owned; null: none); rebuilt at once.
    void SetMenu(QMenu* menu);

    // Adds a path (see TRecentList::AddFilename) and rebuilds the menu when it was added.
    bool AddFilename(const QString& path);
    // Replaces the items under the menu by items for the current entries.
    void RebuildMenu();
    // Writes the list's file. False, with the reason logged, when it cannot be written.
    bool WriteFile() const;

    // A click on an item: opens the path of its hint.
    void LoadFile(QAction* item);

private:
    TRecentList FList;
    QString FFileName;
    QMenu* FMenu;
    TOpener FOpen;
};

/*
 * Checks a recent-files list that is kept in a text file and shown in a menu. The constructor
 * reads the file, AddFilename puts a path at the newest end, and WriteFile saves the list with one
 * path per line. The file and Entries() run from oldest to newest, while the menu is numbered from
 * the newest, so the two orders are reversed. Triggering a menu item hands its path to the
 * callback. The tests share one temporary folder, and init removes the list file before each of
 * them.
 */
#include "app/TRecentMenu.h"

#include "messages/TErrorLog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList Captions(const QMenu& menu) {
    QStringList captions;
    for (const QAction* item : menu.actions()) {
        captions << item->text();
    }
    return captions;
}

// A file that cannot be opened reads as empty bytes, so a missing file and an empty one look the
// same to the caller.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing QVERIFY returns from this helper only; the test is marked as failed, but its caller
// goes on. The file is closed when the helper returns, so the bytes can be read back right away.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TRecentMenuTest : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString File() const { return FDir.filePath(QStringLiteral("RecentItems.ini")); }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(FDir.isValid());
        // The log goes to the temporary folder too, where the test for a failed write reads it.
        TErrorLog::SetLogFolder(FDir.path().toStdString());
    }

    void init() { QFile::remove(File()); }

    void newestFirstAndAReopenedFileKeepsItsPlace() {
        QMenu menu;
        QStringList opened;
        // The name is given with .txt, but the list lives beside it with .ini: RecentItems.txt
        // becomes RecentItems.ini.
        TRecentMenu recent(FDir.filePath(QStringLiteral("RecentItems.txt")), &menu,
                           [&](const QString& path) { opened << path; });
        QCOMPARE(recent.FIniFileName(), File());
        QVERIFY(recent.AddFilename(QStringLiteral("/d/a.json")));
        QVERIFY(recent.AddFilename(QStringLiteral("/d/b.json")));
        // A path already listed gives false and does not move: /d/a.json stays third in the menu
        // below, although it was the last one opened before /d/A.json.
        QVERIFY(!recent.AddFilename(QStringLiteral("/d/a.json")));
        // Paths compare as the file system does: letter case counts.
        QVERIFY(recent.AddFilename(QStringLiteral("/d/A.json")));
        QCOMPARE(Captions(menu), (QStringList{"1. /d/A.json", "2. /d/b.json", "3. /d/a.json"}));
        QCOMPARE(menu.actions()[1]->toolTip(), QStringLiteral("/d/b.json"));
        // The second item is "2. /d/b.json"; the callback gets the bare path without the number.
        menu.actions()[1]->trigger();
        QCOMPARE(opened, QStringList{QStringLiteral("/d/b.json")});
        QVERIFY(recent.WriteFile());
        QCOMPARE(Read(File()), QByteArray("/d/a.json\r\n/d/b.json\r\n/d/A.json\r\n"));
    }

    void tenEntriesAtMostAndALongerHandEditedListStaysAsLong() {
        {
            TRecentMenu recent(File(), nullptr, {});
            // The eleventh path pushes out the oldest, /f1, which leaves /f2 to /f11 in the file.
            for (int i = 1; i <= 11; ++i) {
                QVERIFY(recent.AddFilename(QStringLiteral("/f%1").arg(i)));
            }
            QVERIFY(recent.WriteFile());
        }
        QByteArray ten;
        for (int i = 2; i <= 11; ++i) {
            ten += "/f" + QByteArray::number(i) + "\r\n";
        }
        QCOMPARE(Read(File()), ten);

        QByteArray twelve;
        for (int i = 1; i <= 12; ++i) {
            twelve += "/h" + QByteArray::number(i) + "\r\n";
        }
        Write(File(), twelve);
        QMenu menu;
        TRecentMenu recent(File(), &menu, {});
        QCOMPARE(menu.actions().size(), 12);
        // Twelve entries were read, so twelve is the limit here: adding one drops only /h1, which
        // makes /h2 the oldest and /new the newest.
        QVERIFY(recent.AddFilename(QStringLiteral("/new")));
        QCOMPARE(menu.actions().size(), 12);
        QCOMPARE(recent.List().Entries().front(), "/h2");
        QCOMPARE(recent.List().Entries().back(), "/new");
    }

    // Blank lines, LF-only line ends and a last line without its end are read as written; a
    // blank entry opens the Open dialog (an empty path).
    void aHandEditedFileIsReadAsItStands() {
        Write(File(), "/a\n\r\n/b");
        QMenu menu;
        QStringList opened;
        TRecentMenu recent(File(), &menu, [&](const QString& path) { opened << path; });
        // The text splits into "/a", an empty line and "/b"; reversed for the menu, the blank one
        // gets number 2.
        QCOMPARE(Captions(menu), (QStringList{"1. /b", "2. ", "3. /a"}));
        menu.actions()[1]->trigger();
        QCOMPARE(opened, QStringList{QString()});
    }

    void pathsThatCannotBeListedAsTheyAre() {
        QMenu menu;
        TRecentMenu recent(File(), &menu, {});
        // The file holds one path per line, so a path with a line break in it would come back as
        // two entries. It is refused instead.
        QVERIFY(!recent.AddFilename(QStringLiteral("/a\nb.json")));
        QVERIFY(!recent.AddFilename(QStringLiteral("/a\rb.json")));
        QVERIFY(recent.AddFilename(QStringLiteral("/R&D/ž.json")));
        // "&" is shown, not taken as an accelerator; the text is written as UTF-8.
        QCOMPARE(Captions(menu), QStringList{QStringLiteral("1. /R&&D/ž.json")});
        QVERIFY(recent.WriteFile());
        // The doubled "&" exists only in the caption; the file keeps the single one. The letter ž
        // takes the two bytes C5 BE.
        QCOMPARE(Read(File()), QByteArray("/R&D/\xC5\xBE.json\r\n"));
    }

    void aFileThatCannotBeWrittenIsLoggedNotFatal() {
        // The parent folder does not exist, so the list works in memory and only the write fails.
        TRecentMenu recent(FDir.filePath(QStringLiteral("missing/RecentItems.ini")), nullptr, {});
        QVERIFY(recent.AddFilename(QStringLiteral("/a")));
        QVERIFY(!recent.WriteFile());
        QVERIFY(Read(QString::fromStdString(TErrorLog::LogFileName().string()))
                    .contains("RecentItems.ini"));
        // An unreadable list reads as empty.
        QVERIFY(QDir(FDir.path()).mkdir(QStringLiteral("folder.ini")));
        TRecentMenu folder(FDir.filePath(QStringLiteral("folder.txt")), nullptr, {});
        QVERIFY(folder.List().Entries().empty());
    }
};

QTEST_MAIN(TRecentMenuTest)
#include "TRecentMenuTest.moc"

/*
 * Puts hand-made settings files on disk, loads them through TXMLAppStorage and checks what is read
 * and what is on disk afterwards. The storage saves when it is destroyed, so several tests keep
 * the first object in an inner block and look at the file, or load it with a second object, after
 * that block has ended. The log is sent to a temporary folder in initTestCase, before a storage
 * exists, and LogText reads it back for the failure cases.
 */
#include "app/TXMLAppStorage.h"
#include "messages/TErrorLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives an empty array both for an empty file and for one that cannot be opened, so a comparison
// with expected bytes fails if the file is missing.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns just from this helper: a failed open marks the test as failed, but the caller
// goes on. The file is closed when the helper returns, so the storage finds the data complete.
void WriteAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray LogText() {
    return ReadAll(QString::fromStdString(TErrorLog::LogFileName().string()));
}

} // namespace

class TXMLAppStorageTest : public QObject {
    Q_OBJECT

    QTemporaryDir FLogDir;

private slots:
    void initTestCase() {
        QVERIFY(FLogDir.isValid());
        TErrorLog::SetLogFolder(FLogDir.path().toStdString());
    }

    void readsBadFilesAsEmpty_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("failed");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("truncated") << QByteArray("<?xml version=\"1.0\"?><Configuration><frmJSON>"
                                                 "<ShowCmd>3</Show")
                                   << true;
        // The explicit length is needed because the data begins with a zero byte; without it the
        // array would end there and the row would repeat "empty".
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe garbage\x00", 14) << true;
        QTest::newRow("other root") << QByteArray("<Settings><a>1</a></Settings>") << true;
        QTest::newRow("two roots") << QByteArray("<Configuration/><Configuration/>") << true;
        QTest::newRow("text only") << QByteArray("just some words") << true;
        QTest::newRow("empty configuration") << QByteArray("<Configuration/>") << false;
    }

    // The default 1 and the written 2 differ, so the second read shows that the value came from
    // the file.
    void readsBadFilesAsEmpty() {
        QFETCH(QByteArray, content);
        QFETCH(bool, failed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Settings.xml"));
        WriteAll(path, content);
        {
            TXMLAppStorage storage;
            storage.SetFileName(path);
            QCOMPARE(storage.LoadFailed(), failed);
            QVERIFY(storage.Document().Root().Children.empty());
            // The truncated row does hold a ShowCmd of 3, yet the default comes back: what was
            // parsed before the error is dropped.
            QCOMPARE(storage.ReadInteger(QStringLiteral("frmJSON\\ShowCmd"), 1), 1);
            storage.WriteInteger(QStringLiteral("frmJSON\\ShowCmd"), 2);
        }
        // The file is a settings document again, and what was there before is kept beside it.
        TXMLAppStorage again;
        again.SetFileName(path);
        QVERIFY(!again.LoadFailed());
        QCOMPARE(again.ReadInteger(QStringLiteral("frmJSON\\ShowCmd"), 1), 2);
        // A file that loaded is not expected to leave a copy or a log entry, so the last row skips
        // these checks.
        if (failed) {
            QCOMPARE(ReadAll(path + QStringLiteral(".bak")), content);
            QVERIFY(LogText().contains("Settings.xml"));
        }
    }

    void keepsUnknownKeysOrderAndAttributes() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Settings.xml"));
        WriteAll(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<Configuration>\n"
                       "  <Other kind=\"x\"><Deep>\xc5\xa0ios &amp; &lt;kitos&gt;</Deep></Other>\n"
                       "  <frmJSON><clbMain_BandFiltras>TRUE</clbMain_BandFiltras>"
                       "<ShowCmd>1</ShowCmd></frmJSON>\n"
                       "</Configuration>\n");
        {
            TXMLAppStorage storage;
            storage.SetFileName(path);
            QVERIFY(!storage.LoadFailed());
            QCOMPARE(storage.ReadBoolean(QStringLiteral("frmJSON\\clbMain_BandFiltras"), false),
                     true);
            // An existing key is changed in place and new ones are appended: ShowCmd stays child 1
            // of its form, splBott_Minimized becomes child 2, and frmNustat becomes the third
            // child of the root.
            storage.WriteInteger(QStringLiteral("frmJSON\\ShowCmd"), 3);
            storage.WriteBoolean(QStringLiteral("frmJSON\\splBott_Minimized"), true);
            storage.WriteString(QStringLiteral("frmNustat\\cbbLang_ItemIndex"),
                                QStringLiteral("1"));
        }
        TXMLAppStorage again;
        again.SetFileName(path);
        const TSettingsElement& root = again.Document().Root();
        QCOMPARE(root.Children.size(), std::size_t(3));
        QCOMPARE(root.Children[0]->Name, std::string("Other"));
        QCOMPARE(root.Children[0]->Attributes.front().second, std::string("x"));
        QCOMPARE(again.ReadString(QStringLiteral("Other\\Deep"), QString()),
                 QStringLiteral("Šios & <kitos>"));
        const TSettingsElement& form = *root.Children[1];
        QCOMPARE(form.Children.size(), std::size_t(3));
        QCOMPARE(form.Children[0]->Name, std::string("clbMain_BandFiltras"));
        QCOMPARE(form.Children[1]->Text, std::string("3"));
        QCOMPARE(form.Children[2]->Text, std::string("TRUE"));
        QCOMPARE(root.Children[2]->Name, std::string("frmNustat"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".bak")));
    }

    void writesOnceAtTheEndThroughARename() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a/b/Settings.xml"));
        // Held by pointer so that reset() below chooses the moment of the save. The folders a and
        // b do not exist yet; saving has to make them.
        auto storage = std::make_unique<TXMLAppStorage>();
        storage->SetFileName(path);
        storage->WriteInteger(QStringLiteral("frmJSON\\pGrid_Height"), 51);
        QVERIFY(!QFile::exists(path)); // nothing is written in between
        storage.reset();
        const QByteArray text = ReadAll(path);
        QVERIFY(text.startsWith("<?xml"));
        QVERIFY(text.contains("<Configuration>"));
        QVERIFY(text.contains("<pGrid_Height>51</pGrid_Height>"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("a/b"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("Settings.xml")});
    }

    void leavesAReadOnlyFileAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Settings.xml"));
        const QByteArray kept("<Configuration><a>1</a></Configuration>");
        WriteAll(path, kept);
        QFile::setPermissions(path, QFile::ReadOwner);
        {
            TXMLAppStorage storage;
            storage.SetFileName(path);
            storage.WriteInteger(QStringLiteral("a"), 2);
            // Leaving a read-only file as it is counts as success, not as a failed save. The bytes
            // are compared after the block, so the destructor's save is covered too.
            QVERIFY(storage.Flush());
        }
        QCOMPARE(ReadAll(path), kept);
    }

    void logsAFolderThatCannotBeMade() {
        QTemporaryDir dir;
        // A file where the folder should be.
        WriteAll(dir.filePath(QStringLiteral("blocked")), "x");
        const QString path = dir.filePath(QStringLiteral("blocked/Settings.xml"));
        TXMLAppStorage storage;
        storage.SetFileName(path);
        storage.WriteInteger(QStringLiteral("a"), 1);
        QVERIFY(!storage.Flush());
        QVERIFY(LogText().contains("Settings not saved"));
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TXMLAppStorageTest)
#include "TXMLAppStorageTest.moc"

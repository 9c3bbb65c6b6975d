/*
 * Clicks the page's check box and then reads back the files that TXdgFileAssociation leaves on
 * disk. Each test builds an association over paths in one temporary directory and installs it
 * globally before it opens the windows, since they take their state from the installed one. The
 * directory and the list of reported messages are shared, so order matters: the first test creates
 * the config folder that the second one names. Failures are seen through the application class's
 * reporter, which is set once for the run.
 */
#include "app/THalvorenApplication.h"
#include "app/TfrmJSON.h"
#include "app/TfrmNustat.h"
#include "messages/TMessageSink.h"
#include "prefs/TXdgFileAssociation.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Picks its answer from the offered buttons alone, so a message sent here opens no box and the run
// never waits for a user.
class TSilentSink : public TMessageSink {
public:
    int CustomMsg(std::string_view, TMsgDlgType, TMsgDlgButtons buttons, int) override {
        return UnattendedResult(buttons);
    }
};

// A file that cannot be opened reads as an empty string, so a missing file shows up in the caller
// as a failed comparison.
QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The "Other" page over the desktop's own association files, in a home of the test's.
class TfrmNustatAssociationTest : public QObject {
    Q_OBJECT

    TSilentSink FSink;
    QTemporaryDir FHome;
    QStringList FReports;

    QString Applications() const { return FHome.filePath(QStringLiteral("data/applications")); }
    QString MimeApps() const { return FHome.filePath(QStringLiteral("config/mimeapps.list")); }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        TMessageSink::Install(&FSink);
        // Only the text is kept and the exception is dropped, so a failure is judged by its
        // message.
        THalvorenApplication::SetReporter(
            [this](const QString& message, const std::exception*) { FReports << message; });
    }

    void cleanupTestCase() {
        TFileAssociation::Install(nullptr);
        // FSink is a member of this object, so the global pointer to it is cleared before the
        // object goes.
        TMessageSink::Install(nullptr);
    }

    void tickingTheBoxRegistersAndTheNextWindowShowsIt() {
        QDir().mkpath(FHome.filePath(QStringLiteral("config")));
        QFile list(MimeApps());
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Another program already holds the default. It must stay behind the new entry and be
        // first again once the box is unticked.
        list.write("[Default Applications]\napplication/json=firefox.desktop;\n");
        // Closing flushes the text to disk before the association reads the file.
        list.close();
        TXdgFileAssociation association(Applications().toStdString(),
                                        FHome.filePath(QStringLiteral("config")).toStdString());
        association.NotifyChanged = nullptr;
        TFileAssociation::Install(&association);

        TfrmJSON window({}, QStringLiteral("/opt/halvoren/halvoren-json-test"));
        {
            TfrmNustat prefs(window);
            prefs.show();
            QVERIFY(prefs.btnAssoc->isEnabled());
            QVERIFY(prefs.btnAssoc->icon().isNull()); // no shield while it may act
            QVERIFY(prefs.cbExt->isEnabled());
            QVERIFY(!prefs.cbExt->isChecked());
            QCOMPARE(prefs.cbExt->text(), QStringLiteral("*.json "));
            // The hint is the Lithuanian text, as the chosen language's catalogue gives it.
            QCOMPARE(prefs.btnAssoc->toolTip(),
                     QCoreApplication::translate("TfrmNustat",
                                                 "Šiam veiksmui būtina, jog programa būtų "
                                                 "paleista administratoriaus teisėmis"));
            QVERIFY(!prefs.btnAssoc->toolTip().isEmpty());
            // The click alone writes the files; no Apply is pressed before they are compared
            // below.
            QTest::mouseClick(prefs.cbExt, Qt::LeftButton);
            QVERIFY(prefs.cbExt->isChecked());
        }
        QVERIFY(FReports.isEmpty());
        // The new entry goes in front, so "firefox.desktop;" becomes
        // "halvoren-json.desktop;firefox.desktop;". Comparing the whole file also catches a lost
        // or reordered line.
        QCOMPARE(ReadAll(MimeApps()),
                 QStringLiteral("[Default Applications]\n"
                                "application/json=halvoren-json.desktop;firefox.desktop;\n\n"
                                "[Added Associations]\n"
                                "application/json=halvoren-json.desktop;\n"));
        // Exec names the running test binary, not the /opt path given to the window. The leading
        // line break ties the match to the start of a line, so a key such as TryExec cannot
        // satisfy it.
        QVERIFY(ReadAll(Applications() + QStringLiteral("/halvoren-json.desktop"))
                    .contains(QStringLiteral("\nExec=") + QCoreApplication::applicationFilePath()));
        {
            TfrmNustat prefs(window);
            prefs.show();
            QVERIFY(prefs.cbExt->isChecked());
            // The box is already ticked in this second dialog, so the same click now takes the
            // registration out.
            QTest::mouseClick(prefs.cbExt, Qt::LeftButton);
        }
        QVERIFY(!association.ExtRegistered("json"));
        QVERIFY(ReadAll(MimeApps())
                    .startsWith(QStringLiteral(
                        "[Default Applications]\napplication/json=firefox.desktop;\n")));
    }

    void withoutWriteAccessTheButtonShowsTheShieldAndTheBoxStillTries() {
        // A file stands where the applications folder should be: nothing can be written there.
        QFile blocker(FHome.filePath(QStringLiteral("blocked")));
        // Opening for writing creates the file. A folder cannot be made below a regular file,
        // whatever rights the user has, so the failure does not depend on who runs the test.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TXdgFileAssociation association(blocker.fileName().toStdString() + "/applications",
                                        FHome.filePath(QStringLiteral("config")).toStdString());
        association.NotifyChanged = nullptr;
        TFileAssociation::Install(&association);

        TfrmJSON window({}, QStringLiteral("/opt/halvoren/halvoren-json-test"));
        TfrmNustat prefs(window);
        prefs.show();
        QVERIFY(!prefs.btnAssoc->isEnabled());
        QVERIFY(!prefs.btnAssoc->icon().isNull());
        QVERIFY(prefs.cbExt->isEnabled());
        // Emptied just before the click, so the count of 1 below belongs to the click alone.
        FReports.clear();
        QTest::mouseClick(prefs.cbExt, Qt::LeftButton);
        QCOMPARE(FReports.size(), 1); // the failure reaches the error reporting
        // The size check above leaves the test when it fails, so front() is reached only with a
        // message in the list.
        QVERIFY2(FReports.front().contains(QStringLiteral("Cannot write")),
                 qPrintable(FReports.front()));
    }
};

int main(int argc, char* argv[]) {
    THalvorenApplication app(argc, argv);
    TfrmNustatAssociationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TfrmNustatAssociationTest.moc"

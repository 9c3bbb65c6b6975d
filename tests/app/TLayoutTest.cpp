/*
 * Runs the main window over a settings file on disk, then checks what it wrote and what the next
 * window over the same folder takes from it. A test either lets a first window write the file or
 * plants one itself, opens a window, ends it and reads the file back as a parsed document.
 * Settings reach the disk when the window goes away, so the file is read only after that. The
 * chosen language belongs to the process, not to a window, so init() sets it back to English and
 * empties the data folder before each test.
 */
#include "app/TBottomSplitter.h"
#include "app/TCoolBand.h"
#include "app/TFormStorage.h"
#include "app/TJSONTreeView.h"
#include "app/TTranslationService.h"
#include "app/TXMLAppStorage.h"
#include "app/TdmJSON.h"
#include "app/TfrmJSON.h"
#include "app/TfrmNustat.h"
#include "app/UserDataDir.h"
#include "messages/TErrorLog.h"
#include "messages/TMessageSink.h"
#include "prefs/TPlacement.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Answers each message with Cancel at once, so no message box can hold up the run, and keeps the
// text. The list gathers over the whole run, since init() does not clear it; a check that it is
// empty therefore also covers the tests that ran before.
class TQuietSink : public TMessageSink {
public:
    int CustomMsg(std::string_view msg, TMsgDlgType, TMsgDlgButtons, int) override {
        Messages.emplace_back(msg);
        return mrCancel;
    }
    std::vector<std::string> Messages;
};

// Gives the names in document order, so comparing the list checks the order of the keys as well as
// their presence. A null element gives an empty list, and a missing section then shows up as a
// failed comparison, not a crash.
QStringList ChildNames(const TSettingsElement* element) {
    QStringList names;
    if (element) {
        for (const auto& child : element->Children) {
            names << QString::fromStdString(child->Name);
        }
    }
    return names;
}

} // namespace

// Saving the layout and the language, and finding them again in a new window over the same
// data folder.
class TLayoutTest : public QObject {
    Q_OBJECT

    TQuietSink FSink;
    // Lives as long as the test object and is deleted with it, log included.
    QTemporaryDir FLogDir;
    // The window and BuildUserDataDir() must get the same path, or SettingsFile() would point to
    // another file than the one the window writes.
    const QString FProgram = QStringLiteral("/opt/halvoren/halvoren-layout-test");

    QString SettingsFile() const {
        return BuildUserDataDir(GetUserDataDirPath(), FProgram) + QStringLiteral("/Settings.xml");
    }
    // Returns null if the window does not appear in time. QVERIFY cannot be used here because it
    // leaves with a plain return, so each caller checks the pointer.
    std::unique_ptr<TfrmJSON> Start() {
        auto window = std::make_unique<TfrmJSON>(QStringList{}, FProgram);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            return nullptr;
        }
        return window;
    }
    // Closes the window as the user does and lets it go; the settings are then on disk.
    static void Stop(std::unique_ptr<TfrmJSON>& window) {
        // On failure QVERIFY leaves Stop() only; the calling test goes on with the window still
        // alive.
        QVERIFY(window->close());
        window.reset();
    }
    // Reads the file afresh at each call. If it cannot be opened the document stays as
    // constructed, and the caller's comparison is what fails.
    TSettingsDocument ReadSettings() const {
        TSettingsDocument copy;
        QFile file(SettingsFile());
        if (file.open(QIODevice::ReadOnly)) {
            TXMLAppStorage::Parse(file.readAll(), copy, nullptr);
        }
        return copy;
    }
    // Chooses a language in the preferences and leaves them with Apply or Close.
    static void ChooseLanguage(TfrmJSON& window, int index, bool apply) {
        // The runner takes the place of the dialog's own modal loop: it gets the dialog, works its
        // controls and hands back the result. It must be in place before the action is triggered.
        // Here btn2 is Apply and btn1 is Close.
        window.dm()->SetDialogRunner([index, apply](QDialog& dialog) {
            // The cast is unchecked and holds only because aNustat opens this one kind of dialog.
            auto& prefs = static_cast<TfrmNustat&>(dialog);
            dialog.show();
            prefs.cbbLang->setCurrentIndex(index);
            (apply ? prefs.btn2 : prefs.btn1)->click();
            return dialog.result();
        });
        window.dm()->aNustat->trigger();
        // Without this the runner would stay installed and treat the next dialog as the
        // preferences too.
        window.dm()->SetDialogRunner({});
    }

private slots:
    void initTestCase() {
        // Comes before any path is asked for, so that QStandardPaths gives its test locations
        // instead of the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(FLogDir.isValid());
        TErrorLog::SetLogFolder(FLogDir.path().toStdString());
        TMessageSink::Install(&FSink);
    }

    void cleanupTestCase() {
        // The sink is a member of this object, so it is taken out before the object goes.
        TMessageSink::Install(nullptr);
        QDir(BuildUserDataDir(GetUserDataDirPath(), FProgram)).removeRecursively();
    }

    void init() {
        // The folder is removed before the test, not only after the last one, so files left by an
        // interrupted run do no harm.
        QDir(BuildUserDataDir(GetUserDataDirPath(), FProgram)).removeRecursively();
        TTranslationService::SelectLanguage(QStringLiteral("en"));
    }

    void theFirstRunWritesBothWindowsInTheirShape() {
        {
            // The window is neither shown nor closed here; its destruction alone has to write the
            // file.
            auto window = std::make_unique<TfrmJSON>(QStringList{}, FProgram);
            QCOMPARE(window->splBott->PanelHeight(), 51);
            QVERIFY(!window->splBott->Minimized());
        }
        const TSettingsDocument settings = ReadSettings();
        const TSettingsElement& root = settings.Root();
        QCOMPARE(QString::fromStdString(root.Name), QStringLiteral("Configuration"));
        const TPlaceScreen screen = TFormStorage::CurrentScreen();
        // The screen size is part of some key names: on a 1920 by 1080 screen this is
        // "_1920x1080_" and the key becomes "MinMaxPos_1920x1080_".
        const QString sized = QStringLiteral("_%1x%2_").arg(screen.Width).arg(screen.Height);
        const QStringList placement{
            QStringLiteral("ShowCmd"),       QStringLiteral("Flags"),
            QStringLiteral("PixelsPerInch"), QStringLiteral("MinMaxPos") + sized,
            QStringLiteral("MinMaxPos"),     QStringLiteral("NormPos") + sized,
            QStringLiteral("NormPos")};
        // The preferences were not opened in this test, yet their section must be there.
        const QStringList nustat = placement + QStringList{QStringLiteral("cbbLang_ItemIndex")};
        QCOMPARE(ChildNames(root.Child("frmNustat")), nustat);
        // Each band has three keys built from its caption: the bare name, the name with Index and
        // the name with Width.
        const QStringList form =
            placement + QStringList{QStringLiteral("cedFilter_Left"),
                                    QStringLiteral("cedFilter_Top"),
                                    QStringLiteral("tbMain_Left"),
                                    QStringLiteral("tbMain_Top"),
                                    QStringLiteral("splBott_Minimized"),
                                    QStringLiteral("splBott_Maximized"),
                                    QStringLiteral("pGrid_Height"),
                                    QStringLiteral("clbMain_Height"),
                                    QStringLiteral("clbMain_BandTCoolBand"),
                                    QStringLiteral("clbMain_BandTCoolBandIndex"),
                                    QStringLiteral("clbMain_BandTCoolBandWidth"),
                                    QStringLiteral("clbMain_BandFilter"),
                                    QStringLiteral("clbMain_BandFilterIndex"),
                                    QStringLiteral("clbMain_BandFilterWidth")};
        QCOMPARE(ChildNames(root.Child("frmJSON")), form);
        // The same 51 that PanelHeight() gave above, now as text. Booleans are stored as words in
        // capitals.
        QCOMPARE(settings.Read("frmJSON\\pGrid_Height"), std::optional<std::string>("51"));
        QCOMPARE(settings.Read("frmJSON\\splBott_Minimized"), std::optional<std::string>("FALSE"));
        QCOMPARE(settings.Read("frmNustat\\cbbLang_ItemIndex"), std::optional<std::string>("0"));
    }

    void aRestartFindsTheSameLayoutAndLanguage() {
        QRect geometry;
        {
            auto window = Start();
            QVERIFY(window);
            window->setGeometry(60, 70, 700, 520);
            // The filter band in front of the commands, the details panel collapsed.
            window->removeToolBar(window->tbFilter);
            window->insertToolBar(window->tbMain, window->tbFilter);
            // Taking a tool bar out of a main window hides it, and inserting it again does not
            // show it.
            window->tbFilter->show();
            QTRY_VERIFY(window->tbFilter->x() < window->tbMain->x());
            window->splBott->CollapseButton()->click();
            QVERIFY(window->splBott->Minimized());
            ChooseLanguage(*window, 1, true);
            QCOMPARE(window->dm()->aNew->text(), QStringLiteral("Naujas"));
            // Read back instead of assuming 60, 70, 700 by 520, because the window system may have
            // placed the window differently.
            geometry = window->geometry();
            Stop(window);
        }
        const TSettingsDocument settings = ReadSettings();
        // The bands are stored under their design captions, not the Lithuanian ones.
        QCOMPARE(settings.Read("frmJSON\\clbMain_BandFilterIndex"),
                 std::optional<std::string>("0"));
        QVERIFY(!settings.Exists("frmJSON\\clbMain_BandFiltrasIndex"));
        QCOMPARE(settings.Read("frmNustat\\cbbLang_ItemIndex"), std::optional<std::string>("1"));

        // Back to English first, so that the Lithuanian found below can only come from the
        // settings file.
        TTranslationService::SelectLanguage(QStringLiteral("en"));
        auto again = std::make_unique<TfrmJSON>(QStringList{}, FProgram);
        // The language is in place before the window shows.
        QCOMPARE(TTranslationService::CurrentLanguage(), QStringLiteral("lt"));
        QCOMPARE(again->dm()->aNew->text(), QStringLiteral("Naujas"));
        QCOMPARE(again->miFile->title(), QStringLiteral("Byla"));
        // Every control of the window, the tree's header too.
        QCOMPARE(again->vtJSON->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Vardas"));
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again.get()));
        QCOMPARE(again->geometry(), geometry);
        QTRY_VERIFY(again->tbFilter->x() < again->tbMain->x());
        QVERIFY(again->splBott->Minimized());
        // A collapsed panel is 0 high, so the height to return to must be kept apart from the
        // current one.
        QCOMPARE(again->pGrid->height(), 0);
        // Expanding gives the panel its height back.
        again->splBott->CollapseButton()->click();
        QCOMPARE(again->pGrid->height(), 51);
        // Destroyed without close(), and the expanded state must still reach the file.
        again.reset();
        QCOMPARE(ReadSettings().Read("frmJSON\\splBott_Minimized"),
                 std::optional<std::string>("FALSE"));
    }

    void aMaximizedWindowComesBackMaximizedWithItsNormalPlace() {
        QRect normal;
        {
            auto window = Start();
            QVERIFY(window);
            window->setGeometry(80, 90, 640, 480);
            // Taken before maximizing, since geometry() then gives the maximized rectangle.
            normal = window->geometry();
            window->showMaximized();
            QTRY_VERIFY(window->isMaximized());
            Stop(window);
        }
        // A maximized window stores 3; a normal one stores 1, as
        // nonsenseStartsNormallyAndUnknownKeysSurvive() expects.
        QCOMPARE(ReadSettings().Read("frmJSON\\ShowCmd"), std::optional<std::string>("3"));
        auto again = Start();
        QVERIFY(again);
        QTRY_VERIFY(again->isMaximized());
        again->showNormal();
        QTRY_COMPARE(again->geometry(), normal);
    }

    // After a change of pixel density only the show state is restored; a window maximized
    // before it ever had a place of its own must still come back down to the screen's centre,
    // not to the corner where its title bar lies above the screen.
    void aMaximizedStartWithoutAPlaceKeepsACentredNormalPlace() {
        {
            // Nothing is saved explicitly, so the block has to end before the window starts and
            // reads the file.
            TXMLAppStorage storage;
            storage.SetFileName(SettingsFile());
            storage.WriteString(QStringLiteral("frmJSON\\ShowCmd"), QStringLiteral("3"));
            // A density of 1 matches no real screen, so the place stored next to it must be
            // ignored.
            storage.WriteString(QStringLiteral("frmJSON\\PixelsPerInch"), QStringLiteral("1"));
            storage.WriteString(QStringLiteral("frmJSON\\NormPos"),
                                QStringLiteral("80,90,720,570"));
        }
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        auto window = Start();
        QVERIFY(window);
        QTRY_VERIFY(window->isMaximized());
        Stop(window);
        const std::optional<std::string> stored = ReadSettings().Read("frmJSON\\NormPos");
        QVERIFY(stored);
        const QStringList parts = QString::fromStdString(*stored).split(QLatin1Char(','));
        QCOMPARE(parts.size(), 4);
        // The text holds left, top, right and bottom, with the last two just outside the window,
        // while QRect counts its second point as inside. For "80,90,720,570" the right edge is
        // 719, and 719 - 80 + 1 gives a width of 640.
        const QRect normal(QPoint(parts[0].toInt(), parts[1].toInt()),
                           QPoint(parts[2].toInt() - 1, parts[3].toInt() - 1));
        QCOMPARE(normal.center(), area.center());
    }

    void aPlaceOutsideEveryScreenIsCentred() {
        {
            TXMLAppStorage storage;
            storage.SetFileName(SettingsFile());
            // The rectangle is 640 by 480 but far off any screen: the size must be kept and only
            // the position changed. The key without a screen size is enough for that.
            storage.WriteString(QStringLiteral("frmJSON\\NormPos"),
                                QStringLiteral("20000,20000,20640,20480"));
            storage.WriteInteger(QStringLiteral("frmNustat\\cbbLang_ItemIndex"), 7);
        }
        auto window = Start();
        QVERIFY(window);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window->geometry().size(), QSize(640, 480));
        QCOMPARE(window->geometry().center(), area.center());
        // A language index outside the list is English.
        QCOMPARE(TTranslationService::CurrentLanguage(), QStringLiteral("en"));
    }

    void nonsenseStartsNormallyAndUnknownKeysSurvive() {
        // init() removed the folder, and QFile does not create missing directories.
        QVERIFY(QDir().mkpath(BuildUserDataDir(GetUserDataDirPath(), FProgram)));
        {
            QFile file(SettingsFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each known key gets a value that does not suit it: words for numbers, a negative
            // height and index, an enormous width. The unknown keys stand both in a section of
            // their own and inside frmJSON, because both must survive.
            file.write("<?xml version=\"1.0\"?>\n<Configuration>\n"
                       "<Plugin><Colour>teal</Colour></Plugin>\n"
                       "<frmJSON><ShowCmd>max</ShowCmd><PixelsPerInch>lots</PixelsPerInch>"
                       "<NormPos>a,b,c,d</NormPos><pGrid_Height>-40</pGrid_Height>"
                       "<splBott_Minimized>perhaps</splBott_Minimized>"
                       "<clbMain_BandFilterIndex>-7</clbMain_BandFilterIndex>"
                       "<clbMain_BandFilterWidth>99999999</clbMain_BandFilterWidth>"
                       "<clbMain_BandFiltras>TRUE</clbMain_BandFiltras></frmJSON>\n"
                       "<frmNustat><cbbLang_ItemIndex>x</cbbLang_ItemIndex></frmNustat>\n"
                       "</Configuration>\n");
        }
        auto window = Start();
        QVERIFY(window);
        QVERIFY(FSink.Messages.empty());
        QCOMPARE(TTranslationService::CurrentLanguage(), QStringLiteral("en"));
        QVERIFY(!window->isMaximized());
        QVERIFY(!window->splBott->Minimized()); // "perhaps" reads as false
        // A loose limit, far below the 99999999 in the file, that leaves the layout free to choose
        // the width.
        QVERIFY(window->tbFilter->width() < 20000);
        Stop(window);
        const TSettingsDocument settings = ReadSettings();
        // Keys this program does not know are written back unchanged, where they were.
        QCOMPARE(QString::fromStdString(settings.Root().Children.front()->Name),
                 QStringLiteral("Plugin"));
        QCOMPARE(settings.Read("Plugin\\Colour"), std::optional<std::string>("teal"));
        QCOMPARE(settings.Read("frmJSON\\clbMain_BandFiltras"), std::optional<std::string>("TRUE"));
        // The unreadable "max" was not kept: a known key is written anew from the window's state.
        QCOMPARE(settings.Read("frmJSON\\ShowCmd"), std::optional<std::string>("1"));
    }

    void closingThePreferencesKeepsTheWindowsTextsButStoresTheChoice() {
        auto window = Start();
        QVERIFY(window);
        // Leaves by Close. With Apply, as in aRestartFindsTheSameLayoutAndLanguage(), the text of
        // aNew turns to "Naujas" at once.
        ChooseLanguage(*window, 1, false);
        // Texts looked up from now on are Lithuanian; the open windows keep theirs.
        QCOMPARE(TTranslationService::CurrentLanguage(), QStringLiteral("lt"));
        QCOMPARE(window->dm()->aNew->text(), QStringLiteral("New"));
        Stop(window);
        QCOMPARE(ReadSettings().Read("frmNustat\\cbbLang_ItemIndex"),
                 std::optional<std::string>("1"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TLayoutTest)
#include "TLayoutTest.moc"

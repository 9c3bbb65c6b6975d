/*
 * Works the preferences dialog as a user would and checks what its choices do to the main window,
 * the tree and the stored settings. Most tests load a small document through Open and then hand a
 * callback to WithPreferences, which runs it in place of the dialog's modal loop and reports
 * whether the choices were applied. The settings folder and the current language outlive a window,
 * so init resets both before each test. Results are mostly read from the node store and the
 * window's texts after the dialog has closed.
 */
#include "app/TfrmNustat.h"
#include "app/TFieldListBox.h" // TFilterBox.h needs it complete
#include "app/TFieldListModel.h"
#include "app/TFilterBox.h"
#include "app/TJSONTreeModel.h"
#include "app/TJSONTreeView.h"
#include "app/TTranslationService.h"
#include "app/TWaitScope.h"
#include "app/TXMLAppStorage.h"
#include "app/TdmJSON.h"
#include "app/TfrmJSON.h"
#include "app/UserDataDir.h"
#include "filter/TBuildListThread.h"
#include "messages/TErrorLog.h"
#include "messages/TMessageSink.h"
#include "messages/TProgressSink.h"
#include "tree/TNodeStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace {

// Cancels each message and keeps its text, so that no message waits for a user or counts as
// consent.
class TQuietSink : public TMessageSink {
public:
    int CustomMsg(std::string_view msg, TMsgDlgType, TMsgDlgButtons, int) override {
        Messages.emplace_back(msg);
        return mrCancel;
    }
    std::vector<std::string> Messages;
};

// Keeps the model's entry order, so a comparison with a whole list also checks the sorting.
QStringList Keys(const TFieldListModel& model) {
    QStringList keys;
    for (const TFieldEntry& e : model.Entries()) {
        keys << QString::fromStdString(e.Key);
    }
    return keys;
}

// Selected means highlighted in the view, which is separate from an entry's check mark. Entries
// are counted in one sequence while the view spreads them over columns, so IndexOf turns the entry
// number into a cell.
QStringList SelectedKeys(const TfrmNustat& prefs) {
    QStringList keys;
    for (int i = 0; i < prefs.FieldsModel()->EntryCount(); ++i) {
        if (prefs.lsbFields->selectionModel()->isSelected(prefs.FieldsModel()->IndexOf(i))) {
            keys << QString::fromStdString(prefs.FieldsModel()->Entries()[std::size_t(i)].Key);
        }
    }
    return keys;
}

// The visible scalars named `name`, in tree order.
int VisibleNamed(const TNodeStore& store, std::string_view name) {
    int count = 0;
    for (TNodeId n = store.First(); n != kNoNode; n = store.Next(n)) {
        // The comparison and the visibility test bind before the ?:, so a node adds 1 only when
        // both hold.
        count += store.Name(n) == name && store.IsVisible(n) ? 1 : 0;
    }
    return count;
}

// Every text a user can read on `root` and below: captions, titles, hints, tool tips, status
// tips, place-holders, menu entries and tree items, in a fixed order.
QStringList Texts(QWidget& root) {
    // Empty texts are added too. Callers compare two of these lists position by position, so
    // leaving out a blank one would shift everything after it.
    QStringList texts;
    // findChildren leaves out the object it is called on, so the root is put in front by hand.
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* w : widgets) {
        // Qt's own dialogs speak Qt's catalogues, which the system may not have for a language.
        if (w != &root && w->window() != &root) {
            continue;
        }
        texts << w->windowTitle() << w->toolTip() << w->statusTip();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            texts << label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // QAbstractButton covers push buttons and check boxes alike.
            texts << button->text();
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            texts << edit->placeholderText();
        } else if (auto* menu = qobject_cast<QMenu*>(w)) {
            texts << menu->title();
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                texts << tree->topLevelItem(i)->text(0);
            }
        }
        for (QAction* action : w->actions()) {
            texts << action->text() << action->toolTip() << action->statusTip();
        }
    }
    return texts;
}

// One such letter is enough, but a Lithuanian word can do without them: "Byla" gives false. The
// test is therefore used only to show that English texts hold none.
bool HasLithuanianLetters(const QString& text) {
    static const QString kLetters = QStringLiteral("ąčęėįšųūžĄČĘĖĮŠŲŪŽ");
    return std::any_of(text.begin(), text.end(), [](QChar c) { return kLetters.contains(c); });
}

} // namespace

class TfrmNustatTest : public QObject {
    Q_OBJECT

    TQuietSink FSink;
    // Takes the error log for the run and is deleted together with the test object.
    QTemporaryDir FLogDir;
    // The settings folder is derived from this path. Windows opened with it share their settings,
    // and the clean-up below deletes the folder belonging to this name.
    const QString FProgram = QStringLiteral("/opt/halvoren/halvoren-prefs-test");

    std::unique_ptr<TfrmJSON> Open() {
        auto window = std::make_unique<TfrmJSON>(
            QStringList{QStringLiteral(HALVOREN_TEST_DATA "/fields.json")}, FProgram);
        // The field list is built on a thread of its own. Waiting here means that the map exists
        // and no build is running when a test starts its work.
        window->dm()->WaitForFieldList();
        return window;
    }
    // Opens the preferences and hands them to `use`, which presses a button.
    static bool WithPreferences(TfrmJSON& window, std::function<void(TfrmNustat&)> use) {
        // Stands in for the dialog's modal loop: it shows the dialog, lets the callback press a
        // button, and returns the result that the button left. A failed check inside the callback
        // leaves only the callback, and the test function then carries on.
        window.dm()->SetDialogRunner([&use](QDialog& dialog) {
            dialog.show();
            // The cast is not checked at run time. It holds because the runner is in place only
            // around ShowNustat, whose dialog is a TfrmNustat.
            use(static_cast<TfrmNustat&>(dialog));
            return dialog.result();
        });
        const bool applied = window.dm()->ShowNustat();
        // The runner refers to this function's own parameter, so it must be gone before the
        // function returns.
        window.dm()->SetDialogRunner({});
        return applied;
    }

private slots:
    void initTestCase() {
        // Switched on before init first asks for the settings folder and deletes it, so
        // QStandardPaths gives test locations by then.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(FLogDir.isValid());
        TErrorLog::SetLogFolder(FLogDir.path().toStdString());
        TMessageSink::Install(&FSink);
    }

    void cleanupTestCase() {
        TMessageSink::Install(nullptr);
        QDir(BuildUserDataDir(GetUserDataDirPath(), FProgram)).removeRecursively();
    }

    // Runs before each test. One test stores the number display and others leave Lithuanian
    // selected; without this reset the tests after them would start from those choices.
    void init() {
        QDir(BuildUserDataDir(GetUserDataDirPath(), FProgram)).removeRecursively();
        TTranslationService::SelectLanguage(QStringLiteral("en"));
    }

    void theWindowHasItsPagesAndControls() {
        auto window = Open();
        WithPreferences(*window, [](TfrmNustat& prefs) {
            QCOMPARE(prefs.size(), QSize(607, 421));
            QCOMPARE(prefs.windowTitle(), QStringLiteral("Preferences"));
            QCOMPARE(prefs.tvSett->topLevelItem(0)->text(0), QStringLiteral("Fields"));
            QCOMPARE(prefs.tvSett->topLevelItem(1)->text(0), QStringLiteral("Other"));
            QCOMPARE(prefs.lst1->currentWidget(), prefs.sp1);
            // Changing the current item is enough to switch the page; no click is needed.
            prefs.tvSett->setCurrentItem(prefs.tvSett->topLevelItem(1));
            QCOMPARE(prefs.lst1->currentWidget(), prefs.sp2);
            QCOMPARE(prefs.cbExt->text(), QStringLiteral("*.json "));
            QCOMPARE(prefs.btnAssoc->text(), QStringLiteral("Execute"));
            // Without a desktop integration the association cannot be changed: disabled, with
            // the shield.
            QVERIFY(!prefs.btnAssoc->isEnabled());
            QVERIFY(!prefs.btnAssoc->icon().isNull());
            QCOMPARE(prefs.cbbLang->count(), 2);
            QCOMPARE(prefs.cbbLang->itemText(0), QStringLiteral("en"));
            QCOMPARE(prefs.cbbLang->itemText(1), QStringLiteral("lt"));
            QVERIFY(!prefs.cbNumbers->isChecked());
            QCOMPARE(prefs.cedFieldFind->placeholderText(), QStringLiteral("Search"));
            QCOMPARE(prefs.btn2->text(), QStringLiteral("Apply"));
            QCOMPARE(prefs.btn1->text(), QStringLiteral("Close"));
            QCOMPARE(prefs.miCheckAll->text(), QStringLiteral("Select All"));
            QCOMPARE(prefs.miUncheckSel->text(), QStringLiteral("Uncheck Selected"));
            QTest::keyClick(&prefs, Qt::Key_Escape);
            QCOMPARE(prefs.result(), int(QDialog::Rejected));
        });
    }

    void findChecksAndApplyHideExactlyTheChosenFields() {
        auto window = Open();
        TNodeStore& store = window->Store();
        // One title sits at level 0 and two at level 2, so hiding "2.title" has to leave exactly
        // 1.
        QCOMPARE(VisibleNamed(store, "title"), 3);
        const bool applied = WithPreferences(*window, [](TfrmNustat& prefs) {
            const TFieldListModel& model = *prefs.FieldsModel();
            // A key is the level, a dot and the name, so the same name at two levels gives two
            // entries that can be checked separately.
            QCOMPARE(Keys(model), (QStringList{"0.title", "2.id", "2.subtitle", "2.title"}));
            QCOMPARE(model.columnCount(), 4);
            QCOMPARE(model.rowCount(), 1);
            for (const TFieldEntry& e : model.Entries()) {
                QVERIFY(e.Checked);
            }
            // Containment, a-z without case; checks are not touched.
            prefs.cedFieldFind->setText(QStringLiteral("ITLE"));
            QCOMPARE(SelectedKeys(prefs), (QStringList{"0.title", "2.subtitle", "2.title"}));
            // The search covers the level as well. "2.subtitle" drops out because its "2." is
            // followed by an s, and "0.title" has no "2." at all.
            prefs.cedFieldFind->setText(QStringLiteral("2.T"));
            QCOMPARE(SelectedKeys(prefs), QStringList{"2.title"});
            // Acts on the highlighted entries only: entry 3, "2.title", loses its check and entry
            // 2, "2.subtitle", keeps it.
            prefs.miUncheckSel->trigger();
            QVERIFY(!model.Entries()[3].Checked);
            QVERIFY(model.Entries()[2].Checked);
            // Every key contains the empty text, yet an empty box must highlight nothing, not
            // everything.
            prefs.cedFieldFind->clear();
            QVERIFY(SelectedKeys(prefs).isEmpty());
            // Ctrl+A highlights every entry and changes no check box.
            prefs.lsbFields->setFocus();
            QTest::keyClick(prefs.lsbFields, Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(SelectedKeys(prefs).size(), 4);
            QVERIFY(!model.Entries()[3].Checked);
            prefs.btn2->click();
        });
        QVERIFY(applied);
        // Only the titles at level 2 go; the top-level title stays.
        QCOMPARE(VisibleNamed(store, "title"), 1);
        QCOMPARE(VisibleNamed(store, "subtitle"), 2);
        QCOMPARE(window->sbPanels[1]->text(),
                 QStringLiteral("Total Visible: %1").arg(store.CountOnView()));
        // A hidden field stays in the map with the value false. That is how the reopened list can
        // still offer it, unchecked.
        QVERIFY(!window->dm()->thBuildList.FieldMap()->at("2.title"));

        // Opened again, the list shows the choice; Select All and Apply bring them back.
        WithPreferences(*window, [](TfrmNustat& prefs) {
            QVERIFY(!prefs.FieldsModel()->Entries()[3].Checked);
            prefs.miCheckAll->trigger();
            prefs.btn2->click();
        });
        QCOMPARE(VisibleNamed(store, "title"), 3);
    }

    // Apply shows or hides fields all over the tree, and the view lays out its rows again: from
    // the size at which that takes half a second it runs inside the please-wait window.
    void applyingFieldsToALargeTreeRunsInsideThePleaseWaitWindow() {
        // Counts through a reference because the object belongs to whoever called the factory and
        // may be gone when the test looks at the number.
        struct TWaitLog : TProgressSink {
            explicit TWaitLog(int& shows) : FShows(shows) {}
            void Continue(bool) override { ++FShows; }
            int& FShows;
        };
        int shows = 0;
        // A destructor does the restoring because a failed check returns from the test early. It
        // is declared after the counter and so runs before the counter goes, which removes the
        // factory while its reference is still good.
        struct TRestore {
            ~TRestore() {
                TWaitScope::SetThreshold(0);
                TProgressSink::SetFactory({});
            }
        } restore;
        TProgressSink::SetFactory([&shows] { return std::make_unique<TWaitLog>(shows); });
        auto window = Open();
        // The factory was set before the window opened, so loading may already have counted; only
        // the applies below are to be measured.
        shows = 0; // the load's own steps
        TNodeStore& store = window->Store();
        const auto apply = [&window] {
            WithPreferences(*window, [](TfrmNustat& prefs) {
                prefs.miUncheckAll->trigger();
                prefs.btn2->click();
            });
        };
        // One more than the tree holds, so the tree is just too small for the window. With the
        // threshold equal to the count, further down, the window must appear: the limit itself is
        // included.
        TWaitScope::SetThreshold(store.Count() + 1);
        apply();
        QCOMPARE(shows, 0);
        QCOMPARE(VisibleNamed(store, "title"), 0);
        TWaitScope::SetThreshold(store.Count());
        // All fields are already hidden, so this apply changes nothing visible. The wait window
        // still shows, since the size of the tree decides and not the number of changes.
        apply();
        QCOMPARE(shows, 1);
    }

    void closeAppliesNoFieldsAndAnEmptyStartListsNothing() {
        auto window = Open();
        WithPreferences(*window, [](TfrmNustat& prefs) {
            prefs.miUncheckAll->trigger();
            // Close drops the unchecked boxes, so all three titles must still be visible
            // afterwards.
            prefs.btn1->click();
        });
        QCOMPARE(VisibleNamed(window->Store(), "title"), 3);

        // A window without a document has no fields at all, and Apply has to cope with a list of
        // zero entries.
        auto empty = std::make_unique<TfrmJSON>(QStringList{}, FProgram);
        WithPreferences(*empty, [](TfrmNustat& prefs) {
            QCOMPARE(prefs.FieldsModel()->EntryCount(), 0);
            prefs.btn2->click();
        });
    }

    void withoutAMapTheListIsBuiltNowFromTheTree() {
        // Nodes that no load brought: there is no field map yet.
        auto window = std::make_unique<TfrmJSON>(QStringList{}, FProgram);
        TNodeStore& store = window->Store();
        const TNodeId top = store.AppendChild(TNodeStore::kRoot, {"top", "", 6, 1});
        // b goes in before a, so the expected "1.a", "1.b" proves that the list is sorted. Both
        // are at level 1, below the top node, which is not listed itself.
        store.AppendChild(top, {"b", "1", 1, 1});
        store.AppendChild(top, {"a", "2", 1, 1});
        // Checks the starting point: with a map already present, the dialog would not need to
        // build one from the tree.
        QVERIFY(!window->dm()->thBuildList.FieldMap());
        QStringList keys;
        WithPreferences(*window, [&](TfrmNustat& prefs) {
            // Copied out so that the comparison runs in the test function, after the dialog has
            // closed.
            keys = Keys(*prefs.FieldsModel());
            prefs.btn1->click();
        });
        QCOMPARE(keys, (QStringList{"1.a", "1.b"}));
    }

    void clipboardKeysStayInTheFindBox() {
        auto window = Open();
        const std::uint32_t nodes = window->Store().Count();
        // The text is a valid document, so a main window that took the paste could really add
        // nodes and change the count.
        QGuiApplication::clipboard()->setText(QStringLiteral("{\"pasted\": 1}"));
        // The main window has to be on screen for its own shortcuts to compete with the find box
        // for Ctrl+V.
        window->show();
        WithPreferences(*window, [](TfrmNustat& prefs) {
            prefs.activateWindow();
            prefs.cedFieldFind->setFocus();
            QTest::keyClick(prefs.cedFieldFind, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(prefs.cedFieldFind->text(), QStringLiteral("{\"pasted\": 1}"));
            prefs.btn1->click();
        });
        // The text went into the box, not into the tree as a pasted document.
        QCOMPARE(window->Store().Count(), nodes);
    }

    void openingWaitsForARunningBuildWithoutLettingTheWindowClose() {
        auto window = Open();
        std::mutex lock;
        std::condition_variable released;
        bool go = false;
        TBuildListThread& build = window->dm()->thBuildList;
        // Holds the build thread at its start until the flag is set. The condition is checked
        // before sleeping and after each wake-up, so neither an early release nor a stray wake-up
        // does harm.
        build.SetBeforeBuildHook([&] {
            std::unique_lock hold(lock);
            released.wait(hold, [&] { return go; });
        });
        window->show();
        QVERIFY(build.Start(window->Store()));
        QVERIFY(build.Running());
        // Starts as true, so the test also fails if the timer below never gets to run.
        bool closedWhileWaiting = true;
        // Runs inside the wait: the window refuses to close, then the build is let go.
        QTimer::singleShot(0, window.get(), [&] {
            closedWhileWaiting = window->close();
            // The flag changes under the lock, so the build thread cannot miss the signal between
            // testing the flag and going to sleep.
            std::lock_guard hold(lock);
            go = true;
            released.notify_all();
        });
        // No list can have -1 entries, so a callback that never ran cannot pass for a result.
        int entries = -1;
        WithPreferences(*window, [&](TfrmNustat& prefs) {
            entries = prefs.FieldsModel()->EntryCount();
            prefs.btn1->click();
        });
        QVERIFY(!closedWhileWaiting);
        QVERIFY(window->isVisible());
        QCOMPARE(entries, 4);
        // The hook refers to the lock and the flag, which are destroyed before the window and its
        // build thread, so it is taken out first.
        build.SetBeforeBuildHook({});
    }

    void applyingALanguageRetranslatesEveryWindow() {
        auto window = Open();
        WithPreferences(*window, [](TfrmNustat& prefs) {
            prefs.cbbLang->setCurrentIndex(1);
            // The lookup follows at once, the window's texts only on Apply.
            QCOMPARE(TTranslationService::CurrentLanguage(), QStringLiteral("lt"));
            QCOMPARE(prefs.btn2->text(), QStringLiteral("Apply"));
            // The callback has not returned yet, so the dialog still exists after Apply and its
            // new texts can be read.
            prefs.btn2->click();
            QCOMPARE(prefs.btn2->text(), QStringLiteral("Taikyti"));
            QCOMPARE(prefs.windowTitle(), QStringLiteral("Nustatymai"));
            // Retranslating must not lose the choice in the language box.
            QCOMPARE(prefs.cbbLang->currentText(), QStringLiteral("lt"));
        });
        QCOMPARE(window->dm()->aNustat->text(), QStringLiteral("Nustatymai"));
        QCOMPARE(window->miFile->title(), QStringLiteral("Byla"));
        QVERIFY(window->sbPanels[0]->text().startsWith(QStringLiteral("Iš viso")));
        // Apply without a change of language retranslates nothing.
        window->miFile->setTitle(QStringLiteral("marker"));
        WithPreferences(*window, [](TfrmNustat& prefs) { prefs.btn2->click(); });
        // A retranslation would have put "Byla" back in place of the marker.
        QCOMPARE(window->miFile->title(), QStringLiteral("marker"));
    }

    void everyTextHasItsLithuanianFormAndEnglishShowsNone() {
        auto window = Open();
        // Built directly and never run, so the same dialog is there for both passes and its texts
        // can be paired.
        TfrmNustat prefs(*window);
        const QStringList english = Texts(*window) + Texts(prefs);
        for (const QString& text : english) {
            QVERIFY2(!HasLithuanianLetters(text), qPrintable(text));
        }
        // The filter box's hint is a tool tip only: a status tip would cover the panels.
        QVERIFY(window->cedFilter->statusTip().isEmpty());

        QVERIFY(TTranslationService::SelectLanguage(QStringLiteral("lt")));
        // Selecting a language changes only the lookup; this call writes the new texts into the
        // open windows.
        TTranslationService::RetranslateWindows();
        const QStringList lithuanian = Texts(*window) + Texts(prefs);
        // Equal sizes are what allow the loop below to use one index for both lists.
        QCOMPARE(lithuanian.size(), english.size());
        // Texts that read the same in both languages: names, codes and patterns.
        const QStringList same{QString(), QStringLiteral("*.json "), QStringLiteral("en"),
                               QStringLiteral("lt"),
                               QStringLiteral("\"Halvoren\" JSON. ") +
                                   QStringLiteral(HALVOREN_TEST_DATA "/fields.json")};
        for (qsizetype i = 0; i < english.size(); ++i) {
            // The exemption goes by the English text. Any other text that stays the same is taken
            // as untranslated, and the message names it.
            if (!same.contains(english[i])) {
                QVERIFY2(lithuanian[i] != english[i], qPrintable(english[i]));
            }
        }
    }

    void numbersAsWrittenShowTheFilesText() {
        auto window = Open();
        TJSONTreeModel& model = *window->vtJSON->JSONModel();
        TNodeStore& store = window->Store();
        TNodeId id = kNoNode;
        for (TNodeId n = store.First(); n != kNoNode; n = store.Next(n)) {
            // Not every number need have its original text kept, so the search stops at the first
            // id that has.
            if (store.Name(n) == "id" && store.HasOriginalNumber(n)) {
                id = n;
                break;
            }
        }
        QVERIFY(id != kNoNode);
        window->vtJSON->ScrollIntoView(id, false); // its row is on view
        // Looks the index up again on each call, because Apply may lay out the rows anew and an
        // index kept from before could be out of date.
        const auto valueText = [&] {
            return model.data(model.IndexOf(id, 1), Qt::DisplayRole).toString();
        };
        // Shown with 15 significant digits: 505874924095815700 is cut after ...95815, the next
        // digit is 7, and so the last place rounds up to ...95816.
        QCOMPARE(valueText(), QStringLiteral("5.05874924095816E17"));
        WithPreferences(*window, [](TfrmNustat& prefs) {
            prefs.cbNumbers->setChecked(true);
            prefs.btn2->click();
        });
        QCOMPARE(valueText(), QStringLiteral("505874924095815700"));
        // The first window is destroyed before the second opens, so the setting can only come from
        // what was stored.
        window.reset();
        // Stored, and read at the next start.
        auto again = Open();
        QVERIFY(again->NumbersAsWritten());
    }
};

// Supplies main with Qt's own application object. The include after it brings in the generated
// meta-object code, which a Q_OBJECT class declared in a source file needs there.
QTEST_MAIN(TfrmNustatTest)
#include "TfrmNustatTest.moc"

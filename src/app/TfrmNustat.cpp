/*
 * Builds the preferences dialog and carries settings between its controls and the rest of the
 * program. Construction makes the controls first, then the settings storage and the texts, because
 * both of these reach into the controls. The first show loads the field list and the check boxes
 * from the main window's data. Apply writes the checks to the field map, then from the map to the
 * tree, and retranslates the windows if another language was picked. The language lookup and the
 * file association change at once, while the fields and the number format wait for Apply.
 */
#include "app/TfrmNustat.h"

#include "app/TFieldListModel.h"
#include "app/TFormStorage.h"
#include "app/TTranslationService.h"
#include "app/TWaitScope.h"
#include "app/TdmJSON.h"
#include "app/TfrmJSON.h"
#include "filter/TBuildListThread.h"
#include "prefs/TFieldChoice.h"
#include "prefs/TFileAssociation.h"
#include "prefs/TLanguageChoice.h"
#include "tree/TNodeStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

// CustomizeWindowHint switches off the default window decorations, leaving the title and the close
// button named here.
TfrmNustat::TfrmNustat(TfrmJSON& owner)
    : QDialog(&owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      FOwner(owner) {
    setObjectName(QStringLiteral("frmNustat"));
    BuildControls();
    // Centred on the screen until a stored placement says otherwise.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // BuildControls has already fixed the size, so rect() is final. On a 1920 by 1040 area the
        // centres are (959, 519) and (303, 210), which puts the window at (656, 309).
        move(area.center() - rect().center());
    }
    FormCreate();
}

TfrmNustat::~TfrmNustat() {
    // Child widgets are deleted by the base destructors, after this body, so the storage can still
    // read the language box here.
    fsPrefs->SaveIfNotSaved();
}

void TfrmNustat::BuildControls() {
    setFixedSize(607, 421);
    setModal(true);

    tvSett = new QTreeWidget(this);
    tvSett->setObjectName(QStringLiteral("tvSett"));
    tvSett->setFixedWidth(185);
    tvSett->setHeaderHidden(true);
    tvSett->setRootIsDecorated(false);
    // Two items without text, which retranslate() fills by index. Their order must match the order
    // in which the pages are added to lst1.
    tvSett->addTopLevelItem(new QTreeWidgetItem());
    tvSett->addTopLevelItem(new QTreeWidgetItem());

    lst1 = new QStackedWidget(this);
    lst1->setObjectName(QStringLiteral("lst1"));

    sp1 = new QWidget(lst1);
    sp1->setObjectName(QStringLiteral("sp1"));
    lblFields = new QLabel(sp1);
    FModel = new TFieldListModel(this);
    lsbFields = new QTableView(sp1);
    lsbFields->setObjectName(QStringLiteral("lsbFields"));
    lsbFields->setModel(FModel);
    lsbFields->horizontalHeader()->hide();
    lsbFields->verticalHeader()->hide();
    lsbFields->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    lsbFields->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows spare the view from measuring contents. A font 15 pixels high gives rows of 19.
    lsbFields->verticalHeader()->setDefaultSectionSize(lsbFields->fontMetrics().height() + 4);
    lsbFields->setShowGrid(false);
    lsbFields->setWordWrap(false);
    lsbFields->setTextElideMode(Qt::ElideRight);
    lsbFields->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lsbFields->setSelectionBehavior(QAbstractItemView::SelectItems);
    lsbFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsbFields->setContextMenuPolicy(Qt::CustomContextMenu);
    cedFieldFind = new QLineEdit(sp1);
    cedFieldFind->setObjectName(QStringLiteral("cedFieldFind"));
    cedFieldFind->setClearButtonEnabled(true);
    auto* fieldsLayout = new QVBoxLayout(sp1);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->addWidget(lblFields);
    fieldsLayout->addWidget(lsbFields, 1);
    fieldsLayout->addWidget(cedFieldFind);

    sp2 = new QWidget(lst1);
    sp2->setObjectName(QStringLiteral("sp2"));
    lblAssoc = new QLabel(sp2);
    cbExt = new QCheckBox(sp2);
    cbExt->setObjectName(QStringLiteral("cbExt"));
    btnAssoc = new QPushButton(sp2);
    btnAssoc->setObjectName(QStringLiteral("btnAssoc"));
    // Push buttons in a dialog are auto-default; left so, Enter could press this one and change
    // the file association.
    btnAssoc->setAutoDefault(false);
    lblLang = new QLabel(sp2);
    cbbLang = new QComboBox(sp2);
    cbbLang->setObjectName(QStringLiteral("cbbLang"));
    cbNumbers = new QCheckBox(sp2);
    cbNumbers->setObjectName(QStringLiteral("cbNumbers"));
    auto* assocRow = new QHBoxLayout();
    assocRow->addWidget(cbExt);
    assocRow->addWidget(btnAssoc);
    assocRow->addStretch();
    auto* langRow = new QHBoxLayout();
    langRow->addWidget(cbbLang);
    langRow->addStretch();
    auto* otherLayout = new QVBoxLayout(sp2);
    otherLayout->setContentsMargins(0, 0, 0, 0);
    otherLayout->addWidget(lblAssoc);
    otherLayout->addLayout(assocRow);
    otherLayout->addSpacing(12);
    otherLayout->addWidget(lblLang);
    otherLayout->addLayout(langRow);
    otherLayout->addSpacing(12);
    otherLayout->addWidget(cbNumbers);
    otherLayout->addStretch();

    // Page 0 belongs to the first tree item and page 1 to the second; swapping these lines alone
    // would show the wrong page.
    lst1->addWidget(sp1);
    lst1->addWidget(sp2);

    btn2 = new QPushButton(this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn1 = new QPushButton(this);
    btn1->setObjectName(QStringLiteral("btn1"));
    // Enter in the find box must not apply the window.
    btn2->setAutoDefault(false);
    btn1->setAutoDefault(false);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btn2);
    buttons->addWidget(btn1);

    auto* pages = new QHBoxLayout();
    pages->addWidget(tvSett);
    pages->addWidget(lst1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addLayout(buttons);

    pmFields = new QMenu(this);
    pmFields->setObjectName(QStringLiteral("pmFields"));
    // The menu items start without text as well; retranslate() names them.
    miCheckAll = pmFields->addAction(QString());
    miUncheckAll = pmFields->addAction(QString());
    miCheckSel = pmFields->addAction(QString());
    miUncheckSel = pmFields->addAction(QString());

    connect(tvSett, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The page whose index is the node's absolute index.
        if (item) {
            lst1->setCurrentIndex(tvSett->indexOfTopLevelItem(item));
        }
    });
    connect(lsbFields, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A scroll area reports this position in viewport coordinates, so the viewport has to map
        // it, not the table.
        pmFields->popup(lsbFields->viewport()->mapToGlobal(pos));
    });
    connect(miCheckAll, &QAction::triggered, this, [this] { FModel->SetAllChecked(true); });
    connect(miUncheckAll, &QAction::triggered, this, [this] { FModel->SetAllChecked(false); });
    connect(miCheckSel, &QAction::triggered, this, [this] { DoCheckSelected(true); });
    connect(miUncheckSel, &QAction::triggered, this, [this] { DoCheckSelected(false); });
    connect(cedFieldFind, &QLineEdit::textChanged, this, &TfrmNustat::DoFindFields);
    // This signal also comes from changes made by code, so restoring a stored choice switches the
    // lookup too. Code that must not do so blocks the box's signals.
    connect(cbbLang, &QComboBox::currentIndexChanged, this, [this] {
        // The lookup follows at once; the windows' texts change only on Apply.
        TTranslationService::SelectLanguage(LanguageCode());
    });
    connect(btnAssoc, &QPushButton::clicked, this, &TfrmNustat::btnAssocClick);
    // The clicked signal, unlike toggled, is not sent by setChecked, so loading the state does not
    // register anything.
    connect(cbExt, &QCheckBox::clicked, this, &TfrmNustat::cbExtClick);
    connect(btn2, &QPushButton::clicked, this, [this] {
        // Must come before accept(), which closes the window and sets off the save of the storage
        // below.
        DoSaveNustat();
        accept();
    });
    connect(btn1, &QPushButton::clicked, this, &QDialog::reject);
    // Both accept() and reject() end in finished, and Escape and the title bar's close button go
    // through reject(). The language choice is therefore stored even when Apply was not pressed.
    connect(this, &QDialog::finished, this, [this] { fsPrefs->Save(); });
}

void TfrmNustat::FormCreate() {
    setFont(QApplication::font());
    {
        // The first item added to an empty box becomes current and sends currentIndexChanged.
        // Unblocked, filling the box would already select a language.
        const QSignalBlocker block(cbbLang);
        for (int i = 0; i < TLanguageChoice::kCount; ++i) {
            // The code is a string view, which need not end in a null character, so its length is
            // passed along.
            cbbLang->addItem(QString::fromLatin1(TLanguageChoice::Code(i).data(),
                                                 qsizetype(TLanguageChoice::Code(i).size())));
        }
        cbbLang->setCurrentIndex(0);
    }
    fsPrefs = new TFormStorage(*this, FOwner.dm() ? FOwner.dm()->XMLAppSaver1.get() : nullptr);
    // The storage reads the box through the first function and sets it through the second, at
    // times of its own choosing; both use the dialog, which must still exist then.
    fsPrefs->AddInteger(
        QStringLiteral("cbbLang.ItemIndex"), [this] { return cbbLang->currentIndex(); },
        [this](int index) {
            // A stored index outside the list selects "en".
            cbbLang->setCurrentIndex(index >= 0 && index < cbbLang->count() ? index : 0);
        });
    retranslate();

    TFileAssociation* association = TFileAssociation::Current();
    // False also when there is no association object. The button is then disabled and carries the
    // shield, whereas the check box below needs just the object, not the elevated rights.
    const bool elevated = association && association->IsElevated();
    btnAssoc->setEnabled(elevated);
    btnAssoc->setIcon(elevated ? QIcon() : QIcon(QStringLiteral(":/icons/shield.svg")));
    // Without a desktop integration there is nothing to change.
    cbExt->setEnabled(association != nullptr);
    // Selecting through the tree lets the handler connected in BuildControls switch the page, so
    // tree and page agree from the start.
    tvSett->setCurrentItem(tvSett->topLevelItem(0));
}

void TfrmNustat::retranslate() {
    setWindowTitle(tr("Preferences"));
    tvSett->topLevelItem(0)->setText(0, tr("Fields"));
    tvSett->topLevelItem(1)->setText(0, tr("Other"));
    lblFields->setText(tr("Visible Fields:"));
    cedFieldFind->setPlaceholderText(tr("Search"));
    cedFieldFind->setToolTip(tr("Search"));
    lblAssoc->setText(tr("File associations:"));
    // A file pattern reads the same in any language, so it bypasses tr().
    cbExt->setText(QStringLiteral("*.json "));
    btnAssoc->setText(tr("Execute"));
    btnAssoc->setToolTip(tr("Šiam veiksmui būtina, jog programa būtų paleista "
                            "administratoriaus teisėmis"));
    lblLang->setText(tr("Application language:"));
    cbNumbers->setText(tr("Numbers as written"));
    btn2->setText(tr("Apply"));
    btn1->setText(tr("Close"));
    miCheckAll->setText(tr("Select All"));
    miUncheckAll->setText(tr("Unselect All"));
    miCheckSel->setText(tr("Check Selected"));
    miUncheckSel->setText(tr("Uncheck Selected"));
}

// Qt sends LanguageChange when a translator is installed or removed, so an open dialog renews its
// own texts without being called directly.
void TfrmNustat::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDialog::changeEvent(event);
}

QString TfrmNustat::LanguageCode() const {
    // FormCreate adds the codes in the order of TLanguageChoice, so a position in the box doubles
    // as the index of its code. Sorting the box would break this.
    const std::string_view code = TLanguageChoice::Code(cbbLang->currentIndex());
    return QString::fromLatin1(code.data(), qsizetype(code.size()));
}

void TfrmNustat::showEvent(QShowEvent* event) {
    // The storage restores the language box before this runs (its filter sees the show first).
    QDialog::showEvent(event);
    // Loading again on a later show would overwrite checks the user has changed but not applied.
    if (!FShownOnce) {
        FShownOnce = true;
        FormShow();
    }
}

void TfrmNustat::FormShow() {
    TdmJSON* dm = FOwner.dm();
    FModel->SetEntries(TFieldChoice::Entries(dm ? dm->thBuildList.FieldMap() : nullptr));
    // The language Apply compares with. It is read here because the stored choice is restored at
    // the show; read in FormCreate it would be the first code, and an unchanged language would
    // look changed.
    FLanguageShown = cbbLang->currentText();
    cbNumbers->setChecked(FOwner.NumbersAsWritten());
    if (TFileAssociation* association = TFileAssociation::Current()) {
        // Showing the state must not change it.
        const QSignalBlocker block(cbExt);
        cbExt->setChecked(association->ExtRegistered(TFileAssociation::kExtension));
    }
}

void TfrmNustat::DoFindFields(const QString& text) {
    if (text.isEmpty()) {
        lsbFields->clearSelection();
        return;
    }
    lsbFields->setUpdatesEnabled(false);
    // ClearAndSelect replaces the earlier matches, so typing on from "na" to "nam" leaves just the
    // narrower set highlighted. With updates off, the list is painted once for the whole change.
    lsbFields->selectionModel()->select(FModel->Matching(text),
                                        QItemSelectionModel::ClearAndSelect);
    lsbFields->setUpdatesEnabled(true);
}

// Works on whatever is highlighted, so a search followed by this checks all its matches. The field
// map stays as it was until Apply.
void TfrmNustat::DoCheckSelected(bool state) {
    lsbFields->setUpdatesEnabled(false);
    FModel->SetChecked(lsbFields->selectionModel()->selectedIndexes(), state);
    lsbFields->setUpdatesEnabled(true);
}

void TfrmNustat::DoSaveNustat() {
    TdmJSON* dm = FOwner.dm();
    // Without a data module or a field map the field part is skipped, but the number format and
    // the language are still applied.
    if (TFieldMap* map = dm ? dm->thBuildList.FieldMap() : nullptr) {
        TFieldChoice::StoreChecks(FModel->Entries(), *map);
        // On an expanded tree of millions of nodes the view lays out its rows again for seconds.
        const TWaitScope wait(FOwner.Store().Count());
        // Reads the map, so the checks must have been stored in it first. The wait scope lasts to
        // the end of this block and thus covers the whole call.
        TFieldChoice::ApplyToTree(FOwner.Store(), *map);
    }
    // Follows the change to the tree, since hiding or showing fields alters how many nodes are on
    // view.
    FOwner.UpdateVisibleCount();
    FOwner.SetNumbersAsWritten(cbNumbers->isChecked());
    // Compares with the language at the show, not the last one picked: opening with "en", trying
    // another and returning to "en" retranslates nothing.
    if (cbbLang->currentText().compare(FLanguageShown, Qt::CaseInsensitive) != 0) {
        RetranslateAll();
    }
}

void TfrmNustat::RetranslateAll() {
    // Kept so that the choice survives whatever the retranslation does to the box. It is put back
    // with signals blocked, as that language is already selected.
    const int index = cbbLang->currentIndex();
    // Every window: this one, the main window with its menus, status texts and commands.
    TTranslationService::RetranslateWindows();
    const QSignalBlocker block(cbbLang);
    cbbLang->setCurrentIndex(index);
}

void TfrmNustat::btnAssocClick() {
    TFileAssociation* association = TFileAssociation::Current();
    if (!association) {
        return;
    }
    // The box decides the direction: checked registers, unchecked removes. This takes effect at
    // once, and Close does not undo it.
    if (cbExt->isChecked()) {
        association->RegisterFileType(TFileAssociation::kExtension,
                                      QCoreApplication::applicationFilePath().toStdString());
    } else {
        association->UnRegisterFileType(TFileAssociation::kExtension);
    }
}

void TfrmNustat::cbExtClick() {
    // Qt has flipped the box before it sends clicked, so the shared handler sees the new state.
    btnAssocClick();
}

#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTreeWidget;
class TFieldListModel;
class TFormStorage;
class TfrmJSON;

// The preferences window: the page "Fields" lists every field key of the document with a check
// box (the checked keys are the visible fields), the page "Other" holds the file association,
// the interface language and how numbers are shown. "Apply" puts the choices into effect and
// closes the window; "Close" (or Escape) closes it without applying the fields.
//
// The window works on the main window's tree and on the field map of its data module, which
// the caller has waited for (TdmJSON::ShowNustat). Its settings storage fsPrefs keeps the
// language box's choice, restoring it each time the window is shown and saving it when the
// window closes by either button, or when it is destroyed without having been shown.
class TfrmNustat : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNustat(TfrmJSON& owner);
    ~TfrmNustat() override;

    // --- Controls ---
    QTreeWidget* tvSett = nullptr;
    QStackedWidget* lst1 = nullptr;
    QWidget* sp1 = nullptr;
    QWidget* sp2 = nullptr;
    QLabel* lblFields = nullptr;
    QTableView* lsbFields = nullptr;
    QLineEdit* cedFieldFind = nullptr;
    QLabel* lblAssoc = nullptr;
    QCheckBox* cbExt = nullptr;
    QPushButton* btnAssoc = nullptr;
    QLabel* lblLang = nullptr;
    QComboBox* cbbLang = nullptr;
    QCheckBox* cbNumbers = nullptr;
    QPushButton* btn2 = nullptr; // Apply
    QPushButton* btn1 = nullptr; // Close
    QMenu* pmFields = nullptr;
    QAction* miCheckAll = nullptr;
    QAction* miUncheckAll = nullptr;
    QAction* miCheckSel = nullptr;
    QAction* miUncheckSel = nullptr;

    TFormStorage* fsPrefs = nullptr;
    TFieldListModel* FieldsModel() const { return FModel; }

    // The language code the language box shows ("en" for an index outside the list).
    QString LanguageCode() const;

    // Selects (highlights) every entry containing `text`; an empty text deselects all.
    void DoFindFields(const QString& text);
    // Sets the check box of every selected entry.
    void DoCheckSelected(bool state);
    // The body of Apply.
    void DoSaveNustat();
    // Retranslates every window after a change of language.
    void RetranslateAll();

    void retranslate();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    void FormCreate();
    void FormShow();
    void btnAssocClick();
    void cbExtClick();

    TfrmJSON& FOwner;
    TFieldListModel* FModel = nullptr;
    QString FLanguageShown;
    bool FShownOnce = false;
};

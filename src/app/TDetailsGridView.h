#pragma once

#include "details/TDetailsHost.h"
#include "details/TGridCell.h"
#include "tree/TNodeData.h"

#include <QPersistentModelIndex>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QAction;
class QDialog;
class QFileDialog;
class QMenu;
class TDetailsGridDelegate;
class TDetailsGridModel;
class TNodeGrid;
class TNodeStore;

// The details grid kgrdNode below the tree: the selected nodes as rows, one column per child
// (the header row is the horizontal header, the names are the vertical header), container
// cells drawn as buttons that drill down, Back in the context menu pmDetails, rows sorted by a
// click on a column's header or, for the names, on the corner above them. Every rebuild fits
// every column to its contents, the names included. The logic is TNodeGrid's; this adapts it
// to Qt.
//
// The main window wires it: the tree's vtJSONChange and vtJSONFocusChanged to the slots of the
// same names, the Back command to DoBackDetails, StatusText to its status bar and
// ChildsParentForgotten to forgetting FChildsParent; it calls Clear on New and before a load.
// The store must outlive the view.
class TDetailsGridView : public QTableView, private TDetailsHost {
    Q_OBJECT
public:
    explicit TDetailsGridView(TNodeStore& store, QWidget* parent = nullptr);
    ~TDetailsGridView() override;

    TNodeGrid& Grid() const;
    TDetailsGridModel* GridModel() const { return FModel; }

    // The context menu; SetCommands fills it with Back and Focus Selection, and the grid's own
    // Export... below them.
    QMenu* pmDetails = nullptr;
    void SetCommands(QAction* aBack, QAction* aFocusSel);

    // "Export...": asks for a file (CSV or tab-separated text, by the chosen type) and writes
    // the whole grid there; a failure is shown and keeps the old file.
    QAction* aExport = nullptr;
    // Its dialog, made when first asked for and kept with the user's last choice.
    QFileDialog* dlgExport();
    void DoExport();
    // Writes the whole grid to `fileName` in the format its name says; false after showing why
    // it failed.
    bool ExportTo(const QString& fileName);
    // Ctrl+C: the selected cells as tab-separated text onto the clipboard.
    void CopySelectedCells();
    // The selected cells as tab-separated text, the rectangle around them.
    QString SelectedCellsText() const;
    // How the export dialog is run; by default QDialog::exec(). Tests answer it themselves.
    void SetDialogRunner(std::function<int(QDialog&)> runner);
    void retranslate();

    bool CanGoBackDetails() const;
    // The anchor cell of each selected range, in grid cells: where the range was started
    // (the clicked cell for a plain click), the top left cell for ranges started elsewhere.
    std::vector<TGridCell> SelectionAnchors() const;
    // The last column and row that are neither hidden nor dragged to zero, in grid cells (0 when
    // there is none).
    TGridCell LastVisibleCell() const;

public slots:
    void vtJSONChange(TNodeId node);
    void vtJSONFocusChanged(TNodeId node, int column);
    void DoBackDetails();
    void UpdateSelectedCount();
    // Back to an empty grid: its nodes are going away.
    void Clear();
    // Enables Back as CanGoBackDetails says and opens pmDetails at `pos` (viewport).
    void pmDetailsPopup(const QPoint& pos);

signals:
    // A status-bar text: panel 2 gets "Selected: %D".
    void StatusText(int panel, const QString& text);
    // The node remembered by Select Childs is to be forgotten.
    void ChildsParentForgotten();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    void RetranslateExportDialog();
    class TViewGrid;

    void kgrdNodeClick();
    void FitToContents();
    void FitNameColumn();
    void ShowSortIndicator();
    void HeaderClicked(int section);

    // --- TDetailsHost ---
    std::string Translate(std::string_view english) override;
    void SetStatusText(int panel, std::string_view text) override;
    void ForgetChildsParent() override;

    std::unique_ptr<TViewGrid> FGrid;
    TDetailsGridModel* FModel = nullptr;
    TDetailsGridDelegate* FDelegate = nullptr;
    QAction* FBack = nullptr;
    QAbstractButton* FCorner = nullptr; // the header of the names
    QPersistentModelIndex FPressed;
    mutable QPersistentModelIndex FAnchor;
    std::function<int(QDialog&)> FDialogRunner;
    QFileDialog* FExportDialog = nullptr;
};

#pragma once

#include "filter/TVisibleCountStatus.h"
#include "tree/TNodeData.h"
#include "tree/TNodeStoreObserver.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QCloseEvent;
class QShowEvent;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QLabel;
class TFilterBox;
class QMenu;
class QTimer;
class TBottomSplitter;
class TCoolBand;
class TFormStorage;
class TJSONDocument;
class TJSONTreeView;
class TRecentMenu;
class TdmJSON;
class TDetailsGridView;
class TFindBar;
class TNodePathLine;
class TNodeStore;

// The main window: the tree vtJSON over the document's node store, the details panel below it,
// the filter band and the tool bar, the status bar with its three panels, and the menus.
// Creating it runs the whole start-up; the caller shows it afterwards, so a document named on
// the command line is built before the window first appears.
class TfrmJSON : public QMainWindow, public TVisibleCountStatus, private TNodeStoreObserver {
    Q_OBJECT
public:
    // `arguments` are the command-line arguments after the program name; `programPath` names
    // the program file (its name without extension names the data folder).
    TfrmJSON(const QStringList& arguments, const QString& programPath, QWidget* parent = nullptr);
    ~TfrmJSON() override;

    // The open document, and its tree's nodes and their records.
    TJSONDocument& Document() const { return *FDocument; }
    TNodeStore& Store() const;

    // --- Controls ---
    TJSONTreeView* vtJSON = nullptr;
    TBottomSplitter* splBott = nullptr;
    QWidget* pGrid = nullptr;
    // Above the grid: the tree, the find bar under it and the focused node's path.
    QWidget* pTree = nullptr;
    TFindBar* fbFind = nullptr;
    TNodePathLine* edPath = nullptr;
    QMenu* miCopy = nullptr;
    QMenu* pmTreeCopy = nullptr;
    TDetailsGridView* kgrdNode = nullptr;
    // The bands of the tool-bar area: the commands (no caption) and the filter box ("Filter").
    TCoolBand* tbMain = nullptr;
    TCoolBand* tbFilter = nullptr;
    QLabel* lblFilter = nullptr;
    TFilterBox* cedFilter = nullptr;
    QStatusBar* sbMain = nullptr;
    QLabel* sbPanels[3] = {};
    QMenu* miFile = nullptr;
    QMenu* miRecent = nullptr;
    QMenu* miEdit = nullptr;
    QMenu* miTreeview = nullptr;
    QMenu* pmTree = nullptr;
    QMenu* miTreeEdit = nullptr;
    QMenu* ConvertTo1 = nullptr;

    TdmJSON* dm() const { return FDataModule.get(); }

    // The window's settings storage: placement and the stored layout values.
    TFormStorage* fsSaver = nullptr;

    // The tool-bar bands: RestoreCoolbar applies the stored order, rows and widths (read
    // under the bands' design captions); SaveCoolbar writes them.
    void RestoreCoolbar();
    void SaveCoolbar();
    QList<TCoolBand*> Bands() const;

    // Whether the Value cell shows a number's original text where it has one (the "Numbers
    // as written" choice of the preferences; off by default). Setting it stores it.
    bool NumbersAsWritten() const { return FNumbersAsWritten; }
    void SetNumbersAsWritten(bool on);

    // The document's FChildsParent: the node whose children were last selected or unselected
    // (drawn red); kNoNode when none.
    TNodeId ChildsParent() const;
    void SetChildsParent(TNodeId node);

    // The recent files ("RecentItems.ini" in the data folder) behind the History menu; null
    // when the data folder could not be made.
    TRecentMenu* FRecentMenu = nullptr;
    // Writes the recent-files list's file; the shutdown calls it in its place.
    void WriteRecentFiles();

    // True when the data folder exists (the recent-files list can then live there).
    bool DataFolderReady() const { return FDataFolderReady; }

    // Opens the file named by the first argument when it exists; true when it did.
    bool CheckCmdParams();

    // Sets the caption to "\"Halvoren\" JSON. %S" with `fileName`, kept across a change of
    // language.
    void SetDocumentCaption(const QString& fileName);

    // Paints the window, not yet shown, once into an image of its own: the fonts, glyphs,
    // icons and style pieces its first paint needs are then made while the document named on
    // the command line is still being parsed, instead of after it.
    void PaintAhead();

    // Status panel 0: "Total: %D"; panel 1: "Total Visible: %D" (nodes on view).
    void UpdateTotals();
    void UpdateVisibleCount();
    void ShowVisibleCount(std::uint32_t nodesOnView) override;

    // Marks `node` as the children's parent and sets the selected state of its direct
    // children; a missing node or one without children only clears the mark.
    void DoSelectChilds(TNodeId node, bool select);

    // The shortcut hook: Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z (exactly Ctrl) go to a focused edit
    // box instead of the commands. True when the key was routed to the box.
    bool FormShortCut(QKeyEvent* key);

    // Puts every text of the window into the current language.
    void retranslate();

    // Convert To: the submenu is refilled from the focused node each time the tree's context
    // menu opens (kept as it was when no node is focused); an item converts every selected
    // node to its type.
    void ConvertTo1Click();
    QAction* AddNewMenus(int index);
    void OnConvertTypeClick(QAction* item);

    // Runs the enabling rule at the next turn of the event loop (coalesced).
    void ScheduleActionUpdate();

protected:
    void changeEvent(QEvent* event) override;
    // A changed document is not closed without asking.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A file dropped on the window opens as Open would; dropped text loads as Paste would.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void FormCreate(const QStringList& arguments, const QString& programPath);
    void FormDestroy();
    void RestoreLanguage();
    void ApplyBands(const QList<TCoolBand*>& order, const QList<bool>& breaks);

    // Node store notifications: keep the commands' enabling current.
    void NodeInserted(TNodeId parent, std::uint32_t index, TNodeId node) override;
    void NodeRemoved(TNodeId parent, std::uint32_t index) override;
    void EndReset(unsigned changes) override;

    std::unique_ptr<TJSONDocument> FDocument;
    std::unique_ptr<TdmJSON> FDataModule;
    QStringList FArguments;
    QTimer* FActionTimer = nullptr;
    // A loaded document's field map is built right after the tree's next paint (or when
    // something asks for the map first).
    bool FFieldMapAfterPaint = false;
    bool FDataFolderReady = false;
    bool FHasDocumentCaption = false;
    bool FNumbersAsWritten = false;
    bool FShownOnce = false;
    QList<TCoolBand*> FBandOrder;
    QString FCaptionFile;
};

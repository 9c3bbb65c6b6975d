/*
 * Fills a grid from the tree's selection and turns clicks in that grid back into selection
 * changes. Selection and focus events lead to RowNodes and RebuildDetails, which copy names and
 * values into FCells along with node ids. Clicks and Back read those ids, check them against the
 * store and change the selection, which may bring the next rebuild. FFrozen is set while the store
 * has an update bracket open; methods that would read nodes test it before they touch the store.
 * Once the bracket closes, the ids are checked again before the grid is kept.
 */
#include "details/TNodeGrid.h"

#include "details/TDetailsHost.h"
#include "tree/TNodeStore.h"
#include "tree/markup/StrCmpLogical.h"

#include <algorithm>
#include <limits>

TNodeGrid::TNodeGrid(TNodeStore& store, TDetailsHost* host)
    : FStore(store), FHost(host ? *host : TDetailsHost::Default()) {
    FStore.AddObserver(this);
    // A bracket may already be open, and its BeginReset came before this observer was added.
    FFrozen = FStore.UpdateDepth() > 0;
}

TNodeGrid::~TNodeGrid() {
    FStore.RemoveObserver(this);
}

// --- Rows ---

std::vector<TNodeId> TNodeGrid::RowNodes(const TNodeStore& store) {
    std::vector<TNodeId> nodes = store.SelectedNodes();
    if (nodes.empty()) {
        return nodes;
    }
    // Comparing parents settles the common case without walking the tree.
    const TNodeId parent = store.Parent(nodes.front());
    bool siblings = true;
    for (const TNodeId n : nodes) {
        if (store.Parent(n) != parent) {
            siblings = false;
            break;
        }
    }
    if (siblings) {
        return nodes; // no sibling is another's ancestor
    }
    // A selection across parents (select all): one walk in tree order that skips the subtree
    // of every node it keeps, so deep documents cost no more than flat ones.
    nodes.clear();
    TNodeId n = store.First();
    while (n != kNoNode) {
        if (store.Selected(n)) {
            nodes.push_back(n);
            // With A, its child A1 and B selected, this keeps A and B: A1 is never visited.
            n = store.NextSkipChildren(n);
        } else {
            n = store.Next(n);
        }
    }
    return nodes;
}

void TNodeGrid::RebuildDetails(const std::vector<TNodeId>& rows) {
    // The brackets of the calls below nest in this one, so the listener hears of a single change,
    // and the fit requested at the end waits until it closes.
    TGridCells::TUpdate update(FCells);
    FCells.ClearGrid();
    FParentBlocks.clear();
    FSortColumn = -1;
    FSortAscending = true;
    if (!rows.empty()) {
        // One below the int maximum, because the header row is added to the count.
        const std::size_t count = std::min<std::size_t>(
            rows.size(), static_cast<std::size_t>(std::numeric_limits<int>::max() - 1));
        FCells.SetRowCount(static_cast<int>(count) + 1);
        for (std::size_t i = 0; i < count; ++i) {
            RebuildDetails(rows[i], static_cast<int>(i));
        }
    }
    FCells.FitToContents();
}

// Returns the block with the children of `source`. A shared block is remembered by its parent, so
// 1000 selected scalars of one parent walk its children once. A node's own children serve only its
// own row and are not remembered.
std::uint32_t TNodeGrid::SourceBlock(TNodeId source, bool shared) {
    if (shared) {
        // Any change of the store may have altered names, values or children, so the remembered
        // blocks are dropped.
        if (FParentBlocksStamp != FStore.ChangeCount()) {
            FParentBlocks.clear();
            FParentBlocksStamp = FStore.ChangeCount();
        }
        const auto it = FParentBlocks.find(source);
        // Cells() lets callers clear the grid without touching the map, so a remembered index
        // counts only if it still leads to a block of this source.
        if (it != FParentBlocks.end() && it->second < FCells.BlockCount() &&
            FCells.BlockSource(it->second) == source) {
            return it->second;
        }
    }
    // AddBlockCell adds to the newest block, so no other block may be started before the loop
    // ends.
    const std::uint32_t block = FCells.AddBlock(source);
    for (TNodeId c = FStore.FirstChild(source); c != kNoNode; c = FStore.NextSibling(c)) {
        FCells.AddBlockCell(FStore.Name(c), FStore.Value(c), c);
    }
    if (shared) {
        FParentBlocks[source] = block;
    }
    return block;
}

void TNodeGrid::RebuildDetails(TNodeId node, int rowIndex) {
    const int row = rowIndex + 1;
    // FFrozen has to be tested first, since IsValid already reads the store.
    if (FFrozen || !FStore.IsValid(node) || rowIndex < 0 || row >= FCells.RowCount()) {
        return;
    }
    TGridCells::TUpdate update(FCells);
    TNodeId source = kNoNode;
    bool shared = false;
    if (FStore.HasChildren(node)) {
        source = node;
    } else if (FStore.Parent(node) != TNodeStore::kRoot) {
        // A childless node at the top level gets no source: its row shows the name alone, and
        // column count and header stay as they are.
        source = FStore.Parent(node);
        shared = true; // every selected scalar of this parent shows the same cells
    }
    if (source != kNoNode) {
        const std::uint32_t children = FStore.ChildCount(source);
        // Has to come before SetRowBlock, which takes only as many cells as the column count
        // allows at that moment. The last row with a source decides the width: sources with 5 and
        // then 2 children set 6 and then 3 columns, and the first row keeps only its first two
        // value cells.
        FCells.SetColCount(static_cast<int>(
            std::min<std::uint32_t>(children, std::numeric_limits<int>::max() - 1) + 1));
    }
    FCells.SetRowName(row, FStore.Name(node));
    if (source != kNoNode) {
        const std::uint32_t block = SourceBlock(source, shared);
        FCells.SetHeaderBlock(block);
        FCells.SetRowBlock(row, block);
    }
}

// --- Painting, clicking, sorting ---

bool TNodeGrid::kgrdNodeDrawCell(int col, int row) {
    TCellData* data = FCells.Object(col, row);
    if (!data || data->Node == kNoNode) {
        return false;
    }
    if (FFrozen) {
        return data->Navigable;
    }
    // kgrdNodeClick relies on this stored flag, so a cell reacts as the button it was last painted
    // as.
    data->Navigable = FStore.IsValid(data->Node) && FStore.HasChildren(data->Node);
    return data->Navigable;
}

bool TNodeGrid::kgrdNodeClick(const std::vector<TGridCell>& anchors) {
    if (FFrozen || anchors.empty()) {
        return false;
    }
    const std::size_t count = anchors.size() < 2 ? 1 : anchors.size();
    std::vector<TNodeId> targets;
    for (std::size_t i = 0; i < count; ++i) {
        const TCellData* data = FCells.Object(anchors[i]);
        if (data && data->Navigable && data->Node != kNoNode && FStore.IsValid(data->Node)) {
            targets.push_back(data->Node);
        }
    }
    // Each pass replaces the selection of the one before, so the last target still valid stays
    // selected.
    for (const TNodeId node : targets) {
        if (!FStore.IsValid(node)) {
            continue; // a handler of an earlier navigation changed the tree
        }
        FStore.ClearSelection();
        FStore.SetSelected(node, true);
    }
    return !targets.empty();
}

int TNodeGrid::kgrdNodeCompareCells(int col1, int row1, int col2, int row2) const {
    // Compares the texts as shown, so "item2" comes before "item10". The store is not read, which
    // lets sorting work while a bracket is open.
    return StrCmpLogicalW(FCells.Text(col1, row1), FCells.Text(col2, row2));
}

void TNodeGrid::SortRows(int col) {
    if (col < 0 || col >= FCells.ColCount()) {
        return;
    }
    // Clicks on columns 2, 2, 3 sort ascending, descending, ascending. A rebuild sets FSortColumn
    // to -1, so the next click is ascending again.
    FSortAscending = col == FSortColumn ? !FSortAscending : true;
    FSortColumn = col;
    FCells.SortRows([&](int a, int b) { return kgrdNodeCompareCells(col, a, col, b); },
                    FSortAscending);
}

// --- Back ---

TGridCell TNodeGrid::LastVisibleCell() const {
    return {FCells.ColCount() - 1, FCells.RowCount() - 1};
}

// For a last cell whose node is c in the path a > b > c, the target is a. `reached` is needed
// beside the result because the root is a valid target too: it means an empty selection.
TNodeId TNodeGrid::BackTarget(bool& reached) const {
    reached = false;
    if (FFrozen) {
        return kNoNode;
    }
    const TGridCell last = LastVisibleCell();
    const TCellData* data = FCells.Object(last.Col, last.Row);
    if (!data || data->Node == kNoNode || !FStore.IsValid(data->Node)) {
        return kNoNode;
    }
    const TNodeId p = FStore.Parent(data->Node);
    if (p == TNodeStore::kRoot) {
        return kNoNode;
    }
    reached = true;
    return FStore.Parent(p);
}

bool TNodeGrid::CanGoBackDetails() const {
    bool reached = false;
    BackTarget(reached);
    return reached;
}

void TNodeGrid::DoBackDetails() {
    bool reached = false;
    // Taken before the selection is cleared, because the tree's change event may rebuild the cells
    // it is read from.
    const TNodeId target = BackTarget(reached);
    if (!reached) {
        return;
    }
    FStore.ClearSelection();
    if (target != TNodeStore::kRoot) {
        FStore.SetSelected(target, true);
    }
}

// --- Tree events ---

void TNodeGrid::vtJSONChange(TNodeId node) {
    // An emptied selection does not rebuild, so the grid keeps its rows; only the count below is
    // refreshed.
    if (node != kNoNode && !FFrozen && FStore.SelectedCount() > 0) {
        RebuildDetails(RowNodes(FStore));
    }
    UpdateSelectedCount();
}

void TNodeGrid::vtJSONFocusChanged(TNodeId node, int column) {
    // Focus in the value column or beyond leaves the grid as it is.
    if (node != kNoNode && !FFrozen && FStore.SelectedCount() > 0 && column < kColumnValue) {
        RebuildDetails(RowNodes(FStore));
        FHost.ForgetChildsParent();
    }
    UpdateSelectedCount();
}

void TNodeGrid::UpdateSelectedCount() {
    FHost.SetStatusText(
        TDetailsHost::kPanelSelected,
        TDetailsHost::FormatCount(FHost.Translate("Selected: %D"), FStore.SelectedCount()));
}

void TNodeGrid::Clear() {
    FCells.Reset();
    // The map holds indexes of blocks that the reset has just dropped.
    FParentBlocks.clear();
    FSortColumn = -1;
    FSortAscending = true;
}

// --- Following the store ---

bool TNodeGrid::StillValid() const {
    // Going through blocks instead of rows checks a shared block once, however many rows show it.
    for (std::uint32_t b = 0; b < FCells.BlockCount(); ++b) {
        const TNodeId source = FCells.BlockSource(b);
        for (std::uint32_t i = 0; i < FCells.BlockSize(b); ++i) {
            const TNodeId node = FCells.BlockObject(b, i).Node;
            // A reused id can be valid and yet belong to another node, so parent and name must
            // match as well. Position and value are not compared, which is why reordered children
            // pass.
            if (!FStore.IsValid(node) || FStore.Parent(node) != source ||
                FStore.Name(node) != FCells.BlockName(b, i)) {
                return false;
            }
        }
    }
    return true;
}

void TNodeGrid::NodeAboutToBeRemoved(TNodeId, std::uint32_t, TNodeId) {
    // Slots of removed nodes are reused, so no cell may keep an id past its node.
    Clear();
}

void TNodeGrid::BeginReset() {
    FFrozen = true;
}

void TNodeGrid::EndReset(unsigned changes) {
    FFrozen = false;
    // StillValid reads the store, so the grid is unfrozen first. Its walk over the blocks comes
    // last, after the two cheap tests.
    if ((changes & TNodeStoreObserver::kStructure) && FCells.HasObjects() && !StillValid()) {
        Clear();
    }
}

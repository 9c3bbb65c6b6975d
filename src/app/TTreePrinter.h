#pragma once

#include <functional>

class QAbstractItemView;
class QHeaderView;
class QModelIndex;
class QPrinter;
class QTreeView;
class TJSONTreeView;

// Prints a tree view as it is shown: the rows on view (expanded parents, hidden rows left out),
// indented by level, each cell drawn by the view's own delegate, with the column header at the
// top of every page. Columns keep the view's widths, shrunk to the page width when wider.
class TTreePrinter {
public:
    // Returns the number of pages printed, or -1 when the printer could not be started.
    static int Print(QTreeView& view, QPrinter& printer);
    // The same for the main tree, whose rows are the nodes on view in one flat list.
    static int Print(TJSONTreeView& view, QPrinter& printer);

private:
    struct TRows {
        const QHeaderView* Header;
        int Indentation;
        int RootShift; // levels of indentation a top-level row gets
        std::function<QModelIndex(const QModelIndex&)> Below;
        std::function<int(const QModelIndex&)> Level;
    };
    static int PrintRows(QAbstractItemView& view, const TRows& rows, QPrinter& printer);
};

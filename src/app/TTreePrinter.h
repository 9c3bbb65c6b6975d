#pragma once

class QPrinter;
class QTreeView;

// Prints a tree view as it is shown: the rows on view (expanded parents, hidden rows left out),
// indented by level, each cell drawn by the view's own delegate, with the column header at the
// top of every page. Columns keep the view's widths, shrunk to the page width when wider.
class TTreePrinter {
public:
    // Returns the number of pages printed, or -1 when the printer could not be started.
    static int Print(QTreeView& view, QPrinter& printer);
};

/*
 * Maps image positions to icons through one table, built on first use, that gives each position a
 * drawing in the resources and, for some, a desktop theme name. Icon() prefers the theme and falls
 * back to the drawing, while OwnIcon() passes the theme by. A new picture needs an enum value, a
 * row in the table and an SVG in the resources under the name in that row.
 */
#include "app/TImageList.h"

#include <QHash>
#include <QString>

namespace {

struct TPicture {
    const char* file;  // below :/icons/
    const char* theme; // desktop theme name, or nullptr
};

// Keyed by position because the numbers have holes: position 3, for one, has no row and so yields
// a null icon. The four type icons have no theme name, so Icon() also gives the program's drawing
// for them.
const QHash<int, TPicture>& Pictures() {
    static const QHash<int, TPicture> pictures{
        {TImageList::imgNew, {"new", "document-new"}},
        {TImageList::imgEditNode, {"edit", nullptr}},
        {TImageList::imgSave, {"save", "document-save"}},
        {TImageList::imgPaste, {"paste", "edit-paste"}},
        {TImageList::imgDelete, {"delete", nullptr}},
        {TImageList::imgBack, {"back", "go-previous"}},
        {TImageList::imgFocus, {"focus", nullptr}},
        {TImageList::imgPrint, {"print", "document-print"}},
        {TImageList::imgPreferences, {"preferences", nullptr}},
        {TImageList::imgHistory, {"history", "document-open-recent"}},
        {TImageList::imgAddChild, {"addchild", nullptr}},
        {TImageList::imgClose, {"close", "application-exit"}},
        {TImageList::imgOpen, {"open", "document-open"}},
        {TImageList::imgAddParent, {"addparent", nullptr}},
        {TImageList::imgExpandAll, {"expandall", nullptr}},
        {TImageList::imgCollapseAll, {"collapseall", nullptr}},
        {TImageList::imgBoolean, {"boolean", nullptr}},
        {TImageList::imgNull, {"null", nullptr}},
        {TImageList::imgString, {"string", nullptr}},
        {TImageList::imgNumber, {"number", nullptr}},
        {TImageList::imgUndo, {"undo", "edit-undo"}},
        {TImageList::imgRedo, {"redo", "edit-redo"}},
    };
    return pictures;
}

// The table holds the bare name: "save" becomes ":/icons/save.svg".
QString OwnPath(const TPicture& picture) {
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(picture.file));
}

} // namespace

QIcon TImageList::Icon(int index) {
    auto it = Pictures().constFind(index);
    if (it == Pictures().cend()) {
        return {};
    }
    QIcon own(OwnPath(*it));
    if (!it->theme) {
        return own;
    }
    // The drawing goes along as the fallback, which Qt returns when the current theme lacks the
    // name.
    return QIcon::fromTheme(QLatin1String(it->theme), own);
}

QIcon TImageList::OwnIcon(int index) {
    auto it = Pictures().constFind(index);
    return it == Pictures().cend() ? QIcon() : QIcon(OwnPath(*it));
}

QIcon TImageList::AppIcon() {
    return QIcon(QStringLiteral(":/icons/app.svg"));
}

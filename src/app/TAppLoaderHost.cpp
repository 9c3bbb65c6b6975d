#include "app/TAppLoaderHost.h"

#include "app/TfrmJSON.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>

#include <string>

namespace {

// The texts the loader and the writer ask for, so that the catalogue holds them.
[[maybe_unused]] const char* const kLoaderTexts[] = {
    QT_TRANSLATE_NOOP("TJSONLoader", "Analyzing..."),
    QT_TRANSLATE_NOOP("TJSONLoader", "Building Treeview..."),
    QT_TRANSLATE_NOOP("TJSONLoader", "Saving Treeview..."),
    QT_TRANSLATE_NOOP("TJSONLoader", "Total: %D"),
    QT_TRANSLATE_NOOP("TJSONLoader", "Total Visible: %D"),
    QT_TRANSLATE_NOOP("TJSONLoader", "Cannot create file \"%s\". %s"),
    QT_TRANSLATE_NOOP("TJSONLoader", "Cannot write file \"%s\". %s"),
};

} // namespace

std::string TAppLoaderHost::Translate(std::string_view english) {
    const std::string key(english);
    return QCoreApplication::translate("TJSONLoader", key.c_str()).toStdString();
}

bool TAppLoaderHost::ClipboardText(std::string& text) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) {
        return false;
    }
    text = data->text().toStdString();
    return true;
}

void TAppLoaderHost::SetStatusText(int panel, std::string_view text) {
    if (panel >= 0 && panel < 3 && FForm.sbPanels[panel]) {
        FForm.sbPanels[panel]->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
}

bool TAppLoaderHost::HasRecentList() {
    // The recent-files list is not part of this program yet; adding a file then does nothing,
    // as it does when the data folder cannot be made.
    return false;
}

void TAppLoaderHost::AddToRecent(const std::string& fileName) {
    (void)fileName;
}

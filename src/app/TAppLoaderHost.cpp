#include "app/TAppLoaderHost.h"

#include "app/TfrmJSON.h"

#include "app/TRecentMenu.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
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
    QT_TRANSLATE_NOOP("TJSONLoader", "Invalid JSON Format"),
    QT_TRANSLATE_NOOP("TJSONLoader", "Not enough memory to load %s"),
    QT_TRANSLATE_NOOP("TJSONLoader", "Cannot open file \"%s\". %s"),
    QT_TRANSLATE_NOOP("TJSONLoader", "Not a regular file"),
    QT_TRANSLATE_NOOP("TJSONLoader", "the clipboard text"),
    // What the parser says went wrong, and where (TJSONParseError).
    QT_TRANSLATE_NOOP("TJSONLoader", "%s at line %d, column %d, byte %d"),
    QT_TRANSLATE_NOOP("TJSONLoader", "the text is empty"),
    QT_TRANSLATE_NOOP("TJSONLoader", "unexpected end of the text"),
    QT_TRANSLATE_NOOP("TJSONLoader", "expected a value"),
    QT_TRANSLATE_NOOP("TJSONLoader", "expected a member name in double quotes or '}'"),
    QT_TRANSLATE_NOOP("TJSONLoader", "expected ':'"),
    QT_TRANSLATE_NOOP("TJSONLoader", "expected ',' or '}'"),
    QT_TRANSLATE_NOOP("TJSONLoader", "expected ',' or ']'"),
    QT_TRANSLATE_NOOP("TJSONLoader", "string without its closing '\"'"),
    QT_TRANSLATE_NOOP("TJSONLoader", "expected four hexadecimal digits after \\u"),
    QT_TRANSLATE_NOOP("TJSONLoader", "expected a digit"),
    QT_TRANSLATE_NOOP("TJSONLoader", "number out of range"),
    QT_TRANSLATE_NOOP("TJSONLoader", "arrays and objects nested too deep"),
    QT_TRANSLATE_NOOP("TJSONLoader", "value too large"),
    QT_TRANSLATE_NOOP("TJSONLoader", "expected an object at the top level"),
    QT_TRANSLATE_NOOP("TJSONLoader", "not enough memory"),
};

} // namespace

std::string TAppLoaderHost::Translate(std::string_view english) {
    const std::string key(english);
    return QCoreApplication::translate("TJSONLoader", key.c_str()).toStdString();
}

bool TAppLoaderHost::ClipboardText(std::string& text) {
    if (FText) {
        text = *FText;
        return true;
    }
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
    // Without the data folder there is no list, and adding a file does nothing.
    return FForm.FRecentMenu != nullptr;
}

void TAppLoaderHost::AddToRecent(const std::string& fileName) {
    if (!FForm.FRecentMenu) {
        return;
    }
    // A relative path (from the command line) is listed as the file it named, so that the
    // entry still opens it from another working folder.
    const QString path = QString::fromStdString(fileName);
    FForm.FRecentMenu->AddFilename(QFileInfo(path).absoluteFilePath());
}

/*
 * Keeps settings in a TSettingsDocument between one XML load and one XML save. SetFileName parses
 * the file and notes a failure in FLoadFailed; Flush reads that flag to decide whether the old
 * file must be copied aside before it is replaced. The typed readers and writers in between
 * convert keys and values between QString and std::string and touch memory only. FFlushed links
 * Flush and the destructor, and only SetFileName resets it, so values written after a Flush reach
 * the file only through another Flush.
 */
#include "app/TXMLAppStorage.h"

#include "messages/TErrorLog.h"
#include "prefs/TSettingsValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <stdexcept>
#include <vector>

namespace {

// LogError takes an exception, so the message is wrapped in one that is never thrown.
void Log(const QString& message) {
    const std::runtime_error error(message.toStdString());
    LogError(&error);
}

std::string Key(const QString& key) {
    return key.toStdString();
}

// Also true for empty text. Only these four characters count as blank, so a non-breaking space is
// content.
bool Blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

void WriteElement(QXmlStreamWriter& xml, const TSettingsElement& element) {
    xml.writeStartElement(QString::fromStdString(element.Name));
    for (const auto& [name, value] : element.Attributes) {
        xml.writeAttribute(QString::fromStdString(name), QString::fromStdString(value));
    }
    // Text goes out before the children. Parse joins the pieces around child elements, so "a", a
    // child, then "c" comes back as "ac" followed by the child.
    if (!element.Text.empty()) {
        xml.writeCharacters(QString::fromStdString(element.Text));
    }
    for (const auto& child : element.Children) {
        WriteElement(xml, *child);
    }
    xml.writeEndElement();
}

} // namespace

TXMLAppStorage::~TXMLAppStorage() {
    if (!FFlushed) {
        Flush();
    }
}

void TXMLAppStorage::SetFileName(const QString& fileName) {
    FFileName = fileName;
    // Values held for an earlier file name are dropped here; call Flush first to keep them.
    FDocument.Clear();
    FLoadFailed = false;
    FFlushed = false;
    QFile file(fileName);
    if (!file.exists()) {
        return;
    }
    QString error;
    // Checked before opening, so an oversized file is never read into memory. Exactly 67,108,864
    // bytes is still accepted.
    if (file.size() > kMaxFileSize) {
        error = QStringLiteral("the file is larger than %1 bytes").arg(kMaxFileSize);
    } else if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else if (Parse(file.readAll(), FDocument, &error)) {
        return;
    }
    FLoadFailed = true;
    Log(QStringLiteral("Settings file \"%1\" read as empty: %2").arg(fileName, error));
}

bool TXMLAppStorage::Parse(const QByteArray& data, TSettingsDocument& document, QString* error) {
    document.Clear();
    QXmlStreamReader xml(data);
    // Names keep any prefix as written, and an undeclared prefix is no error.
    xml.setNamespaceProcessing(false);
    // The path from the root to the current element. A sibling is added only after the previous
    // one is popped, so these pointers stay valid while in use.
    std::vector<TSettingsElement*> open;
    bool rootSeen = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const std::string name = xml.qualifiedName().toString().toStdString();
            TSettingsElement* element = nullptr;
            if (open.empty()) {
                if (rootSeen || name != TSettingsDocument::kRootName) {
                    // The raised error makes atEnd() true, so leaving the switch also ends the
                    // loop.
                    xml.raiseError(QStringLiteral("the root element is not Configuration"));
                    break;
                }
                rootSeen = true;
                element = &document.Root();
            } else {
                element = &open.back()->AddChild(name);
            }
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                element->Attributes.emplace_back(attribute.qualifiedName().toString().toStdString(),
                                                 attribute.value().toString().toStdString());
            }
            open.push_back(element);
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.empty()) {
                // Appended, because the reader may deliver one text in several pieces.
                open.back()->Text += xml.text().toString().toStdString();
            }
            break;
        case QXmlStreamReader::EndElement:
            // The indentation between child elements is no value.
            if (!open.back()->Children.empty() && Blank(open.back()->Text)) {
                // An element without children keeps blank text: a value of one space survives,
                // while the line breaks around child elements go.
                open.back()->Text.clear();
            }
            open.pop_back();
            break;
        default:
            break;
        }
    }
    if (!xml.hasError() && !rootSeen) {
        xml.raiseError(QStringLiteral("no Configuration element"));
    }
    if (xml.hasError()) {
        if (error) {
            *error = QStringLiteral("%1 (line %2, column %3)")
                         .arg(xml.errorString())
                         .arg(xml.lineNumber())
                         .arg(xml.columnNumber());
        }
        // Elements read before the error are already in the document; the caller must not see half
        // a file.
        document.Clear();
        return false;
    }
    return true;
}

QByteArray TXMLAppStorage::Serialise(const TSettingsDocument& document) {
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    WriteElement(xml, document.Root());
    xml.writeEndDocument();
    return data;
}

bool TXMLAppStorage::Flush() {
    // Set before the outcome is known, so the destructor does not retry a failed Flush.
    FFlushed = true;
    if (FFileName.isEmpty()) {
        return true;
    }
    const QFileInfo info(FFileName);
    // A file without write permission is the user's way to keep it as it is (also for a
    // user, such as root, whom the permission would not stop).
    constexpr QFile::Permissions kWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.exists() && (!info.isWritable() || !(info.permissions() & kWrite))) {
        return true;
    }
    if (!QDir().mkpath(info.absolutePath())) {
        Log(QStringLiteral("Settings not saved: cannot create the folder \"%1\"")
                .arg(info.absolutePath()));
        return false;
    }
    if (FLoadFailed && info.exists()) {
        const QString backup = FFileName + QStringLiteral(".bak");
        // QFile::copy does not overwrite, so an earlier backup has to go first.
        QFile::remove(backup);
        if (!QFile::copy(FFileName, backup)) {
            Log(QStringLiteral("Settings not saved: cannot keep the unreadable \"%1\" as \"%2\"")
                    .arg(FFileName, backup));
            return false;
        }
    }
    QSaveFile file(FFileName);
    const QByteArray data = Serialise(FDocument);
    // The old file is replaced only by commit(); after a failed open or short write the temporary
    // file is discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        Log(QStringLiteral("Settings not saved to \"%1\": %2").arg(FFileName, file.errorString()));
        return false;
    }
    return true;
}

std::optional<QString> TXMLAppStorage::Read(const QString& key) const {
    const std::optional<std::string> value = FDocument.Read(Key(key));
    if (!value) {
        return std::nullopt;
    }
    return QString::fromStdString(*value);
}

QString TXMLAppStorage::ReadString(const QString& key, const QString& fallback) const {
    return Read(key).value_or(fallback);
}

int TXMLAppStorage::ReadInteger(const QString& key, int fallback) const {
    const std::optional<std::string> value = FDocument.Read(Key(key));
    return value ? TSettingsValue::ReadInt(*value).value_or(fallback) : fallback;
}

bool TXMLAppStorage::ReadBoolean(const QString& key, bool fallback) const {
    const std::optional<std::string> value = FDocument.Read(Key(key));
    // The fallback covers a missing key only; for a present value ReadBool alone decides.
    return value ? TSettingsValue::ReadBool(*value) : fallback;
}

void TXMLAppStorage::WriteString(const QString& key, const QString& value) {
    FDocument.Write(Key(key), value.toStdString());
}

void TXMLAppStorage::WriteInteger(const QString& key, int value) {
    // ReadInteger parses this text with TSettingsValue::ReadInt, so the two forms must stay in
    // step.
    FDocument.Write(Key(key), TSettingsValue::IntText(value));
}

void TXMLAppStorage::WriteBoolean(const QString& key, bool value) {
    FDocument.Write(Key(key), TSettingsValue::BoolText(value));
}

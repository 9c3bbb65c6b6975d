#pragma once

#include "prefs/TSettingsDocument.h"

#include <QString>

#include <optional>

class QByteArray;

// The settings store XMLAppSaver1: the document of "Settings.xml" held in memory, read when the
// file name is set and written back once, when the store is destroyed (or Flush() is called).
// Every read and write in between goes to memory. Keys are paths of names separated by "\"
// (see TSettingsKey); values are texts, integers in decimal and Booleans as "TRUE"/"FALSE".
//
// A missing file gives an empty document. A file that is not well-formed XML with the root
// "Configuration" (empty, truncated, binary, or larger than kMaxFileSize) also reads as an
// empty document and is logged; when the store is written, that file is first kept beside it as
// "Settings.xml.bak", so nothing of it is lost. Writing goes through a temporary file and a
// rename, creating missing folders first; a failure is logged and leaves the old file. A file
// marked read-only is not written.
//
// User-interface thread only.
class TXMLAppStorage {
public:
    static constexpr qint64 kMaxFileSize = qint64{64} * 1024 * 1024;

    TXMLAppStorage() = default;
    ~TXMLAppStorage();
    TXMLAppStorage(const TXMLAppStorage&) = delete;
    TXMLAppStorage& operator=(const TXMLAppStorage&) = delete;

    // Points the store at `fileName` and loads it at once.
    void SetFileName(const QString& fileName);
    QString FileName() const { return FFileName; }
    // True when the file existed but could not be read as a settings document.
    bool LoadFailed() const { return FLoadFailed; }

    TSettingsDocument& Document() { return FDocument; }

    std::optional<QString> Read(const QString& key) const;
    QString ReadString(const QString& key, const QString& fallback) const;
    // A value that is not an integer also gives the fallback.
    int ReadInteger(const QString& key, int fallback) const;
    bool ReadBoolean(const QString& key, bool fallback) const;
    void WriteString(const QString& key, const QString& value);
    void WriteInteger(const QString& key, int value);
    void WriteBoolean(const QString& key, bool value);

    // Writes the document to the file now (the destructor does it once at the end). False on
    // failure, which is logged; true also when there is nothing to write (no file name, or
    // a read-only file).
    bool Flush();
    // Written once: after a Flush the destructor does not write again.
    bool Flushed() const { return FFlushed; }

    // The XML form of a document and back. Parse gives false (and an empty document, and the
    // reason in `error`) for anything that is not a well-formed "Configuration" document.
    static bool Parse(const QByteArray& data, TSettingsDocument& document, QString* error);
    static QByteArray Serialise(const TSettingsDocument& document);

private:
    QString FFileName;
    TSettingsDocument FDocument;
    bool FLoadFailed = false;
    bool FFlushed = false;
};

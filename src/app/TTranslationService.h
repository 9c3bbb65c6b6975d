#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTranslator>

// The program's translation lookup. Every user-visible text is looked up by its English wording
// (tr() / QCoreApplication::translate) in the catalogue of the chosen language. Selecting a
// language installs its catalogue, and Qt then sends QEvent::LanguageChange to every window,
// which retranslates itself.
class TTranslationService {
public:
    // The language codes that have a catalogue, in the order the preferences offer them.
    static QStringList Languages();

    // Installs the catalogue of `code` ("en" or "lt") together with Qt's own texts for it.
    // An unknown code or a catalogue that cannot be loaded changes nothing and gives false.
    static bool SelectLanguage(const QString& code);

    // The code of the language in use; empty before the first SelectLanguage.
    static QString CurrentLanguage();

    // Removes the installed catalogues (used when the application object goes away).
    static void Reset();

private:
    static QPointer<QTranslator>& Own();
    static QPointer<QTranslator>& Qt();
    static QString& Current();
};

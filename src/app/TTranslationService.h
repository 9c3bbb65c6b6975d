#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTranslator>

class QWidget;

// The program's translation lookup. Every user-visible text is looked up by its English wording
// (tr() / QCoreApplication::translate) in the catalogue of the chosen language. Selecting a
// language installs its catalogue: every text looked up from then on comes in that language.
// The windows that exist keep their texts until RetranslateWindows(): the language change Qt
// would send them at once is held back, so that a language chosen in the preferences and then
// closed without Apply changes messages and status texts but not the open windows.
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

    // Sends every top-level window (and through it all its children) a language change, so
    // each puts its texts into the current language.
    static void RetranslateWindows();
    // The same for one window.
    static void RetranslateWindow(QWidget& window);

private:
    static void InstallGate();
    static QPointer<QTranslator>& Own();
    static QPointer<QTranslator>& Qt();
    static QString& Current();
};

#include "app/TTranslationService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QWidget>

namespace {

// Holds back the language changes Qt sends to windows and widgets when a catalogue is
// installed; RetranslateWindows lets its own through.
class TLanguageGate : public QObject {
public:
    using QObject::QObject;
    bool Open = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::LanguageChange && !Open &&
               watched != QCoreApplication::instance();
    }
};

QPointer<TLanguageGate>& Gate() {
    static QPointer<TLanguageGate> gate;
    return gate;
}

} // namespace

QStringList TTranslationService::Languages() {
    return {QStringLiteral("en"), QStringLiteral("lt")};
}

QPointer<QTranslator>& TTranslationService::Own() {
    static QPointer<QTranslator> translator;
    return translator;
}

QPointer<QTranslator>& TTranslationService::Qt() {
    static QPointer<QTranslator> translator;
    return translator;
}

QString& TTranslationService::Current() {
    static QString code;
    return code;
}

bool TTranslationService::SelectLanguage(const QString& code) {
    if (!Languages().contains(code) || !QCoreApplication::instance()) {
        return false;
    }
    InstallGate();
    auto* own = new QTranslator(QCoreApplication::instance());
    if (!own->load(QStringLiteral(":/i18n/halvoren-json_%1.qm").arg(code))) {
        delete own;
        return false;
    }
    // Qt's own dialogs (file dialogs, print dialogs, standard buttons) follow the language too
    // where the system has Qt's catalogue for it; English needs none.
    QTranslator* qt = nullptr;
    if (code != QStringLiteral("en")) {
        qt = new QTranslator(QCoreApplication::instance());
        if (!qt->load(QStringLiteral("qt_") + code,
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete qt;
            qt = nullptr;
        }
    }
    Reset();
    if (qt) {
        QCoreApplication::installTranslator(qt);
        Qt() = qt;
    }
    // Installed last so that it is asked first.
    QCoreApplication::installTranslator(own);
    Own() = own;
    Current() = code;
    return true;
}

QString TTranslationService::CurrentLanguage() {
    return Current();
}

void TTranslationService::Reset() {
    // The translators are children of the application object, so after it has gone the
    // guarded pointers are already null.
    for (QPointer<QTranslator>* slot : {&Own(), &Qt()}) {
        if (QTranslator* translator = slot->data()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        *slot = nullptr;
    }
    Current().clear();
}

void TTranslationService::InstallGate() {
    if (!Gate()) {
        auto* gate = new TLanguageGate(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(gate);
        Gate() = gate;
    }
}

void TTranslationService::RetranslateWindows() {
    // Changes posted for windows that have no native window yet are already held back; these
    // go out now, to every window, each of which hands them to its children.
    InstallGate();
    Gate()->Open = true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &change);
    }
    Gate()->Open = false;
}

void TTranslationService::RetranslateWindow(QWidget& window) {
    InstallGate();
    Gate()->Open = true;
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&window, &change);
    Gate()->Open = false;
}

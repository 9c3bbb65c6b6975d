#include "app/TTranslationService.h"

#include <QCoreApplication>
#include <QLibraryInfo>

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

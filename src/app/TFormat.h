#pragma once

#include <QString>
#include <QStringList>

// Fills a translated pattern in the notation the catalogue's texts use: "%D"/"%d" take the next
// argument as a decimal number, "%S"/"%s" as text, "%N:D" and "%N:S" take argument N, "%%" is a
// per-cent sign. A directive without an argument is left as it stands. Patterns keep their
// original form as translation keys ("Total: %D"), so both catalogues share one notation.
class TFormat {
public:
    static QString Format(const QString& pattern, const QStringList& arguments);
    static QString Format(const QString& pattern, long long number);
    static QString Format(const QString& pattern, const QString& text);
};

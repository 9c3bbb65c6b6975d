/*
 * Expands the directives of a pattern in one pass from left to right, with `next` holding the
 * argument a directive without an index takes. Inserted text is not scanned again, so a "%" within
 * an argument stays as it is. The two short overloads wrap their value in a list of one.
 */
#include "app/TFormat.h"

QString TFormat::Format(const QString& pattern, const QStringList& arguments) {
    QString result;
    result.reserve(pattern.size() + 16);
    int next = 0;
    const int size = int(pattern.size());
    for (int i = 0; i < size; ++i) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%') || i + 1 >= size) {
            result += c;
            continue;
        }
        if (pattern[i + 1] == QLatin1Char('%')) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        // Optional "N:" argument index.
        int j = i + 1;
        // Indexes count from 0: "%1:S of %0:S" with "3" and "7" gives "7 of 3".
        int index = -1;
        int k = j;
        while (k < size && pattern[k].isDigit()) {
            ++k;
        }
        // Digits count only when a colon follows. In "%5d" `j` stays on the 5, which is no
        // directive, so the text is copied unchanged.
        if (k > j && k < size && pattern[k] == QLatin1Char(':')) {
            index = pattern.mid(j, k - j).toInt();
            j = k + 1;
        }
        // Reached by a pattern ending in "%1:"; the "%" is copied here and the rest as plain
        // characters.
        if (j >= size) {
            result += c;
            continue;
        }
        const QChar kind = pattern[j].toUpper();
        if (kind != QLatin1Char('D') && kind != QLatin1Char('S')) {
            result += c;
            continue;
        }
        const int argument = index >= 0 ? index : next;
        if (argument >= arguments.size()) {
            result += pattern.mid(i, j - i + 1);
        } else {
            result += arguments[argument];
        }
        // An indexed directive moves the sequence too: after "%1:S" a plain "%S" takes argument 2.
        next = argument + 1;
        i = j;
    }
    return result;
}

QString TFormat::Format(const QString& pattern, long long number) {
    return Format(pattern, QStringList{QString::number(number)});
}

QString TFormat::Format(const QString& pattern, const QString& text) {
    return Format(pattern, QStringList{text});
}

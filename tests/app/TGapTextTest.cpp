/*
 * Checks the gap text against a QString as its model: both get the same random replacements, and
 * after each one the size, the whole text and a few random pieces must agree. A short fixed case
 * then covers assign() and edits at both ends.
 */
#include "app/TGapText.h"

#include <QTest>

#include <random>

class TGapTextTest : public QObject {
    Q_OBJECT

private slots:
    // Every read after every change agrees with a plain QString changed the same way: edits
    // at the gap, before and after it, removals across it, and growth beyond its room.
    void readsAsThePlainTextAfterEveryChange() {
        // A fixed seed repeats the same edits on each run, so a reported step can be reached
        // again.
        std::mt19937 random(20261225);
        QString plain = QStringLiteral("the quick brown fox");
        TGapText gapped(plain);
        const auto check = [&](int step) {
            QVERIFY2(gapped.size() == plain.size(), qPrintable(QString::number(step)));
            QVERIFY2(gapped.toString() == plain, qPrintable(QString::number(step)));
            for (int i = 0; i < 5; ++i) {
                const qsizetype position =
                    std::uniform_int_distribution<qsizetype>(0, plain.size() + 2)(random);
                const qsizetype count = std::uniform_int_distribution<qsizetype>(-1, 40)(random);
                QVERIFY2(
                    gapped.mid(position, count) == plain.mid(position, count),
                    qPrintable(
                        QStringLiteral("step %1, mid(%2, %3)").arg(step).arg(position).arg(count)));
                if (position < plain.size()) {
                    QCOMPARE(gapped.at(position), plain.at(position));
                }
            }
        };
        check(-1);
        for (int step = 0; step < 3000; ++step) {
            const qsizetype position =
                std::uniform_int_distribution<qsizetype>(0, plain.size())(random);
            // Capped by what is left after the position, so a removal never runs past the text.
            const qsizetype count = std::uniform_int_distribution<qsizetype>(
                0, std::min<qsizetype>(plain.size() - position, step % 50 == 0 ? 400 : 4))(random);
            // Mostly a key or two, now and then a long paste.
            const int length = step % 97 == 0 ? 3000 : static_cast<int>(random() % 3);
            QString with(length, QChar(u'a' + static_cast<char16_t>(step % 26)));
            plain.replace(position, count, with);
            gapped.replace(position, count, with);
            check(step);
            // A failed check returns only from the lambda, so the loop has to stop itself.
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        gapped.assign(QStringLiteral("fresh"));
        QCOMPARE(gapped.toString(), QStringLiteral("fresh"));
        // Position 5 is the end of "fresh", so this appends; the next call removes the "f".
        gapped.replace(5, 0, QStringLiteral("!"));
        gapped.replace(0, 1, QString());
        QCOMPARE(gapped.toString(), QStringLiteral("resh!"));
    }
};

QTEST_MAIN(TGapTextTest)
#include "TGapTextTest.moc"

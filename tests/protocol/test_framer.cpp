#include "protocol/lineframer.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList drain(LineFramer& f) {
    QStringList lines;
    QString line;
    while (f.next(line)) {
        lines << line;
    }
    return lines;
}

}  // namespace

TEST(LineFramer, SplitsChunksIntoLinesAndKeepsTheUnfinishedRest) {
    LineFramer f;
    f.append(QStringLiteral("ab\ncd"));
    EXPECT_EQ(drain(f), QStringList{QStringLiteral("ab")});
    EXPECT_EQ(f.pendingLength(), 2);
    f.append(QStringLiteral("e\n\nf\r\n"));
    // A carriage return is part of the line; an empty line is still a line.
    EXPECT_EQ(drain(f), (QStringList{QStringLiteral("cde"), QString(), QStringLiteral("f\r")}));
    EXPECT_EQ(f.pendingLength(), 0);
}

TEST(LineFramer, AppendWhileDrainingKeepsOrderAndLosesNothing) {
    LineFramer f;
    f.append(QStringLiteral("1\n2\n"));
    QString line;
    ASSERT_TRUE(f.next(line));
    EXPECT_EQ(line, QStringLiteral("1"));
    f.append(QStringLiteral("3\n"));  // arrives while line 2 is still buffered
    EXPECT_EQ(drain(f), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
}

TEST(LineFramer, DropsOverlongLinesWholeAndRecoversAtTheNextLineFeed) {
    LineFramer f(8);
    // An unfinished line beyond the bound is thrown away at once, so memory stays bounded ...
    f.append(QStringLiteral("ok\n") + QString(20, QLatin1Char('x')));
    EXPECT_LE(f.pendingLength(), 8);
    // ... and so is its continuation, up to and including its line feed.
    f.append(QString(50, QLatin1Char('y')));
    EXPECT_LE(f.pendingLength(), 8);
    f.append(QStringLiteral("yy\nnext\n"));
    EXPECT_EQ(drain(f), (QStringList{QStringLiteral("ok"), QStringLiteral("next")}));
    // A complete overlong line inside one chunk is dropped too; its neighbours survive.
    f.append(QStringLiteral("a\n") + QString(9, QLatin1Char('z')) + QStringLiteral("\nb\n"));
    EXPECT_EQ(drain(f), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(f.droppedLines(), 2);
    // Exactly at the bound is still a line.
    f.append(QString(8, QLatin1Char('k')) + QLatin1Char('\n'));
    EXPECT_EQ(drain(f), QStringList{QString(8, QLatin1Char('k'))});
}

// A burst of several megabytes in one read must not leave its room held for the rest of the
// session: only the unfinished tail stays.
TEST(LineFramer, LetsGoOfABurstsRoomOnceItIsTaken) {
    LineFramer f;
    const QString line = QStringLiteral("*Raum#G#anna#") + QString(110, QLatin1Char('x')) + '\n';
    f.append(line.repeated(20000) + QStringLiteral("halb"));
    EXPECT_EQ(drain(f).size(), 20000);
    EXPECT_EQ(f.pendingLength(), 4);
    EXPECT_LT(f.heldRoom(), 64 * 1024);
    f.append(QStringLiteral("e Zeile\n"));
    EXPECT_EQ(drain(f), QStringList{QStringLiteral("halbe Zeile")});
}

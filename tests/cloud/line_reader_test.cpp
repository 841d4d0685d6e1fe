#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

#include "cloud/line_reader.h"
#include "cloud/sync_reply.h"
#include "support/qt_printers.h"

namespace {

QStringList read_in_pieces(const QByteArray& reply, qsizetype piece) {
    QStringList lines;
    line_reader reader([&lines](const QString& line) {
        lines.append(line);
        return true;
    });
    for (qsizetype at = 0; at < reply.size(); at += piece) {
        EXPECT_TRUE(reader.feed(reply.constData() + at, std::min(piece, reply.size() - at)));
    }
    EXPECT_TRUE(reader.finish());
    return lines;
}

// However the reply is cut into pieces (inside a CR LF pair, inside a Cyrillic letter), its lines are
// those of the whole reply.
TEST(LineReader, LinesDoNotDependOnWhereThePiecesEnd) {
    const QByteArray replies[] = {
        "",
        "empty",
        "id;name;dt_edit\r\n17;Чай<.,> чёрный;2024-03-05 09:07:02\r\n18;Кофе;s2",
        "id;dt_edit\r\n1;s1\r\n",
        "h;\r\n\r\n  \r\nx;y\r\n\r\n",
        "lf\nonly\ncr\ronly\r\rmixed\r\n\n",
    };
    for (const QByteArray& reply : replies) {
        const QStringList whole = reply_lines(QString::fromUtf8(reply));
        for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(5), reply.size() + 1}) {
            SCOPED_TRACE(reply.toStdString() + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(read_in_pieces(reply, piece), whole);
        }
    }
}

TEST(LineReader, ARefusedLineEndsTheReading) {
    QStringList taken;
    line_reader reader([&taken](const QString& line) {
        taken.append(line);
        return line != "bad";
    });
    EXPECT_TRUE(reader.feed("good\r\nba", 8));
    EXPECT_FALSE(reader.feed("d\r\nlater\r\n", 11));
    EXPECT_FALSE(reader.feed("more\r\n", 6));
    EXPECT_FALSE(reader.finish());
    EXPECT_EQ(taken, QStringList({"good", "bad"}));
}

}  // namespace

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QByteArray>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "cloud/line_reader.h"
#include "cloud/sync_reply.h"
#include "support/qt_printers.h"

namespace {

const QByteArray kReplies[] = {
    "",
    "empty",
    "id;name;dt_edit\r\n17;Чай<.,> чёрный;2024-03-05 09:07:02\r\n18;Кофе;s2",
    "id;dt_edit\r\n1;s1\r\n",
    "h;\r\n\r\n  \r\nx;y\r\n\r\n",
    "lf\nonly\ncr\ronly\r\rmixed\r\n\n",
};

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
    for (const QByteArray& reply : kReplies) {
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

// Past the lines handed over, lines are still counted, however they end.
TEST(LineReader, LinesPastTheHandedOnesAreOnlyCounted) {
    for (const QByteArray& reply : kReplies) {
        const QStringList whole = reply_lines(QString::fromUtf8(reply));
        for (const qint64 handed : {0, 1, 2}) {
            SCOPED_TRACE(reply.toStdString() + " handing " + std::to_string(handed));
            QStringList taken;
            line_reader reader(
                [&taken](const QString& line) {
                    taken.append(line);
                    return true;
                },
                handed);
            for (qsizetype at = 0; at < reply.size(); at += 2) {
                ASSERT_TRUE(reader.feed(reply.constData() + at, std::min(qsizetype(2), reply.size() - at)));
            }
            ASSERT_TRUE(reader.finish());
            EXPECT_EQ(reader.lines(), whole.size());
            EXPECT_EQ(taken, whole.mid(0, handed));
        }
    }
}

// A reply stored in pieces reads back as the lines of the whole reply; its first line and the count
// are known before it is read.
TEST(ReplySpool, ReadsBackTheLinesOfTheReply) {
    for (const QByteArray& reply : kReplies) {
        SCOPED_TRACE(reply.toStdString());
        const QStringList whole = reply_lines(QString::fromUtf8(reply));
        reply_spool spool;
        ASSERT_TRUE(spool.open()) << spool.error().toStdString();
        for (qsizetype at = 0; at < reply.size(); at += 3) {
            ASSERT_TRUE(spool.write(reply.constData() + at, std::min(qsizetype(3), reply.size() - at)));
        }
        ASSERT_TRUE(spool.finish());
        EXPECT_EQ(spool.lines(), whole.size());
        EXPECT_EQ(spool.first_line(), whole.value(0));
        QStringList read;
        EXPECT_EQ(spool.read_lines([&read](const QString& line) {
            read.append(line);
            return true;
        }),
                  reply_spool::read_end::complete);
        EXPECT_EQ(read, whole);
    }
}

TEST(ReplySpool, ARefusedLineEndsTheReading) {
    reply_spool spool;
    ASSERT_TRUE(spool.open());
    const QByteArray reply = "good\r\nbad\r\nlater";
    ASSERT_TRUE(spool.write(reply.constData(), reply.size()));
    ASSERT_TRUE(spool.finish());
    QStringList taken;
    EXPECT_EQ(spool.read_lines([&taken](const QString& line) {
        taken.append(line);
        return line != "bad";
    }),
              reply_spool::read_end::refused);
    EXPECT_EQ(taken, QStringList({"good", "bad"}));
}

// The disk fills up while the reply arrives: the piece that does not fit is refused, with the reason.
// The file size limit stands in for a full disk in a process of its own.
TEST(ReplySpoolDeathTest, APieceThatDoesNotFitIsRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto fill_up = [] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        reply_spool spool;
        if (!spool.open()) {
            return 2;
        }
        const QByteArray piece(16 * 1024, 'x');
        for (int i = 0; i < 8; ++i) {
            if (!spool.write(piece.constData(), piece.size())) {
                std::fprintf(stderr, "%s\n", spool.error().toUtf8().constData());
                return i == 4 ? 0 : 3;
            }
        }
        return 1;
    };
    EXPECT_EXIT(std::_Exit(fill_up()), ::testing::ExitedWithCode(0),
                "не удалось записать ответ во временный файл в /.*: ");
}

}  // namespace

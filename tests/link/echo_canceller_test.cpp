#include "fixtures/hex.h"
#include "link/line/echo_canceller.h"
#include "protocol/hex_text.h"

#include <QtTest>

namespace {

using tirno::EchoCanceller;

QString hex(const std::vector<std::uint8_t>& bytes) {
    return QString::fromStdString(tirno::toHexText(bytes));
}

} // namespace

// Frames from the instrument documentation: the poll to 255, CLEAR to 255, and the start of
// a poll reply.
class EchoCancellerTest : public QObject {
    Q_OBJECT
private slots:
    void onlyTheInstrumentsBytesPass_data() {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("arrivals");
        QTest::addColumn<QString>("received");
        QTest::addColumn<int>("echoes");

        const QString poll = QStringLiteral("FF 03 00 14 00 32 91 C5");
        const QString clear = QStringLiteral("FF 06 00 0A 00 0B FD D1");
        const QString reply = QStringLiteral("FF 03 64 00 00 30 39");
        QTest::newRow("the echo, then the reply")
            << QStringList{poll} << QStringList{poll + ' ' + reply} << reply << 1;
        QTest::newRow("an echo in pieces")
            << QStringList{poll} << QStringList{"FF 03 00", "14 00 32 91", "C5 " + reply} << reply
            << 1;
        QTest::newRow("no echo: the held bytes that matched are the reply's")
            << QStringList{poll} << QStringList{"FF 03", "64 00 00 30 39"} << reply << 0;
        QTest::newRow("two frames sent, both echoed, the write's answer kept")
            << QStringList{poll, clear} << QStringList{poll + ' ' + clear + ' ' + clear} << clear
            << 2;
        QTest::newRow("after a mismatch nothing more is taken for an echo")
            << QStringList{poll, clear} << QStringList{reply + ' ' + clear} << reply + ' ' + clear
            << 0;
    }
    void onlyTheInstrumentsBytesPass() {
        QFETCH(QStringList, sent);
        QFETCH(QStringList, arrivals);
        EchoCanceller canceller;
        for (const QString& frame : sent) {
            canceller.expect(fromHex(frame.toStdString()));
        }
        std::vector<std::uint8_t> received;
        std::vector<std::vector<std::uint8_t>> echoes;
        for (const QString& arrival : arrivals) {
            const auto kept = canceller.filter(fromHex(arrival.toStdString()), echoes);
            received.insert(received.end(), kept.begin(), kept.end());
        }
        QTEST(hex(received), "received");
        QTEST(static_cast<int>(echoes.size()), "echoes");
    }

    // At the bound, bytes already held against the oldest expected frame stay matched
    // against it: no byte of the instrument's is lost.
    void bytesHeldAtTheBoundAreNotLost() {
        EchoCanceller canceller;
        const auto poll = fromHex("FF 03 00 14 00 32 91 C5");
        for (int i = 0; i < 16; ++i) {
            canceller.expect(poll);
        }
        std::vector<std::vector<std::uint8_t>> echoes;
        auto received = canceller.filter(fromHex("FF 03"), echoes);
        canceller.expect(poll);
        const auto rest = canceller.filter(fromHex("64 00 00 30 39"), echoes);
        received.insert(received.end(), rest.begin(), rest.end());
        QCOMPARE(hex(received), QStringLiteral("FF 03 64 00 00 30 39"));
        QVERIFY(echoes.empty());
    }

    // An instrument that never answers leaves every poll's echo expected; only the newest
    // are kept, so a long silence costs no memory: of a hundred echoes arriving afterwards,
    // exactly the expected ones are dropped and the rest handed on.
    void expectationsStayBounded() {
        EchoCanceller canceller;
        const auto poll = fromHex("FF 03 00 14 00 32 91 C5");
        for (int i = 0; i < 100000; ++i) {
            canceller.expect(poll);
        }
        std::vector<std::vector<std::uint8_t>> echoes;
        std::vector<std::uint8_t> all;
        for (int i = 0; i < 100; ++i) {
            all.insert(all.end(), poll.begin(), poll.end());
        }
        const auto kept = canceller.filter(all, echoes);
        QCOMPARE(echoes.size(), EchoCanceller::MostExpected);
        QCOMPARE(kept.size(), (100 - EchoCanceller::MostExpected) * poll.size());
    }
};

QTEST_GUILESS_MAIN(EchoCancellerTest)
#include "echo_canceller_test.moc"

// The panel polls libmodbus across a pseudo-terminal cable: libmodbus accepts its requests,
// and what libmodbus serves from its registers shows up on the panel as the instrument's
// readings, settings and correction values.

#include "instrument_registers.h"
#include "libmodbus_bench.h"

#include <QtTest>
#include <array>

namespace tirno::testing {
namespace {

namespace reg = registers;

struct Pair {
    std::uint16_t high;
    std::uint16_t low;
};

struct LiveReadingCase {
    const char* name;
    Pair display, adToto, adGain, adOfft, linearCorrection;
    std::uint16_t frequ, mode;
    // Text1, Text2, Text3, Text4, Text18, Text9, Text10.
    std::array<const char*, 7> texts;
    QStringList tickedFlags;
};

// Each case: the register pairs (high word, low word) of the display value, AD_TOTO, AD_GAIN,
// AD_OFFT and the linear-correction value; frequ; mode; the texts; the flag boxes ticked.
const std::vector<LiveReadingCase>& liveReadingCases() {
    static const std::vector<LiveReadingCase> cases = {
        {"positive tenths, largest unsigned, one flag",
         {0x0000, 0x3039},
         {0xFFFF, 0xFFFF},
         {0x0001, 0x0002},
         {0x0000, 0x0000},
         {0xFFFF, 0xFFF6},
         5000,
         0x0020,
         {"1234.5", "4294967295", "65538", "0", "-1.0", "5000", "32"},
         {"Check6"}},
        {"one above the sign bound, every flag",
         {0x0100, 0x0001},
         {0x0100, 0x0001},
         {0x8000, 0x0000},
         {0x0000, 0x88B8},
         {0x0100, 0x0000},
         65535,
         0x00FF,
         {"-427819007.9", "16777217", "2147483648", "35000", "1677721.6", "65535", "255"},
         {"Check1", "Check2", "Check3", "Check4", "Check5", "Check6", "Check7", "Check8"}},
        {"minus one, zero tenths, only the high mode byte",
         {0xFFFF, 0xFFF6},
         {0x0000, 0x0000},
         {0x0000, 0x0007},
         {0xFFFF, 0xFFFF},
         {0x0000, 0x0000},
         0,
         0xFF00,
         {"-1.0", "0", "7", "4294967295", "0.0", "0", "65280"},
         {}},
    };
    return cases;
}

void serve(LibmodbusSlave& slave, int high, Pair pair) {
    slave.setRegisters(high, {pair.high, pair.low});
}

QStringList tickedFlagBoxes(const LivePanel& panel) {
    QStringList ticked;
    for (QCheckBox* box : panel.c.flagBoxes) {
        if (box->isChecked()) {
            ticked << box->objectName();
        }
    }
    return ticked;
}

const QStringList SettingsFields = {"Text5", "Text6", "Text7", "Text8"};
const QStringList CorrectionFields = {"Text11", "Text12", "Text13", "Text14", "Text15", "Text16"};

} // namespace

class LibmodbusReadingsTests : public QObject {
    Q_OBJECT
private slots:
    void init() {
        const QString failure = bench.emplace().raise();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanup() { bench.reset(); }

    void liveRegistersShowAsTheirTexts_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < liveReadingCases().size(); ++i) {
            QTest::newRow(liveReadingCases()[i].name) << static_cast<int>(i);
        }
    }

    void liveRegistersShowAsTheirTexts() {
        QFETCH(int, index);
        const LiveReadingCase& reading = liveReadingCases()[static_cast<std::size_t>(index)];
        LibmodbusSlave& slave = *bench->slave;
        serve(slave, reg::DisplayValueHigh, reading.display);
        serve(slave, reg::AdTotoHigh, reading.adToto);
        serve(slave, reg::AdGainHigh, reading.adGain);
        serve(slave, reg::AdOfftHigh, reading.adOfft);
        serve(slave, reg::LinearCorrectionHigh, reading.linearCorrection);
        slave.setRegisters(reg::Frequ, {reading.frequ, reading.mode});
        QVERIFY(bench->openPort());

        const QStringList fields = {"Text1",  "Text2", "Text3", "Text4",
                                    "Text18", "Text9", "Text10"};
        QStringList expected;
        for (const char* text : reading.texts) {
            expected << QString::fromUtf8(text);
        }
        QCOMPARE(bench->panel->texts(fields), expected);
        QCOMPARE(tickedFlagBoxes(*bench->panel), reading.tickedFlags);

        // Every request that got there was a poll libmodbus took for its own.
        const auto requests = slave.requests();
        QVERIFY(!requests.empty());
        for (const Frame& request : requests) {
            QCOMPARE(hexOf(request), QStringLiteral("01 03 00 14 00 32 84 1B"));
        }
    }

    void settingsFillOnceAndCorrectionsOnceARangeIsTicked() {
        LibmodbusSlave& slave = *bench->slave;
        LivePanel& panel = *bench->panel;
        slave.setRegisters(reg::BaudCodeShown, {3, 1, 1000, 0, 7});
        slave.setRegisters(reg::FirstCorrectionShown, {11, 12, 13, 14, 15, 16});
        QVERIFY(bench->openPort());
        QCOMPARE(panel.texts(SettingsFields), QStringList({"3", "1", "1000", "7"}));
        QCOMPARE(panel.texts(CorrectionFields), QStringList(6, "0"));

        // Later replies leave both groups alone, though the instrument's values change.
        slave.setRegisters(reg::BaudCodeShown, {5, 9, 2000, 0, 8});
        slave.setRegisters(reg::FirstCorrectionShown, {21, 22, 23, 24, 25, 26});
        QVERIFY(panel.waitForMoreReplies(2));
        QCOMPARE(panel.texts(SettingsFields), QStringList({"3", "1", "1000", "7"}));
        QCOMPARE(panel.texts(CorrectionFields), QStringList(6, "0"));

        // The first reply after a range is ticked fills the corrections, and only that one.
        panel.click(panel.control<QCheckBox>("Check10"));
        QVERIFY(panel.waitForMoreReplies(1));
        QCOMPARE(panel.texts(CorrectionFields), QStringList({"21", "22", "23", "24", "25", "26"}));
        slave.setRegisters(reg::FirstCorrectionShown, {31, 32, 33, 34, 35, 36});
        QVERIFY(panel.waitForMoreReplies(2));
        QCOMPARE(panel.texts(CorrectionFields), QStringList({"21", "22", "23", "24", "25", "26"}));
        QCOMPARE(panel.texts(SettingsFields), QStringList({"3", "1", "1000", "7"}));
    }

private:
    std::optional<LibmodbusBench> bench;
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::LibmodbusReadingsTests)
#include "libmodbus_readings_test.moc"

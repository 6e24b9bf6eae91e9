// Every write button of the panel against libmodbus across a pseudo-terminal cable: the
// requests reach libmodbus in the documented order, its registers end up holding exactly the
// values the technician typed (read by the panel's number rule), and polling goes on.

#include "instrument_registers.h"
#include "libmodbus_bench.h"

#include <QtTest>
#include <map>

namespace tirno::testing {
namespace {

namespace reg = registers;

using FieldTexts = std::vector<std::pair<const char*, const char*>>;

struct ExpectedWrite {
    int registerNumber;
    std::uint16_t value;
    // The bytes the instrument's documentation gives for this write at address 1, if any.
    // Every other frame passed libmodbus's own CRC check, or it would not have been recorded.
    const char* documentedFrame = nullptr;
};

struct WriteCase {
    const char* name;
    const char* button;
    const char* range; // ticked before the port opens, or none
    FieldTexts typed;
    std::vector<ExpectedWrite> writes;
    // Field texts once polling has resumed: refreshed from the instrument, or left alone.
    FieldTexts shownAfter;
};

// Before the write the instrument shows a first set of settings and corrections, which the
// start-up refreshes copy; then it changes them to a second set, which only a refresh armed
// by the write can bring onto the panel.
constexpr std::uint16_t Untouched = 0xBEEF;
const std::vector<std::uint16_t> FirstSettings = {3, 1, 1000, 0, 7};  // registers 28..32
const std::vector<std::uint16_t> SecondSettings = {5, 9, 2000, 0, 8}; // BAUD, ADD, DS_H, -, DS_L
const std::vector<std::uint16_t> FirstCorrections = {11, 12, 13, 14, 15, 16};
const std::vector<std::uint16_t> SecondCorrections = {21, 22, 23, 24, 25, 26};
const FieldTexts SecondSettingsShown = {
    {"Text5", "5"}, {"Text6", "9"}, {"Text7", "2000"}, {"Text8", "8"}};

const std::vector<WriteCase>& writeCases() {
    static const std::vector<WriteCase> cases = {
        {"CLEAR",
         "Command8",
         nullptr,
         {{"Text7", "111"}},
         {{reg::Command, 11, "01 06 00 0A 00 0B E8 0F"}},
         {{"Text7", "111"}, {"Text5", "3"}}},
        {"RESET",
         "Command4",
         "Check9",
         {},
         {{reg::Command, 12, "01 06 00 0A 00 0C A9 CD"}},
         {{"Text5", "3"}, {"Text11", "11"}}},
        {"settings SAVE",
         "Command7",
         nullptr,
         {{"Text7", "1000"}, {"Text8", "0"}, {"Text5", "3"}, {"Text6", "1"}},
         {{reg::DsHigh, 1000, "01 06 00 05 03 E8 99 75"},
          {reg::DsLow, 0, "01 06 00 06 00 00 69 CB"},
          {reg::BaudCode, 3, "01 06 00 07 00 03 78 0A"},
          {reg::Address, 1, "01 06 00 08 00 01 C9 C8"},
          {reg::Command, 66, "01 06 00 0A 00 42 29 F9"}},
         SecondSettingsShown},
        {"settings SAVE of numbers as typed",
         "Command7",
         nullptr,
         {{"Text7", "12.5"}, {"Text8", " 7 "}, {"Text5", "13.5"}, {"Text6", "65535"}},
         {{reg::DsHigh, 12, "01 06 00 05 00 0C 99 CE"},
          {reg::DsLow, 7},
          {reg::BaudCode, 14},
          {reg::Address, 65535},
          {reg::Command, 66, "01 06 00 0A 00 42 29 F9"}},
         SecondSettingsShown},
        {"gather R_3",
         "Command9",
         "Check11",
         {},
         {{reg::Command, 42}},
         {{"Text11", "21"}, {"Text13", "23"}, {"Text16", "26"}, {"Text5", "3"}}},
        {"correction SAVE",
         "Command10",
         nullptr,
         {{"Text11", "300"},
          {"Text12", "abc"},
          {"Text13", "2.5"},
          {"Text14", "3.5"},
          {"Text15", "12abc"},
          {"Text16", "65535"}},
         {{reg::FirstCorrection, 300},
          {reg::FirstCorrection + 1, 0},
          {reg::FirstCorrection + 2, 2},
          {reg::FirstCorrection + 3, 4},
          {reg::FirstCorrection + 4, 12},
          {reg::FirstCorrection + 5, 65535},
          {reg::Command, 66, "01 06 00 0A 00 42 29 F9"}},
         {{"Text11", "300"}, {"Text12", "abc"}, {"Text16", "65535"}, {"Text7", "2000"}}},
        {"SAVE_ALL",
         "Command11",
         nullptr,
         {},
         {{reg::Command, 66, "01 06 00 0A 00 42 29 F9"}},
         SecondSettingsShown},
    };
    return cases;
}

bool isWrite(const Frame& request) {
    return request.size() == 8 && request[1] == 0x06;
}

int registerOf(const Frame& write) {
    return write[2] << 8 | write[3];
}

int valueOf(const Frame& write) {
    return write[4] << 8 | write[5];
}

std::size_t writesIn(const std::vector<Frame>& requests) {
    return static_cast<std::size_t>(std::ranges::count_if(requests, isWrite));
}

// Once a poll has followed the last write, the transaction is over: the panel sends all of
// its writes back to back before it polls again.
bool pollFollowsWrites(const std::vector<Frame>& requests, std::size_t writes) {
    const auto lastWrite = std::find_if(requests.rbegin(), requests.rend(), isWrite);
    return writesIn(requests) >= writes && lastWrite != requests.rend() &&
           lastWrite != requests.rbegin();
}

} // namespace

class LibmodbusWritesTests : public QObject {
    Q_OBJECT
private slots:
    void init() {
        const QString failure = bench.emplace().raise();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanup() { bench.reset(); }

    void writeButtonsLandInLibmodbus_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < writeCases().size(); ++i) {
            QTest::newRow(writeCases()[i].name) << static_cast<int>(i);
        }
    }

    void writeButtonsLandInLibmodbus() {
        QFETCH(int, index);
        const WriteCase& write = writeCases()[static_cast<std::size_t>(index)];
        LibmodbusSlave& slave = *bench->slave;
        LivePanel& panel = *bench->panel;

        slave.setRegisters(
            reg::DsHigh, std::vector<std::uint16_t>(reg::LastWritten - reg::DsHigh + 1, Untouched));
        slave.setRegisters(reg::BaudCodeShown, FirstSettings);
        slave.setRegisters(reg::FirstCorrectionShown, FirstCorrections);
        if (write.range != nullptr) {
            panel.click(panel.control<QCheckBox>(write.range));
        }
        QVERIFY(bench->openPort());
        for (const auto& [field, text] : write.typed) {
            panel.type(panel.control<QLineEdit>(field), QString::fromUtf8(text));
        }
        slave.setRegisters(reg::BaudCodeShown, SecondSettings);
        slave.setRegisters(reg::FirstCorrectionShown, SecondCorrections);
        QVERIFY(panel.waitForMoreReplies(2));

        const std::size_t seen = slave.requests().size();
        QVERIFY(panel.clickAfterNextReply(panel.control<QPushButton>(write.button)));
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return pollFollowsWrites(bench->requestsAfter(seen), write.writes.size()); },
                5000),
            "the writes, and a poll after them, did not all reach libmodbus");

        // The writes came in order, back to back, and nothing else came but polls.
        const std::vector<Frame> arrived = bench->requestsAfter(seen);
        const auto firstWrite = std::ranges::find_if(arrived, isWrite);
        QCOMPARE(writesIn(arrived), write.writes.size());
        for (std::size_t i = 0; i < write.writes.size(); ++i) {
            const Frame& frame = *(firstWrite + static_cast<std::ptrdiff_t>(i));
            const ExpectedWrite& expected = write.writes[i];
            QVERIFY2(isWrite(frame),
                     qPrintable(QStringLiteral("write %1 is %2").arg(i).arg(hexOf(frame))));
            QCOMPARE(frame[0], std::uint8_t{LibmodbusBench::SlaveId});
            QCOMPARE(registerOf(frame), expected.registerNumber);
            QCOMPARE(valueOf(frame), int{expected.value});
            if (expected.documentedFrame != nullptr) {
                QCOMPARE(hexOf(frame), QString::fromLatin1(expected.documentedFrame));
            }
        }
        for (const Frame& request : arrived) {
            if (!isWrite(request)) {
                QCOMPARE(hexOf(request), QStringLiteral("01 03 00 14 00 32 84 1B"));
            }
        }

        // libmodbus holds what was written last to each register, and nothing else changed.
        std::map<int, std::uint16_t> held;
        for (const ExpectedWrite& expected : write.writes) {
            held[expected.registerNumber] = expected.value;
        }
        for (int number = reg::DsHigh; number <= reg::LastWritten; ++number) {
            const std::uint16_t expected = held.contains(number) ? held[number] : Untouched;
            QVERIFY2(slave.holdingRegister(number) == expected,
                     qPrintable(QStringLiteral("register %1 holds %2, not %3")
                                    .arg(number)
                                    .arg(slave.holdingRegister(number))
                                    .arg(expected)));
        }

        // Polling goes on and later replies are shown.
        slave.setRegisters(reg::Frequ, {4321});
        QTRY_COMPARE_WITH_TIMEOUT(panel.c.Text9->text(), QStringLiteral("4321"), 5000);
        for (const auto& [field, text] : write.shownAfter) {
            QCOMPARE(panel.control<QLineEdit>(field)->text(), QString::fromUtf8(text));
        }
    }

private:
    std::optional<LibmodbusBench> bench;
};

} // namespace tirno::testing

QTEST_MAIN(tirno::testing::LibmodbusWritesTests)
#include "libmodbus_writes_test.moc"

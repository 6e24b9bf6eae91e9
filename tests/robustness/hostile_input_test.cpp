// Hostile text in every numeric field, typed and pasted through the real widgets, with what
// reaches the line read back from the instrument's side. No frame may carry a wrapped or
// truncated value: each value on the line is the number rule's value of the whole text, or
// the command sends nothing and says which field and range were wrong. Address and Delay on
// the poll timer's ticks follow the choices the README documents.

#include "fixtures/hex.h"
#include "hostile_texts.h"
#include "simulated_instrument.h"
#include "watched_panel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <functional>
#include <gtest/gtest.h>

namespace tirno::robustness {
namespace {

constexpr int WaitMs = 10000;
constexpr int FastPollMs = 20;
constexpr int TicksPerCase = 3;
constexpr int LongestTypedText = 40;

// Frames the instrument's documentation prints, for the instrument at address 255.
const Bytes ClearAt255 = fromHex("FF 06 00 0A 00 0B FD D1");
const Bytes StoreAt255 = fromHex("FF 06 00 0A 00 42 3C 27");

constexpr std::uint8_t WriteSingleRegister = 0x06;
constexpr std::uint16_t CommandRegister = 10;
constexpr std::uint16_t StoreCode = 66;

bool fits(const std::optional<std::int64_t>& number, std::int64_t lowest, std::int64_t highest) {
    return number && *number >= lowest && *number <= highest;
}

// Short Latin-1 texts are typed key by key; longer ones, and characters no key sends, are
// pasted from the clipboard as a technician would paste them.
void enter(QLineEdit* field, const QString& text) {
    field->clear();
    const bool typable =
        text.size() <= LongestTypedText && QString::fromLatin1(text.toLatin1()) == text;
    if (typable) {
        QTest::keyClicks(field, text);
    } else {
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(field, QKeySequence::Paste);
    }
}

std::uint16_t registerOf(const Bytes& frame) {
    return static_cast<std::uint16_t>(frame[2] * 256 + frame[3]);
}

std::int64_t valueOf(const Bytes& frame) {
    return frame[4] * 256 + frame[5];
}

// The panel at work on a clean instrument, and the frames that crossed the line in stretches
// that each end with a "CLEAR" the test clicks: whatever a case sent lies before its CLEAR.
class HostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        sim_ = std::make_unique<SimulatedInstrument>();
        panel_ = std::make_unique<WatchedPanel>(sim_->device());
        panel_->begain();
        ASSERT_TRUE(panel_->waitForInCount(1, WaitMs));
    }

    WatchedPanel& panel() { return *panel_; }
    const PanelControls& c() { return panel_->c(); }
    // The panel's own messages about what was typed. The simulated instrument refuses some
    // of the values that fit a register (a BAUD code outside 1..5, say), and the panel tells
    // that too, once the command has ended; those refusals are the instrument's, not the
    // field's, and come whenever its answer does.
    QStringList messages() {
        QStringList own = panel_->live().messages.messages;
        own.removeIf([](const QString& m) { return m.startsWith(QStringLiteral("仪表拒绝了")); });
        return own;
    }

    // Clicks "CLEAR" at address 255 and returns the frames sent since the last such click.
    // `thenAtOnce` runs right after the click, before any tick can poll at address 255.
    std::vector<Bytes> framesUpToClear(const std::function<void()>& thenAtOnce = {}) {
        c().Text17->setText(QStringLiteral("255"));
        panel_->click(c().Command8);
        if (thenAtOnce) {
            thenAtOnce();
        }
        std::vector<Bytes> stretch;
        const bool cleared = QTest::qWaitFor(
            [&] {
                const auto requests = sim_->traffic().requests;
                for (std::size_t i = consumed_; i < requests.size(); ++i) {
                    if (requests[i] == ClearAt255) {
                        stretch.assign(requests.begin() + static_cast<std::ptrdiff_t>(consumed_),
                                       requests.begin() + static_cast<std::ptrdiff_t>(i));
                        consumed_ = i + 1;
                        return true;
                    }
                }
                return false;
            },
            WaitMs);
        EXPECT_TRUE(cleared) << "CLEAR never reached the instrument";
        return stretch;
    }

    static std::vector<Bytes> withFunction(const std::vector<Bytes>& frames,
                                           std::uint8_t function) {
        std::vector<Bytes> matching;
        for (const Bytes& frame : frames) {
            if (frame[1] == function) {
                matching.push_back(frame);
            }
        }
        return matching;
    }

    // Waits for `count` more ticks of the poll timer.
    bool waitForTicks(int count) {
        int ticks = 0;
        const auto connection = QObject::connect(&panel_->live().window.pollTimer(),
                                                 &QTimer::timeout, [&] { ++ticks; });
        const bool ticked = QTest::qWaitFor([&] { return ticks >= count; }, WaitMs);
        QObject::disconnect(connection);
        return ticked;
    }

    void expectRefusal(qsizetype messagesBefore, const QString& caption, int highest) {
        ASSERT_EQ(messages().size(), messagesBefore + 1);
        const QString message = messages().back();
        EXPECT_TRUE(message.contains(caption)) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::number(highest))) << message.toStdString();
    }

private:
    std::unique_ptr<SimulatedInstrument> sim_;
    std::unique_ptr<WatchedPanel> panel_;
    std::size_t consumed_ = 0;
};

// A field of a write command: its caption in a refusal, its register, and the command.
struct ValueField {
    const char* name;
    QString caption;
    std::function<QLineEdit*(const PanelControls&)> field;
    std::uint16_t registerNumber;
};

struct WriteCommand {
    std::function<QPushButton*(const PanelControls&)> button;
    std::vector<ValueField> fields;
};

WriteCommand settingsSave() {
    return {[](const PanelControls& c) { return c.Command7; },
            {{"DS_H", QStringLiteral("DS_H"), [](const PanelControls& c) { return c.Text7; }, 5},
             {"DS_L", QStringLiteral("DS_L"), [](const PanelControls& c) { return c.Text8; }, 6},
             {"BAUD", QStringLiteral("BAUD"), [](const PanelControls& c) { return c.Text5; }, 7},
             {"ADD", QStringLiteral("ADD"), [](const PanelControls& c) { return c.Text6; }, 8}}};
}

WriteCommand correctionSave() {
    const auto correction = [](std::size_t i) {
        return [i](const PanelControls& c) { return c.correctionFields[i]; };
    };
    return {[](const PanelControls& c) { return c.Command10; },
            {{"ONE_upper", QStringLiteral("ONE, upper row"), correction(0), 11},
             {"ONE_lower", QStringLiteral("ONE, lower row"), correction(1), 12},
             {"TWO_upper", QStringLiteral("TWO, upper row"), correction(2), 13},
             {"TWO_lower", QStringLiteral("TWO, lower row"), correction(3), 14},
             {"THREE_upper", QStringLiteral("THREE, upper row"), correction(4), 15},
             {"THREE_lower", QStringLiteral("THREE, lower row"), correction(5), 16}}};
}

struct FieldCase {
    WriteCommand command;
    std::size_t index;
};

std::ostream& operator<<(std::ostream& out, const FieldCase& c) {
    return out << c.command.fields[c.index].name;
}

class HostileValueField : public HostileInput, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(HostileValueField, SendsTheRuleValueOrNothingAndSaysWhy) {
    const WriteCommand& command = GetParam().command;
    const ValueField& tested = command.fields[GetParam().index];
    framesUpToClear();
    for (const HostileText& hostile : hostileTexts()) {
        SCOPED_TRACE(hostile.name);
        // Every other field of the command holds a plain 0.
        for (const ValueField& other : command.fields) {
            other.field(c())->setText(QStringLiteral("0"));
        }
        QLineEdit* field = tested.field(c());
        enter(field, hostile.text);
        ASSERT_EQ(field->text(), hostile.text) << "the field keeps the whole text";
        const qsizetype messagesBefore = messages().size();
        const RefreshFlags flagsBefore = panel().live().window.refreshFlags();
        panel().click(command.button(c()));
        const RefreshFlags flagsAfter = panel().live().window.refreshFlags();

        const std::vector<Bytes> writes = withFunction(framesUpToClear(), WriteSingleRegister);
        if (!fits(hostile.number, 0, 65535)) {
            EXPECT_TRUE(writes.empty()) << writes.size() << " frames went out";
            expectRefusal(messagesBefore, tested.caption, 65535);
            EXPECT_EQ(flagsAfter.SettingsRefreshPending, flagsBefore.SettingsRefreshPending);
            EXPECT_EQ(flagsAfter.CorrectionRefreshPending, flagsBefore.CorrectionRefreshPending);
            continue;
        }
        EXPECT_EQ(messages().size(), messagesBefore);
        ASSERT_EQ(writes.size(), command.fields.size() + 1);
        for (std::size_t i = 0; i < command.fields.size(); ++i) {
            EXPECT_EQ(writes[i][0], 0xFF);
            EXPECT_EQ(registerOf(writes[i]), command.fields[i].registerNumber);
            EXPECT_EQ(valueOf(writes[i]), i == GetParam().index ? *hostile.number : 0);
        }
        EXPECT_EQ(writes.back(), StoreAt255);
    }
}

std::vector<FieldCase> everyValueField() {
    std::vector<FieldCase> cases;
    for (const WriteCommand& command : {settingsSave(), correctionSave()}) {
        for (std::size_t i = 0; i < command.fields.size(); ++i) {
            cases.push_back({command, i});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fields, HostileValueField, ::testing::ValuesIn(everyValueField()),
                         [](const ::testing::TestParamInfo<FieldCase>& info) {
                             return std::string(info.param.command.fields[info.param.index].name);
                         });

TEST_F(HostileInput, AddressOnWritesIsTheRuleValueOrTheWriteIsRefused) {
    framesUpToClear();
    for (const HostileText& hostile : hostileTexts()) {
        SCOPED_TRACE(hostile.name);
        enter(c().Text17, hostile.text);
        const qsizetype messagesBefore = messages().size();
        panel().click(c().Command4);
        const std::vector<Bytes> writes = withFunction(framesUpToClear(), WriteSingleRegister);
        if (hostile.numberless) {
            // Read as 0 it would broadcast the command to every instrument on the bus.
            EXPECT_TRUE(writes.empty());
            ASSERT_EQ(messages().size(), messagesBefore + 1);
            EXPECT_TRUE(messages().back().contains(QStringLiteral("holds no number")));
            continue;
        }
        if (!fits(hostile.number, 0, 255)) {
            EXPECT_TRUE(writes.empty());
            expectRefusal(messagesBefore, QStringLiteral("Address"), 255);
            continue;
        }
        ASSERT_EQ(writes.size(), 1U);
        EXPECT_EQ(writes[0][0], *hostile.number);
        EXPECT_EQ(registerOf(writes[0]), CommandRegister);
        EXPECT_EQ(valueOf(writes[0]), 12) << "RESET";
        EXPECT_EQ(messages().size(), messagesBefore);
    }
}

TEST_F(HostileInput, AddressOnTicksIsTheRuleValueOrNoPollGoesOut) {
    panel().setDelay(QString::number(FastPollMs));
    ASSERT_TRUE(waitForTicks(1));
    const std::vector<HostileText> texts = hostileTexts();
    // Each text goes in together with the CLEAR that ends the stretch before it, so that
    // every poll of a stretch was made with that stretch's text in the Address field.
    std::int64_t outAtEntry = 0;
    const auto enterText = [&](std::size_t i) {
        return [&, i] {
            enter(c().Text17, texts[i].text);
            outAtEntry = panel().outCount();
        };
    };
    framesUpToClear(enterText(0));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const HostileText& hostile = texts[i];
        SCOPED_TRACE(hostile.name);
        ASSERT_TRUE(waitForTicks(TicksPerCase));
        const std::int64_t polled = panel().outCount() - outAtEntry;
        const std::vector<Bytes> polls = withFunction(
            framesUpToClear(i + 1 < texts.size() ? enterText(i + 1) : std::function<void()>{}),
            0x03);
        if (!fits(hostile.number, 0, 255)) {
            EXPECT_EQ(polled, 0) << "Out does not move";
            EXPECT_TRUE(polls.empty()) << polls.size() << " polls went out";
            continue;
        }
        // A poll to an address nobody answers holds the next one back for the line's cycle.
        EXPECT_GE(polled, 1);
        EXPECT_EQ(static_cast<std::int64_t>(polls.size()), polled);
        for (const Bytes& poll : polls) {
            EXPECT_EQ(poll[0], *hostile.number);
        }
    }
    EXPECT_TRUE(messages().isEmpty()) << "ticks never show a message";
}

TEST_F(HostileInput, DelayOutsideTheTimersRangeLeavesTheIntervalAlone) {
    QTimer& timer = panel().live().window.pollTimer();
    panel().setDelay(QString::number(FastPollMs));
    ASSERT_TRUE(waitForTicks(1));
    ASSERT_EQ(timer.interval(), FastPollMs);
    for (const HostileText& hostile : hostileTexts()) {
        // A valid interval of seconds would hold the next tick back that long.
        if (fits(hostile.number, 1000, 65535)) {
            continue;
        }
        SCOPED_TRACE(hostile.name);
        enter(c().Text30, hostile.text);
        ASSERT_TRUE(waitForTicks(2));
        EXPECT_TRUE(timer.isActive());
        EXPECT_EQ(timer.interval(), fits(hostile.number, 1, 65535) ? *hostile.number : FastPollMs);
        panel().setDelay(QString::number(FastPollMs));
        ASSERT_TRUE(waitForTicks(2));
        ASSERT_EQ(timer.interval(), FastPollMs);
    }
    EXPECT_TRUE(messages().isEmpty());
}

} // namespace
} // namespace tirno::robustness

#include "session_script.h"

namespace tirno::fuzzing {
namespace {

// One character of 8N1 (start, 8 data, stop bits) at each speed; 0 for a link without time.
constexpr std::array<double, 5> CharacterMs{0.0, 10.0 / 9.6, 10.0 / 19.2, 10.0 / 115.2, 10.0 / 1.2};
constexpr std::array<EchoMode, 3> EchoModes{EchoMode::Auto, EchoMode::On, EchoMode::Off};
constexpr std::size_t MostNoiseBytes = 48;
constexpr std::size_t MostPieceBytes = 64;
// Gaps up to an adapter's latency timer are the common case; larger ones reach past it.
constexpr int LatencyTimerMs = 16;

int turnaroundMs(std::uint8_t code) {
    return code < 100 ? code : 100 + (code - 100) * 5 / 2;
}

// Three scales share one byte: 42 gives 42 ms, 150 gives (150 - 100) * 10 = 500 ms, 255 gives 5500
// ms. Codes 0, 100 and 200 each give no wait.
int waitMs(std::uint8_t code) {
    if (code < 100) {
        return code;
    }
    if (code < 200) {
        return (code - 100) * 10;
    }
    return (code - 200) * 100;
}

std::string describeAnswer(const Answer& answer) {
    static const std::array<const char*, 4> kinds{"the answer asked for", "an exception",
                                                  "a poll reply", "a write echo"};
    std::string text = std::string("Answer: ") + kinds[static_cast<std::size_t>(answer.kind)] +
                       " (reply " + std::to_string(answer.reply) + ")";
    text += answer.corrupt ? ", a bit flipped" : "";
    text += answer.truncate ? ", cut short" : "";
    text += answer.doubled ? ", twice" : "";
    text += answer.echoFirst ? ", behind the echo of the last frame" : "";
    text += answer.pieceBytes == 0 ? ", in one piece"
                                   : ", in " + std::to_string(answer.pieceBytes) + "-byte pieces " +
                                         std::to_string(answer.gapMs) + " ms apart";
    return text + " (extra " + std::to_string(answer.extra) + ")";
}

std::string describeClick(const Click& click) {
    static const std::array<const char*, 10> buttons{
        "Begain",        "Close/OP", "Reset",           "CLEAR",    "RESET",
        "settings SAVE", "gather",   "correction SAVE", "SAVE_ALL", "range box"};
    std::string text = std::string("Click ") + buttons[static_cast<std::size_t>(click.button)];
    std::string picks;
    // All six picks are printed; those the button does not read stay 0.
    for (const std::uint8_t pick : click.picks) {
        picks += " " + std::to_string(pick);
    }
    return text + " (picks" + picks + ")";
}

} // namespace

std::string describe(const ScriptEvent& event) {
    static const std::array<const char*, 6> changes{
        "the adapter pulled", "the device back",          "the port fails",
        "an output fails",    "the next open is refused", "every open is refused"};
    if (const auto* wait = std::get_if<Wait>(&event)) {
        return "Wait " + std::to_string(wait->ms) + " ms";
    }
    if (const auto* answer = std::get_if<Answer>(&event)) {
        return describeAnswer(*answer);
    }
    if (const auto* noise = std::get_if<Noise>(&event)) {
        return "Noise of " + std::to_string(noise->bytes.size()) + " bytes";
    }
    if (const auto* click = std::get_if<Click>(&event)) {
        return describeClick(*click);
    }
    if (const auto* edit = std::get_if<Edit>(&event)) {
        return std::string(edit->address ? "Address" : "Delay") + " := pick " +
               std::to_string(edit->pick);
    }
    if (const auto* port = std::get_if<PortEvent>(&event)) {
        return std::string("Port: ") + changes[static_cast<std::size_t>(port->change)] +
               (port->change == PortChange::FailAnOutput
                    ? " after " + std::to_string(port->okOutputs) + " more"
                    : "");
    }
    // std::get throws if the event is of another type, so a type added to ScriptEvent needs its
    // own branch above.
    return "BoxUp for " + std::to_string(std::get<BoxUp>(event).events) + " events";
}

SessionScript::SessionScript(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    line_.characterMs = CharacterMs[byte() % CharacterMs.size()];
    line_.echo = EchoModes[byte() % EchoModes.size()];
    line_.delayPick = byte();
    line_.addressPick = byte();
    line_.turnaroundMs = turnaroundMs(byte());
}

std::uint8_t SessionScript::byte() {
    // At the end the cursor stays put and zeros follow: next() on an ended script keeps giving a
    // Wait of 0 ms, so a loop must test ended().
    return at_ < bytes_.size() ? bytes_[at_++] : 0;
}

ScriptEvent SessionScript::next() {
    switch (byte() % 7) {
    case 0:
        return Wait{waitMs(byte())};
    case 1:
        return answer();
    case 2: {
        Noise noise;
        const std::size_t length = 1 + byte() % MostNoiseBytes;
        // A length byte of 50 asks for 1 + 50 % 48 = 3 bytes. The ended() test keeps the noise
        // from being padded with zeros, so it can be shorter than asked, even empty.
        for (std::size_t i = 0; i < length && !ended(); ++i) {
            noise.bytes.push_back(byte());
        }
        return noise;
    }
    case 3:
        return click(byte());
    case 4: {
        const std::uint8_t code = byte();
        return Edit{(code & 1) == 0, static_cast<std::uint8_t>(code >> 1)};
    }
    case 5: {
        const std::uint8_t code = byte();
        // Code 11 has low bits 3, FailAnOutput, and 11 >> 3 = 1 output that still succeeds. Low
        // bits 6 and 7 wrap to Pull and PutBack.
        return PortEvent{static_cast<PortChange>((code & 7) % 6), (code >> 3) % 4};
    }
    default:
        return BoxUp{1 + byte() % 8};
    }
}

Answer SessionScript::answer() {
    Answer answer;
    const std::uint8_t shape = byte();
    // Shape 0x95, for example, gives Exception, reply 1, corrupt and echoFirst.
    answer.kind = static_cast<AnswerKind>(shape & 3);
    answer.reply = (shape >> 2) & 3;
    answer.corrupt = (shape & 0x10) != 0;
    answer.truncate = (shape & 0x20) != 0;
    answer.doubled = (shape & 0x40) != 0;
    answer.echoFirst = (shape & 0x80) != 0;
    const std::uint8_t piece = byte();
    // 1 to 64 stand for themselves; 65 wraps to 1.
    answer.pieceBytes = piece == 0 ? 0 : 1 + (piece - 1) % MostPieceBytes;
    const std::uint8_t gap = byte();
    // The lower half folds into 0 to 16 ms (20 gives 20 % 17 = 3), the upper half into 0 to 127 ms
    // (200 gives 72).
    answer.gapMs = gap < 128 ? gap % (LatencyTimerMs + 1) : gap - 128;
    answer.extra = byte();
    return answer;
}

Click SessionScript::click(std::uint8_t code) {
    Click click;
    click.button = static_cast<Button>(code % 10);
    std::size_t picks = 0;
    // Only the bytes this button needs are taken, since the byte after them is the next opcode. No
    // count may exceed the six places in picks.
    switch (click.button) {
    case Button::SettingsSave:
        picks = 4;
        break;
    case Button::CorrectionSave:
        picks = 6;
        break;
    case Button::RangeBox:
        picks = 1;
        break;
    default:
        break;
    }
    for (std::size_t i = 0; i < picks; ++i) {
        click.picks[i] = byte();
    }
    return click;
}

} // namespace tirno::fuzzing

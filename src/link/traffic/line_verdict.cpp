#include "line_verdict.h"

#include "link/line/line_times.h"
#include "protocol/frame_verdict.h"
#include "protocol/hex_text.h"

#include <QCoreApplication>
#include <span>

namespace tirno {
namespace {

struct LineVerdictNames {
    Q_DECLARE_TR_FUNCTIONS(tirno::LineVerdictNames)
};

QString codeInWords(std::uint8_t code) {
    return QStringLiteral("%1 (%2)").arg(QString::fromStdString(toHexText(std::span(&code, 1))),
                                         QString::fromStdString(exceptionCodeText(code)));
}

} // namespace

QString lineVerdictName(const LineVerdict& verdict) {
    switch (verdict.state) {
    case LineState::Unknown:
        break;
    case LineState::Answering:
        return LineVerdictNames::tr("answering");
    case LineState::Late:
        return LineVerdictNames::tr("answers late (%1 ms)").arg(verdict.turnaroundMs);
    case LineState::AnotherAddress:
        return LineVerdictNames::tr("another address (%1)").arg(verdict.replyAddress);
    case LineState::Refused:
        return LineVerdictNames::tr("refused (%1)")
            .arg(QString::fromStdString(exceptionCodeText(verdict.exceptionCode)));
    case LineState::Garbled:
        return LineVerdictNames::tr("garbled");
    case LineState::EchoOnly:
        return LineVerdictNames::tr("echo only");
    case LineState::Silent:
        return LineVerdictNames::tr("silent");
    }
    return {};
}

// Each text says what was seen, then what a technician would check first. The search
// (Ctrl+F on the panel, tirno --scan) tries the speeds, parities and addresses by itself.
QString lineVerdictText(const LineVerdict& verdict) {
    switch (verdict.state) {
    case LineState::Unknown:
        break;
    case LineState::Answering:
        return QStringLiteral("answering: valid replies from the address polled");
    case LineState::Late:
        return QStringLiteral(
                   "answers late: valid replies, but each begins about %1 ms after its request "
                   "(a fast instrument's answer comes within %2 ms); polls are paced to it: the "
                   "panel waits that long for an answer before the next request, so with a "
                   "short Delay readings come less often than Delay asks")
            .arg(verdict.turnaroundMs)
            .arg(LineTimes::LateTurnaroundMs);
    case LineState::AnotherAddress:
        return QStringLiteral(
                   "another address: valid replies carry address %1 while %2 is polled; the "
                   "panel takes them as it takes any valid reply, but set Address to %1 so "
                   "that commands reach this instrument alone")
            .arg(verdict.replyAddress)
            .arg(verdict.polledAddress);
    case LineState::Refused:
        return QStringLiteral("refused: the instrument answers the read with exception %1: "
                              "it hears the panel but will not give registers 20 to 69; check "
                              "that it is this kind of instrument and that it is not busy")
            .arg(codeInWords(verdict.exceptionCode));
    case LineState::Garbled:
        return QStringLiteral(
            "garbled: bytes come back but no valid reply: the speed or parity may differ "
            "from the instrument's; try its Baud, Parity and Stop bits (Ctrl+F searches), "
            "then look for noise, a missing terminator or a second master");
    case LineState::EchoOnly:
        return QStringLiteral(
            "echo only: only the panel's own requests come back, the instrument does not "
            "answer: check Address, swap the A and B wires, check the instrument's power");
    case LineState::Silent:
        return QStringLiteral(
            "silent: nothing comes back: check the instrument's power, the wiring and the "
            "adapter, then Address and Baud (Ctrl+F searches)");
    }
    return QStringLiteral("no verdict yet");
}

} // namespace tirno

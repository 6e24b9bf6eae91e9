/*
 * Turns the panel's growing trace text into counts and lists that tests can check. Each update()
 * passes the newly completed lines to take(), which sorts them by event into sent frames, inputs
 * with verdicts, failed sends and errors. The queries read only what has been stored, so update()
 * has to run first.
 */
#include "panel_trace.h"

#include "fixtures/hex.h"
#include "reference_reading.h"

#include <QRegularExpression>

namespace tirno::robustness {

void PanelTrace::update() {
    // Text after the last newline stays unread until its line is complete, so a half-written line
    // is never parsed.
    for (qsizetype end = text_.indexOf(QLatin1Char('\n'), read_); end >= 0;
         end = text_.indexOf(QLatin1Char('\n'), read_)) {
        take(text_.mid(read_, end - read_));
        read_ = end + 1;
    }
}

const TracedInput* PanelTrace::lastAccepted() const {
    return lastAcceptedIndex_ < 0 ? nullptr
                                  : &inputs_[static_cast<std::size_t>(lastAcceptedIndex_)];
}

int PanelTrace::errorsStartingWith(const std::string& prefix) const {
    int matching = 0;
    for (const std::string& error : errors_) {
        matching += error.starts_with(prefix) ? 1 : 0;
    }
    return matching;
}

// With a short answer of 5 bytes, only rejected inputs of exactly 110 bytes qualify, and the last
// 105 must pass the reply test.
int repliesLostBehindShortAnswers(const PanelTrace& trace, std::size_t shortAnswerLength) {
    constexpr std::size_t ReplyLength = 105;
    int lost = 0;
    for (const TracedInput& input : trace.inputs()) {
        if (input.accepted || input.bytes.size() != shortAnswerLength + ReplyLength) {
            continue;
        }
        const Bytes behind(input.bytes.begin() + static_cast<std::ptrdiff_t>(shortAnswerLength),
                           input.bytes.end());
        lost += passesReplyTestByHand(behind) ? 1 : 0;
    }
    return lost;
}

// Each line is "<timestamp> <event> <details>".
void PanelTrace::take(const QString& line) {
    static const QRegularExpression input(
        QStringLiteral("^RX ((?:[0-9A-F]{2} ?)*) (accepted|rejected.*)$"));
    const qsizetype stampEnd = line.indexOf(QLatin1Char(' '));
    if (stampEnd < 0) {
        return;
    }
    const QString event = line.mid(stampEnd + 1);
    // Must come before the "TX " test, which would match these lines too and count a failed send
    // as a sent frame.
    if (event.startsWith(QLatin1String("TX FAILED "))) {
        ++failedSends_;
    } else if (event.startsWith(QLatin1String("TX "))) {
        sent_.push_back(fromHex(event.mid(3).toStdString()));
    } else if (const auto match = input.match(event); match.hasMatch()) {
        TracedInput traced{fromHex(match.captured(1).toStdString()),
                           match.captured(2) == QLatin1String("accepted"),
                           match.captured(2).toStdString()};
        if (traced.accepted) {
            ++accepted_;
            // The size before push_back is the index this input will get; an index, unlike a
            // pointer, survives the vector's reallocation.
            lastAcceptedIndex_ = static_cast<int>(inputs_.size());
        }
        inputs_.push_back(std::move(traced));
    } else if (event.startsWith(QLatin1String("ERROR "))) {
        errors_.push_back(event.mid(6).toStdString());
    }
}

} // namespace tirno::robustness

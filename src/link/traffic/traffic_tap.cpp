#include "traffic_tap.h"

namespace tirno {

TrafficTap::TrafficTap(CommFacility& inner) : inner_(inner) {
    connect(&inner_, &CommFacility::onComm, this, &TrafficTap::forwardEvent);
    connect(&inner_, &CommFacility::echoDropped, this, &TrafficTap::forwardEcho);
    connect(&inner_, &CommFacility::discarded, this, &TrafficTap::forwardDiscarded);
    connect(&inner_, &CommFacility::echoFound, this, [this] {
        tell(TrafficKind::EchoFound, {},
             QStringLiteral("the line echoes every frame sent; the panel drops its own frames "
                            "until the port closes"));
        emit echoFound();
    });
}

// Without an observer (a panel built without its tools, as the benchmarks build it) the tap
// costs a branch per frame; the program always has the calibration record listening.
void TrafficTap::observe(const TrafficEvent& event) {
    if (observers_.empty()) {
        return;
    }
    TrafficEvent stamped = event;
    if (!stamped.time.isValid()) {
        stamped.time = QDateTime::currentDateTimeUtc();
    }
    for (TrafficObserver* observer : observers_) {
        observer->observe(stamped);
    }
}

void TrafficTap::setSettings(const QString& settings) {
    settings_ = settings;
    inner_.setSettings(settings);
}

void TrafficTap::setPortOpen(bool open) {
    const bool wasOpen = inner_.portOpen();
    inner_.setPortOpen(open);
    if (open && !inner_.portOpen()) {
        tell(TrafficKind::OpenFailed, {},
             QStringLiteral("%1 %2: %3").arg(device(), settings_, lastErrorText()));
    } else if (open != wasOpen) {
        if (open) {
            tell(TrafficKind::Opened, {}, QStringLiteral("%1 %2").arg(device(), settings_));
        } else {
            tell(TrafficKind::Closed, {}, device());
        }
    }
}

bool TrafficTap::output(std::span<const std::uint8_t> bytes) {
    const bool queued = inner_.output(bytes);
    if (observers_.empty()) {
        return queued;
    }
    std::vector<std::uint8_t> frame(bytes.begin(), bytes.end());
    if (queued) {
        tell(TrafficKind::Sent, std::move(frame));
    } else {
        tell(TrafficKind::SendFailed, std::move(frame), lastErrorText());
    }
    return queued;
}

// Forwards the inner facility's event after noting the ones that are not received data.
void TrafficTap::forwardEvent() {
    switch (inner_.commEvent()) {
    case CommEvent::PortLost:
        tell(TrafficKind::PortLost, {}, QStringLiteral("%1: %2").arg(device(), lastErrorText()));
        break;
    case CommEvent::ReceiveOverflow:
        tell(TrafficKind::Overflow);
        break;
    case CommEvent::Receive:
    case CommEvent::None:
        break;
    }
    emit onComm();
}

void TrafficTap::forwardEcho(const QByteArray& frame) {
    tell(TrafficKind::Echo, std::vector<std::uint8_t>(frame.cbegin(), frame.cend()));
    emit echoDropped(frame);
}

void TrafficTap::forwardDiscarded(const ReceivedFrame& frame) {
    if (!observers_.empty()) {
        observe({TrafficKind::Discarded,
                 QDateTime::currentDateTimeUtc(),
                 frame.bytes,
                 {},
                 {},
                 frame.verdict,
                 0});
    }
    emit discarded(frame);
}

void TrafficTap::tell(TrafficKind kind, std::vector<std::uint8_t> bytes, QString text) {
    if (observers_.empty()) {
        return;
    }
    observe({kind, QDateTime::currentDateTimeUtc(), std::move(bytes), {}, std::move(text), {}, 0});
}

} // namespace tirno

#pragma once

#include "link/line/qt_comm_facility.h"

#include <QObject>
#include <functional>
#include <vector>

namespace tirno::test {

// Records every onComm of a facility as its handler sees it, and runs an optional handler
// body inside the event, as the panel's handler would.
class EventLog {
public:
    struct Seen {
        CommEvent kind;
        int waiting; // inBufferCount() when the handler began
        bool portOpen;
    };

    explicit EventLog(QtCommFacility& facility, std::function<void()> handler = {})
        : handler_(std::move(handler)) {
        connection_ =
            QObject::connect(&facility, &CommFacility::onComm, &facility, [this, &facility] {
                seen.push_back(
                    {facility.commEvent(), facility.inBufferCount(), facility.portOpen()});
                if (handler_) {
                    handler_();
                }
            });
    }
    ~EventLog() { QObject::disconnect(connection_); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    int count(CommEvent kind) const {
        int matching = 0;
        for (const Seen& event : seen) {
            matching += event.kind == kind ? 1 : 0;
        }
        return matching;
    }
    int total() const { return static_cast<int>(seen.size()); }

    std::vector<Seen> seen;

private:
    std::function<void()> handler_;
    QMetaObject::Connection connection_;
};

} // namespace tirno::test

#pragma once

#include "link/line/qt_comm_facility.h"
#include "panel/panel_window.h"
#include "tools/search/search_host.h"

namespace tirno {

// The panel as the find window sees it: its Port entry and line boxes, its port let go of
// with "Close/OP" (which leaves the poll timer alone, so polling resumes when the port is
// back) and its fields filled as a technician would fill them.
class PanelSearchHost final : public SearchHost {
public:
    // `panelPort` is the facility the window talks through.
    PanelSearchHost(PanelWindow& window, CommFacility& panelPort, EchoMode echo,
                    int responseTimeoutMs)
        : window_(window), panelPort_(panelPort), echo_(echo),
          responseTimeoutMs_(responseTimeoutMs) {}

    QString portName() const override;
    QString portDevice() const override { return window_.linkConfiguration().device; }
    QString lineSettings() const override { return window_.linkConfiguration().settings; }
    EchoMode echoMode() const override { return echo_; }
    int responseTimeoutMs() const override { return responseTimeoutMs_; }
    CommFacility& searchPort() override { return searchPort_; }
    bool releasePort() override;
    void restorePort() override;
    void useFound(const QString& portName, const FoundInstrument& instrument) override;

private:
    PanelWindow& window_;
    CommFacility& panelPort_;
    EchoMode echo_;
    int responseTimeoutMs_;
    QtCommFacility searchPort_;
};

} // namespace tirno

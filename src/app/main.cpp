// tirno: parses the command line, builds the real serial facility and shows the panel.

#include "command_line.h"
#include "link/qt_comm_facility.h"
#include "panel/message_box_sink.h"
#include "panel/panel_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tirno"));
    QApplication::setApplicationVersion(QStringLiteral(TIRNO_VERSION));

    const auto parsed = tirno::parseCommandLine(QApplication::arguments());
    if (const int* exitCode = std::get_if<int>(&parsed)) {
        return *exitCode;
    }
    const auto& options = std::get<tirno::CommandLine>(parsed);

    tirno::QtCommFacility comm;
    tirno::MessageBoxSink messages;
    const tirno::SystemClock clock;
    tirno::PanelWindow window(comm, messages, clock, options.ports);
    messages.setParent(&window);
    window.show();
    return QApplication::exec();
}

#include "demo_instrument.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <csignal>
#include <sys/prctl.h>

namespace tirno {
namespace {

constexpr int StartTimeoutMs = 5000;
constexpr int StopTimeoutMs = 2000;

// The demo runs at a technician's line speed, so that a poll takes the time it takes on a
// real line and the lamp is seen red while the answer is on its way, and hands its answers
// over as a USB adapter does, in pieces as the line brings them: handed over whole at its
// end, an answer would look to the panel as if it began a reply's line time late. Put ahead
// of the caller's options, so that a --baud or --pieces of theirs wins.
QStringList atLineSpeed(const QStringList& arguments) {
    return QStringList{QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--pieces"),
                       QStringLiteral("16")} +
           arguments;
}

QString simulatorPath() {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/tirno-sim");
    return QFileInfo(beside).isExecutable()
               ? beside
               : QStandardPaths::findExecutable(QStringLiteral("tirno-sim"));
}

} // namespace

QString DemoInstrument::start(QString& error, const QStringList& arguments, QString program) {
    if (program.isEmpty()) {
        program = simulatorPath();
    }
    if (program.isEmpty()) {
        error = QStringLiteral("tirno-sim was found neither beside tirno nor on PATH");
        return {};
    }
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Should tirno be killed rather than quit, the simulator must not outlive it.
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start(program, atLineSpeed(arguments));
    // The simulator prints the device to open as its first line.
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(StartTimeoutMs)) {
            error = QStringLiteral("%1 did not report its device: %2")
                        .arg(program, process_.errorString());
            return {};
        }
    }
    return QString::fromLocal8Bit(process_.readLine()).trimmed();
}

DemoInstrument::~DemoInstrument() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    process_.terminate();
    if (!process_.waitForFinished(StopTimeoutMs)) {
        process_.kill();
        process_.waitForFinished(StopTimeoutMs);
    }
}

} // namespace tirno

#include "display_guard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tirno {
namespace {

struct HeldMessage {
    QtMsgType type;
    // A copy, because the context's pointer need not outlive the handler call.
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;

QString displayAccount() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    // A platform named in the environment overrides Qt's own choice, so it is blamed first. An
    // empty variable counts as unset.
    if (!platform.isEmpty()) {
        return QStringLiteral("tirno: cannot start Qt's display platform \"%1\"")
            .arg(QString::fromLocal8Bit(platform));
    }
    if (x11.isEmpty() && wayland.isEmpty()) {
        return QStringLiteral("tirno: no display found (DISPLAY and WAYLAND_DISPLAY are unset)");
    }
    QStringList displays;
    if (!x11.isEmpty()) {
        displays << QStringLiteral("DISPLAY=%1").arg(QString::fromLocal8Bit(x11));
    }
    if (!wayland.isEmpty()) {
        displays << QStringLiteral("WAYLAND_DISPLAY=%1").arg(QString::fromLocal8Bit(wayland));
    }
    return QStringLiteral("tirno: cannot connect to the display (%1)")
        .arg(displays.join(QStringLiteral(", ")));
}

// Qt's own words on why no platform started: what its platform plugins said ("could not
// connect to display :1", "Could not find the Qt platform plugin "wayland""), and from the
// fatal message the plugins there are, which tells a mistyped QT_QPA_PLATFORM. Its advice to
// reinstall the application is left out: a missing display is no broken installation.
QString qtReason(const QString& fatalText) {
    QStringList reasons;
    for (const HeldMessage& message : heldMessages) {
        if (message.category.startsWith("qt.qpa")) {
            reasons << message.text.simplified();
        }
    }
    for (const QString& line : fatalText.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Available platform plugins"))) {
            reasons << line.simplified();
        }
    }
    for (QString& reason : reasons) {
        if (reason.endsWith(QLatin1Char('.'))) {
            reason.chop(1);
        }
    }
    return reasons.join(QStringLiteral("; "));
}

void holdOrExit(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        heldMessages.push_back({type, QByteArray(context.category), text});
        return;
    }
    // Qt would abort here; the panel cannot run without a display, and a core dump tells the
    // technician nothing about what to do.
    const QString reason = qtReason(text);
    const QString line = displayAccount() +
                         (reason.isEmpty() ? QString() : QStringLiteral(" (Qt: %1)").arg(reason)) +
                         QStringLiteral("; run tirno from a desktop session, or with "
                                        "QT_QPA_PLATFORM=offscreen for tests\n");
    std::fputs(qPrintable(line), stderr);
    std::fflush(stderr);
    // The application object is half built: no exit handlers or static destructors may run.
    std::_Exit(1);
}

} // namespace

DisplayGuard::DisplayGuard() {
    previousHandler = qInstallMessageHandler(holdOrExit);
}

DisplayGuard::~DisplayGuard() {
    release();
}

void DisplayGuard::release() {
    // Makes a second call harmless, as when the destructor follows an explicit release().
    if (!active_) {
        return;
    }
    active_ = false;
    // Restored before the replay; otherwise holdOrExit() would append to the list being walked.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();
}

} // namespace tirno

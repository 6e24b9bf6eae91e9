#pragma once

// A private X server for the real program's windows (Xvfb, 1280x1024, no window manager),
// and xdotool to find them and click in them as a technician's mouse does. Needs
// XVFB_PROGRAM and XDOTOOL_PROGRAM defined as the programs' paths.

#include <QPoint>
#include <QProcess>
#include <QStringList>

namespace tirno::testing {

class XDisplay {
public:
    XDisplay() {
        // Xvfb writes the number of the display it took once it accepts clients.
        server_.start(QStringLiteral(XVFB_PROGRAM),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted(StartMs)) {
            return;
        }
        while (!server_.canReadLine() && server_.waitForReadyRead(StartMs)) {
        }
        const QString number = QString::fromLatin1(server_.readLine()).trimmed();
        if (!number.isEmpty()) {
            name_ = QLatin1Char(':') + number;
        }
    }
    ~XDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(StartMs)) {
            server_.kill();
            server_.waitForFinished(StartMs);
        }
    }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool isValid() const { return !name_.isEmpty(); }

    // The environment of a program that shows its windows on this display.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), name_);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return environment;
    }

    // The windows shown now whose title matches the regular expression `title`.
    QStringList shownWindows(const QString& title) const {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--name"), title})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A click of the left button at `at` in `window`'s coordinates.
    void click(const QString& window, QPoint at) const {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
    }

private:
    static constexpr int StartMs = 10000;

    QString xdotool(const QStringList& arguments) const {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral(XDOTOOL_PROGRAM), arguments);
        tool.waitForFinished(StartMs);
        return QString::fromLatin1(tool.readAllStandardOutput());
    }

    QProcess server_;
    QString name_;
};

} // namespace tirno::testing

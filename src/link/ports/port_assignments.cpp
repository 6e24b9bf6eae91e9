#include "port_assignments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace tirno {
namespace {

// A technician who opens the file finds how to read and change it.
constexpr const char* NewFileHeader =
    "# tirno's Port list: COMN=DEVICE opens DEVICE for entry COMN (N is 1 to 6).\n"
    "# Written by tirno --assign N=DEVICE and tirno --unassign N.\n";

bool ignored(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'));
}

// The entry number and device of a "COMN=DEVICE" line.
std::optional<std::pair<int, QString>> parseLine(const QString& line) {
    const QString trimmed = line.trimmed();
    const auto separator = trimmed.indexOf(QLatin1Char('='));
    if (separator < 0) {
        return std::nullopt;
    }
    const QString key = trimmed.left(separator).trimmed();
    if (!key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    return PortDirectory::parseMapping(key.mid(3) + QLatin1Char('=') +
                                       trimmed.mid(separator + 1).trimmed());
}

QStringList linesOf(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

std::optional<QString> readText(const QString& path, QString& error) {
    QFile file(path);
    if (!file.exists()) {
        return QString();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

PortAssignments parsePortAssignments(const QString& text) {
    PortAssignments assignments;
    const QStringList lines = linesOf(text);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString& line = lines.at(index);
        if (ignored(line)) {
            continue;
        }
        if (const auto entry = parseLine(line)) {
            assignments.devices[entry->first] = entry->second;
        } else {
            assignments.problems.push_back({static_cast<int>(index + 1), line});
        }
    }
    return assignments;
}

QString withPortAssignment(const QString& text, int number, const QString& device) {
    const QString assigned = QStringLiteral("COM%1=%2").arg(number).arg(device);
    QStringList kept;
    bool written = device.isEmpty();
    for (const QString& line : linesOf(text)) {
        const auto entry = ignored(line) ? std::nullopt : parseLine(line);
        if (!entry || entry->first != number) {
            kept << line;
        } else if (!written) {
            kept << assigned;
            written = true;
        }
    }
    if (!written) {
        kept << assigned;
    }
    return kept.isEmpty() ? QString() : kept.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString portAssignmentsPath() {
    // The base directory specification counts only absolute paths: a relative one would be
    // read from whatever directory the panel was started in. Qt takes it as it is.
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base = QDir::isAbsolutePath(configHome)
                             ? configHome
                             : QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/tirno/ports.conf");
}

std::optional<PortAssignments> readPortAssignments(const QString& path, QString& error) {
    const auto text = readText(path, error);
    if (!text) {
        return std::nullopt;
    }
    return parsePortAssignments(*text);
}

QStringList loadPortAssignments(const QString& path, PortDirectory& directory) {
    QString error;
    const auto read = readPortAssignments(path, error);
    if (!read) {
        return {QStringLiteral("cannot read %1: %2; no COM entry assigned from it")
                    .arg(QDir::toNativeSeparators(path), error)};
    }
    const PortAssignments& assignments = *read;
    for (const auto& [number, device] : assignments.devices) {
        directory.map(number, device);
    }
    QStringList complaints;
    for (const PortAssignmentProblem& problem : assignments.problems) {
        complaints << QStringLiteral("%1:%2: expected COMN=DEVICE with N from 1 to 6, not '%3'; "
                                     "line ignored")
                          .arg(QDir::toNativeSeparators(path))
                          .arg(problem.line)
                          .arg(problem.text.trimmed());
    }
    return complaints;
}

bool storePortAssignment(const QString& path, int number, const QString& device, QString& error) {
    const auto text = readText(path, error);
    if (!text) {
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error =
            QStringLiteral("cannot create the directory %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    const QString base = text->isEmpty() ? QString::fromUtf8(NewFileHeader) : *text;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    file.write(withPortAssignment(base, number, device).toUtf8());
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tirno

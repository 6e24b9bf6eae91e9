#pragma once

// A calibration report read back as a technician and a script read it: the PDF's text as
// pdftotext (poppler) extracts it, and the JSON beside it parsed.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace tirno::testing {

// The text of the PDF with its layout kept, so that a table's row stays on one line.
inline QString pdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral(PDFTOTEXT_PROGRAM),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) {
        qWarning("pdftotext failed on %s: %s", qPrintable(path),
                 qPrintable(QString::fromLocal8Bit(pdftotext.readAllStandardError())));
        return {};
    }
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

inline QJsonObject jsonIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("%s: %s", qPrintable(path), qPrintable(file.errorString()));
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning("%s: %s", qPrintable(path), qPrintable(error.errorString()));
    }
    return document.object();
}

// Whether a line of `text` holds the words of `line` in this order, separated by blanks only.
inline bool hasLine(const QString& text, const QString& line) {
    QStringList escaped;
    for (const QString& word : line.split(QLatin1Char(' '))) {
        escaped << QRegularExpression::escape(word);
    }
    // A page's first line begins with a form feed.
    return QRegularExpression(QStringLiteral("(^|\\n)[ \\t\\f]*") +
                              escaped.join(QStringLiteral("[ \\t]+")) +
                              QStringLiteral("([ \\t]|\\n|$)"))
        .match(text)
        .hasMatch();
}

} // namespace tirno::testing

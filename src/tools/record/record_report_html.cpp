#include "record_report_html.h"

#include "reading_fields.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>

namespace tirno {
namespace {

struct RecordReportHtmlTexts {
    Q_DECLARE_TR_FUNCTIONS(tirno::RecordReportHtml)
};

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString timeText(const QJsonValue& iso) {
    const QDateTime time = QDateTime::fromString(iso.toString(), Qt::ISODateWithMs);
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QString clockText(const QJsonValue& iso) {
    return QDateTime::fromString(iso.toString(), Qt::ISODateWithMs)
        .toString(QStringLiteral("hh:mm:ss"));
}

QString cell(const QString& text, const char* attributes = "") {
    return QStringLiteral("<td %1>%2</td>").arg(QLatin1String(attributes), text);
}

QString headCell(const QString& text) {
    return QStringLiteral("<th align=\"left\">%1</th>").arg(text);
}

QString row(const QStringList& cells) {
    return QStringLiteral("<tr>%1</tr>").arg(cells.join(QString()));
}

const char* Table = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">";
const char* WideTable = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">";

QString valueText(const ReadingField& field, const QJsonValue& value) {
    return field.tenths ? QString::number(value.toDouble(), 'f', 1)
                        : QString::number(value.toInteger());
}

QString rangeText(const QJsonValue& range) {
    return range.isNull() ? RecordReportHtmlTexts::tr("the range the instrument held")
                          : RecordReportHtmlTexts::tr("range %1").arg(range.toInt());
}

QString header(const QJsonObject& record) {
    const QJsonObject port = record[QStringLiteral("port")].toObject();
    const auto orNone = [](const QJsonValue& value) {
        return value.isNull() ? RecordReportHtmlTexts::tr("(no valid reply)")
                              : QString::number(value.toInteger());
    };
    QString html =
        RecordReportHtmlTexts::tr("<h2>TIRNO calibration record</h2>") + QLatin1String(Table);
    html += row({headCell(QStringLiteral("Made")), cell(timeText(record[QStringLiteral("made")]))});
    html += row({headCell(RecordReportHtmlTexts::tr("Port")),
                 cell(port.isEmpty()
                          ? RecordReportHtmlTexts::tr("(never opened)")
                          : escaped(port[QStringLiteral("device")].toString() + QLatin1Char(' ') +
                                    port[QStringLiteral("settings")].toString()))});
    html +=
        row({headCell(QStringLiteral("Address")), cell(orNone(record[QStringLiteral("address")]))});
    html += row({headCell(RecordReportHtmlTexts::tr("Instrument's ADD")),
                 cell(orNone(record[QStringLiteral("instrumentADD")]))});
    html += row({headCell(RecordReportHtmlTexts::tr("Panel")),
                 cell(QStringLiteral("tirno ") +
                      escaped(record[QStringLiteral("panelVersion")].toString()))});
    return html + QStringLiteral("</table>");
}

QString foundAndLeft(const QJsonObject& record) {
    const QJsonObject found = record[QStringLiteral("asFound")].toObject();
    const QJsonObject left = record[QStringLiteral("asLeft")].toObject();
    const QJsonArray changed = record[QStringLiteral("changed")].toArray();
    QString html =
        RecordReportHtmlTexts::tr("<h3>As found and as left</h3>") + QLatin1String(WideTable);
    html += row({headCell(RecordReportHtmlTexts::tr("Value")),
                 headCell(RecordReportHtmlTexts::tr("As found")),
                 headCell(RecordReportHtmlTexts::tr("As left")), headCell(QString())});
    html +=
        row({cell(RecordReportHtmlTexts::tr("time")), cell(timeText(found[QStringLiteral("time")])),
             cell(timeText(left[QStringLiteral("time")])), cell(QString())});
    std::optional<ReadingField::Group> group;
    for (const ReadingField& field : readingFields()) {
        if (field.group != group) {
            group = field.group;
            QString title =
                field.group == ReadingField::Group::Live ? RecordReportHtmlTexts::tr("Readings")
                : field.group == ReadingField::Group::Settings
                    ? RecordReportHtmlTexts::tr("Settings")
                    : RecordReportHtmlTexts::tr("Correction values (found: %1; left: %2)")
                          .arg(rangeText(found[QStringLiteral("correctionRange")]),
                               rangeText(left[QStringLiteral("correctionRange")]));
            html += QStringLiteral("<tr><td colspan=\"4\"><b>%1</b></td></tr>").arg(title);
        }
        const QString name = field.name();
        const bool isChanged = changed.contains(name);
        html += row({cell(escaped(QCoreApplication::translate(ReadingFieldContext, field.caption))),
                     cell(valueText(field, found[QStringLiteral("values")].toObject()[name]),
                          "align=\"right\""),
                     cell(valueText(field, left[QStringLiteral("values")].toObject()[name]),
                          "align=\"right\""),
                     cell(isChanged ? RecordReportHtmlTexts::tr("<b>changed</b>") : QString())});
    }
    return html + QStringLiteral("</table>");
}

QString answerText(const QJsonObject& write) {
    QString text = write[QStringLiteral("answer")].toString();
    if (write.contains(QStringLiteral("exceptionCode"))) {
        text += RecordReportHtmlTexts::tr(" (exception %1: %2)")
                    .arg(write[QStringLiteral("exceptionCode")].toInt(), 2, 10, QLatin1Char('0'))
                    .arg(escaped(write[QStringLiteral("exception")].toString()));
    }
    return text;
}

QString checkText(const QJsonObject& check) {
    const QString verdict = check[QStringLiteral("verdict")].toString();
    const int replies = check[QStringLiteral("replies")].toInt();
    if (verdict == QLatin1String("confirmed")) {
        return RecordReportHtmlTexts::tr(
                   "Check: confirmed: reply %1 after the command shows every value "
                   "written.")
            .arg(replies);
    }
    if (verdict == QLatin1String("differs")) {
        return RecordReportHtmlTexts::tr(
                   "<b>Check: DIFFERS</b>: the %1 replies after the command do not "
                   "show every value written.")
            .arg(replies);
    }
    if (verdict == QLatin1String("interrupted")) {
        return RecordReportHtmlTexts::tr("Check: not decided: %1 came at %2, after %3 replies.")
            .arg(escaped(check[QStringLiteral("interruptedBy")].toString()),
                 clockText(check[QStringLiteral("decided")]), QString::number(replies));
    }
    return RecordReportHtmlTexts::tr("Check: pending: %1 replies after the command so far.")
        .arg(replies);
}

QString checkTable(const QJsonObject& check) {
    QString html = QLatin1String(Table);
    html += row({headCell(RecordReportHtmlTexts::tr("Field")),
                 headCell(RecordReportHtmlTexts::tr("Written")),
                 headCell(RecordReportHtmlTexts::tr("Reported")), headCell(QString())});
    for (const QJsonValue& value : check[QStringLiteral("values")].toArray()) {
        const QJsonObject v = value.toObject();
        const QJsonValue reported = v[QStringLiteral("reported")];
        html +=
            row({cell(escaped(v[QStringLiteral("field")].toString())),
                 cell(QString::number(v[QStringLiteral("written")].toInteger()), "align=\"right\""),
                 cell(reported.isNull() ? RecordReportHtmlTexts::tr("(no reply)")
                                        : QString::number(reported.toInteger()),
                      "align=\"right\""),
                 cell(reported.isNull() ? QString()
                      : v[QStringLiteral("matches")].toBool()
                          ? QStringLiteral("as written")
                          : RecordReportHtmlTexts::tr("<b>DIFFERS</b>"))});
    }
    return html + QStringLiteral("</table>");
}

QString commands(const QJsonObject& record) {
    const QJsonArray commands = record[QStringLiteral("commands")].toArray();
    QString html = RecordReportHtmlTexts::tr("<h3>Write commands</h3>");
    if (commands.isEmpty()) {
        return html + RecordReportHtmlTexts::tr("<p>No write command was sent.</p>");
    }
    for (const QJsonValue& value : commands) {
        const QJsonObject command = value.toObject();
        QString title = RecordReportHtmlTexts::tr("<p><b>%1 %2</b> to address %3")
                            .arg(timeText(command[QStringLiteral("time")]),
                                 escaped(command[QStringLiteral("button")].toString()))
                            .arg(command[QStringLiteral("address")].toInt());
        if (!command[QStringLiteral("correctionRange")].isNull() ||
            command[QStringLiteral("button")].toString() == QLatin1String("correction SAVE")) {
            title +=
                QStringLiteral(", into ") + rangeText(command[QStringLiteral("correctionRange")]);
        }
        if (!command[QStringLiteral("complete")].toBool()) {
            title += RecordReportHtmlTexts::tr(": <b>cut short</b>, not every write went out");
        }
        html += title + QStringLiteral("</p>") + QLatin1String(Table);
        html += row({headCell(RecordReportHtmlTexts::tr("Register")),
                     headCell(RecordReportHtmlTexts::tr("Field")),
                     headCell(RecordReportHtmlTexts::tr("Value")),
                     headCell(RecordReportHtmlTexts::tr("Answer"))});
        for (const QJsonValue& write : command[QStringLiteral("writes")].toArray()) {
            const QJsonObject w = write.toObject();
            html += row(
                {cell(QString::number(w[QStringLiteral("register")].toInt()), "align=\"right\""),
                 cell(escaped(w[QStringLiteral("field")].toString())),
                 cell(QString::number(w[QStringLiteral("value")].toInt()), "align=\"right\""),
                 cell(answerText(w))});
        }
        html += QStringLiteral("</table>");
        const QJsonObject check = command[QStringLiteral("check")].toObject();
        if (!check.isEmpty()) {
            html += QStringLiteral("<p>%1</p>").arg(checkText(check)) + checkTable(check);
        }
    }
    return html;
}

QString statisticsCells(const QJsonValue& statistics, int decimals) {
    if (statistics.isNull()) {
        return cell(QString()).repeated(4);
    }
    const QJsonObject s = statistics.toObject();
    const auto number = [&](const char* key, int places) {
        return cell(QString::number(s[QLatin1String(key)].toDouble(), 'f', places),
                    "align=\"right\"");
    };
    return number("mean", decimals + 1) + number("standardDeviation", decimals + 1) +
           number("minimum", decimals) + number("maximum", decimals);
}

// One row for 显示值 and one for AD_TOTO per gather, under its click and range.
QString gathers(const QJsonObject& record) {
    QString html =
        RecordReportHtmlTexts::tr("<h3>Readings at each gather</h3><p>Over the %1 s before each "
                                  "click of \"gather\".</p>")
            .arg(record[QStringLiteral("gatherSpanSeconds")].toInt());
    QString rows;
    for (const QJsonValue& value : record[QStringLiteral("commands")].toArray()) {
        const QJsonObject gather = value.toObject()[QStringLiteral("gather")].toObject();
        if (gather.isEmpty()) {
            continue;
        }
        rows += row({QStringLiteral("<td rowspan=\"2\">%1</td>")
                         .arg(clockText(gather[QStringLiteral("to")])),
                     QStringLiteral("<td rowspan=\"2\">R_%1</td>")
                         .arg(gather[QStringLiteral("range")].toInt()),
                     QStringLiteral("<td rowspan=\"2\" align=\"right\">%1</td>")
                         .arg(gather[QStringLiteral("readings")].toInt()),
                     cell(RecordReportHtmlTexts::tr("显示值")),
                     statisticsCells(gather[QStringLiteral("显示值")], 1)});
        rows += row({cell(RecordReportHtmlTexts::tr("AD_TOTO")),
                     statisticsCells(gather[QStringLiteral("AD_TOTO")], 0)});
    }
    if (rows.isEmpty()) {
        return html + RecordReportHtmlTexts::tr("<p>No gather was sent.</p>");
    }
    html += QLatin1String(WideTable);
    html += row(
        {headCell(RecordReportHtmlTexts::tr("Click")), headCell(RecordReportHtmlTexts::tr("Range")),
         headCell(RecordReportHtmlTexts::tr("Readings")), headCell(QString()),
         headCell(RecordReportHtmlTexts::tr("Mean")), headCell(RecordReportHtmlTexts::tr("SD")),
         headCell(RecordReportHtmlTexts::tr("Min")), headCell(RecordReportHtmlTexts::tr("Max"))});
    return html + rows + QStringLiteral("</table>");
}

QString portEvents(const QJsonObject& record) {
    QString html = RecordReportHtmlTexts::tr("<h3>Port</h3><ul>");
    for (const QJsonValue& value : record[QStringLiteral("portEvents")].toArray()) {
        const QJsonObject event = value.toObject();
        html += QStringLiteral("<li>%1 %2: %3</li>")
                    .arg(timeText(event[QStringLiteral("time")]),
                         event[QStringLiteral("event")].toString(),
                         escaped(event[QStringLiteral("text")].toString()));
    }
    return html + QStringLiteral("</ul>");
}

} // namespace

QString recordReportHtml(const QJsonObject& record) {
    QString html = QStringLiteral("<html><body>") + header(record);
    if (!record[QStringLiteral("validReply")].toBool()) {
        html += RecordReportHtmlTexts::tr(
            "<p><b>No valid reply from the instrument yet.</b> Nothing was "
            "read from it, so there is nothing found or left to show.</p>");
    } else {
        html += foundAndLeft(record);
    }
    html += commands(record) + gathers(record);
    if (record[QStringLiteral("validReply")].toBool()) {
        html += RecordReportHtmlTexts::tr(
                    "<h3>Trend of the session</h3><p><img src=\"%1\" width=\"660\"></p>")
                    .arg(QLatin1String(TrendPictureName));
    }
    return html + portEvents(record) + QStringLiteral("</body></html>");
}

} // namespace tirno

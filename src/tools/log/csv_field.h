#pragma once

#include <QString>
#include <QStringList>

namespace tirno {

// A field as RFC 4180 writes it: as it is, or in double quotes with its quotes doubled when
// it holds a comma, a double quote, a carriage return or a line feed.
QString csvField(const QString& text);

// The fields joined by commas and ended by CR LF, as RFC 4180 ends every record.
QString csvRecord(const QStringList& fields);

} // namespace tirno

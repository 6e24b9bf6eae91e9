#include "message_box_sink.h"

#include <QMessageBox>

namespace tirno {

void MessageBoxSink::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("TIRNO"), text, QMessageBox::Ok, parent_);
    box.exec();
}

} // namespace tirno

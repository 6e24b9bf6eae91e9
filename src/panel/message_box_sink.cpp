#include "message_box_sink.h"

#include <QMessageBox>

namespace tirno {

// open() shows the box modal to the window without an event loop of its own: the poll
// cycle, the port watch, the traffic tools and a command going out carry on while it is up,
// and nothing runs inside the handler that showed it.
void MessageBoxSink::showMessage(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("TIRNO"), text, QMessageBox::Ok,
                                parent_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace tirno

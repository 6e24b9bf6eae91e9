/*
 * Shows a message box without waiting for an answer.
 */
#include "notice_box.h"

#include <QMessageBox>

namespace tirno {

void showNotice(QWidget* parent, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("TIRNO"), text, QMessageBox::Ok,
                                parent);
    box->setObjectName(QStringLiteral("tirnoNotice"));
    // Closing the box frees it; no pointer to it is kept here.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace tirno

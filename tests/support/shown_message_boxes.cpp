#include "shown_message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tirno::testing {
namespace {

QList<QMessageBox*> boxesUp() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            boxes << box;
        }
    }
    return boxes;
}

} // namespace

QStringList ShownMessageBoxes::textsUp() {
    QStringList texts;
    for (const QMessageBox* box : boxesUp()) {
        texts << box->text();
    }
    return texts;
}

int ShownMessageBoxes::closeAll() {
    const auto boxes = boxesUp();
    // No event loop runs here: the boxes are closed from destructors too, where a port event
    // handled now would meet a half-destroyed test.
    for (QMessageBox* box : boxes) {
        box->button(QMessageBox::Ok)->click();
    }
    return static_cast<int>(boxes.size());
}

} // namespace tirno::testing

/*
 * Switches fields to NoEcho while their window is hidden or minimised, and back just before each
 * one paints. silent_ records which fields are switched, linking the window's events to the
 * fields' paint events.
 */
#include "unseen_field_text.h"

#include <QEvent>
#include <QLineEdit>

namespace tirno {

UnseenFieldText::UnseenFieldText(QWidget& window, const QList<QLineEdit*>& fields)
    : QObject(&window), window_(window) {
    for (QLineEdit* field : fields) {
        // Only Normal fields are taken, so echoAgain can restore that mode without remembering
        // another.
        if (field->echoMode() == QLineEdit::Normal) {
            fields_.append(field);
            field->installEventFilter(this);
        }
    }
    window.installEventFilter(this);
    // A window that is already hidden sends no Hide event, so its state is checked here.
    if (unseen()) {
        stopEchoing();
    }
}

bool UnseenFieldText::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        // WindowStateChange also reports maximising and restoring, hence the unseen() test.
        if ((event->type() == QEvent::Hide || event->type() == QEvent::WindowStateChange) &&
            unseen()) {
            stopEchoing();
        }
    } else if (event->type() == QEvent::Paint && silent_.contains(watched)) {
        echoAgain(*static_cast<QLineEdit*>(watched));
    }
    return false;
}

bool UnseenFieldText::unseen() const {
    return !window_.isVisible() || window_.isMinimized();
}

void UnseenFieldText::stopEchoing() {
    for (QLineEdit* field : fields_) {
        if (!silent_.contains(field)) {
            silent_.insert(field);
            field->setEchoMode(QLineEdit::NoEcho);
        }
    }
}

// Back to the field's own mode, which lays out its current text once, before it is drawn.
void UnseenFieldText::echoAgain(QLineEdit& field) {
    silent_.remove(&field);
    field.setEchoMode(QLineEdit::Normal);
}

} // namespace tirno

#include "deferred_field_layout.h"

#include <QEvent>
#include <QLineEdit>
#include <QWindow>

namespace tirno {
namespace {

// Marks a field whose layout waits for its drawing: only such a field is ever made silent.
constexpr const char* DefersLayout = "tirnoDefersLayout";

bool silent(const QLineEdit& field) {
    return field.echoMode() == QLineEdit::NoEcho;
}

} // namespace

DeferredFieldLayout::DeferredFieldLayout(QWidget& window, const QList<QLineEdit*>& fields)
    : QObject(&window), window_(window) {
    for (QLineEdit* field : fields) {
        if (field->echoMode() == QLineEdit::Normal) {
            field->setProperty(DefersLayout, true);
            field->installEventFilter(this);
            fields_.append(field);
        }
    }
    window.installEventFilter(this);
}

void DeferredFieldLayout::holdLayout(QLineEdit& field) {
    if (!silent(field) && field.property(DefersLayout).toBool()) {
        field.setEchoMode(QLineEdit::NoEcho);
    }
}

// The window is drawn whole when shown, and on an update request that Qt delivers unless it
// is minimised or covered (not exposed), when Qt draws nothing. A field painted on its own
// (exposed again, grabbed) echoes before that paint.
bool DeferredFieldLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        const QWindow* handle = window_.windowHandle();
        const bool drawn =
            event->type() == QEvent::UpdateRequest && handle != nullptr && handle->isExposed();
        if (drawn || event->type() == QEvent::Show) {
            echoAll();
        }
    } else if (event->type() == QEvent::Paint) {
        echo(*static_cast<QLineEdit*>(watched));
    }
    return false;
}

void DeferredFieldLayout::echoAll() {
    for (const QPointer<QLineEdit>& field : fields_) {
        if (field != nullptr) {
            echo(*field);
        }
    }
}

void DeferredFieldLayout::echo(QLineEdit& field) {
    if (silent(field)) {
        field.setEchoMode(QLineEdit::Normal);
    }
}

} // namespace tirno

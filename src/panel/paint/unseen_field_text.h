#pragma once

#include <QList>
#include <QObject>
#include <QSet>

class QLineEdit;
class QWidget;

namespace tirno {

// Fields of a window nobody sees lay out no text. Writing a field lays its text out at once
// (shaping it, glyph by glyph), whether or not the field is on a screen; with the window
// never shown or minimised that was four tenths of a poll's cost.
//
// While the window is hidden or minimised, the fields echo nothing: their text is kept and
// read as ever, only the text they would draw is empty and costs nothing to lay out. A field
// echoes its text again just before it next paints, so what it shows is never stale.
class UnseenFieldText : public QObject {
    Q_OBJECT
public:
    // Watches `window` and `fields` (fields of it that echo their text); a child of `window`.
    UnseenFieldText(QWidget& window, const QList<QLineEdit*>& fields);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool unseen() const;
    void stopEchoing();
    void echoAgain(QLineEdit& field);

    QWidget& window_;
    QList<QLineEdit*> fields_;
    QSet<QObject*> silent_;
};

} // namespace tirno

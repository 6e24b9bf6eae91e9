#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

namespace tirno {

// Fields lay out a new text when they are drawn, not when they are written. Writing a field
// lays its text out at once, glyph by glyph, and drawing it lays it out again; a field
// written on every poll was laid out on every poll, though the window is drawn at most once
// per screen frame and not at all while it is hidden or minimised. Laying out was a fifth of
// a poll's cost with the window shown and four tenths with it never shown.
//
// A field written through `holdLayout` echoes nothing until it is next drawn: its text is
// kept and read as ever, only the text it would draw is empty, which costs nothing to lay
// out. Just before the window is drawn (or the field alone, as when it is grabbed), each
// such field echoes its text again, laid out once, so what is drawn is never stale.
class DeferredFieldLayout : public QObject {
    Q_OBJECT
public:
    // Defers the layout of `fields` (those of `window` that echo their text); a child of
    // `window`. Create it before the frame pacer: the filter installed last runs first, so
    // this one then sees only the update requests the pacer lets through to be drawn.
    DeferredFieldLayout(QWidget& window, const QList<QLineEdit*>& fields);

    // To be called just before `field` takes a new text: a field that defers its layout then
    // echoes nothing until it is drawn. Any other field is left as it is.
    static void holdLayout(QLineEdit& field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void echoAll();
    static void echo(QLineEdit& field);

    QWidget& window_;
    // Guarded: the window deletes its fields before this, its later child.
    QList<QPointer<QLineEdit>> fields_;
};

} // namespace tirno

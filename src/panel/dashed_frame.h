#pragma once

#include <QColor>
#include <QWidget>

namespace tirno {

// A group frame: four dashed one-pixel lines along the outermost pixels of the widget, the
// right one in a colour of its own. It only decorates: clicks pass through it to the panel, and the
// panel keeps it beneath the controls it surrounds.
class DashedFrame : public QWidget {
    Q_OBJECT
public:
    DashedFrame(const QColor& colour, const QColor& rightSideColour, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    QColor rightSideColour_;
};

} // namespace tirno

#pragma once

#include <QColor>
#include <QWidget>

namespace tirno {

// The activity lamp: a filled circle with a thin dark border whose fill the poll cycle sets.
// It starts in the system's window colour.
class ActivityLamp : public QWidget {
    Q_OBJECT
public:
    explicit ActivityLamp(QWidget* parent = nullptr);

    QColor fill() const { return fill_; }
    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
};

} // namespace tirno

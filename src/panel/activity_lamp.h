#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <array>

namespace tirno {

// The activity lamp: a filled circle with a thin dark border whose fill the poll cycle sets.
// It starts in the system's window colour.
//
// The poll cycle turns it red and green on every poll, so it paints cheaply: it stands on
// the panel's plain background and paints that background itself (the panel then has nothing
// to repaint beneath it), and it draws each fill once into a pixmap that later paints copy.
class ActivityLamp : public QWidget {
    Q_OBJECT
public:
    explicit ActivityLamp(QWidget* parent = nullptr);

    QColor fill() const { return fill_; }
    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Drawn {
        QColor fill;
        QPixmap pixmap;
    };

    const QPixmap& drawnWith(const QColor& fill);
    void draw(QPaintDevice& device, const QColor& fill) const;

    QColor fill_;
    // The system colour, red and green: the three fills a session shows.
    std::array<Drawn, 3> drawn_;
    std::size_t nextSlot_ = 0;
};

} // namespace tirno

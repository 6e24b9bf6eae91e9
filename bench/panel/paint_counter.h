#pragma once

#include <QObject>
#include <map>

namespace tirno::bench {

// Counts the paint events each widget receives while counting is on, by the widget's name
// (or class, for Qt's inner widgets), to tell which parts of the window one poll repaints.
class PaintCounter : public QObject {
    Q_OBJECT
public:
    void setCounting(bool counting) { counting_ = counting; }
    const std::map<QString, long>& paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool counting_ = false;
    std::map<QString, long> paints_;
};

} // namespace tirno::bench

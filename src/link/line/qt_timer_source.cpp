#include "qt_timer_source.h"

#include <QTimer>

namespace tirno {
namespace {

class QtOneShotTimer final : public OneShotTimer {
public:
    explicit QtOneShotTimer(std::function<void()> fired) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, std::move(fired));
    }
    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace

QtTimerSource::QtTimerSource() {
    clock_.start();
}

std::unique_ptr<OneShotTimer> QtTimerSource::makeTimer(std::function<void()> fired) {
    return std::make_unique<QtOneShotTimer>(std::move(fired));
}

} // namespace tirno

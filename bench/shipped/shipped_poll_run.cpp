// libtirno-bench-shipped.so: one measured poll run inside the real tirno program, loaded into
// it with LD_PRELOAD by bench/compare.sh. It uses nothing of the program's own code: it finds
// the panel window by its controls' names and drives it as a technician would (Delay and
// Address typed, "Begain" clicked), so what it measures is the panel exactly as that build
// of tirno puts it together, whatever the build wires between the window and the port.
//
// It counts In as the panel writes it, lets a warm-up of valid replies pass, measures a
// window of valid replies (or of a time limit, whichever ends first), writes the figures and
// quits the application. Under callgrind the window's instructions are what the statistics
// hold at their first dump: they are zeroed when the window opens and dumped when it closes.
//
// Read from the environment; without TIRNO_BENCH_FIGURES the library does nothing:
//   TIRNO_BENCH_FIGURES   file for the figures, "name value" lines
//   TIRNO_BENCH_DELAY     Delay typed, ms (1)
//   TIRNO_BENCH_ADDRESS   Address typed (1)
//   TIRNO_BENCH_WARMUP    valid replies before the window opens (20)
//   TIRNO_BENCH_POLLS     valid replies in the window (1000)
//   TIRNO_BENCH_SECONDS   the run ends after this long all the same (600)

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <valgrind/callgrind.h>

namespace {

constexpr int LookAgainMs = 10;

struct RunSettings {
    QString figuresPath;
    QString delay;
    QString address;
    long warmup = 0;
    long polls = 0;
    double seconds = 0;
};

long numberFromEnvironment(const char* name, long fallback) {
    bool ok = false;
    const long value = qEnvironmentVariable(name).toLong(&ok);
    return ok && value >= 0 ? value : fallback;
}

RunSettings settingsFromEnvironment() {
    RunSettings settings;
    settings.figuresPath = qEnvironmentVariable("TIRNO_BENCH_FIGURES");
    settings.delay = qEnvironmentVariable("TIRNO_BENCH_DELAY", QStringLiteral("1"));
    settings.address = qEnvironmentVariable("TIRNO_BENCH_ADDRESS", QStringLiteral("1"));
    settings.warmup = numberFromEnvironment("TIRNO_BENCH_WARMUP", 20);
    settings.polls = std::max(1L, numberFromEnvironment("TIRNO_BENCH_POLLS", 1000));
    settings.seconds = double(numberFromEnvironment("TIRNO_BENCH_SECONDS", 600));
    return settings;
}

// What the process has used so far (all threads) and what the panel counts.
struct Mark {
    std::chrono::steady_clock::time_point at;
    double userSeconds = 0;
    double systemSeconds = 0;
    long in = 0;
    long out = 0;
};

double seconds(const timeval& time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

long fieldNumber(const QLineEdit* field) {
    return field->text().trimmed().toLong();
}

class ShippedPollRun {
public:
    explicit ShippedPollRun(RunSettings settings) : settings_(std::move(settings)) {
        deadline_.setSingleShot(true);
        QObject::connect(&deadline_, &QTimer::timeout, [this] { closeWindow(); });
    }

    // Waits for the panel window to be on screen, then starts polling.
    void begin() {
        if (!findPanel()) {
            QTimer::singleShot(LookAgainMs, [this] { begin(); });
            return;
        }
        QObject::connect(in_, &QLineEdit::textChanged, [this] { afterInChanged(); });
        delayField_->setText(settings_.delay);
        addressField_->setText(settings_.address);
        deadline_.start(static_cast<int>(settings_.seconds * 1000));
        beginButton_->click();
        if (settings_.warmup == 0) {
            openWindow();
        }
    }

private:
    bool findPanel() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* begin = top->findChild<QPushButton*>(QStringLiteral("Command2"));
            const QWindow* handle = begin != nullptr ? begin->window()->windowHandle() : nullptr;
            if (handle == nullptr || !handle->isExposed()) {
                continue;
            }
            delayField_ = top->findChild<QLineEdit*>(QStringLiteral("Text30"));
            addressField_ = top->findChild<QLineEdit*>(QStringLiteral("Text17"));
            out_ = top->findChild<QLineEdit*>(QStringLiteral("Text35"));
            in_ = top->findChild<QLineEdit*>(QStringLiteral("Text36"));
            beginButton_ = begin;
            return delayField_ && addressField_ && out_ && in_;
        }
        return false;
    }

    Mark mark() const {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return {std::chrono::steady_clock::now(), seconds(usage.ru_utime), seconds(usage.ru_stime),
                fieldNumber(in_), fieldNumber(out_)};
    }

    void afterInChanged() {
        if (closed_) {
            return;
        }
        const long in = fieldNumber(in_);
        if (!opened_) {
            if (in >= settings_.warmup) {
                openWindow();
            }
        } else if (in - opened_->in >= settings_.polls) {
            closeWindow();
        }
    }

    void openWindow() {
        CALLGRIND_ZERO_STATS;
        opened_ = mark();
        deadline_.start(static_cast<int>(settings_.seconds * 1000));
    }

    void closeWindow() {
        if (closed_) {
            return;
        }
        CALLGRIND_DUMP_STATS_AT("the measured window");
        closed_ = mark();
        writeFigures();
        QCoreApplication::quit();
    }

    void writeFigures() const {
        std::FILE* file = std::fopen(qPrintable(settings_.figuresPath), "w");
        if (file == nullptr) {
            std::perror("libtirno-bench-shipped: figures");
            return;
        }
        std::fprintf(file, "delay_ms %s\n", qPrintable(settings_.delay));
        const long valid = opened_ ? closed_->in - opened_->in : 0;
        std::fprintf(file, "valid_replies %ld\n", valid);
        if (opened_ && valid > 0) {
            const double wall = std::chrono::duration<double>(closed_->at - opened_->at).count();
            const double user = closed_->userSeconds - opened_->userSeconds;
            const double system = closed_->systemSeconds - opened_->systemSeconds;
            std::fprintf(file, "polls_sent %ld\n", closed_->out - opened_->out);
            std::fprintf(file, "wall_s %.4f\nuser_s %.4f\nsys_s %.4f\n", wall, user, system);
            std::fprintf(file, "cpu_us_per_valid %.2f\n", (user + system) * 1e6 / double(valid));
        }
        std::fclose(file);
    }

    RunSettings settings_;
    QTimer deadline_;
    QLineEdit* delayField_ = nullptr;
    QLineEdit* addressField_ = nullptr;
    QLineEdit* out_ = nullptr;
    QLineEdit* in_ = nullptr;
    QPushButton* beginButton_ = nullptr;
    std::optional<Mark> opened_;
    std::optional<Mark> closed_;
};

// Runs as the application object is made, before the program builds its window; the run
// itself begins once the event loop turns.
void startShippedPollRun() {
    RunSettings settings = settingsFromEnvironment();
    if (settings.figuresPath.isEmpty() || qobject_cast<QApplication*>(qApp) == nullptr) {
        return;
    }
    auto* run = new ShippedPollRun(std::move(settings));
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [run] { delete run; });
    QTimer::singleShot(0, [run] { run->begin(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startShippedPollRun)

#include "find_instrument_window.h"

#include "link/line/line_times.h"
#include "link/line/response_timeout.h"
#include "search_host.h"
#include "search_plan.h"
#include "search_report.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tirno {
namespace {

struct FindInstrumentWindowTexts {
    Q_DECLARE_TR_FUNCTIONS(tirno::FindInstrumentWindow)
};

} // namespace

FindInstrumentWindow::FindInstrumentWindow(SearchHost& host, QWidget* parent)
    : QWidget(parent), host_(host), search_(host.searchPort()), target_(new QLabel(this)),
      start_(new QPushButton(FindInstrumentWindowTexts::tr("Search"), this)),
      cancel_(new QPushButton(FindInstrumentWindowTexts::tr("Cancel"), this)),
      progress_(new QProgressBar(this)),
      timeout_(new QLineEdit(QString::number(host.responseTimeoutMs()), this)),
      timeLeft_(new QLabel(this)), foundList_(new QListWidget(this)),
      use_(new QPushButton(FindInstrumentWindowTexts::tr("Use in panel"), this)),
      log_(new QPlainTextEdit(this)) {
    setWindowTitle(FindInstrumentWindowTexts::tr("TIRNO find the instrument"));
    // The panel's window decides when the program ends; this one only closes itself.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(640, 420);

    target_->setObjectName(QStringLiteral("findTarget"));
    target_->setWordWrap(true);
    start_->setObjectName(QStringLiteral("findStart"));
    start_->setToolTip(
        FindInstrumentWindowTexts::tr("Poll every address at every speed and parity with the "
                                      "panel's read request; the panel's port is closed "
                                      "meanwhile."));
    cancel_->setObjectName(QStringLiteral("findCancel"));
    progress_->setObjectName(QStringLiteral("findProgress"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    timeLeft_->setObjectName(QStringLiteral("findTimeLeft"));
    timeout_->setObjectName(QStringLiteral("findTimeout"));
    timeout_->setToolTip(
        FindInstrumentWindowTexts::tr(
            "How long an instrument may take from the end of a request to the first "
            "byte of its answer, %1 to %2 ms. Addresses where nothing answers cost "
            "only a fast instrument's time; a slow instrument's answer is waited for "
            "up to this long.")
            .arg(LineTimes::ShortestResponseTimeoutMs)
            .arg(LineTimes::LongestResponseTimeoutMs));
    foundList_->setObjectName(QStringLiteral("findFound"));
    use_->setObjectName(QStringLiteral("findUse"));
    use_->setToolTip(
        FindInstrumentWindowTexts::tr("Put the chosen instrument's port, settings and address "
                                      "into the panel's fields."));
    log_->setObjectName(QStringLiteral("findLog"));
    log_->setReadOnly(true);
    log_->setMaximumBlockCount(1000);

    auto* controls = new QHBoxLayout;
    controls->addWidget(start_);
    controls->addWidget(cancel_);
    controls->addWidget(progress_, 1);
    controls->addWidget(timeLeft_);
    auto* timeout = new QHBoxLayout;
    timeout->addWidget(new QLabel(FindInstrumentWindowTexts::tr("Response time-out (ms):"), this));
    timeout->addWidget(timeout_);
    timeout->addStretch(1);
    auto* found = new QHBoxLayout;
    found->addWidget(foundList_, 1);
    found->addWidget(use_, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(target_);
    layout->addLayout(controls);
    layout->addLayout(timeout);
    layout->addWidget(new QLabel(FindInstrumentWindowTexts::tr("Instruments found:"), this));
    layout->addLayout(found);
    layout->addWidget(log_, 1);

    connect(start_, &QPushButton::clicked, this, &FindInstrumentWindow::startSearch);
    connect(cancel_, &QPushButton::clicked, this, &FindInstrumentWindow::cancelSearch);
    connect(use_, &QPushButton::clicked, this, &FindInstrumentWindow::useSelected);
    connect(foundList_, &QListWidget::currentRowChanged, this,
            &FindInstrumentWindow::enableButtons);
    connect(&search_, &InstrumentSearch::progressed, this, &FindInstrumentWindow::showProgress);
    connect(&search_, &InstrumentSearch::settingEnded, this, &FindInstrumentWindow::settingEnded);
    connect(&search_, &InstrumentSearch::instrumentFound, this,
            &FindInstrumentWindow::instrumentFound);
    connect(&search_, &InstrumentSearch::finished, this, &FindInstrumentWindow::searchFinished);
    enableButtons();
}

FindInstrumentWindow::~FindInstrumentWindow() {
    cancelSearch();
}

void FindInstrumentWindow::startSearch() {
    if (search_.running()) {
        return;
    }
    const auto timeoutMs = responseTimeoutFromText(timeout_->text());
    if (!timeoutMs) {
        note(FindInstrumentWindowTexts::tr(
                 "the response time-out must be a number of ms from %1 to %2, not "
                 "\"%3\"")
                 .arg(LineTimes::ShortestResponseTimeoutMs)
                 .arg(LineTimes::LongestResponseTimeoutMs)
                 .arg(timeout_->text()));
        return;
    }
    search_.setResponseTimeoutMs(*timeoutMs);
    portName_ = host_.portName();
    const QString device = host_.portDevice();
    const auto plan = searchPlan(parseLineSettings(host_.lineSettings()));
    found_.clear();
    foundList_->clear();
    log_->clear();
    showTarget();
    note(searchStartText(portName_, device, plan));
    portWasOpen_ = host_.releasePort();
    search_.start(device, plan, host_.echoMode());
    progress_->setRange(0, search_.pollsInAll());
    showProgress();
    enableButtons();
}

void FindInstrumentWindow::cancelSearch() {
    search_.cancel();
}

// Found at another setting than the panel's port holds, the instrument is polled once the
// port is opened again by "Begain".
void FindInstrumentWindow::useSelected() {
    const int row = foundList_->currentRow();
    if (row < 0 || row >= static_cast<int>(found_.size())) {
        return;
    }
    const FoundInstrument instrument = found_[static_cast<std::size_t>(row)];
    cancelSearch();
    host_.useFound(portName_, instrument);
    note(FindInstrumentWindowTexts::tr(
             "the panel's fields now hold %1 %2 and address %3: \"Begain\" polls it%4")
             .arg(portName_, lineSettingsText(instrument.settings))
             .arg(instrument.address)
             .arg(portWasOpen_ ? FindInstrumentWindowTexts::tr(
                                     " once \"Close/OP\" has closed the port, which "
                                     "is open at the settings it had")
                               : QString()));
}

void FindInstrumentWindow::showEvent(QShowEvent* event) {
    if (!search_.running()) {
        showTarget();
    }
    QWidget::showEvent(event);
}

// As in a dialog, although the window is none, so that it stays a tool beside the panel:
// Return (or Enter) clicks the button that has the focus, in the list of instruments it
// uses the chosen one, and anywhere else (or in the list with none chosen) it starts "Search".
void FindInstrumentWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    QPushButton* button = qobject_cast<QPushButton*>(focusWidget());
    if (button == nullptr) {
        button = focusWidget() == foundList_ && use_->isEnabled() ? use_ : start_;
    }
    if (button->isEnabled()) {
        button->click();
    }
}

void FindInstrumentWindow::closeEvent(QCloseEvent* event) {
    cancelSearch();
    QWidget::closeEvent(event);
}

void FindInstrumentWindow::showTarget() {
    const QString name = host_.portName();
    const QString device = host_.portDevice();
    target_->setText(FindInstrumentWindowTexts::tr("Port %1%2, starting from %3")
                         .arg(name,
                              device == name ? QString() : QStringLiteral(" (%1)").arg(device),
                              host_.lineSettings()));
}

void FindInstrumentWindow::showProgress() {
    progress_->setValue(search_.pollsDone());
    timeLeft_->setText(
        search_.running()
            ? FindInstrumentWindowTexts::tr("at most %1 left").arg(durationText(search_.msLeft()))
            : QString());
}

void FindInstrumentWindow::settingEnded(const SettingReport& report) {
    for (const QString& line : settingReportLines(report)) {
        note(line);
    }
}

void FindInstrumentWindow::instrumentFound(const FoundInstrument& instrument) {
    found_.push_back(instrument);
    foundList_->addItem(FindInstrumentWindowTexts::tr("%1 address %2%3")
                            .arg(lineSettingsText(instrument.settings))
                            .arg(instrument.address)
                            .arg(instrument.answers255
                                     ? FindInstrumentWindowTexts::tr(" (answers 255)")
                                     : QString()));
    if (foundList_->currentRow() < 0) {
        foundList_->setCurrentRow(0);
    }
    note(foundLine(portName_, instrument));
}

void FindInstrumentWindow::searchFinished(const SearchSummary& summary) {
    if (portWasOpen_) {
        host_.restorePort();
    }
    showProgress();
    // Ended by an answer, the search has nothing left to do.
    if (!summary.cancelled && summary.failure.isEmpty()) {
        progress_->setValue(progress_->maximum());
    }
    note(summaryText(portName_, summary));
    enableButtons();
}

void FindInstrumentWindow::note(const QString& line) {
    log_->appendPlainText(line);
}

void FindInstrumentWindow::enableButtons() {
    start_->setEnabled(!search_.running());
    cancel_->setEnabled(search_.running());
    use_->setEnabled(foundList_->currentRow() >= 0);
}

} // namespace tirno

#include "traffic_monitor_window.h"

#include "link/traffic/line_verdict.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextStream>
#include <QVBoxLayout>

namespace tirno {
namespace {

struct TrafficMonitorWindowTexts {
    Q_DECLARE_TR_FUNCTIONS(tirno::TrafficMonitorWindow)
};

} // namespace

TrafficMonitorWindow::TrafficMonitorWindow(QWidget* parent)
    : QWidget(parent), table_(new QTableView(this)),
      pause_(new QPushButton(TrafficMonitorWindowTexts::tr("Pause"), this)),
      countsLabel_(new QLabel(this)), lineLabel_(new QLabel(this)) {
    setWindowTitle(TrafficMonitorWindowTexts::tr("TIRNO traffic monitor"));
    // The panel's window decides when the program ends; this one only closes itself.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 500);

    table_->setObjectName(QStringLiteral("monitorTable"));
    table_->setModel(&model_);
    table_->verticalHeader()->hide();
    // Fixed row heights let the view place 10,000 rows without measuring any.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(TrafficRingModel::Time, 100);
    table_->setColumnWidth(TrafficRingModel::Direction, 40);
    table_->setColumnWidth(TrafficRingModel::Bytes, 420);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);

    pause_->setObjectName(QStringLiteral("monitorPause"));
    pause_->setCheckable(true);
    pause_->setToolTip(TrafficMonitorWindowTexts::tr("Stop adding rows; the counts go on."));
    auto* clear = new QPushButton(TrafficMonitorWindowTexts::tr("Clear"), this);
    clear->setObjectName(QStringLiteral("monitorClear"));
    auto* save = new QPushButton(TrafficMonitorWindowTexts::tr("Save..."), this);
    save->setObjectName(QStringLiteral("monitorSave"));
    countsLabel_->setObjectName(QStringLiteral("monitorCounts"));
    countsLabel_->setText(countsText());
    // The counts grow by a digit now and then: unwrapped, the line would widen the window
    // with them, past the screen's edge.
    countsLabel_->setWordWrap(true);

    lineLabel_->setObjectName(QStringLiteral("monitorLine"));
    lineLabel_->setWordWrap(true);
    lineLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lineText_ = lineVerdictText({});
    lineLabel_->setText(TrafficMonitorWindowTexts::tr("Line: ") + lineText_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pause_);
    buttons->addWidget(clear);
    buttons->addWidget(save);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lineLabel_);
    layout->addLayout(buttons);
    layout->addWidget(table_);
    layout->addWidget(countsLabel_);

    connect(clear, &QPushButton::clicked, this, &TrafficMonitorWindow::clearAll);
    connect(save, &QPushButton::clicked, this, &TrafficMonitorWindow::saveAs);
    publishTimer_.setSingleShot(true);
    publishTimer_.setInterval(PublishIntervalMs);
    connect(&publishTimer_, &QTimer::timeout, this, &TrafficMonitorWindow::publish);
}

void TrafficMonitorWindow::observe(const TrafficEvent& event) {
    switch (event.kind) {
    case TrafficKind::Line:
        showLine(event.text);
        break;
    case TrafficKind::Opened:
        lineText_ = lineVerdictText({});
        lineLabel_->setText(TrafficMonitorWindowTexts::tr("Line: ") + lineText_);
        break;
    case TrafficKind::Closed:
        showLine(TrafficMonitorWindowTexts::tr("port closed"));
        break;
    case TrafficKind::PortLost:
        showLine(TrafficMonitorWindowTexts::tr("port lost"));
        break;
    default:
        break;
    }
    MonitorRow row = MonitorRow::of(event);
    ++counts_[static_cast<std::size_t>(row.verdict)];
    countsChanged_ = true;
    if (!pause_->isChecked()) {
        model_.append(std::move(row));
    }
    if (!publishTimer_.isActive()) {
        publishTimer_.start();
    }
}

void TrafficMonitorWindow::publish() {
    if (model_.hasHeldRows()) {
        const QScrollBar* bar = table_->verticalScrollBar();
        const bool following = bar->value() == bar->maximum();
        model_.publish();
        if (following) {
            table_->scrollToBottom();
        }
    }
    if (countsChanged_) {
        countsLabel_->setText(countsText());
        countsChanged_ = false;
    }
    if (lineChanged_) {
        lineLabel_->setText(TrafficMonitorWindowTexts::tr("Line: ") + lineText_);
        lineChanged_ = false;
    }
}

// Published with the rows, so that a header set from inside an event costs no layout.
void TrafficMonitorWindow::showLine(const QString& text) {
    if (text == lineText_) {
        return;
    }
    lineText_ = text;
    lineChanged_ = true;
    if (!publishTimer_.isActive()) {
        publishTimer_.start();
    }
}

QString TrafficMonitorWindow::countsText() const {
    QStringList parts;
    for (std::size_t i = 0; i < MonitorVerdictCount; ++i) {
        parts << QStringLiteral("%1 %2")
                     .arg(monitorVerdictName(static_cast<MonitorVerdict>(i)))
                     .arg(counts_[i]);
    }
    return parts.join(QStringLiteral(" | "));
}

bool TrafficMonitorWindow::saveTo(const QString& path, QString& error) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        error = file.errorString();
        return false;
    }
    QTextStream out(&file);
    out << "time\tdirection\tbytes\tverdict\n";
    for (int i = 0; i < model_.rowCount(); ++i) {
        const MonitorRow& row = model_.rowAt(i);
        out << row.time.toLocalTime().toString(Qt::ISODateWithMs) << '\t' << row.directionText()
            << '\t' << row.bytesText() << '\t' << row.verdictText() << '\n';
    }
    out << "counts: " << countsText() << '\n';
    out.flush();
    // QFile keeps what it was handed until it closes: a full disk shows only then.
    file.close();
    if (out.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

void TrafficMonitorWindow::clearAll() {
    model_.clear();
    counts_ = {};
    countsChanged_ = true;
    publish();
}

void TrafficMonitorWindow::saveAs() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save the traffic"), QStringLiteral("tirno-traffic.txt"),
        TrafficMonitorWindowTexts::tr("Text (*.txt);;All files (*)"));
    if (path.isEmpty()) {
        return;
    }
    saveAndTell(path);
}

bool TrafficMonitorWindow::saveAndTell(const QString& path) {
    QString error;
    if (saveTo(path, error)) {
        return true;
    }
    const QString text =
        TrafficMonitorWindowTexts::tr("the traffic monitor could not save to %1: %2")
            .arg(path, error);
    // open(), not exec(): the box blocks this window alone and runs no event loop of its own.
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("monitorSaveFailed"));
    box->open();
    if (fileNotice_) {
        fileNotice_(text);
    }
    return false;
}

} // namespace tirno

#include "file_notices.h"

#include "link/traffic/frame_trace.h"

#include <QDateTime>
#include <QMessageBox>
#include <cstdio>

namespace tirno {

void FileNotices::report(const QString& text) {
    note(text);
    show(text);
}

void FileNotices::show(const QString& text) {
    shown_ << text;
    if (!window_) {
        window_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("TIRNO"), QString(),
                                  QMessageBox::Ok, &panel_);
        window_->setObjectName(QStringLiteral("fileNotices"));
        window_->setWindowModality(Qt::NonModal);
    }
    window_->setText(shown_.join(QLatin1Char('\n')));
    window_->show();
}

void FileNotices::note(const QString& text) {
    std::fprintf(stderr, "tirno: %s\n", qPrintable(text));
    std::fflush(stderr);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (FrameTrace* trace : traces_) {
        trace->note(now, QStringLiteral("FILE ") + text);
    }
}

} // namespace tirno

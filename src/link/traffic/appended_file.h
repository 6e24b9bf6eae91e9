#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

namespace tirno {

// What the panel's own files say of themselves: a write that failed, and a write that
// succeeded again. The text names the file and is one line, without "tirno: ".
using FileNotice = std::function<void(const QString& text)>;

// A file that the panel appends records to while it runs (the trace file, the readings log),
// each record handed over in one write and on disk when the write returns, so that a crash
// loses none already written.
//
// It never fails towards its writer: a QTextStream that met one failed write would stop
// writing for good. A record that cannot be written (disk full, the medium removed) is lost;
// the first such loss is told through the notice, every later record is tried again, and
// the first that is written again is told too, with how many were lost in between. A record
// cut short by the failure, or a file found with a last line that has no line end, is ended
// by a line end before the next record, so that the next record starts a line of its own.
class AppendedFile final : public QIODevice {
    Q_OBJECT
public:
    // `role` names the file in notices ("the readings log"); `lineEnd` ends a record cut short.
    AppendedFile(QString role, QByteArray lineEnd);
    ~AppendedFile() override;
    AppendedFile(const AppendedFile&) = delete;
    AppendedFile& operator=(const AppendedFile&) = delete;

    // Opens `path` for appending, creating it when missing; false with a sentence in `error`
    // when the path is empty, names a directory or cannot be opened for writing.
    bool openForAppending(const QString& path, QString& error);
    void setNotice(FileNotice notice) { notice_ = std::move(notice); }

    QString path() const { return path_; }
    // True while the last record could not be written, and why it could not.
    bool failing() const { return failing_; }
    QString failure() const { return failure_; }
    qint64 size() const override;
    bool isSequential() const override { return true; }
    void close() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    // What of the line end a file ending in `tail` lacks: nothing after a whole line end or
    // in an empty file, the LF after a lone CR of a CR LF, else the whole line end.
    QByteArray lineEndMissingAfter(const QByteArray& tail) const;
    // Writes all of `data`; false with errno's text in `reason` when the file took only part.
    bool writeAll(const char* data, qint64 size, qint64& written, QString& reason);
    void tell(const QString& text) const;

    QString role_;
    QByteArray lineEnd_;
    QString path_;
    int fd_ = -1;
    bool failing_ = false;
    QString failure_;
    QByteArray missingLineEnd_;
    qint64 lost_ = 0;
    FileNotice notice_;
};

} // namespace tirno

#pragma once

#include "instrument_search.h"

#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tirno {

class SearchHost;

// Find the instrument (Ctrl+F on the panel): searches the panel's port for instruments, at
// the panel's settings first and then at every speed and parity the search knows, showing
// its progress, the time left and each instrument as it is found. "Use in panel" puts the
// chosen instrument's settings and address into the panel's fields. While it searches the
// panel's port is closed (its polls send nothing) and afterwards opened again if it was.
class FindInstrumentWindow final : public QWidget {
    Q_OBJECT
public:
    explicit FindInstrumentWindow(SearchHost& host, QWidget* parent = nullptr);
    ~FindInstrumentWindow() override;

    // "Search", "Cancel", "Use in panel".
    void startSearch();
    void cancelSearch();
    void useSelected();

    const InstrumentSearch& search() const { return search_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Closing the window ends a search and gives the port back.
    void closeEvent(QCloseEvent* event) override;

private:
    void showTarget();
    void showProgress();
    void settingEnded(const SettingReport& report);
    void instrumentFound(const FoundInstrument& instrument);
    void searchFinished(const SearchSummary& summary);
    void note(const QString& line);
    void enableButtons();

    SearchHost& host_;
    InstrumentSearch search_;
    QString portName_;
    bool portWasOpen_ = false;
    std::vector<FoundInstrument> found_;
    QLabel* target_;
    QPushButton* start_;
    QPushButton* cancel_;
    QProgressBar* progress_;
    QLineEdit* timeout_;
    QLabel* timeLeft_;
    QListWidget* foundList_;
    QPushButton* use_;
    QPlainTextEdit* log_;
};

} // namespace tirno

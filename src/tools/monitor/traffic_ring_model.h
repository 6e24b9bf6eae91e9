#pragma once

#include "monitor_row.h"

#include <QAbstractTableModel>
#include <deque>
#include <vector>

namespace tirno {

// The traffic monitor's table: the newest `capacity` events, oldest first, in a ring. Rows
// appended are held back until publish(), which tells the views of all of them in one
// insertion (and of the oldest rows leaving in one removal), so that a view repaints a few
// times a second however fast the panel polls.
class TrafficRingModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int DefaultCapacity = 10000;
    enum Column { Time, Direction, Bytes, Verdict, ColumnCount };

    explicit TrafficRingModel(int capacity = DefaultCapacity, QObject* parent = nullptr);

    // Holds `row` for the next publish(); of the rows held only the newest `capacity` stay.
    void append(MonitorRow row);
    // The rows held so far become the table's last rows; the oldest leave beyond capacity.
    void publish();
    bool hasHeldRows() const { return !held_.empty(); }
    // Empties the table and drops the rows held.
    void clear();

    int capacity() const { return capacity_; }
    // Row 0 is the oldest shown.
    const MonitorRow& rowAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void dropOldest(int count);

    int capacity_;
    std::vector<MonitorRow> ring_; // grows to capacity, then is overwritten from first_ on
    int first_ = 0;                // ring_ index of row 0
    int count_ = 0;
    std::deque<MonitorRow> held_;
};

} // namespace tirno

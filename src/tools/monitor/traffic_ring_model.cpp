#include "traffic_ring_model.h"

namespace tirno {

TrafficRingModel::TrafficRingModel(int capacity, QObject* parent)
    : QAbstractTableModel(parent), capacity_(capacity) {}

void TrafficRingModel::append(MonitorRow row) {
    if (static_cast<int>(held_.size()) == capacity_) {
        held_.pop_front();
    }
    held_.push_back(std::move(row));
}

void TrafficRingModel::publish() {
    if (held_.empty()) {
        return;
    }
    const int incoming = static_cast<int>(held_.size());
    dropOldest(count_ + incoming - capacity_);
    beginInsertRows({}, count_, count_ + incoming - 1);
    for (MonitorRow& row : held_) {
        // Until the ring is full, first_ + count_ is its size: each row goes at its end.
        const auto slot = static_cast<std::size_t>((first_ + count_) % capacity_);
        if (slot == ring_.size()) {
            ring_.push_back(std::move(row));
        } else {
            ring_[slot] = std::move(row);
        }
        ++count_;
    }
    held_.clear();
    endInsertRows();
}

void TrafficRingModel::dropOldest(int count) {
    if (count <= 0) {
        return;
    }
    beginRemoveRows({}, 0, count - 1);
    first_ = (first_ + count) % capacity_;
    count_ -= count;
    endRemoveRows();
}

void TrafficRingModel::clear() {
    beginResetModel();
    ring_.clear();
    held_.clear();
    first_ = 0;
    count_ = 0;
    endResetModel();
}

const MonitorRow& TrafficRingModel::rowAt(int row) const {
    return ring_[static_cast<std::size_t>((first_ + row) % capacity_)];
}

int TrafficRingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

int TrafficRingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrafficRingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count_) {
        return {};
    }
    const MonitorRow& row = rowAt(index.row());
    if (role == Qt::ToolTipRole && index.column() == Bytes) {
        return row.bytesText();
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case Time:
        return row.timeText();
    case Direction:
        return row.directionText();
    case Bytes:
        return row.shownBytesText();
    case Verdict:
        return row.verdictText();
    default:
        return {};
    }
}

QVariant TrafficRingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return {};
    }
    switch (section) {
    case Time:
        return tr("Time");
    case Direction:
        return tr("Dir");
    case Bytes:
        return tr("Bytes");
    case Verdict:
        return tr("Verdict");
    default:
        return {};
    }
}

} // namespace tirno

#pragma once
// The machine's events a window handles while it is loaded. An unloaded
// window must not act on them any more (the payment object keeps the machine
// client after the window is gone), so they are released at the unload and,
// at the latest, with the window.
#include <QMetaObject>
#include <QObject>

#include <utility>
#include <vector>

namespace lumo {

class EventBindings {
 public:
  EventBindings() = default;
  EventBindings(const EventBindings&) = delete;
  EventBindings& operator=(const EventBindings&) = delete;
  ~EventBindings() { release(); }

  EventBindings& operator=(std::vector<QMetaObject::Connection> connections) {
    release();
    connections_ = std::move(connections);
    return *this;
  }

  void add(std::vector<QMetaObject::Connection> connections) {
    connections_.insert(connections_.end(), connections.begin(), connections.end());
  }

  void release() {
    for (const auto& connection : connections_) QObject::disconnect(connection);
    connections_.clear();
  }

 private:
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace lumo

// Which of an object's engine signals run which C++ slot, for as long as their owner lives.
#pragma once

#include <glib-object.h>

#include <utility>
#include <vector>

namespace kivo {

// The slots an owner connected to one GObject's signals, each a lambda whose parameters are
// the signal's own (the object first); all are disconnected as the owner goes, so no signal
// reaches an owner that has gone.
class EngineSignals {
 public:
  explicit EngineSignals(gpointer instance) : instance_(instance) {}
  ~EngineSignals() { Clear(); }
  EngineSignals(const EngineSignals&) = delete;
  EngineSignals& operator=(const EngineSignals&) = delete;

  template <typename Slot>
  void On(const char* signal, Slot slot) {
    using Call = typename CallOf<Slot, decltype(&Slot::operator())>::type;
    ids_.push_back(g_signal_connect_data(
        instance_, signal, G_CALLBACK(&Call::Run), new Slot(std::move(slot)),
        [](gpointer slot, GClosure*) { delete static_cast<Slot*>(slot); }, GConnectFlags{}));
  }
  // Disconnects every slot.
  void Clear() {
    for (gulong id : ids_) g_signal_handler_disconnect(instance_, id);
    ids_.clear();
  }

 private:
  // The C callback GObject calls: the signal's parameters, then the slot as its data.
  template <typename Slot, typename Result, typename... Args>
  struct Call {
    static Result Run(Args... args, gpointer slot) { return (*static_cast<Slot*>(slot))(args...); }
  };
  template <typename Slot, typename Operator>
  struct CallOf;
  template <typename Slot, typename Result, typename Lambda, typename... Args>
  struct CallOf<Slot, Result (Lambda::*)(Args...) const> {
    using type = Call<Slot, Result, Args...>;
  };

  gpointer instance_;
  std::vector<gulong> ids_;
};

}  // namespace kivo

// What every transaction of the kit is: the libpqxx transaction it holds,
// begun with the kit's bound on lock waits. It is used as that transaction:
// handed to an operation that takes `pqxx::transaction_base&` (or the held
// kind's own reference) and asked for its statements as libpqxx's are. The
// kit holds libpqxx's transactions rather than deriving from them, so that
// it needs nothing of libpqxx's internal classes.
#pragma once

#include <pqxx/pqxx>
#include <utility>

namespace pelm::db::detail {

template <typename Tx>
class Held {
 public:
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  Tx& transaction() noexcept { return tx_; }
  operator Tx&() noexcept { return tx_; }

  template <typename... A>
  decltype(auto) exec(A&&... a) { return tx_.exec(std::forward<A>(a)...); }
  template <typename... A>
  decltype(auto) exec0(A&&... a) { return tx_.exec0(std::forward<A>(a)...); }
  template <typename... A>
  decltype(auto) exec1(A&&... a) { return tx_.exec1(std::forward<A>(a)...); }
  template <typename... A>
  decltype(auto) exec_n(A&&... a) { return tx_.exec_n(std::forward<A>(a)...); }
  template <typename... A>
  decltype(auto) exec_params(A&&... a) { return tx_.exec_params(std::forward<A>(a)...); }
  template <typename... A>
  decltype(auto) exec_params0(A&&... a) { return tx_.exec_params0(std::forward<A>(a)...); }
  template <typename... A>
  decltype(auto) exec_params1(A&&... a) { return tx_.exec_params1(std::forward<A>(a)...); }
  template <typename... A>
  decltype(auto) exec_params_n(A&&... a) { return tx_.exec_params_n(std::forward<A>(a)...); }
  template <typename... A>
  decltype(auto) exec_prepared(A&&... a) { return tx_.exec_prepared(std::forward<A>(a)...); }
  template <typename... A>
  decltype(auto) quote(A&&... a) const { return tx_.quote(std::forward<A>(a)...); }
  template <typename... A>
  decltype(auto) quote_name(A&&... a) const { return tx_.quote_name(std::forward<A>(a)...); }
  template <typename... A>
  decltype(auto) esc(A&&... a) const { return tx_.esc(std::forward<A>(a)...); }
  pqxx::connection_base& conn() const { return tx_.conn(); }
  void commit() { tx_.commit(); }
  void abort() { tx_.abort(); }

 protected:
  template <typename... A>
  explicit Held(A&&... a) : tx_(std::forward<A>(a)...) {}
  ~Held() = default;

  Tx tx_;
};

}  // namespace pelm::db::detail

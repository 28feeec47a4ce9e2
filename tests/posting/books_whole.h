// The check of the books (posting/books_check.h) for tests: a failure per
// finding, each naming what disagrees.
//
//   TearDown() { pelm::test::expect_books_whole(conn()); }
//
// A window of a user the test plays still holding a document when it ends
// holds it as that user's, who is logged on in the program: the fixture
// keeps his log-on for the test's length (LogOns), so that it lasts through
// the TearDown's check.
//
//   pelm::test::LogOns log_ons_{file};   // the fixture's
//   log_ons_.take({4});                  // the test's
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <pqxx/pqxx>

#include "posting/books_check.h"
#include "support/test_server.h"

namespace pelm::test {

inline void expect_books_whole(pqxx::connection& conn) {
  for (const auto& f : posting::check_books(conn))
    ADD_FAILURE() << "books: " << posting::fault_name(f.kind) << ": " << f.text;
}

// Users' log-ons of `file`, each taken as his log-on takes it
// (pelm_take_log_on) and held while this lives, on a session of SYSTEM's
// (the server's superuser may take any user's): the users a test plays log
// on through no window, and some of them are no users of the file.
class LogOns {
 public:
  explicit LogOns(const DataFile& file) : file_(file) {}

  void take(std::initializer_list<int> users) {
    if (!session_) session_ = file_.connect_system();
    pqxx::nontransaction tx(*session_);
    for (const int user : users)
      if (!tx.exec_params1("select public.pelm_take_log_on($1)", user)[0].as<bool>())
        ADD_FAILURE() << "user " << user << " is logged on already";
  }

 private:
  const DataFile& file_;
  std::unique_ptr<pqxx::connection> session_;
};

}  // namespace pelm::test

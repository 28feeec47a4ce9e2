// Data files for the year-end tests. The next year's file is named from the
// open file's name without its digits, so a test's file gets a name of
// letters only, unique to the test program and the file, and the next
// year's name ("<letters>2728" for the fixture's year 2026-27) is unique
// too. Both are dropped again at the end.
#pragma once

#include <atomic>
#include <string>

#include "schema/file_rights.h"
#include "support/test_server.h"

namespace pelm::test {

// A data file of the fixture's year (2026-04-01 to 2027-03-31) named by letters.
class LetterFile {
 public:
  LetterFile() {
    static std::atomic<int> counter{0};
    name_ = "yr" + process_letters() + "x" + letters_of(++counter);
    auto conn = db::open(TestServer::get().system_target(db::kServerDatabase));
    pqxx::nontransaction tx(*conn);
    tx.exec0("create database " + tx.quote_name(name_) + " template " + tx.quote_name(template_database()));
    auto file = db::open(TestServer::get().system_target(name_));
    schema::adopt_file_group(*file);
  }
  ~LetterFile() {
    drop_database(name_ + "2728");
    drop_database(name_);
  }
  LetterFile(const LetterFile&) = delete;
  LetterFile& operator=(const LetterFile&) = delete;

  const std::string& name() const { return name_; }
  std::string next_year() const { return name_ + "2728"; }
  // As the administrator logs on, and as SYSTEM.
  db::Target target() const { return TestServer::get().admin_target(name_); }
  db::Target system_target() const { return TestServer::get().system_target(name_); }

 private:
  std::string name_;
};

}  // namespace pelm::test

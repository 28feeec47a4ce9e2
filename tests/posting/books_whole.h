// The check of the books (posting/books_check.h) for tests: a failure per
// finding, each naming what disagrees.
//
//   TearDown() { pelm::test::expect_books_whole(conn()); }
#pragma once

#include <gtest/gtest.h>

#include <pqxx/pqxx>

#include "posting/books_check.h"

namespace pelm::test {

inline void expect_books_whole(pqxx::connection& conn) {
  for (const auto& f : posting::check_books(conn))
    ADD_FAILURE() << "books: " << posting::fault_name(f.kind) << ": " << f.text;
}

}  // namespace pelm::test

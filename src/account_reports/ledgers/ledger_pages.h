// A ledger read a page of lines at a time, for the interactive ledger: its
// outline first (the opening, the totals, the closing and where each page
// of lines starts, with each page's opening balance), from the account's
// postings read once and summed per voucher; then the lines of any page, when
// they are shown. The running balance of a page starts from the page's
// opening, which is the ledger's opening plus the net of every line before
// the page, so each line's running balance equals the one-shot builder's
// (build_ledger) to the paisa.
//
//   PagedLedger p = outline_ledger(tx, {.account = 120, .period = {from, to}}, 200);
//   read_ledger_pages(tx, p, last, last);  // the last page: the first screen
//   ... read_ledger_pages(tx, p, 0, 19) and on for the rest, behind the screen
//
// The outline reads only the index of the account's postings (daybok_recact_lines
// and daybok_payact_lines hold what it needs) once a vacuum has marked the
// day book's pages visible, and one table page per posting before, so its
// time follows the account's postings, not the size of the day book; a
// page reads the rows of its own vouchers.
#pragma once

#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "account_reports/ledgers/ledger_lines.h"

namespace pelm::ledgers {

struct LedgerPage {
  int first_line = 0;  // index into Ledger::lines
  int lines = 0;
  Money opening;  // the balance before the page's first line
  Money net;      // what its lines move the balance by
  // The page's first and last line by the ledger's order (date, voucher).
  std::string first_date, last_date;  // ISO dates
  int first_vno = 0, last_vno = 0;
  bool read = false;
};

struct PagedLedger {
  // Opening, totals and closing as build_ledger gives them; `lines` holds
  // one line per voucher, those of unread pages empty (vno 0, no source).
  Ledger ledger;
  std::vector<LedgerPage> pages;

  bool complete() const;
  // The page that holds line `index`.
  int page_of(int index) const;
};

// The outline, lines not read. Pages of `page_size` lines (at least 1).
// The query's grouping must be by voucher (the interactive ledger's).
PagedLedger outline_ledger(pqxx::transaction_base& tx, const LedgerQuery& query, int page_size);

// Reads the lines of pages `first` to `last` into the ledger with their
// running balance, in one statement. Throws std::runtime_error when a
// page's lines no longer add up to its outline (the day book changed since):
// the ledger is then shown again.
void read_ledger_pages(pqxx::transaction_base& tx, PagedLedger& paged, int first, int last);

}  // namespace pelm::ledgers

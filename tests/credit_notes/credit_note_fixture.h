// The small book the credit-note operation tests share: one maker, one
// product, one customer and an income account, the counters at known
// values; a returned line built from its figures; notes added and totalled
// as the window does; and the note's rows, credit and open item read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "credit_notes/credit_note_lines.h"
#include "credit_notes/credit_note_saving.h"
#include "platform/money/money_sql.h"
#include "posting/books_whole.h"
#include "posting/voucher_rows.h"
#include "support/test_server.h"

namespace pelm::credit_notes {

inline Money m(const char* t) { return *Money::parse(t); }
inline Percent p(const char* t) { return *Percent::parse(t); }

inline constexpr int kCustomer = 501;
inline const QDate kFyStart{2026, 4, 1};
inline const QDate kFyEnd{2027, 3, 31};
inline const QDate kDate{2026, 7, 15};

inline NoteLine line(const char* rate, std::int64_t qty, const char* vat, int tax_type = 1, const char* p_tax = "0",
                     const char* disc = "0", std::int64_t free = 0, const char* mrp = "30") {
  NoteLine l;
  l.mcode = 7;
  l.batch = "B1";
  l.expiry = QDate(2028, 3, 1);
  l.qty = qty;
  l.free = free;
  l.rate = m(rate);
  l.p_tax = p(p_tax);
  l.disc = p(disc);
  l.mrp = m(mrp);
  l.mrp_in = m(mrp);
  l.vat = p(vat);
  l.s_rate1 = m(rate);
  l.tax_type = tax_type;
  l.stk_status = 1;
  return l;
}

class CreditNoteTest : public test::DataFileTest {
 protected:
  // Whatever a test saved through the operations leaves the books whole;
  // a test that writes documents' rows by hand says so.
  void TearDown() override {
    if (!books_by_hand_) pelm::test::expect_books_whole(conn());
  }
  bool books_by_hand_ = false;
  // The log-ons of the users whose windows hold a note at the test's end.
  test::LogOns log_ons_{file};

  CreditNoteTest() {
    exec("insert into manufactures (man_code, man_name, shortname) values (1, 'ACME', 'AC')");
    exec("insert into medicines (mcode, mname, packing, manufacturer) values (7, 'Paracip', '10 TAB', 1)");
    exec_params("insert into ledger_acts (code, name, type) values ($1, 'MEDICO STORES', 24), (301, 'FREIGHT', 30)",
                kCustomer);
    exec("update sequences set vno = 40, credit_note_no = 7, cr_note_no_ca = 3");
  }

  long add(const NoteLine& l, Trade trade = Trade::Own, int regime = 0, int vno = 0, int user = 1) {
    return add_note_line(conn(), trade, regime, user, vno, kCustomer, l);
  }

  CreditNote note(const std::vector<NoteLine>& lines, Trade trade = Trade::Own, int regime = 0) {
    CreditNote n;
    n.trade = trade;
    n.user = 1;
    n.customer = kCustomer;
    n.bill_date = n.ip_date = kDate;
    n.due_date = kDate.addDays(30);
    n.narration = "  RETURNED  ";
    std::vector<NoteLine> stocked = lines;
    for (auto& l : stocked) {
      if (trade == Trade::Agent) l.stk_status = 13;  // agent salable
      n.lots.push_back(add(l, trade, regime));
    }
    total_lines(n.heads, stocked, trade, regime);
    return n;
  }

  // The note's rows as "recact>payact amount", in head order (code order).
  std::vector<std::string> rows(int vno) { return pelm::test::voucher_rows(conn(), vno); }
  // What the note credits the customer in the day book, in paise.
  long credited(int vno) { return -pelm::test::voucher_net(conn(), vno, kCustomer); }
  long item_paise(int vno) {
    return value_of<long>("select (ori_cr_amt * 100)::bigint from outstandings where vno = $1 and v_type = 'CN'", vno);
  }
  // Debits equal credits over the whole ledger, in both books.
  void expect_trial_balance() {
    EXPECT_EQ(value("select (coalesce(sum(clos_bal), 0) * 100)::bigint from ledger_acts"), 0);
    EXPECT_EQ(value("select (coalesce(sum(un_clos_bal), 0) * 100)::bigint from ledger_acts"), 0);
  }
};

}  // namespace pelm::credit_notes

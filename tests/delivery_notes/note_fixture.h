// The sale invoice's small book with delivery notes written on it: lines
// added as a note's unsaved lines and notes saved as the window saves them.
#pragma once

#include "../sale_invoice/sale_fixture.h"
#include "delivery_notes/delivery_kind.h"
#include "delivery_notes/note_saving.h"

namespace pelm::delivery::test {

using sale::test::kBillDate;
using sale::test::kCustomer;
using sale::test::kStopped;

inline constexpr int kSecondCustomer = 347;
inline constexpr int kThirdCustomer = 348;

class NoteFixture : public sale::test::SaleFixture {
 protected:
  NoteFixture() {
    exec_params("insert into ledger_acts (code, name, type, city, credit_lmt_days) values "
                "($1, 'Beta Chemists', 91, 5, 15), ($2, 'Gamma Stores', 91, 5, 0)",
                kSecondCustomer, kThirdCustomer);
    lot(1, 7, "L5", "2027-06-30", 1000, 100, "10.00", "5", "14");
    lot(2, 8, "H14", "2027-06-30", 1000, 0, "20.00", "14");
    lot(3, 9, "E0", "2027-06-30", 1000, 0, "3.33", "0");
    lot(4, 7, "L4", "2027-06-30", 1000, 0, "10.00", "4", "14");
    lot(5, 8, "H135", "2027-06-30", 1000, 0, "20.00", "13.5");
  }

  // Adds a line to the note of `owner`; returns its code.
  int add(const sale::LineOwner& owner, sale::NewLine l, int customer = kCustomer) {
    l.customer = customer;
    const sale::AddResult r = sale::add_invoice_line(conn(), delivery_kind(), owner, l);
    EXPECT_TRUE(r.outcome.ok) << (r.outcome.notice ? r.outcome.notice->text.toStdString() : "");
    return r.code;
  }

  NoteHead head(std::vector<int> codes, int customer = kCustomer, QDate date = kBillDate) {
    NoteHead h;
    h.customer = customer;
    h.date = date;
    h.del_boy = 0;
    h.codes = std::move(codes);
    return h;
  }

  // A saved note of `customer` with these lines (user 4, instance 6).
  SavedNote note(const std::vector<sale::NewLine>& lines, int customer = kCustomer, QDate date = kBillDate) {
    std::vector<int> codes;
    for (const auto& l : lines) codes.push_back(add({4, 6}, l, customer));
    SavedNote s = save_delivery_note(conn(), {4, 6}, head(codes, customer, date));
    EXPECT_TRUE(s.outcome.ok) << (s.outcome.notice ? s.outcome.notice->text.toStdString() : "");
    return s;
  }
};

}  // namespace pelm::delivery::test

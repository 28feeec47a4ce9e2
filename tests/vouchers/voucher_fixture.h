// A small book for the voucher tests: customer 501 (two bills: 600 and
// 700), supplier 601 (a purchase bill of 900), bank 201, cash 1, and the
// expense account 301 that the account notes use as counter account. The
// trial-balance identity is checked after every case.
#pragma once

#include <gtest/gtest.h>

#include "platform/money/money_sql.h"
#include "posting/ledger_identity.h"
#include "posting/open_items.h"
#include "support/test_server.h"
#include "vouchers/voucher_posting.h"

namespace pelm::vouchers::test {

// The parse result is dereferenced unchecked, so pass only literals that parse as an amount.
inline Money rs(const char* text) { return *Money::parse(text); }

class VoucherBook : public pelm::test::DataFileTest {
 protected:
  // SetUp inserts no account 1, so the cash account must already be in the data file.
  static constexpr int kCustomer = 501, kSupplier = 601, kBank = 201, kCash = 1, kExpense = 301;
  const Period year{QDate(2026, 4, 1), QDate(2027, 3, 31)};

  void SetUp() override {
    exec("insert into ledger_acts (code, name, type) values (501, 'Medico Stores', 24), (601, 'Pharma Dist', 23), "
         "(201, 'State Bank', 26), (301, 'Discount Allowed', 29), (302, 'Cash Two', 25)");
    // These calls write no day-book row themselves, so a test can count daybok from zero. The 600
    // bill is dated two days before the 700 one, which the oldest-first settlement relies on.
    bill600 = open(10, "SR", posting::ItemSide::Receivable, "600", "7", QDate(2026, 5, 1), kCustomer);
    bill700 = open(11, "SR", posting::ItemSide::Receivable, "700", "8", QDate(2026, 5, 3), kCustomer);
    purchase = open(12, "PR", posting::ItemSide::Payable, "900", "P-1", QDate(2026, 5, 2), kSupplier);
  }
  void TearDown() override {
    auto faults = pelm::test::ledger_identity_faults(conn());
    // The streamed message is evaluated only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(faults.empty()) << faults.front();
  }

  // Commits before returning, because a pqxx connection carries one transaction at a time and the
  // next call needs it free.
  std::int64_t open(std::int32_t vno, const char* v_type, posting::ItemSide side, const char* amount,
                    const char* bill_no, QDate bill_dt, std::int32_t party) {
    posting::OpenItem item;
    item.vno = vno;
    item.v_type = v_type;
    item.party_act = party;
    item.bill_no = bill_no;
    item.bill_dt = bill_dt;
    item.due_dt = bill_dt.addDays(30);
    item.side = side;
    item.amount = rs(amount);
    pqxx::work tx(conn());
    auto code = posting::open_item(tx, item);
    tx.commit();
    return code;
  }

  // Leaves vno unset so that the line starts a new voucher; to add to an existing one, copy the
  // vno of its first line. The fixed June date is what the month 6 lock tests rely on.
  VoucherLine line(VoucherKind kind, std::int32_t party, std::int32_t counter, RefKind ref, const char* amount,
                   std::int64_t bill = 0) {
    VoucherLine l;
    l.kind = kind;
    l.vdate = QDate(2026, 6, 10);
    l.party = party;
    l.counter = counter;
    l.ref = ref;
    l.bill_code = bill;
    l.reference = ref == RefKind::Advance ? "ADVANCE" : ref == RefKind::OnAccount ? "ON ACCOUNT" : "BILL";
    if (ref == RefKind::Advance) l.due_date = QDate(2026, 7, 10);
    l.amount = rs(amount);
    return l;
  }

  // For lines expected to post: a refusal fails the test but lets it run on with an empty
  // AddedLine. Tests expecting a refusal call add_line directly.
  AddedLine add(const VoucherLine& l) {
    auto r = add_line(conn(), l);
    if (auto* n = std::get_if<core::Notice>(&r)) {
      ADD_FAILURE() << n->text.toStdString() << " " << n->details.toStdString();
      return {};
    }
    return std::get<AddedLine>(r);
  }

  // Opens its own transaction, so the caller must not hold one on conn().
  std::string open_of(std::int64_t code) {
    pqxx::work tx(conn());
    auto st = posting::item_state(tx, code);
    return st ? st->open.to_string(2) : "none";
  }
  // The day-book rows of a voucher: "debited>credited amount sl_no" each.
  std::string rows(std::int32_t vno, const char* v_type) {
    std::string out;
    // The lambda ends the transaction before the loop starts; the pqxx result stays readable
    // without it.
    for (const auto& r : [&] {
           pqxx::work tx(conn());
           return tx.exec_params("select recact, payact, amount::text, sl_no, pur_bill_no from daybok where vno = $1 "
                                 "and v_type = $2 order by sl_no",
                                 vno, v_type);
         }())
      out += r[0].as<std::string>() + ">" + r[1].as<std::string>() + " " + r[2].as<std::string>() + " #" +
             r[3].as<std::string>() + " " + r[4].as<std::string>() + "; ";
    return out;
  }

  std::int64_t bill600 = 0, bill700 = 0, purchase = 0;
};

}  // namespace pelm::vouchers::test

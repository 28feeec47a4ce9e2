// Saving a sale voucher and its pending-bills panel; see sale_voucher_ops.h.
#include "vouchers/sale_voucher/sale_voucher_ops.h"

#include "core/settings/settings_notice.h"
#include "core/shared/money_text.h"
#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "posting/posting_error.h"
#include "sale_invoice/sale_bill_posting.h"
#include "schema/counters.h"
#include "vouchers/voucher_guards.h"

namespace pelm::vouchers::sale_voucher {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;
using core::qtext;

namespace {

constexpr const char* kType = "SR";
constexpr const char* kUnknownError = "UNKNOWN ERROR. RETRY.";

using core::Refused;

// The window's field checks show their text in `err_msg` and keep the focus.
Notice at_field(const char* control, const QString& text = {}) {
  // `control` is the object name of the box the refusal belongs to; a refusal of an amount carries
  // no text, just that name.
  return {{}, text, NoticeIcon::HelpLine, control, {}};
}

// Blank text counts as zero, while text that is no amount gives nullopt, so callers can tell the
// two apart. Rounding here means the totals are summed from the same paisa figures that are
// posted.
std::optional<Money> amount_of(const QString& typed) {
  if (typed.trimmed().isEmpty()) return Money();
  auto m = core::money_in(typed);
  if (m) *m = round_to_paisa(*m);
  return m;
}

}  // namespace

// Gives up at the first box that does not parse, so a result holds all twelve figures. Signs and
// accounts are not looked at here; save_sale_voucher checks them.
std::optional<sale::SaleFigures> sale_figures(const SaleVoucher& v) {
  std::array<Money, kFigureCount> m;
  for (int i = 0; i < kFigureCount; ++i) {
    auto a = amount_of(v.figures[i]);
    if (!a) return std::nullopt;
    m[i] = *a;
  }
  auto at = [&](Figure f) { return m[index_of(f)]; };
  sale::SaleFigures f;
  f.cash = v.cash;
  f.customer = v.customer;
  sale::InvoiceTotals& t = f.totals;
  // The order is sales, discount, VAT, taxable. The MRP box goes into the low class's last place;
  // the other classes have no such box, and the exempt class has no VAT box either, so those
  // places are zero.
  t.low = {at(Figure::SalesLow), at(Figure::DiscountLow), at(Figure::VatLow), at(Figure::MrpLow)};
  t.high = {at(Figure::SalesHigh), at(Figure::DiscountHigh), at(Figure::VatHigh), Money()};
  t.exempt = {at(Figure::SalesExempt), at(Figure::DiscountExempt), Money(), Money()};
  // Low sales 1000, discount 100 and VAT 36.40 give 1000 + 36.40 - 100 = 936.40; a rounding of
  // -0.40 then makes the invoice value 936.00. The MRP total and the other debit and credit take
  // no part in either sum.
  t.bill_value = t.low.sales + t.high.sales + t.exempt.sales + t.low.vat + t.high.vat - t.low.discount -
                 t.high.discount - t.exempt.discount;
  t.rounding = at(Figure::Round);
  t.inv_value = t.bill_value + t.rounding;
  f.other_debit = at(Figure::OtherDebit);
  f.debit_account = v.debit_account;
  f.other_credit = at(Figure::OtherCredit);
  f.credit_account = v.credit_account;
  return f;
}

sale::SaleBillPosting sale_voucher_posting(const SaleVoucher& v, const sale::SaleFigures& figures) {
  sale::SaleBillPosting p;
  p.grant_doc = "voucher:SR";
  p.figures = figures;
  p.accounts = sale::kind_config(sale::InvoiceKind::Vat).accounts;
  p.bill_date = v.bill_date;
  p.due_date = v.due_date;
  p.narration = core::std_text(v.narration.trimmed());
  // The voucher enters a bill's totals only: its rows carry no reference
  // number, and it opens no item.
  p.bill_no_in_reference = false;
  p.open_item = false;
  return p;
}

// Built from the same posting description as the save, so what a caller examines here follows the
// same settings as what is written.
posting::PostingMap sale_voucher_rows(const SaleVoucher& v, const sale::SaleFigures& figures, int vno, int bill_no) {
  return sale::sale_bill_rows(sale_voucher_posting(v, figures), vno, bill_no);
}

SaveOutcome save_sale_voucher(pqxx::connection& conn, const SaleVoucher& v, const QDate& fy_start,
                              const QDate& fy_end) {
  auto refused = [](Notice n) { return SaveOutcome{Outcome::refused(std::move(n))}; };
  // The checks run from the top of the sheet down and stop at the first failure, so one notice
  // names one control. They need no database and come before the transaction.
  if (v.customer == 0) return refused(at_field("combo_accounts", "INVALID SELECTION"));
  if (!v.bill_date.isValid()) return refused(at_field("tex", "INVALID DATE"));
  if (v.bill_date < fy_start || v.bill_date > fy_end)
    return refused(at_field("tex", "INVALID DATE. DATE SHOULD BE WITHIN THIS FINANCIAL YEAR."));
  if (!v.due_date.isValid()) return refused(at_field("tex1", "INVALID DATE"));
  // Every head is posted as typed: a negative figure (but the rounding)
  // would silently be left out of the bill.
  for (int i = 0; i < kFigureCount; ++i) {
    // The rounding may be negative because a bill can be rounded down.
    auto a = amount_of(v.figures[i]);
    if (!a || (a->is_negative() && static_cast<Figure>(i) != Figure::Round)) return refused(at_field(kFigureNames[i]));
  }
  // Dereferenced without a test: the loop above has parsed every box with the same amount_of, so
  // sale_figures cannot return nullopt here.
  const auto figures = *sale_figures(v);
  if (figures.other_debit > Money() && v.debit_account == 0) return refused(at_field("combo_debit"));
  if (figures.other_credit > Money() && v.credit_account == 0) return refused(at_field("combo_credit"));
  // Only whether there are rows matters, so 0 stands in for both numbers, and none are used up on
  // a sheet that would post nothing.
  if (sale_voucher_rows(v, figures, 0, 0).empty()) return refused(at_field(kFigureNames[0]));

  try {
    // The body may run again on a retry. It therefore works through `tx` alone and returns the
    // numbers instead of setting anything outside.
    auto numbers = db::with_retry(conn, {5, kUnknownError, db::Commit::ThenWaitForDisk}, [&](pqxx::work& tx) {
      // The permission and the month lock are read in the posting's own transaction. Throwing
      // Refused leaves the body before anything is posted, and the catch below turns it into the
      // notice.
      if (!core::settings::connection_may_use_item(tx, kWindowItem))
        throw Refused(core::settings::permission_denied());
      if (auto locked = refuse_locked_month(tx, v.bill_date)) throw Refused(*locked);
      // The bill's numbers are taken where its rows are written, last.
      const auto n = sale::post_new_sale_bill(
          tx, sale_voucher_posting(v, figures), v.cash ? schema::Counter::CashBillNo : schema::Counter::CreditBillNo,
          0, std::nullopt);
      return std::pair{static_cast<int>(n.number), static_cast<int>(n.vno)};
    });
    return {Outcome::success(), numbers.first, numbers.second};
  } catch (const Refused& r) {
    return refused(r.notice());
  } catch (const db::DbError& e) {
    return refused({"Pelm SYSTEM ERROR", QString::fromStdString(e.user_text()), NoticeIcon::Critical, {},
                    QString::fromStdString(e.details())});
  }
}

// Sorting by code after name keeps people of the same name in a steady order.
std::vector<lists::AccountEntry> staff_list(pqxx::transaction_base& tx, Staff staff) {
  // The table name comes from this switch only.
  const char* table = staff == Staff::Salesman ? "salesman" : staff == Staff::Representative ? "reps" : "deliveryboy";
  std::vector<lists::AccountEntry> out;
  for (const auto& row : tx.exec(std::string("select code, name from ") + table + " order by name, code"))
    out.push_back({row[0].as<int>(), qtext(row[1]).toUpper()});
  return out;
}

// The date test is "before the next day", so a due date with a time part still counts: for a bill
// date of 10 May, 10 May 18:00 is listed and 11 May 00:00 is not. Comparing with <> also keeps
// items paid beyond their amount.
std::vector<PendingBill> pending_bills(pqxx::transaction_base& tx, int customer, const QDate& bill_date) {
  auto r = tx.exec_params(
      "select code, bill_no, bill_dt, due_dt, bill_payable_amt, v_type, vno from payables "
      "where due_dt < $2::date + 1 and party_act = $1 and bill_payable_amt <> paid_amt and not_to_list = 0 "
      "order by due_dt, code",
      customer, core::iso_date(bill_date));
  std::vector<PendingBill> out;
  for (const auto& row : r)
    out.push_back({row[0].as<std::int64_t>(), qtext(row[1]), core::date_of(row[2]), core::date_of(row[3]),
                   row[4].as<Money>(), qtext(row[5]), row[6].as<int>()});
  return out;
}

Outcome set_listed(pqxx::connection& conn, std::int64_t item_code, bool listed) {
  try {
    db::with_retry(conn, {5, kUnknownError}, [&](pqxx::work& tx) {
      if (!core::settings::connection_may_use_item(tx, kWindowItem))
        throw Refused(core::settings::permission_denied());
      // The column holds the opposite of `listed`: true stores 0, false stores 1. A fixed value is
      // written instead of a toggle, so running it again on a retry gives the same result.
      tx.exec_params("update payables set not_to_list = $2 where code = $1", item_code, listed ? 0 : 1);
    });
    return Outcome::success();
  } catch (const Refused& r) {
    return Outcome::refused(r.notice());
  } catch (const db::DbError& e) {
    return Outcome::refused({"Pelm SYSTEM ERROR", QString::fromStdString(e.user_text()), NoticeIcon::Critical, {},
                             QString::fromStdString(e.details())});
  }
}

}  // namespace pelm::vouchers::sale_voucher

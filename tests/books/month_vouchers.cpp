// Vouchers in the month: receipts and payments against bills of both books,
// as advances (a receipt's advance is a credit later bills may take) and on
// account; journal lines on a customer or a supplier the same ways; voucher
// lines deleted and vouchers re-dated, the ones whose advance a bill took
// first; sale vouchers, cash and credit memos.
#include "books/month.h"
#include "vouchers/journal/journal_ops.h"
#include "vouchers/sale_voucher/sale_voucher_ops.h"
#include "vouchers/voucher_editing.h"
#include "vouchers/voucher_posting.h"

namespace pelm::books {

namespace {

constexpr int kDiscountAllowed = 501;   // expense: a journal's counter account on a customer
constexpr int kDiscountReceived = 502;  // income: on a supplier

// A bill open on either side, as the voucher windows list them.
struct OpenBill {
  std::int64_t code = 0;
  int vno = 0;
  int party = 0;
  Money open;
  std::string bill_no;
  bool no_accounts = false;
};

}  // namespace

void Month::settled(int bill_vno, Money amount) {
  if (auto it = open_.find(bill_vno); it != open_.end() && it->second) *it->second = *it->second - amount;
  if (auto it = payable_.find(bill_vno); it != payable_.end() && it->second) *it->second = *it->second - amount;
}

// ---- receipts and payments ----

// The sale side's receipt as the month played it before it went over the
// whole books: against one of the customers' credit bills, or on account.
void Month::sale_side_receipt(int c) {
  vouchers::VoucherLine v;
  v.kind = vouchers::VoucherKind::Receipt;
  v.vdate = day();
  v.counter = 1;
  std::optional<Money> open;
  int bill_vno = 0;
  {
    pqxx::read_transaction tx(*watcher_);
    auto r = tx.exec("select code, vno, party_act, dr_amt::text, bill_no from outstandings where adj_no = 0 and "
                     "v_type = 'SR' and dr_amt > 0 and unact = 0 order by code");
    if (!r.empty() && chance(80)) {
      const auto row = r[pick(static_cast<int>(r.size()))];
      v.party = row[2].as<int>();
      v.ref = vouchers::RefKind::AgainstRef;
      v.bill_code = row[0].as<long>();
      bill_vno = row[1].as<int>();
      v.reference = QString::fromStdString(row[4].as<std::string>());
      open = *Money::parse(row[3].as<std::string>());
    }
  }
  if (open) {
    const long paise = open->raw() / 100;
    v.amount = chance(50) ? *open : Money::from_paise(1 + pick(static_cast<int>(std::min<long>(paise, 1 << 30))));
  } else {
    v.party = customer();
    v.ref = vouchers::RefKind::OnAccount;
    v.reference = vouchers::kOnAccountText;
    v.amount = Money::from_rupees(10 + pick(200));
  }
  say("clerk " + std::to_string(c) + " receives " + v.amount.to_string(2) + " from " + std::to_string(v.party) +
      (open ? " against bill VNO " + std::to_string(bill_vno) + " (open " + open->to_string(2) + ")"
            : std::string(" on account")) +
      " on " + q(v.vdate.toString("dd/MM")));
  const std::string before = snapshot();
  const auto added = vouchers::add_line(clerk(c), v);
  if (std::holds_alternative<core::Notice>(added)) {
    say("refused: " + q(std::get<core::Notice>(added).text));
    expect_untouched(before, "receipt");
    return;
  }
  say("saved receipt VNO " + std::to_string(std::get<vouchers::AddedLine>(added).vno));
  if (open) {
    const auto now = open_in_file(bill_vno);
    if (!now || *now != *open - v.amount)
      fail("the receipt said it settled " + v.amount.to_string(2) + " of bill VNO " + std::to_string(bill_vno) +
           " open at " + open->to_string(2) + "; the bill is open at " + (now ? now->to_string(2) : "nothing"));
    settled(bill_vno, v.amount);
  }
}

namespace {

// One line of a receipt or a payment, drawn and posted, and what it
// expects: against a bill, the bill open by that much less; an advance, an
// open item of its own of the line's amount on the other side, in the
// line's book; on account, its day-book row and no open item.
struct MoneyLine {
  vouchers::VoucherLine line;
  std::optional<OpenBill> bill;
};

std::vector<OpenBill> open_bills(pqxx::result rows) {
  std::vector<OpenBill> out;
  for (const auto& r : rows)
    out.push_back({r[0].as<std::int64_t>(), r[1].as<int>(), r[2].as<int>(), *Money::parse(r[3].as<std::string>()),
                   r[4].as<std::string>(), r[5].as<int>() == 1});
  return out;
}

}  // namespace

void Month::receipt(int c) { money_line(c, vouchers::VoucherKind::Receipt); }
void Month::payment(int c) { money_line(c, vouchers::VoucherKind::Payment); }

void Month::money_line(int c, vouchers::VoucherKind kind) {
  const bool receipt = kind == vouchers::VoucherKind::Receipt;
  vouchers::VoucherLine v;
  v.kind = kind;
  v.vdate = day();
  v.counter = 1;
  std::optional<OpenBill> bill;
  const int r = pick(100);
  if (r < 55) {
    // The party's bills the window lists: a receipt settles what a customer
    // owes on his sale bills, a payment what is owed to a supplier.
    const auto bills = open_bills(read(receipt ? "select code, vno, party_act, dr_amt::text, bill_no, unact from "
                                                 "outstandings where adj_no = 0 and v_type = 'SR' and dr_amt > 0 "
                                                 "order by code"
                                               : "select code, vno, party_act, cr_amt::text, bill_no, unact from "
                                                 "outstandings where adj_no = 0 and v_type = 'PR' and cr_amt > 0 "
                                                 "order by code"));
    if (!bills.empty()) bill = bills[pick(static_cast<int>(bills.size()))];
  }
  std::string what;
  if (bill) {
    v.party = bill->party;
    v.ref = vouchers::RefKind::AgainstRef;
    v.bill_code = bill->code;
    v.reference = QString::fromStdString(bill->bill_no);
    v.no_accounts = bill->no_accounts;
    // Now and then the clerk ticks the other book's box on a line against a bill.
    if (!avoid(kAvoidOtherBookSettles) && chance(8)) v.no_accounts = !v.no_accounts;
    const long paise = bill->open.raw() / 100;
    v.amount = chance(50) ? bill->open : Money::from_paise(1 + pick(static_cast<int>(std::min<long>(paise, 1 << 30))));
    what = " against bill VNO " + std::to_string(bill->vno) + " (open " + bill->open.to_string(2) +
           (bill->no_accounts ? ", \"No Accounts\"" : "") + ")";
  } else {
    v.party = receipt ? customer() : supplier();
    v.no_accounts = chance(15);
    v.amount = Money::from_rupees(10 + pick(200));
    if (r < 80) {
      v.ref = vouchers::RefKind::Advance;
      v.reference = vouchers::kAdvanceText;
      v.due_date = v.vdate;  // due at once: later bills may take it
      what = " as an advance";
    } else {
      v.ref = vouchers::RefKind::OnAccount;
      v.reference = vouchers::kOnAccountText;
      what = " on account";
    }
  }
  say("clerk " + std::to_string(c) + (receipt ? " receives " : " pays ") + v.amount.to_string(2) +
      (receipt ? " from " : " to ") + std::to_string(v.party) + what + (v.no_accounts ? ", \"No Accounts\"" : "") +
      " on " + q(v.vdate.toString("dd/MM")));
  const std::string before = snapshot();
  const auto added = vouchers::add_line(clerk(c), v);
  if (std::holds_alternative<core::Notice>(added)) {
    say("refused: " + q(std::get<core::Notice>(added).text));
    return expect_untouched(before, receipt ? "receipt" : "payment");
  }
  const auto a = std::get<vouchers::AddedLine>(added);
  say(std::string("saved ") + (receipt ? "receipt" : "payment") + " VNO " + std::to_string(a.vno));
  if (bill) {
    const auto now = receipt ? open_in_file(bill->vno) : payable_in_file(bill->vno);
    if (!now || *now != bill->open - v.amount)
      fail("the line said it settled " + v.amount.to_string(2) + " of bill VNO " + std::to_string(bill->vno) +
           " open at " + bill->open.to_string(2) + "; the bill is open at " + (now ? now->to_string(2) : "nothing"));
    settled(bill->vno, v.amount);
    return;
  }
  const auto item = read_params("select (dr_amt - cr_amt)::text, unact from outstandings where vno = $1 and sl_no = $2 "
                                "and adj_no = 0 and party_act = $3",
                                a.vno, a.sl_no, v.party);
  if (v.ref == vouchers::RefKind::OnAccount) {
    if (!item.empty()) fail("the line on account opened an item of " + item[0][0].as<std::string>());
    return;
  }
  const Money want = receipt ? -v.amount : v.amount;
  if (item.size() != 1 || money_of(item[0][0].as<std::string>()) != want ||
      (item[0][1].as<int>() == 1) != v.no_accounts)
    fail("the advance of " + v.amount.to_string(2) + " opened " +
         (item.empty() ? std::string("no item") : "an item of " + item[0][0].as<std::string>() + " (debit positive)" +
                                                       (item[0][1].as<int>() == 1 ? " in \"No Accounts\"" : "")));
}

// ---- journals ----

// A journal line: the customer credited against one of his bills, as an
// advance or on account, with discount allowed debited; or the supplier
// debited the same ways with discount received credited. The sales clerk,
// without the journal's right, is refused.
void Month::journal() {
  namespace jv = vouchers::journal;
  bool wrong = false;
  const int c = accounts_clerk_or_not(wrong);
  jv::JournalLine l;
  l.vdate = day();
  l.side = chance(60) ? jv::Side::Credit : jv::Side::Debit;
  const bool on_customer = l.side == jv::Side::Credit;
  l.party = on_customer ? customer() : supplier();
  l.counter = on_customer ? kDiscountAllowed : kDiscountReceived;
  l.counter_name = on_customer ? "DISCOUNT ALLOWED" : "DISCOUNT RECEIVED";
  std::optional<OpenBill> bill;
  const int r = pick(100);
  if (r < 50) {
    const auto bills = open_bills(read_params(
        on_customer ? "select code, vno, party_act, dr_amt::text, bill_no, unact from outstandings where adj_no = 0 "
                      "and v_type = 'SR' and dr_amt > 0 and party_act = $1 and bill_dt <= $2::date order by code"
                    : "select code, vno, party_act, cr_amt::text, bill_no, unact from outstandings where adj_no = 0 "
                      "and v_type = 'PR' and cr_amt > 0 and party_act = $1 and bill_dt <= $2::date order by code",
        l.party, iso(l.vdate)));
    if (!bills.empty()) bill = bills[pick(static_cast<int>(bills.size()))];
  }
  Money amount;
  std::string what;
  if (bill) {
    l.kind = jv::RefKind::AgstRef;
    l.bill_vno = bill->vno;
    l.bill_code = bill->code;
    l.reference = QString::fromStdString(bill->bill_no);
    l.no_accounts = bill->no_accounts;
    if (!avoid(kAvoidOtherBookSettles) && chance(8)) l.no_accounts = !l.no_accounts;
    const long paise = bill->open.raw() / 100;
    amount = chance(40) ? bill->open : Money::from_paise(1 + pick(static_cast<int>(std::min<long>(paise, 1 << 30))));
    what = " against bill VNO " + std::to_string(bill->vno) + " (open " + bill->open.to_string(2) + ")";
  } else {
    l.no_accounts = chance(15);
    amount = Money::from_rupees(5 + pick(100));
    if (r < 80) {
      l.kind = jv::RefKind::Advance;
      l.reference = vouchers::kAdvanceText;
      l.due = l.vdate;
      what = " as an advance";
    } else {
      l.kind = jv::RefKind::OnAccount;
      l.reference = vouchers::kOnAccountText;
      what = " on account";
    }
  }
  l.amount = QString::fromStdString(amount.to_string(2));
  say("clerk " + std::to_string(c) + " enters a journal " + (on_customer ? "crediting " : "debiting ") +
      std::to_string(l.party) + " with " + amount.to_string(2) + what + (l.no_accounts ? ", \"No Accounts\"" : "") +
      " on " + q(l.vdate.toString("dd/MM")));
  const std::string before = snapshot();
  const jv::AddOutcome done = jv::add_journal_line(clerk(c), 0, l, {kFyStart, kFyEnd});
  if (!done.outcome.ok) {
    say("refused" + (done.outcome.notice->text.isEmpty() ? std::string(" at ") + q(done.outcome.notice->focus)
                                                          : ": " + q(done.outcome.notice->text)));
    if (wrong && done.outcome.notice->text.isEmpty()) fail("the refusal said nothing");
    return expect_untouched(before, "journal line");
  }
  say("saved journal VNO " + std::to_string(done.vno));
  if (wrong) fail("a clerk without the journal's right entered a journal line");
  if (bill) {
    const auto now = on_customer ? open_in_file(bill->vno) : payable_in_file(bill->vno);
    if (!now || *now != bill->open - amount)
      fail("the journal line said it settled " + amount.to_string(2) + " of bill VNO " + std::to_string(bill->vno) +
           " open at " + bill->open.to_string(2) + "; the bill is open at " + (now ? now->to_string(2) : "nothing"));
    settled(bill->vno, amount);
  }
}

// ---- vouchers changed after they were saved ----

namespace {

// A saved voucher line of a receipt, payment or journal; `taken_by` is the
// bill that took the advance it opened (0 for none).
struct SavedLine {
  int vno = 0, sl_no = 0;
  std::string v_type;
  int taken_by = 0;
  QDate taken_date;
};

std::vector<SavedLine> saved_lines(pqxx::result rows) {
  std::vector<SavedLine> out;
  for (const auto& r : rows)
    out.push_back({r[0].as<int>(), r[1].as<int>(), r[2].as<std::string>(), r[3].as<int>(0),
                   r[4].is_null() ? QDate() : QDate::fromString(QString::fromStdString(r[4].as<std::string>()), Qt::ISODate)});
  return out;
}

const char* kSavedLines =
    "select d.vno, d.sl_no, d.v_type, t.adj_no, t.bill_dt::text from daybok d left join lateral (select o.adj_no, "
    "(select min(l.inv_date) from bills l where l.vno = o.adj_no) as bill_dt from outstandings o where o.vno = d.vno "
    "and o.sl_no = d.sl_no and o.credit_taken = 1 limit 1) t on true where d.v_type in ('RV', 'PV', 'JV') "
    "and d.sl_no > 0 order by d.code";

}  // namespace

// A voucher line deleted by the accountant (the sales clerk, without the
// right, is refused): a line whose advance a bill took first. What the line
// settled is open again; its rows are gone.
void Month::delete_voucher_line() {
  bool wrong = false;
  const int c = accounts_clerk_or_not(wrong);
  std::vector<SavedLine> lines = saved_lines(read(kSavedLines)), taken;
  if (avoid(kAvoidAdvanceTakenDeleted))
    std::erase_if(lines, [](const SavedLine& l) { return l.taken_by != 0; });
  for (const auto& l : lines)
    if (l.taken_by) taken.push_back(l);
  if (lines.empty()) return receipt(wrong ? 0 : c);
  const SavedLine l = !taken.empty() && chance(60) ? taken[pick(static_cast<int>(taken.size()))]
                                                   : lines[pick(static_cast<int>(lines.size()))];
  // What the line settled, bill by bill.
  std::vector<std::pair<int, Money>> settles;
  for (const auto& r : read_params("select adj_no, (ori_dr_amt + ori_cr_amt)::text from outstandings where vno = $1 "
                                   "and sl_no = $2 and adj_no <> 0 and credit_taken = 0",
                                   l.vno, l.sl_no))
    settles.emplace_back(r[0].as<int>(), money_of(r[1].as<std::string>()));
  say("clerk " + std::to_string(c) + " deletes line " + std::to_string(l.sl_no) + " of " + l.v_type + " VNO " +
      std::to_string(l.vno) + (l.taken_by ? ", whose advance bill VNO " + std::to_string(l.taken_by) + " took" : ""));
  const std::string before = snapshot();
  std::optional<core::Notice> refused;
  if (l.v_type == "JV") {
    const auto out = vouchers::journal::delete_journal_line(clerk(c), l.vno, l.sl_no);
    if (!out.ok) refused = *out.notice;
  } else {
    const auto kind = l.v_type == "RV" ? vouchers::VoucherKind::Receipt : vouchers::VoucherKind::Payment;
    const auto out = vouchers::delete_line(clerk(c), kind, l.vno, l.sl_no);
    if (std::holds_alternative<core::Notice>(out)) refused = std::get<core::Notice>(out);
  }
  if (refused) {
    say("refused: " + q(refused->text));
    if (refused->text.isEmpty()) fail("the refusal said nothing");
    return expect_untouched(before, "delete");
  }
  say("deleted");
  if (wrong) fail("a clerk without the right to change vouchers deleted a line");
  if (l.taken_by)
    fail("the line was deleted although bill VNO " + std::to_string(l.taken_by) + " took the advance it opened");
  const auto left = read_params("select (select count(*) from daybok where vno = $1 and sl_no = $2 and v_type = $3), "
                                "(select count(*) from outstandings where vno = $1 and sl_no = $2)",
                                l.vno, l.sl_no, l.v_type);
  if (left[0][0].as<long>() != 0 || left[0][1].as<long>() != 0)
    fail("the deleted line left " + left[0][0].as<std::string>() + " day-book and " + left[0][1].as<std::string>() +
         " open-item rows");
  for (const auto& [bill, amount] : settles) settled(bill, -amount);
}

// A receipt or payment given another date by the accountant: one whose
// advance a bill took first, often to a day after that bill.
void Month::redate_voucher() {
  bool wrong = false;
  const int c = accounts_clerk_or_not(wrong);
  std::vector<SavedLine> lines = saved_lines(read(kSavedLines)), taken;
  std::erase_if(lines, [](const SavedLine& l) { return l.v_type == "JV"; });
  if (avoid(kAvoidAdvanceTakenRedated))
    std::erase_if(lines, [](const SavedLine& l) { return l.taken_by != 0; });
  for (const auto& l : lines)
    if (l.taken_by) taken.push_back(l);
  if (lines.empty()) return payment(wrong ? 0 : c);
  const SavedLine l = !taken.empty() && chance(60) ? taken[pick(static_cast<int>(taken.size()))]
                                                   : lines[pick(static_cast<int>(lines.size()))];
  QDate date = day();
  if (l.taken_by && l.taken_date.isValid() && chance(60)) date = l.taken_date.addDays(1 + pick(5));
  if (date > QDate(2026, 5, 31)) date = QDate(2026, 5, 31);
  const auto kind = l.v_type == "RV" ? vouchers::VoucherKind::Receipt : vouchers::VoucherKind::Payment;
  say("clerk " + std::to_string(c) + " gives " + l.v_type + " VNO " + std::to_string(l.vno) + " the date " +
      q(date.toString("dd/MM")) + (l.taken_by ? " (bill VNO " + std::to_string(l.taken_by) + " of " +
                                                    q(l.taken_date.toString("dd/MM")) + " took its advance)"
                                              : ""));
  const std::string before = snapshot();
  const auto refused = vouchers::redate_voucher(clerk(c), kind, l.vno, date, {kFyStart, kFyEnd});
  if (refused) {
    say("refused: " + q(refused->text));
    if (refused->text.isEmpty()) fail("the refusal said nothing");
    return expect_untouched(before, "new date");
  }
  say("re-dated");
  if (wrong) fail("a clerk without the right to change vouchers re-dated one");
  const auto off = read_params("select (select count(*) from daybok where vno = $1 and v_type = $2 and "
                               "vdate is distinct from $3::date), (select count(*) from outstandings where vno = $1 and "
                               "v_type = $2 and bill_dt is distinct from $3::date)",
                               l.vno, l.v_type, iso(date));
  if (off[0][0].as<long>() != 0 || off[0][1].as<long>() != 0)
    fail("the voucher said re-dated; " + off[0][0].as<std::string>() + " day-book and " + off[0][1].as<std::string>() +
         " open-item rows keep another date");
}

// ---- sale vouchers ----

// A sale bill entered from its totals alone: sales of the low class and
// their VAT, cash or credit. Posted by the invoice's map; it opens no item.
void Month::sale_voucher(int c) {
  namespace sv = vouchers::sale_voucher;
  sv::SaleVoucher v;
  v.cash = avoid(kAvoidCreditSaleVoucher) || chance(50);
  v.customer = customer();
  v.bill_date = day();
  v.due_date = v.bill_date.addDays(30);
  const long units = 1 + pick(20);
  v.figures[sv::index_of(sv::Figure::SalesLow)] = QString::number(units * 20) + ".00";
  v.figures[sv::index_of(sv::Figure::VatLow)] = QString::number(units) + ".00";
  const Money value = Money::from_rupees(units * 21);
  say("clerk " + std::to_string(c) + " saves a sale voucher (" + (v.cash ? "cash" : "credit") + " memo) of " +
      value.to_string(2) + " for " + std::to_string(v.customer) + " dated " + q(v.bill_date.toString("dd/MM")));
  const std::string before = snapshot();
  const sv::SaveOutcome done = sv::save_sale_voucher(clerk(c), v, kFyStart, kFyEnd);
  if (!done.outcome.ok) {
    say("refused: " + q(done.outcome.notice->text));
    return expect_untouched(before, "sale voucher");
  }
  say("saved VNO " + std::to_string(done.vno) + " no. " + std::to_string(done.bill_no));
  const auto r = read_params("select (select coalesce(sum(amount), 0)::text from daybok where vno = $1 and v_type = 'SR' "
                             "and recact = $2), (select count(*) from outstandings where vno = $1)",
                             done.vno, v.cash ? 1 : v.customer);
  if (money_of(r[0][0].as<std::string>()) != value || r[0][1].as<long>() != 0)
    fail("the sale voucher of " + value.to_string(2) + " posts " + r[0][0].as<std::string>() + " onto its debtor and " +
         r[0][1].as<std::string>() + " open items");
}

}  // namespace pelm::books

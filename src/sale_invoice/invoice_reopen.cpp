// Reopening, reading back and deleting a saved sale invoice; see
// invoice_reopen.h.
#include "sale_invoice/invoice_reopen.h"

#include <algorithm>

#include "core/settings/month_lock.h"
#include "core/settings/settings_notice.h"
#include "core/shared/ledger_codes.h"
#include "core/shared/text_helpers.h"
#include "document/line_store.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "posting/credits.h"
#include "posting/grant.h"
#include "posting/open_items.h"
#include "posting/posting_error.h"

namespace pelm::sale {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;
using core::qtext;

namespace {

// The voucher type that marks a sale's rows in daybok and outstandings; rows in bills are picked
// by kind_line_condition instead.
constexpr const char* kSaleVoucher = "SR";
// Both the reopening and the deletion hand this to db::with_retry, each with its own failure text.
constexpr int kAttempts = 5;
constexpr const char* kReopenFailedText = "DATA CAN NOT BE UPDATE. RETRY.";
constexpr const char* kDeleteFailedText = "THE INVOICE COULD NOT BE DELETED. TRY AGAIN.";

// Rows adjusted against the bill: by its number, or naming its open item.
long count_adjustments(pqxx::transaction_base& tx, int vno) {
  // If bill 120 has the open item 900, this counts rows with adj_no 120 and rows with adj_code
  // 900; a row matching both counts once. The inner adj_no = 0 keeps to items that are not
  // themselves set against another bill.
  return tx
      .exec_params1("select count(*) from outstandings where adj_no = $1 or adj_code in "
                    "(select code from outstandings where vno = $1 and v_type = $2 and adj_no = 0)",
                    vno, kSaleVoucher)[0]
      .as<long>();
}

// Columns are read by name, so the row must come from a query that selects all of them. The bill's
// op decides which number column holds its number; for an op not listed, bill_no keeps its initial
// value.
SavedHead head_of(const pqxx::row& r) {
  SavedHead h;
  h.vno = r["vno"].as<int>();
  h.op = r["op"].as<int>();
  switch (h.op) {
    case 1: h.bill_no = r["dn_no"].as<int>(0); break;
    case kCashBill: h.bill_no = r["inv_no_cash"].as<int>(0); break;
    case kCreditBill: h.bill_no = r["inv_no_credit"].as<int>(0); break;
    case 4: h.bill_no = r["inv_no_debit"].as<int>(0); break;
    default: break;
  }
  // A null or negative account is taken as 0, so -1 reads as no customer.
  h.customer = std::max(0, r["cuscode"].as<int>(0));
  h.invoice_date = core::date_of(r["inv_date"]);
  h.lr_no = qtext(r["lr_no"]).trimmed();
  // A lone dash stands for a blank field and is shown as empty; the transporter is treated the
  // same way.
  if (h.lr_no == "-") h.lr_no.clear();
  h.lr_date = core::date_of(r["lr_dt"]);
  h.transporter = qtext(r["transporter"]).trimmed();
  if (h.transporter == "-") h.transporter.clear();
  h.srep = r["srep"].as<int>(0);
  h.mrep = r["mrep"].as<int>(0);
  h.del_boy = r["del_boy"].as<int>(0);
  h.dealer_rate = r["dealer_bill"].as<int>(0) == 1;
  return h;
}

// A salesman, representative or delivery boy that the bill names and the
// lists no longer hold.
std::optional<Notice> missing_master(pqxx::transaction_base& tx, const SavedHead& h) {
  // Code 0 means the bill names nobody and is not looked up. The first missing name is reported,
  // in the order salesman, representative, delivery boy.
  const struct {
    int code;
    const char* sql;
    const char* text;
  } masters[] = {{h.srep, "select 1 from salesman where code = $1", "ERROR READING SALESMAN TABLE."},
                 {h.mrep, "select 1 from reps where code = $1", "ERROR READING REPS TABLE."},
                 {h.del_boy, "select 1 from deliveryboy where code = $1", "ERROR READING DELIVERY BOY TABLE."}};
  for (const auto& m : masters)
    if (m.code != 0 && tx.exec_params(m.sql, m.code).empty())
      return Notice{"Pelm INFORM BRASK .", m.text, NoticeIcon::Critical, {}, {}};
  return std::nullopt;
}

// User 1 is exempt whatever the option says.
bool view_mode(pqxx::transaction_base& tx, int user) {
  if (user == 1) return false;
  // The coalesce around the subquery yields 0 both for a null option and for an empty table, so
  // there is one row to read in either case.
  auto r = tx.exec("select coalesce((select tot_ban from cust_options limit 1), 0)::int");
  return r[0][0].as<int>() == 1;
}

// An invalid date counts as not locked, which is what saved_date returns for a bill without
// numbered lines. The lock is asked by month number alone, without the year.
bool locked(pqxx::transaction_base& tx, const QDate& d) {
  return d.isValid() && core::settings::month_locked(tx, d.month());
}

Notice locked_notice() { return {"Pelm", kInvoiceMonthLockedText, NoticeIcon::Critical, {}, {}}; }
Notice held_notice() {
  return {document::kHeldElsewhereTitle, document::kHeldElsewhereText, NoticeIcon::Critical, {}, {}};
}

// The bill's own date: that of its numbered lines (lines added while it is
// modified carry the window's date until SAVE).
QDate saved_date(pqxx::transaction_base& tx, const KindConfig& kind, int vno) {
  // An aggregate without grouping returns one row even when no line matches, so the null test is
  // what catches that case. With several dates the earliest counts.
  auto r = tx.exec_params("select min(inv_date) from bills where vno = $1 and (inv_no_cash > 0 or inv_no_credit > 0) and " +
                              kind_line_condition(kind),
                          vno);
  return r.empty() || r[0][0].is_null() ? QDate() : core::date_of(r[0][0]);
}

// The owner's unsaved lines of the kind that are not of bill `vno`.
long foreign_lines(pqxx::transaction_base& tx, const KindConfig& kind, const LineOwner& owner, int vno) {
  // Lines with any other vno count, 0 included, so a bill still being entered in this window also
  // stands in the way of another.
  return tx
      .exec_params1("select count(*) from bills where modify = $1 and instance = $2 and unsaved = $3 and vno <> $4 and " +
                        kind_line_condition(kind),
                    owner.user_id, owner.instance, kind.unsaved, vno)[0]
      .as<long>();
}

// The head, lines and posted rows stay at their defaults, so callers must look at the outcome
// before using them.
ReopenedBill refused(Notice n) {
  ReopenedBill r;
  r.outcome = Outcome::refused(std::move(n));
  return r;
}

}  // namespace

// The base class is built first and reads the texts from n; only then is n moved into the member.
// Being a DbError, this type must be caught before DbError wherever its notice is to survive.
ModificationRefused::ModificationRefused(Notice n)
    : db::DbError(core::std_text(n.text), core::std_text(n.details)), notice(std::move(n)) {}

QString serious_problem_text(bool do_not_save) {
  return QString("SERIOUS PROBLEM. CALL ON ") + core::settings::kSupportPhone +
         (do_not_save ? ". DO NOT SAVE THIS INVOICE." : "");
}

// The agent sale has a modification right of its own; the other kinds share one.
const char* modification_item(const KindConfig& kind) { return kind.ca_sale == 1 ? "mnu_CA_sale_mod" : "mnu_sale_mod"; }

std::optional<Notice> refuse_without_sale_modification(pqxx::transaction_base& tx, const KindConfig& kind) {
  if (core::settings::connection_may_use_item(tx, modification_item(kind))) return std::nullopt;
  return core::settings::permission_denied();
}

namespace {

// Opening a saved bill: any user of the VAT and central-sales-tax windows;
// the agent window lists saved bills only for the holder of its
// modification right.
std::optional<Notice> refuse_reopen(pqxx::transaction_base& tx, const KindConfig& kind) {
  if (kind.ca_sale != 1) return std::nullopt;
  return refuse_without_sale_modification(tx, kind);
}

}  // namespace

// The result is one entry for each pair of number and vno, highest number first; distinct folds
// the many lines of a bill into one. The test for held rows looks at the vno alone, without the
// kind.
std::vector<PreviousBill> previous_bills(pqxx::transaction_base& tx, const KindConfig& kind, int customer, bool cash) {
  // A column name cannot be a bound parameter, so one of these two literals is joined into the
  // query. It appears in the select list because select distinct can order only by what it
  // selects.
  const std::string number = cash ? "inv_no_cash" : "inv_no_credit";
  std::vector<PreviousBill> out;
  // A bill any of whose rows is held for modification is left out whole.
  for (const auto& r : tx.exec_params("select distinct " + number + ", vno from bills b where " + kind_line_condition(kind) +
                                          " and modify = 0 and unsaved = 0 and op = $1 and cuscode = $2 and vno > 0 "
                                          "and not exists (select 1 from bills h where h.vno = b.vno and h.modify <> 0) "
                                          "order by " + number + " desc, vno desc",
                                      cash ? kCashBill : kCreditBill, customer))
    out.push_back({r[0].as<int>(), r[1].as<int>()});
  return out;
}

// Works out from the accounts of each day-book row which part of the bill it posts. The debtor is
// the cash account for a cash bill and the customer for a credit one; a wrong debtor would leave
// the other debits, other credits and credits taken unrecognised.
PostedRows read_posted_rows(pqxx::transaction_base& tx, const KindConfig& kind, int vno, int debtor) {
  PostedRows out;
  const SaleAccounts& a = kind.accounts;
  // Ordering by code makes the first row of a kind the one with the lowest code, whatever order
  // the table yields.
  for (const auto& r : tx.exec_params("select code, recact, payact, amount, narration, due_dt, unact, p_act from daybok "
                                      "where vno = $1 and v_type = $2 order by code",
                                      vno, kSaleVoucher)) {
    const int rec = r[1].as<int>(), pay = r[2].as<int>(), cash_customer = r[7].as<int>(0);
    // The configured accounts are tried before the general cases, and a kind's account of 0 is
    // skipped so that it matches no row. With debtor 450, a row receiving 450 and paying 230 is an
    // other debit with account 230, unless 230 is one of the configured accounts; paying 80 it is
    // passed over, as 80 is not above 100.
    std::optional<SaleHead> head;
    int account = 0;
    // The first row of each kind counts, as the lists of the bill read them.
    if (a.sales_low && pay == a.sales_low) head = SaleHead::SalesLow;
    else if (a.sales_high && pay == a.sales_high) head = SaleHead::SalesHigh;
    else if (a.sales_exempt && pay == a.sales_exempt) head = SaleHead::SalesExempt;
    else if (a.discount_low && rec == a.discount_low) head = SaleHead::DiscountLow;
    else if (a.discount_high && rec == a.discount_high) head = SaleHead::DiscountHigh;
    else if (a.discount_exempt && rec == a.discount_exempt) head = SaleHead::DiscountExempt;
    else if (a.vat_low && pay == a.vat_low) head = SaleHead::VatLow;
    else if (a.vat_high && pay == a.vat_high) head = SaleHead::VatHigh;
    else if (a.round_off && (pay == a.round_off || rec == a.round_off)) head = SaleHead::RoundUp;
    else if (cash_customer > 0 && rec == cash_customer && pay == debtor) head = SaleHead::CreditsTaken;
    else if (rec == debtor && pay > 100) head = SaleHead::OtherDebit, account = pay;
    else if (pay == debtor && rec > 100) head = SaleHead::OtherCredit, account = rec;
    // Unrecognised rows and further rows of a head already found are left out of the result, so
    // callers see at most one row for each head.
    if (!head || out.count(*head)) continue;
    PostedRow p;
    p.code = r[0].as<std::int64_t>();
    p.amount = r[3].as<Money>();
    // Set for the other debit and other credit only; it stays 0 for the rest.
    p.account = account;
    p.narration = qtext(r[4]).trimmed();
    p.due_dt = core::date_of(r[5]);
    p.no_accounts = r[6].as<int>(0) == 1;
    out[*head] = p;
  }
  return out;
}

// Gives new postings the codes of the rows already stored for the same heads, and adds a zero
// posting for each stored head no longer used. The map and the heads run in parallel, entry i of
// one belonging to entry i of the other. With sales stored as row 501 and VAT as 502, a bill that
// now posts only those sales gets 501 on its entry and an added zero entry for 502.
posting::PostingMap with_row_codes(posting::PostingMap map, const std::vector<SalePosting>& heads,
                                   const PostedRows& stored) {
  // Rounding is stored under RoundUp in either direction by read_posted_rows, so a bill whose
  // rounding turns from up to down still finds its row.
  auto stored_head = [](SaleHead h) { return h == SaleHead::RoundDown ? SaleHead::RoundUp : h; };
  std::map<SaleHead, bool> used;
  for (std::size_t i = 0; i < map.size() && i < heads.size(); ++i) {
    const SaleHead h = stored_head(heads[i].head);
    // A head without a stored row keeps the code its entry came with.
    if (auto it = stored.find(h); it != stored.end()) {
      map[i].code = it->second.code;
      used[h] = true;
    }
  }
  // Taken as a copy because push_back below may move the vector's storage, which would leave a
  // reference to the first entry dangling.
  const posting::DayRow pattern = map.empty() ? posting::DayRow{} : map.front();
  for (const auto& [head, row] : stored) {
    // Reading a head that was not marked gives false, so stored rows left unmatched fall through
    // to the removal.
    if (used[head]) continue;
    posting::DayRow gone = pattern;
    gone.amount = Money{};  // nothing left to post: its row goes
    gone.code = row.code;
    map.push_back(gone);
  }
  return map;
}

// An empty result means that each posted row agrees with the recalculated totals. The other
// debits, other credits and credits taken are not compared, since InvoiceTotals is matched only
// against the heads listed here.
QString accounted_difference(const PostedRows& posted, const InvoiceTotals& t) {
  const struct {
    SaleHead head;
    // The rounding figure is compared without its sign, because one head holds both directions: a
    // rounding of -0.40 is checked against a row of 0.40.
    Money figure;
  } checks[] = {{SaleHead::SalesLow, t.low.sales},         {SaleHead::SalesHigh, t.high.sales},
                {SaleHead::SalesExempt, t.exempt.sales},   {SaleHead::DiscountLow, t.low.discount},
                {SaleHead::DiscountHigh, t.high.discount}, {SaleHead::DiscountExempt, t.exempt.discount},
                {SaleHead::VatLow, t.low.vat},             {SaleHead::VatHigh, t.high.vat},
                {SaleHead::RoundUp, t.rounding.abs()}};
  QString message;
  // A figure of 104.7619 agrees with a posted 104.76, as both round to 104.76. The loop goes on
  // after a difference, so the text returned is that of the last check that differs.
  for (const auto& c : checks) {
    auto it = posted.find(c.head);
    if (it == posted.end()) continue;  // no row: nothing posted to compare
    // Compared in paise: figures carried to four places differ only when
    // what they post differs.
    if (round_to_paisa(it->second.amount) != round_to_paisa(c.figure))
      message = c.head == SaleHead::VatLow ? serious_problem_text(true) : QString(kAccountedValueDiffersText);
  }
  return message;
}

// Checks the bill, claims its lines for this window and reads everything the window shows, all in
// one transaction. Refusals inside it are thrown, so a refused bill leaves no claim behind, and
// they are turned into notices at the end. A locked month and view mode are not refusals but flags
// for the caller.
ReopenedBill reopen_sale_invoice(pqxx::connection& conn, const KindConfig& kind, const LineOwner& owner, int vno) {
  // The empty help-line notice refuses without any words to show.
  if (vno <= 0) return refused({"", "", NoticeIcon::HelpLine, {}, {}});
  ReopenedBill out;
  try {
    db::with_retry(conn, {kAttempts, kReopenFailedText}, [&](pqxx::work& tx) {
      // The body may run again after a failed attempt, so what an earlier one filled in is dropped
      // first.
      out = ReopenedBill{};
      if (auto n = refuse_reopen(tx, kind)) throw ModificationRefused(*n);
      // The head is taken from the bill's line with the lowest code. All columns are selected
      // because head_of reads them by name.
      auto first = tx.exec_params("select * from bills where vno = $1 and " + kind_line_condition(kind) +
                                      " order by code limit 1",
                                  vno);
      if (first.empty()) throw ModificationRefused({"", "", NoticeIcon::HelpLine, {}, {}});
      out.head = head_of(first[0]);
      if (out.head.op == 0) throw ModificationRefused({"", serious_problem_text(false), NoticeIcon::HelpLine, {}, {}});
      // This has to come before the claim: lock_owner_lines takes the owner and no vno, so lines
      // of another bill would be read together with this one's.
      if (foreign_lines(tx, kind, owner, vno) > 0)
        throw ModificationRefused({"", kModificationNotPossibleText, NoticeIcon::HelpLine, {}, {}});
      if (auto n = missing_master(tx, out.head)) throw ModificationRefused(*n);
      // Taken from the head before the claim, while the lines still carry the bill's saved date.
      out.month_locked = locked(tx, out.head.invoice_date);
      out.view_mode = view_mode(tx, owner.user_id);
      // The claim locks every row of the bill and refuses a bill that another
      // user or window holds, even when it was offered by a list made
      // before that window took it.
      // Claimed under the bill's grant to hold it, whatever its month: a bill
      // of a locked month is claimed too, and shown for viewing.
      posting::take_grant(tx, kind.grant_doc, kind.ca_sale, {vno}, posting::How::Hold);
      const document::LineHolder holder{kind.unsaved, owner.user_id, kind.ca_sale, owner.instance};
      document::claim_lines(tx, document::LineTable::Bills, holder,
                            document::LineValues().set("vno", vno).set("ca_sale", kind.ca_sale));
      // The lines are selected by their holder, so they can be read only once the claim has made
      // them this window's.
      out.lines = lock_owner_lines(tx, kind, owner);
      // The debtor must be the account the bill was posted to, or read_posted_rows would not
      // recognise the rows that name it.
      const int debtor = out.head.cash() ? core::ledger::kCash : out.head.customer;
      out.posted = read_posted_rows(tx, kind, vno, debtor);
      out.credits = posting::credits_of_bill(tx, vno);
    });
  } catch (const ModificationRefused& r) {
    // This handler stands before the one for DbError, its base class, which would replace the
    // notice's title, icon and focus with a general error.
    return refused(r.notice);
  } catch (const document::LineRefused& r) {
    return refused({qtext(r.title()), qtext(r.text()), NoticeIcon::Critical, {}, {}});
  } catch (const db::DbError& e) {
    return refused({"Pelm : ERROR", qtext(e.user_text()), NoticeIcon::Critical, {}, qtext(e.details())});
  } catch (const std::exception& e) {
    return refused({"Pelm : ERROR", kReopenFailedText, NoticeIcon::Critical, {}, qtext(e.what())});
  }
  // Reached only when with_retry has returned without an exception, so success is not reported for
  // a claim that failed.
  out.outcome = Outcome::success();
  return out;
}

// Finds a saved bill whose lines this window still holds and reads what belongs to it besides the
// lines, which are left empty here. It claims and locks nothing. No result means that there are no
// such lines, or that they are not those of a numbered cash or credit bill.
std::optional<ReopenedBill> recovered_saved_parts(pqxx::connection& conn, const KindConfig& kind,
                                                  const LineOwner& owner) {
  db::BoundedRead tx(conn);
  auto first = tx.exec_params("select * from bills where modify = $1 and instance = $2 and unsaved = $3 and " +
                                  kind_line_condition(kind) + " order by code limit 1",
                              owner.user_id, owner.instance, kind.unsaved);
  if (first.empty()) return std::nullopt;
  ReopenedBill out;
  out.head = head_of(first[0]);
  // Lines without a voucher or bill number belong to a bill not yet saved, which has no posted
  // rows to read back.
  if (out.head.vno <= 0 || out.head.bill_no <= 0 || (out.head.op != kCashBill && out.head.op != kCreditBill))
    return std::nullopt;
  // The first line's own date may be the window's by now, so the lock is judged by the date of the
  // numbered lines.
  out.month_locked = locked(tx, saved_date(tx, kind, out.head.vno));
  out.view_mode = view_mode(tx, owner.user_id);
  const int debtor = out.head.cash() ? core::ledger::kCash : out.head.customer;
  out.posted = read_posted_rows(tx, kind, out.head.vno, debtor);
  out.credits = posting::credits_of_bill(tx, out.head.vno);
  out.outcome = Outcome::success();
  return out;
}

// A count in a read of its own, so it can be out of date by the time a deletion starts;
// delete_sale_invoice counts again under its locks.
long adjustments_against(pqxx::connection& conn, int vno) {
  db::BoundedRead tx(conn);
  return count_adjustments(tx, vno);
}

// Deletes a bill that this window holds, with its day-book rows and open item, or leaves all of
// them as they were. The checks come first, then the locks on what will go, then the grant and the
// deletes, each compared with the number of rows locked.
Outcome delete_sale_invoice(pqxx::connection& conn, const KindConfig& kind, const LineOwner& owner, int vno) {
  // Without a saved bill there is nothing to delete, and that counts as success.
  if (vno <= 0) return Outcome::success();
  try {
    db::with_retry(conn, {kAttempts, kDeleteFailedText}, [&](pqxx::work& tx) {
      if (auto n = refuse_without_sale_modification(tx, kind)) throw ModificationRefused(*n);
      // The lines are locked before they are examined, so their holder cannot change between the
      // check and the delete. The fixed order makes two transactions locking the same bill wait
      // for each other instead of deadlocking on its lines.
      const auto lines = tx.exec_params(
          "select modify, instance, unsaved from bills where vno = $1 and " + kind_line_condition(kind) +
              " order by code for update",
          vno);
      if (lines.empty())
        throw ModificationRefused({"Pelm", "THIS BILL IS NO LONGER IN THE DATA FILE.", NoticeIcon::Critical, {}, {}});
      // One line held by anyone else, or by nobody, refuses the whole deletion: the bill must have
      // been claimed by this window first.
      for (const auto& l : lines)
        if (l[0].as<int>() != owner.user_id || l[1].as<int>() != owner.instance || l[2].as<int>() != kind.unsaved)
          throw ModificationRefused(held_notice());
      // The month is that of the saved date, so a new date typed in the window does not open a
      // locked bill to deletion.
      if (locked(tx, saved_date(tx, kind, vno))) throw ModificationRefused(locked_notice());
      if (view_mode(tx, owner.user_id))
        throw ModificationRefused({"Pelm", "DELETION DENIED", NoticeIcon::Critical, {}, {}});
      // The bill's own items are locked before anything settling them is
      // counted: a receipt settling the bill meanwhile waits, then finds
      // the item gone.
      const auto items = tx.exec_params("select code from outstandings where vno = $1 and v_type = $2 for update",
                                        vno, kSaleVoucher);
      if (count_adjustments(tx, vno) > 0) throw ModificationRefused({"Pelm", posting::kAdjustmentsFoundText, NoticeIcon::Critical, {}, {}});
      // These locks also fix the number of day-book rows that the delete below must match.
      const auto day = tx.exec_params("select code from daybok where vno = $1 and v_type = $2 for update", vno,
                                      kSaleVoucher);
      // Taken once the checks have passed and before the first delete, for this one voucher.
      posting::take_grant(tx, kind.grant_doc, kind.ca_sale, {vno}, posting::How::Delete);

      // Every statement must remove exactly what was locked above.
      auto expect = [&](std::size_t done, std::size_t wanted, const char* what) {
        // If 4 lines were locked and 3 removed, the exception leaves the transaction uncommitted,
        // so the bill stays whole. The text goes to the user and the counts to the details.
        if (done != wanted)
          throw db::DbError(kDeleteFailedText, std::string("deleting ") + what + " of voucher " + std::to_string(vno) +
                                                   " removed " + std::to_string(done) + " rows instead of " +
                                                   std::to_string(wanted));
      };
      // The condition is the same as in the locking query above; if one is changed without the
      // other, the counts no longer agree and the deletion fails.
      expect(tx.exec_params0("delete from bills where vno = $1 and " + kind_line_condition(kind), vno).affected_rows(),
             lines.size(), "the lines");
      expect(static_cast<std::size_t>(posting::delete_rows(tx, vno, kSaleVoucher)), day.size(), "the day-book rows");
      expect(static_cast<std::size_t>(posting::delete_items(tx, vno, kSaleVoucher)), items.size(), "the open item");
    });
  } catch (const ModificationRefused& r) {
    return Outcome::refused(r.notice);
  } catch (const db::DbError& e) {
    // Adjustments found are a refusal by rule and not a failure, so a DbError with that text gets
    // the same plain title as the check above.
    const bool adjusted = e.user_text() == posting::kAdjustmentsFoundText;
    return Outcome::refused({adjusted ? "Pelm" : "Pelm : ERROR", qtext(e.user_text()), NoticeIcon::Critical, {},
                             qtext(e.details())});
  } catch (const std::exception& e) {
    return Outcome::refused({"Pelm : ERROR", kDeleteFailedText, NoticeIcon::Critical, {}, qtext(e.what())});
  }
  return Outcome::success();
}

// Runs inside the caller's transaction before a reopened bill is written. It throws when the bill
// may not be written, returns true when the saved month is locked and false when both months are
// open. A bill saved in a locked April gives true whatever the new date; one saved in an open
// April and moved to a locked March is refused.
bool check_saved_bill_save(pqxx::transaction_base& tx, const KindConfig& kind, const LineOwner& owner, int vno,
                           const QDate& new_date) {
  if (auto n = refuse_reopen(tx, kind)) throw ModificationRefused(*n);
  // Every row of the bill must be this window's: a bill taken by no one, or
  // by another window, is not written from here.
  const long elsewhere =
      tx.exec_params1("select count(*) from bills where vno = $1 and " + kind_line_condition(kind) +
                          " and not (modify = $2 and instance = $3 and unsaved = $4)",
                      vno, owner.user_id, owner.instance, kind.unsaved)[0]
          .as<long>();
  if (elsewhere > 0) throw ModificationRefused(held_notice());
  // Lines of another bill held by this window would be mixed up with this one's, so the same test
  // as at reopening is made again, here as a message box that names the grid as its focus.
  if (foreign_lines(tx, kind, owner, vno) > 0)
    throw ModificationRefused({"Pelm", kModificationNotPossibleText, NoticeIcon::Critical, "g1", {}});
  // The saved date is tested first, so for a bill of a locked month the new date is not looked at.
  if (locked(tx, saved_date(tx, kind, vno))) return true;
  if (locked(tx, new_date)) throw ModificationRefused({"Pelm", kInvoiceMonthLockedText, NoticeIcon::Critical, "tex", {}});
  return false;
}

}  // namespace pelm::sale

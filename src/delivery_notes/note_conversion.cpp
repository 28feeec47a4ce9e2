/*
 * Turns pending delivery notes into sale invoices, either in bulk, one invoice for each account,
 * or as one invoice from notes picked in a list. Both ways check the right and the date, lock the
 * note lines, take the grant for the notes and then share one routine that totals, numbers, posts
 * and stamps the lines. The note lines themselves become the invoice lines, through a change of
 * `op` and the invoice fields. The listing functions supply the VNO and last line code that the
 * picked conversion later compares with the locked lines. The bulk run commits account by account,
 * while the picked run is a single transaction.
 */
#include "delivery_notes/note_conversion.h"

#include <algorithm>

#include <map>

#include "core/settings/month_lock.h"
#include "core/settings/settings_notice.h"
#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "delivery_notes/delivery_kind.h"
#include "document/document_checks.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "posting/day_book.h"
#include "posting/grant.h"
#include "posting/numbered_post.h"
#include "posting/open_items.h"
#include "sale_invoice/sale_bill_posting.h"
#include "schema/counters.h"
#include "stock_out/bill_row.h"

namespace pelm::delivery {

using core::Notice;
using core::NoticeIcon;
using core::qtext;
using core::Refused;

namespace {

// A note line as the conversion reads it under its lock.
struct LockedLine {
  int code = 0, vno = 0, dn_no = 0, mcode = 0, tax_type = 0;
  bool pending = false;  // op 1, not "Not to be converted", not held
  // Whether the product accepts a first discount, used when the picked conversion overwrites
  // discounts. A product not found in medicines counts as not accepting one.
  bool disc_app = false;
  core::LineInput input;
  Percent tax_rate;
};

// The result is read by column name, here and in line_input_of, so a column renamed or dropped
// breaks the reading at run time. `pending` is selected as a value and not only filtered on, so
// that the picked conversion can tell a changed note from an absent one.
constexpr const char* kLockedColumns =
    "select b.code, b.vno, b.dn_no, b.mcode, b.tax_type, b.rate, b.sqty, b.fqty, b.disc1, b.disc2, b.mrp, "
    "b.tax_rate, (b.op = 1 and b.un_acc = 0 and b.unsaved = 0 and b.modify = 0) as pending, "
    "coalesce((select m.disc_app from medicines m where m.mcode = b.mcode), 0) = 1 as disc_app from bills b ";

// A line of a note someone holds open for change is never taken, nor any
// other line of that note.
constexpr const char* kUnheld =
    " and not exists (select 1 from bills h where h.vno = b.vno and h.vno <> 0 and (h.modify <> 0 or h.unsaved <> 0))";

// Keeps the order of the query; both callers sort by code, and make_invoice relies on the first
// line having the lowest one.
std::vector<LockedLine> read_locked(const pqxx::result& r) {
  std::vector<LockedLine> out;
  for (const auto& row : r) {
    LockedLine l;
    l.code = row["code"].as<int>();
    l.vno = row["vno"].as<int>();
    l.dn_no = row["dn_no"].as<int>();
    l.mcode = row["mcode"].as<int>();
    l.tax_type = row["tax_type"].as<int>();
    l.input = sale::line_input_of(row);
    l.tax_rate = row["tax_rate"].as<Percent>();
    l.pending = row["pending"].as<bool>();
    l.disc_app = row["disc_app"].as<bool>();
    out.push_back(l);
  }
  return out;
}

// Stops the conversion when the tax rate belongs to no VAT class, since the amounts could not be
// placed in any of the totals. The throw undoes the whole transaction, and the notice names the
// note and the rate to correct.
sale::LineFigures figures_of(const LockedLine& l) {
  const sale::LineFigures f = sale::line_figures(l.input, l.tax_type, l.tax_rate);
  if (f.vat_class == sale::VatClass::None)
    throw Refused(Notice{"Pelm : ERROR",
                         QString("DELIVERY NOTE %1 HAS A LINE AT A TAX RATE OF %2 %, WHICH IS NOT A SALE RATE "
                                 "(0, 4, 5, 12.5, 13.5, 14). CORRECT IT BEFORE CONVERTING.")
                             .arg(l.dn_no)
                             .arg(QString::fromStdString(l.tax_rate.to_string(2))),
                         NoticeIcon::Critical, "Command1", {}});
  return f;
}

// The grant of the notes `lines` are of, before any of them is written:
// they are taken whatever their month; the invoice they make is granted
// with its number.
void take_notes(pqxx::transaction_base& tx, const std::vector<LockedLine>& lines) {
  // Collects each VNO once, in the order of the lines; lines of notes 70, 70 and 75 give 70 and
  // 75. The call has to come before the first update of the lines, which in the picked conversion
  // is the discount overwrite.
  std::vector<int> notes;
  for (const auto& l : lines)
    if (std::find(notes.begin(), notes.end(), l.vno) == notes.end()) notes.push_back(l.vno);
  posting::take_grant(tx, "delivery", 0, notes, posting::How::Convert);
}

// Totals, number, stamp and posting of one invoice made of `lines`
// (locked, lowest code first). Three statements: the party read, then one
// statement that takes the bill number, writes the day-book rows and the
// open item and turns the note lines into invoice lines, so the counter row
// stays locked only from that statement to the commit.
ConvertedInvoice make_invoice(pqxx::transaction_base& tx, const std::vector<LockedLine>& lines, int party, bool cash,
                              const QDate& invoice_date) {
  // `lines` must not be empty, because the first one is read for the VNO; convert_party returns
  // before this point when it has none.
  ConvertedInvoice inv;
  inv.party_code = party;
  inv.kind = cash ? sale::kCashBill : sale::kCreditBill;
  inv.invoice_date = invoice_date;
  inv.invoice_vno = lines.front().vno;
  inv.lines = static_cast<long>(lines.size());
  std::vector<sale::LineFigures> figures;
  std::vector<std::int64_t> codes;
  figures.reserve(lines.size());
  codes.reserve(lines.size());
  // Figures are computed afresh from each locked line's inputs, so a discount overwritten just
  // before is already in the totals. The codes are gathered to name the lines to stamp.
  for (const auto& l : lines) {
    figures.push_back(figures_of(l));
    codes.push_back(l.code);
  }
  inv.totals = sale::invoice_totals(figures);
  // The party's credit days, and an open item the VNO may already carry.
  auto acct = tx.exec_params(
      "select coalesce(a.credit_lmt_days, 0), (select o.code from outstandings o where o.vno = $2 and o.v_type = $3 "
      "and o.adj_no = 0 order by o.code limit 1) "
      "from ledger_acts a join ledger_grps g on g.code = a.type where a.code = $1 and g.parent = 24",
      party, inv.invoice_vno, sale::kSaleVoucherType);
  // No row means that the account is missing or its group is not under parent 24, so an invoice
  // cannot be made out to it.
  if (acct.empty())
    throw Refused(Notice{"Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.", NoticeIcon::Critical,
                         "Combo2", {}});
  // With 30 credit days the due date is 30 days after the invoice date; a null limit counts as 0
  // days, so both dates are the same.
  inv.due_date = invoice_date.addDays(acct[0][0].as<int>());
  // 0 stands for no open item under this VNO, and the two places below that write the item depend
  // on it.
  const std::int64_t existing_item = acct[0][1].is_null() ? 0 : acct[0][1].as<std::int64_t>();

  sale::SaleBillPosting p;
  p.figures.cash = cash;
  p.figures.customer = party;
  p.figures.totals = inv.totals;
  p.accounts = delivery_kind().accounts;
  p.bill_date = invoice_date;
  p.due_date = inv.due_date;
  p.narration = "-";
  // The discount is kept apart by VAT class in the totals, while the posting needs it as one sum:
  // 10.00 low, 5.00 high and 2.00 exempt give 17.00.
  p.discount = inv.totals.low.discount + inv.totals.high.discount + inv.totals.exempt.discount;

  posting::NumberedDocument doc;
  doc.doc = "sale";
  // Cash and credit bills are numbered from separate counters.
  doc.series = cash ? delivery_kind().cash_counter : delivery_kind().credit_counter;
  doc.kept_vno = inv.invoice_vno;
  // The bill number is passed as 0 because it is not known until post_numbered takes it from the
  // counter.
  doc.rows = sale::sale_bill_rows(p, inv.invoice_vno, 0);
  // Checked before anything of the invoice is written, and before the counter is touched, so rows
  // that do not balance use up no number.
  posting::require_balance(doc.rows, sale::debtor_account(p.figures), sale::amount_owed(p.figures));
  // A new item goes along with the numbered posting. An item that the VNO already has is left to
  // the step after it, so that a second one is not created.
  if (!existing_item) {
    doc.item = sale::sale_open_item(p, inv.invoice_vno, 0);
    doc.item_bill_no_is_number = true;
  }
  posting::NumberStamp stamp{"bills", codes, cash ? "inv_no_cash" : "inv_no_credit", {}};
  // The number column of the other kind is set to 0, so a line carries only one kind of invoice
  // number. `cuscode` is written because picked notes may be of a different account than the one
  // invoiced, and the new `op` takes the lines out of the pending queries, which ask for 1.
  stamp.also = {{cash ? "inv_no_credit" : "inv_no_cash", 0}, {"cuscode", party},   {"op", inv.kind},
                {"inv_date", invoice_date},                  {"modify", 0},         {"unsaved", 0}};
  doc.stamp = std::move(stamp);
  const posting::Numbered numbered = posting::post_numbered(tx, doc);
  // Each locked line must have been stamped. With fewer, the posted amounts would include lines
  // that are not on the invoice, so the throw undoes the number, the rows and the stamp together.
  if (numbered.stamped != static_cast<long>(lines.size()))
    throw db::DbError(kConvertFailedText, "the note lines changed while they were converted");
  inv.invoice_no = numbered.number;
  // The existing item can be written only now, when the bill number is known. It keeps its own
  // code, and nothing is written when sale_open_item yields no item.
  if (existing_item) {
    if (auto item = sale::sale_open_item(p, inv.invoice_vno, inv.invoice_no)) {
      item->code = existing_item;
      posting::open_item(tx, *item);
    }
  }
  return inv;
}

struct Party {
  int code = 0;
  QString name, city;
};

// The accounts of a run: each chosen account, or each chosen group's
// accounts by name; only accounts with a city row.
std::vector<Party> run_parties(pqxx::transaction_base& tx, const BulkRequest& r) {
  std::vector<Party> out;
  for (int code : r.parties) {
    const auto rows =
        r.groups ? tx.exec_params("select a.code, a.name, c.name from ledger_acts a join city c on c.code = a.city "
                                  "where a.type = $1 order by a.name, a.code",
                                  code)
                 : tx.exec_params("select a.code, a.name, c.name from ledger_acts a join city c on c.code = a.city "
                                  "where a.code = $1",
                                  code);
    for (const auto& row : rows)
      out.push_back({row[0].as<int>(), qtext(row[1]).toUpper(), qtext(row[2]).toUpper()});
  }
  return out;
}

}  // namespace

// Throws on the first test that fails, in the order right, valid date within the financial year,
// month lock, latest bill. It has to run inside the transaction that converts, because rights,
// locks and bills can change between calls.
void check_conversion(pqxx::transaction_base& tx, const char* right_item, const QDate& invoice_date, bool cash) {
  if (!core::settings::connection_may_use_item(tx, right_item)) throw Refused(core::settings::permission_denied());
  if (!invoice_date.isValid() || !document::inside_financial_year(tx, invoice_date))
    throw Refused(Notice{"", "", NoticeIcon::HelpLine, "tex", {}});
  if (core::settings::month_locked(tx, invoice_date.month()))
    throw Refused(Notice{"Pelm", "MONTH LOCKED. DATA CAN NOT BE CHANGED.", NoticeIcon::Critical, "tex", {}});
  auto latest = tx.exec_params1("select max(inv_date) from bills where op = $1", cash ? sale::kCashBill : sale::kCreditBill);
  // Dates within a kind must not run backwards: if the latest cash bill is of the 12th, the 11th
  // is refused and the 12th accepted. Cash and credit are compared separately, and before the
  // first bill the maximum is null and any date passes.
  if (!latest[0].is_null() && core::date_of(latest[0]) > invoice_date)
    throw Refused(Notice{"Pelm", kLateDateText, NoticeIcon::Critical, "tex", {}});
}

// The inner joins leave out accounts without a city row, as run_parties does, so an account
// offered here can also be run.
std::vector<PartyChoice> customer_accounts(pqxx::transaction_base& tx) {
  std::vector<PartyChoice> out;
  for (const auto& row : tx.exec(
           "select a.code, a.name, c.name from ledger_acts a join ledger_grps g on g.code = a.type "
           "join city c on c.code = a.city where g.parent = 24 order by a.name, a.code"))
    out.push_back({row[0].as<int>(), qtext(row[1]).toUpper() + " " + qtext(row[2]).toUpper()});
  return out;
}

// The codes returned are group codes; a bulk request has to carry them with `groups` set, or they
// would be looked up as account codes.
std::vector<PartyChoice> customer_groups(pqxx::transaction_base& tx) {
  std::vector<PartyChoice> out;
  for (const auto& row : tx.exec("select code, name from ledger_grps where parent = 24 order by name, code"))
    out.push_back({row[0].as<int>(), qtext(row[1]).toUpper()});
  return out;
}

// Makes one invoice from all the party's pending notes in the period. The end is the day after
// `to`, exclusive, and the lock covers the bills lines only, taken in code order.
std::optional<ConvertedInvoice> convert_party(pqxx::transaction_base& tx, int party, bool cash, const QDate& from,
                                              const QDate& to, const QDate& invoice_date) {
  const auto lines = read_locked(tx.exec_params(
      std::string(kLockedColumns) +
          "where b.op = 1 and b.un_acc = 0 and b.unsaved = 0 and b.modify = 0 and b.cuscode = $1 "
          "and b.dn_date >= $2::date and b.dn_date < $3::date" + kUnheld + " order by b.code for update of b",
      party, core::iso_date(from), core::iso_date(to.addDays(1))));
  // Returns before any grant or number is taken, so an account without pending notes leaves no
  // trace.
  if (lines.empty()) return std::nullopt;
  take_notes(tx, lines);
  return make_invoice(tx, lines, party, cash, invoice_date);
}

// Each account has its own transaction, so a failure is recorded for that account and the run goes
// on, with the earlier invoices kept. A bad period, a missing right or a refused invoice date
// found at the start throws instead and converts nothing.
std::vector<PartyResult> convert_pending_notes(pqxx::connection& conn, const BulkRequest& r,
                                               const std::function<void(const PartyResult&)>& each) {
  if (!r.from.isValid()) throw Refused(Notice{"", "", NoticeIcon::HelpLine, "tex1", {}});
  if (!r.to.isValid()) throw Refused(Notice{"", "", NoticeIcon::HelpLine, "tex2", {}});
  std::vector<Party> parties;
  {
    // The block ends this read before the loop begins, since a pqxx connection allows only one
    // open transaction at a time.
    db::BoundedRead tx(conn);
    check_conversion(tx, kBulkRight, r.invoice_date, r.cash);
    parties = run_parties(tx, r);
  }
  std::vector<PartyResult> out;
  for (const Party& party : parties) {
    PartyResult result{party.code, party.name, party.city, std::nullopt, std::nullopt};
    try {
      result.invoice = db::with_retry(conn, {kConvertAttempts, kConvertFailedText, db::Commit::ThenWaitForDisk}, [&](pqxx::work& tx) {
        // Repeated for each account and attempt, as a month may be locked or a later bill made
        // while the run is under way. At this point a refusal becomes the account's result.
        check_conversion(tx, kBulkRight, r.invoice_date, r.cash);
        return convert_party(tx, party.code, r.cash, r.from, r.to, r.invoice_date);
      });
    } catch (const Refused& refused) {
      result.failure = refused.notice();
    } catch (const db::DbError& e) {
      result.failure = Notice{"Pelm : ERROR", qtext(e.user_text()), NoticeIcon::Critical, {}, qtext(e.details())};
    } catch (const std::exception& e) {
      result.failure = Notice{"Pelm : ERROR", kConvertFailedText, NoticeIcon::Critical, {}, qtext(e.what())};
    }
    // Neither invoice nor failure means that nothing was pending; such an account is not reported.
    if (!result.invoice && !result.failure) continue;
    // Called after the account's transaction has ended. An exception from the callback is not
    // caught here: it stops the run, but the invoices made so far stay.
    if (each) each(result);
    out.push_back(std::move(result));
  }
  return out;
}

// The highest line code goes out with each note as a mark of its state at listing time;
// convert_selected_notes compares it to notice lines added later.
std::vector<PendingNote> pending_notes(pqxx::transaction_base& tx, int party, const QDate& from, const QDate& to) {
  std::vector<PendingNote> out;
  for (const auto& row : tx.exec_params(
           "select b.vno, max(b.dn_no), max(b.code) from bills b where b.dn_date >= $2::date and b.dn_date < $3::date "
           "and b.op = 1 and b.modify = 0 and b.unsaved = 0 and b.un_acc = 0 and b.cuscode = $1" +
               std::string(kUnheld) + " group by b.vno order by max(b.dn_no), b.vno",
           party, core::iso_date(from), core::iso_date(to.addDays(1))))
    out.push_back({row[0].as<int>(), row[1].as<int>(), row[2].as<int>()});
  return out;
}

// Lets the caller tell an unknown account from a known one that has no pending notes, as both give
// an empty list.
PendingNotes party_pending_notes(pqxx::transaction_base& tx, int party, const QDate& from, const QDate& to) {
  PendingNotes out;
  out.account_found = !tx.exec_params("select 1 from ledger_acts where code = $1", party).empty();
  if (out.account_found) out.notes = pending_notes(tx, party, from, to);
  return out;
}

// Uses the same conditions as the list of pending notes, so a note that was converted or opened
// for change since then yields no lines.
std::vector<NoteLineRow> note_lines(pqxx::transaction_base& tx, int vno) {
  std::vector<NoteLineRow> out;
  for (const auto& row : tx.exec_params(
           "select b.code, b.vno, b.invt_ref, coalesce(m.mname, ''), coalesce(b.batch, ''), coalesce(b.sale_act, 0), "
           "coalesce(b.tax_act, 0), b.sqty, b.fqty, b.rate, coalesce(b.rate2, 0), coalesce(b.mrp, 0), b.tax_rate, "
           "b.disc1, b.exp_dt, b.dn_date from bills b left join medicines m on m.mcode = b.mcode "
           "where b.vno = $1 and b.op = 1 and b.unsaved = 0 and b.modify = 0 and b.un_acc = 0" +
               std::string(kUnheld) + " order by b.code",
           vno)) {
    NoteLineRow l;
    l.code = row[0].as<int>();
    l.vno = row[1].as<int>();
    l.lot = row[2].as<int>();
    l.product = qtext(row[3]).toUpper();
    l.batch = qtext(row[4]);
    l.sale_act = qtext(row[5]);
    l.tax_act = qtext(row[6]);
    l.sqty = row[7].as<long>();
    l.fqty = row[8].as<long>();
    l.rate = row[9].as<Money>();
    l.rate2 = row[10].as<Money>();
    l.mrp = row[11].as<Money>();
    l.tax_rate = row[12].as<Percent>();
    l.disc1 = row[13].as<Percent>();
    l.exp_dt = core::date_of(row[14]);
    l.dn_date = core::date_of(row[15]);
    // Tax is worked out for one unit to two decimals and then multiplied: a rate of 100.00 at 5 %
    // gives 5.00, and 3 units amount to 315.00. Free quantity does not enter. The discount is
    // based on `rate2`, not on `rate`.
    const Money vat_unit = l.rate.percent(l.tax_rate, 2);
    l.amount = (l.rate + vat_unit).times(l.sqty);
    l.after_discount = l.amount - l.rate2.percent_of(l.sqty, l.disc1, 2);
    out.push_back(l);
  }
  return out;
}

// Either all chosen notes go into the one invoice or none does. The two checks on the request come
// first and need no database access.
ConvertedInvoice convert_selected_notes(pqxx::connection& conn, const SelectedRequest& r) {
  if (r.notes.empty()) throw Refused(Notice{"Pelm ", "NO RECORDS SELECTED", NoticeIcon::Critical, "List1", {}});
  if (r.in_name_of <= 0) throw Refused(Notice{"Pelm ", "INVALID SELECTION", NoticeIcon::Critical, "Combo2", {}});
  // Builds a PostgreSQL array literal, such as {70,75}, so that a single parameter carries all the
  // VNOs.
  std::string vnos;
  for (const auto& n : r.notes) vnos += (vnos.empty() ? "" : ",") + std::to_string(n.vno);
  vnos = "{" + vnos + "}";
  return db::with_retry(conn, {kConvertAttempts, kConvertFailedText, db::Commit::ThenWaitForDisk}, [&](pqxx::work& tx) {
    check_conversion(tx, kSelectedRight, r.invoice_date, r.cash);
    // Every line of the chosen notes, whatever its state, locked; then each
    // note must still be pending, unheld and as listed.
    auto lines = read_locked(tx.exec_params(std::string(kLockedColumns) +
                                                "where b.vno = any($1::int[]) order by b.code for update of b",
                                            vnos));
    // Holds the highest locked line code for each VNO, for the comparison with the listing below.
    std::map<int, int> last_code;
    for (const auto& l : lines) {
      if (!l.pending) throw Refused(Notice{"Pelm", kChangedText, NoticeIcon::Critical, "List1", {}});
      last_code[l.vno] = std::max(last_code[l.vno], l.code);
    }
    for (const auto& n : r.notes)
      if (last_code[n.vno] != n.last_code) throw Refused(Notice{"Pelm", kChangedText, NoticeIcon::Critical, "List1", {}});
    take_notes(tx, lines);
    if (r.overwrite_discount) {
      for (auto& l : lines) {
        // The new discount goes into the line in memory as well as into the table, because
        // make_invoice computes its totals from these inputs.
        l.input.disc1 = l.disc_app ? r.discount.rounded(2) : Percent{};
        const sale::LineFigures f = figures_of(l);
        Money disc_4, disc_12, disc_0, vat4, vat12;
        // A line's discount and VAT belong to one class. All the class columns are written
        // together, so no amount from the old discount stays behind in them.
        switch (f.vat_class) {
          case sale::VatClass::Low: disc_4 = f.discount; vat4 = f.vat; break;
          case sale::VatClass::High: disc_12 = f.discount; vat12 = f.vat; break;
          default: disc_0 = f.discount; break;
        }
        tx.exec_params0(
            "update bills set disc1 = $2, disc_4 = $3, disc_12 = $4, disc_0 = $5, vat4_amt = $6, vat12_amt = $7, "
            "tax_col_on = $8 where code = $1",
            l.code, l.input.disc1, disc_4, disc_12, disc_0, vat4, vat12, f.taxable);
      }
    }
    return make_invoice(tx, lines, r.in_name_of, r.cash, r.invoice_date);
  });
}

}  // namespace pelm::delivery

/*
 * Lists a supplier's saved bills, claims one for a window and turns its stored rows back into the
 * values that window shows. open_saved_bill decides between modifying and viewing while it claims
 * the lots, and throws document::LineRefused when neither is allowed. The lots come from
 * bill_lots, and their supplier is what bill_postings needs to tell the two sides of a day-book
 * row apart. with_products is the shared path from raw inventory rows to BillLot values, for a
 * saved bill and for a user's unsaved lots alike.
 */
#include "purchase/purchase_reopen.h"

#include <map>


#include "core/settings/month_lock.h"
#include "core/settings/settings_notice.h"
#include "document/line_store.h"
#include "platform/money/money_sql.h"
#include "posting/grant.h"

namespace pelm::purchase {

namespace {

// Both trades keep their lots in the inventory table; ca_sale parts them, 1 for agent lots and 0
// for own stock.
int ca_sale(PurchaseKind kind) { return kind == PurchaseKind::Agent ? 1 : 0; }

// A null column gives an invalid QDate, and so does text that is not an ISO date, so callers test
// isValid() instead of catching an error.
QDate date_of(const pqxx::field& f) {
  return f.is_null() ? QDate() : QDate::fromString(QString::fromStdString(f.c_str()), Qt::ISODate);
}

}  // namespace

const char* modification_right(PurchaseKind kind) {
  return kind == PurchaseKind::Own ? "mnu_pur_mod" : "mnu_CA_pur_mod";
}

// Grouping folds a bill's lots into one entry: three free lots under number 57 with the same
// pur_bill_no come back once. Lots with modify other than 0 are left out.
std::vector<PreviousBill> previous_bills(pqxx::transaction_base& tx, PurchaseKind kind, int supplier) {
  std::vector<PreviousBill> bills;
  for (const auto& r : tx.exec_params("select pur_bill_no, vno from inventory where ca_sale = $1 and op = 2 and "
                                      "modify = 0 and supcode = $2 group by pur_bill_no, vno order by vno desc",
                                      ca_sale(kind), supplier))
    bills.push_back({r[0].c_str(), r[1].as<int>()});
  return bills;
}

// The checks run inside the claim, on the lots it has locked, so the answer cannot go stale
// between checking and marking. A refusal is thrown out of the callback.
OpenMode open_saved_bill(pqxx::connection& conn, PurchaseKind kind, int user, int vno) {
  document::LineValues bill;
  bill.set("vno", vno).set("ca_sale", ca_sale(kind)).set("op", 2);
  bool viewing = false;
  const int claimed = document::claim_lines(
      conn, purchase_line_policy(), purchase_holder(user, kind), bill,
      [&](pqxx::transaction_base& tx, const pqxx::result& locked) {
        // Set afresh on each run of the callback, so a result from an earlier run cannot decide
        // this one.
        viewing = false;
        if (!core::settings::connection_may_use_item(tx, modification_right(kind)))
          throw document::LineRefused(kDeniedTitle, kDeniedText);
        // One holder per bill: a lot already marked is held by a user or a
        // window (this user's other workstation too), whoever it is.
        for (const auto& r : locked)
          if (r[0].as<int>() != 0) throw document::LineRefused(document::kHeldElsewhereTitle, document::kHeldElsewhereText);
        // One bill per window: lots the user's window still holds of another
        // bill, or of a new one, would be stamped with this bill at SAVE.
        if (!tx.exec_params("select 1 from inventory where unsaved = 2 and modify = $1 and ca_sale = $2 and vno <> $3 "
                            "limit 1",
                            user, ca_sale(kind), vno)
                 .empty())
          throw document::LineRefused(kCompleteEntryTitle, kCompleteEntryText);
        // Only own stock knows locked months; an agent bill goes straight on to modification. The
        // I/P date is taken from the lot with the lowest code, and a missing or invalid date
        // counts as not locked.
        if (kind == PurchaseKind::Own) {
          const pqxx::row first = tx.exec_params1(
              "select vdate from inventory where vno = $1 and ca_sale = 0 and op = 2 order by code limit 1", vno);
          const QDate ip = date_of(first[0]);
          viewing = ip.isValid() && core::settings::month_locked(tx, ip.month());
        }
        // The grant is taken only for a bill that will be modified. Returning false leaves the
        // lots unmarked.
        if (!viewing) posting::take_grant(tx, "purchase", ca_sale(kind), {vno}, posting::How::Hold);
        return !viewing;
      });
  // Tested before the count, because a bill opened for viewing marks nothing and must not be
  // reported as gone.
  if (viewing) return OpenMode::View;
  if (claimed == 0) throw document::LineRefused(kBillGoneTitle, kBillGoneText);
  return OpenMode::Modify;
}

// Sorts each day-book row to a head by its accounts. Purchase tax heads are known by recact alone,
// but additions, deductions and the returns rows must also name the supplier, so a wrong supplier
// code silently drops them. Rows that match no head are skipped.
BillPostings bill_postings(pqxx::transaction_base& tx, PurchaseKind kind, int vno, int supplier) {
  BillPostings p;
  const auto rows = tx.exec_params(
      "select v_type, recact, payact, amount, mrp_tot_4old, mrp_tot_4, mrp_tot_12, code, bill_dt, vdate, due_dt, "
      "lr_date, lr_no, narration, unact, pur_bill_no from daybok where vno = $1 and v_type in ('PR', 'DN') "
      "order by code",
      vno);
  // A row code other than 0 marks the head as filled. As the rows come in code order, the lowest
  // code wins and a later row for the same head changes nothing. The code is kept beside the
  // amount so that both belong to the same row.
  const auto take = [](Money& box, std::int64_t& code, const pqxx::row& r, bool negative = false) {
    if (code != 0) return false;  // the first row of a head counts
    box = negative ? -r["amount"].as<Money>() : r["amount"].as<Money>();
    code = r["code"].as<std::int64_t>();
    return true;
  };
  std::vector<int> accounts;
  for (const auto& r : rows) {
    const int rec = r["recact"].as<int>(), pay = r["payact"].as<int>();
    if (std::string(r["v_type"].c_str()) == "PR") {
      std::optional<Head> head;
      bool negative = false;
      switch (rec) {
        case 34: head = Head::Pur4Old; break;
        case 35: head = Head::Vat4Old; break;
        case 16: head = Head::Pur4; break;
        case 20: head = Head::Vat4; break;
        case 17: head = Head::Pur12; break;
        case 21: head = Head::Vat12; break;
        case 18: head = Head::Pur0; break;
        case 19: head = Head::PurIs; break;
        case 22: head = Head::Cst; break;
        case 23: head = Head::Round; break;
        default: break;
      }
      // Round-off sits on account 23 on either side. As recact it is positive; as payact the
      // supplier was debited, so a stored 0.40 is read as -0.40.
      if (!head && pay == 23) head = Head::Round, negative = true;
      // Accounts 34 and 35 fill no head for an agent bill, and such a row gives no header either.
      if (kind == PurchaseKind::Agent && (head == Head::Pur4Old || head == Head::Vat4Old)) head.reset();
      if (head) {
        const int h = static_cast<int>(*head);
        // A repeated row for a filled head stops here, so it alters neither the MRP totals nor the
        // header.
        if (!take(p.heads.amount[h], p.head_codes[h], r, negative)) continue;
        if (*head == Head::Pur4Old) p.heads.mrp_tot_4old = r["mrp_tot_4old"].as<Money>();
        if (*head == Head::Pur4) p.heads.mrp_tot_4 = r["mrp_tot_4"].as<Money>();
        if (*head == Head::Pur12) p.heads.mrp_tot_12 = r["mrp_tot_12"].as<Money>();
        // The header comes from the bill's head rows; the last one read wins.
        p.has_header = true;
        p.bill_date = date_of(r["bill_dt"]);
        p.ip_date = date_of(r["vdate"]);
        p.due_date = date_of(r["due_dt"]);
        p.lr_date = date_of(r["lr_date"]);
        p.lr_no = r["lr_no"].c_str();
        p.narration = r["narration"].c_str();
        p.no_accounts = r["unact"].as<int>() == 1;
      } else if (rec == supplier && pay > 100) {
        // The supplier is debited and the other account credited, which makes this a deduction.
        // The limit of 100 keeps the fixed head accounts, such as 23, from being taken for a
        // chosen account.
        const int h = static_cast<int>(Head::Debit);
        if (take(p.heads.amount[h], p.head_codes[h], r)) p.heads.debit_act = pay, accounts.push_back(pay);
      } else if (pay == supplier && rec > 100) {
        // The mirror case: the supplier is credited, so the chosen account is on the recact side.
        const int h = static_cast<int>(Head::Credit);
        if (take(p.heads.amount[h], p.head_codes[h], r)) p.heads.credit_act = rec, accounts.push_back(rec);
      }
      continue;
    }
    std::optional<ReturnHead> head;
    bool negative = false;
    // Matches the nine heads up to the round-off, using the same account table that
    // return_posting_map posts with. A change in return_account therefore also changes how rows
    // already saved are read.
    for (int i = 0; i <= static_cast<int>(ReturnHead::RtnRound); ++i)
      if (pay == return_account(static_cast<ReturnHead>(i)) && rec == supplier) head = static_cast<ReturnHead>(i);
    // A negative round-off was posted with its sides swapped and without its sign; the sign is put
    // back here.
    if (!head && rec == 23 && pay == supplier) head = ReturnHead::RtnRound, negative = true;
    if (!head && rec == supplier && pay > 100) head = ReturnHead::Additions;
    if (!head && pay == supplier && rec > 100) head = ReturnHead::Deductions;
    if (!head) continue;
    const int h = static_cast<int>(*head);
    if (!take(p.returns.amount[h], p.returns.codes[h], r, negative)) continue;
    // Each row kept sets the note number again, so the last one read stands.
    p.returns.note_no = r["pur_bill_no"].c_str();
    if (*head == ReturnHead::Prtn4) p.returns.mrp_tot_4 = r["mrp_tot_4"].as<Money>();
    if (*head == ReturnHead::Prtn12) p.returns.mrp_tot_12 = r["mrp_tot_12"].as<Money>();
    if (*head == ReturnHead::Additions) p.returns.additions_act = pay, accounts.push_back(pay);
    if (*head == ReturnHead::Deductions) p.returns.deductions_act = rec, accounts.push_back(rec);
  }
  // An account missing from the ledger still gets an entry, for example "ACCOUNT 512", so that its
  // code can be shown. An account used in two places is listed twice.
  for (int code : accounts) {
    auto r = tx.exec_params("select upper(name) from ledger_acts where code = $1", code);
    p.accounts.push_back({r.empty() ? "ACCOUNT " + std::to_string(code) : std::string(r[0][0].c_str()), code});
  }
  return p;
}

namespace {

QDate iso_date(const pqxx::field& f) { return f.is_null() ? QDate() : QDate::fromString(f.c_str(), Qt::ISODate); }

// A column that does not convert ends the reading and leaves its message in `unreadable`; fields
// after it keep their defaults. One bad lot thus does not stop the others from loading.
void read_lot(BillLot& l) {
  try {
    const pqxx::row& lot = l.lot;
    l.code = lot["code"].as<long>();
    l.line = line_of_lot(lot);
    l.checked = lot["checked"].as<int>() != 0;
    l.a_qty = lot["a_sqty"].as<long>();
    l.a_fqty = lot["a_fqty"].as<long>();
    l.vno = lot["vno"].as<int>();
    l.supplier = lot["supcode"].as<int>();
    l.bill_no = lot["pur_bill_no"].c_str();
    l.bill_date = iso_date(lot["pur_bill_dt"]);
    l.ip_date = iso_date(lot["vdate"]);
    l.outside_state = lot["out_state"].as<int>(0) == 1;
  } catch (const std::exception& e) {
    l.unreadable = e.what();
  }
}

}  // namespace

// Keeps the order and number of the lots given. A lot whose medicine is not found stays in the
// list with product_missing set and empty names.
std::vector<BillLot> with_products(pqxx::transaction_base& tx, const pqxx::result& lots) {
  // The products of all the lots in one reading.
  std::string codes;
  // Builds a PostgreSQL array literal: codes 12 and 40 give "{12,40", and the query adds the
  // closing brace. With no lots the text stays empty and the query is skipped. An mcode that does
  // not read throws here, outside the catch in read_lot.
  for (const auto& lot : lots) codes += (codes.empty() ? "{" : ",") + std::to_string(lot["mcode"].as<int>());
  std::map<int, std::pair<std::string, std::string>> products;
  if (!codes.empty())
    for (const auto& r : tx.exec_params("select mcode, upper(mname), packing from medicines where mcode = any($1::int[])",
                                        codes + "}"))
      products[r[0].as<int>()] = {r[1].c_str(), r[2].c_str()};
  std::vector<BillLot> out;
  out.reserve(lots.size());
  for (const auto& lot : lots) {
    const auto it = products.find(lot["mcode"].as<int>());
    // Filled by position, so the first four members of BillLot must keep their order.
    BillLot l{lot, {}, {}, it == products.end()};
    if (it != products.end()) {
      l.product = it->second.first;
      l.pack = it->second.second;
    }
    read_lot(l);
    out.push_back(std::move(l));
  }
  return out;
}

std::vector<BillLot> unsaved_lots(pqxx::transaction_base& tx, PurchaseKind kind, int user) {
  return with_products(tx, document::unsaved_lines(tx, document::LineTable::Inventory, purchase_holder(user, kind)));
}

// Only the expiry is tested for null. A null number throws from as<>(), which read_lot turns into
// `unreadable`, while a null text column reads as empty.
PurchaseLine line_of_lot(const pqxx::row& lot) {
  PurchaseLine l;
  l.mcode = lot["mcode"].as<int>();
  l.batch = lot["batch"].c_str();
  if (!lot["exp_dt"].is_null()) l.expiry = QDate::fromString(lot["exp_dt"].c_str(), Qt::ISODate);
  l.qty = lot["p_sqty"].as<long>();
  l.free = lot["p_fqty"].as<long>();
  l.rate = lot["p_rate"].as<Money>();
  l.s_rate1 = lot["s_rate1"].as<Money>();
  l.s_rate2 = lot["s_rate2"].as<Money>();
  l.mrp = lot["mrp"].as<Money>();
  l.mrp_in = lot["mrp_in"].as<Money>();
  l.inclusive = lot["incl"].as<int>() == 1;
  l.scheme = lot["scheme"].c_str();
  l.excise = lot["p_excise"].as<Money>();
  l.ptax = lot["p_tax"].as<Percent>();
  l.disc = lot["disc"].as<Percent>();
  l.tax_rate = lot["tax_rate"].as<Percent>();
  l.scheme_disc = lot["schm_disc"].as<Percent>();
  l.sale_scheme_percent = lot["schm_s_percent"].as<Percent>();
  l.note = lot["tag"].c_str();
  l.tax_type = lot["tax_type"].as<int>();
  l.stock_status = lot["stk_status"].as<int>();
  l.rack = lot["rak_id"].as<int>();
  return l;
}

// Reads the lots whether or not they are marked, so it serves a bill opened for viewing as well as
// one being modified.
std::vector<BillLot> bill_lots(pqxx::transaction_base& tx, PurchaseKind kind, int vno) {
  return with_products(tx, tx.exec_params("select * from inventory where vno = $1 and ca_sale = $2 and op = 2 "
                                          "order by code",
                                          vno, ca_sale(kind)));
}

}  // namespace pelm::purchase

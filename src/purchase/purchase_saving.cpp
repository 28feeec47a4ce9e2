#include "purchase/purchase_saving.h"

#include <set>

#include "platform/db/db_error.h"
#include "platform/db/retry.h"
#include "posting/credits.h"
#include "posting/grant.h"
#include "posting/numbered_post.h"
#include "posting/open_items.h"
#include "posting/posting_error.h"

namespace pelm::purchase {

namespace {

constexpr const char* kSaveFailedText = "DATA CAN NOT BE UPDATED. TRY AGAIN.";

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The debited account of each head (the supplier is credited), in Head order.
struct HeadAccount {
  Head head;
  int recact;  // 0: the head's own list account
};
constexpr std::array<HeadAccount, 10> kFixedHeads = {{{Head::Pur4Old, 34},
                                                      {Head::Vat4Old, 35},
                                                      {Head::Pur4, 16},
                                                      {Head::Vat4, 20},
                                                      {Head::Pur12, 17},
                                                      {Head::Vat12, 21},
                                                      {Head::Pur0, 18},
                                                      {Head::PurIs, 19},
                                                      {Head::Cst, 22},
                                                      {Head::Round, 23}}};

}  // namespace

std::optional<SaveRefusal> refused_bill(const PurchaseBill& bill, const QDate& fy_start, const QDate& fy_end) {
  if (bill.has_mrp_tax_lines && bill.kind == PurchaseKind::Own && bill.heads.mrp_tot_4 <= Money())
    return SaveRefusal{"txt_mrp_tot4", "INVALID TOTAL MRP 4%."};
  if (bill.supplier <= 0) return SaveRefusal{"combo_accounts", "SELECT ACCOUNT."};
  if (trimmed(bill.bill_no).empty()) return SaveRefusal{"txt_bill_no", "INVALID BILL NO."};
  if (!bill.bill_date.isValid()) return SaveRefusal{"tex1", "INVALID DATE"};
  if (!bill.ip_date.isValid() || bill.ip_date < fy_start || bill.ip_date > fy_end)
    return SaveRefusal{"tex", "INVALID DATE"};
  if (!bill.due_date.isValid()) return SaveRefusal{"tex_due", "INVALID DATE"};
  if (!trimmed(bill.lr_no).empty() && !bill.lr_date.isValid()) return SaveRefusal{"tex_lrdate", "INVALID DATE"};
  if (bill.lots.empty()) return SaveRefusal{"txt_product", "NOTHING TO SAVE."};
  if (auto returns = refused_returns(bill.returns)) return SaveRefusal{returns->control, returns->text};
  if (purchase_total(bill.heads, bill.kind) - returns_total(bill.returns) < Money())
    return SaveRefusal{"txt_prtn_4", "CREDIT NOTE WITH HIGHER VALUE THAN PURCHASE AMOUNT WILL NOT BE ACCEPTED."};
  if (auto head = refused_head(bill.heads, bill.kind)) return SaveRefusal{head->control, head->text};
  return std::nullopt;
}

posting::PostingMap purchase_posting_map(const PurchaseBill& bill, int vno) {
  posting::PostingMap map;
  const std::string lr_no = trimmed(bill.lr_no);
  const auto row_of = [&](Head head, int recact, int payact) {
    posting::DayRow r;
    r.vno = vno;
    r.v_type = "PR";
    r.vdate = bill.ip_date;
    r.recact = recact;
    r.payact = payact;
    r.amount = bill.heads[head];
    r.narration = trimmed(bill.narration);
    r.unact = bill.no_accounts ? 1 : 0;
    r.code = bill.head_codes[static_cast<int>(head)];
    r.extra = {{"bill_dt", bill.bill_date},
               {"due_dt", bill.due_date},
               {"pur_act", bill.supplier},
               {"lr_no", lr_no.empty() ? std::string("-") : lr_no},
               {"pur_bill_no", bill.bill_no},
               {"out_state", bill.outside_state ? 1 : 0}};
    if (!lr_no.empty()) r.extra.push_back({"lr_date", bill.lr_date});
    // The agent trade's purchase is marked as its sale bills are: its VAT
    // summary and registers are its own, apart from the own trade's.
    if (bill.kind == PurchaseKind::Agent) r.extra.push_back({"ca_sale", 1});
    // Each class's MRP total rides on that class's purchases row.
    if (head == Head::Pur4Old) r.extra.push_back({"mrp_tot_4old", bill.heads.mrp_tot_4old});
    if (head == Head::Pur4) r.extra.push_back({"mrp_tot_4", bill.heads.mrp_tot_4});
    if (head == Head::Pur12) r.extra.push_back({"mrp_tot_12", bill.heads.mrp_tot_12});
    return r;
  };
  for (const auto& [head, recact] : kFixedHeads) {
    if (bill.kind == PurchaseKind::Agent && (head == Head::Pur4Old || head == Head::Vat4Old)) continue;
    auto r = row_of(head, recact, bill.supplier);
    // A negative round-off is posted the other way round, without its sign.
    if (head == Head::Round) r.signed_amount = true;
    map.push_back(r);
  }
  map.push_back(row_of(Head::Debit, bill.supplier, bill.heads.debit_act));
  map.push_back(row_of(Head::Credit, bill.heads.credit_act, bill.supplier));
  return map;
}

namespace {

posting::OpenItem purchase_item(const PurchaseBill& bill, int vno, Money total) {
  posting::OpenItem item;
  item.vno = vno;
  item.v_type = "PR";
  item.party_act = bill.supplier;
  item.bill_no = bill.bill_no;
  item.bill_dt = bill.bill_date;
  item.due_dt = bill.due_date;
  item.side = posting::ItemSide::Payable;
  item.amount = total - returns_total(bill.returns);
  item.unact = bill.no_accounts ? 1 : 0;
  if (bill.kind == PurchaseKind::Agent) item.extra.push_back({"ca_sale", 1});
  return item;
}

int trade_of(const PurchaseBill& bill) { return bill.kind == PurchaseKind::Agent ? 1 : 0; }

// Write the lines: the bill's lots stamped in one statement; each must be
// the user's unsaved line of this bill (or a new one) or a saved lot of
// this bill, never a lot another user holds nor one of another bill. A new
// bill's lots take its VNO where it is taken.
void stamp_lots(pqxx::transaction_base& tx, const PurchaseBill& bill, int vno) {
  std::string codes;
  for (long code : bill.lots) codes += (codes.empty() ? "" : ",") + std::to_string(code);
  const auto r = tx.exec_params(
      "update inventory set vno = $1, supcode = $2, pur_bill_no = $3, pur_bill_dt = $4, vdate = $5, "
      "modify = 0, unsaved = 0, un_act = $6, out_state = $7 "
      "where code = any($8::int[]) and ((unsaved = 2 and modify = $9 and vno in (0, $1)) or "
      "(vno = $1 and vno <> 0 and unsaved = 0))",
      vno, bill.supplier, trimmed(bill.bill_no), posting::Value(bill.bill_date), posting::Value(bill.ip_date),
      bill.no_accounts ? 1 : 0, bill.outside_state ? 1 : 0, "{" + codes + "}", bill.user);
  const std::set<long> distinct(bill.lots.begin(), bill.lots.end());
  if (r.affected_rows() != distinct.size())
    throw db::DbError(kSaveFailedText, std::to_string(distinct.size() - r.affected_rows()) +
                                           " lot(s) of the bill are not in the data file or are another bill's");
}

// The head codes of the rows written, in Head order.
void keep_codes(const PurchaseBill& bill, const std::vector<std::int64_t>& codes, std::size_t returns_from,
                SavedPurchase& saved) {
  std::size_t i = 0;
  for (int h = 0; h < kHeadCount; ++h) {
    const auto head = static_cast<Head>(h);
    if (bill.kind == PurchaseKind::Agent && (head == Head::Pur4Old || head == Head::Vat4Old)) continue;
    saved.head_codes[h] = codes.at(i++);
  }
  for (std::size_t r = 0; r < saved.return_codes.size() && returns_from + r < codes.size(); ++r)
    saved.return_codes[r] = codes[returns_from + r];
}

// Check the postings: the supplier is credited with TOTAL (every head but
// the deductions and a negative round-off, on which it is debited), and the
// returns debit it with the returns total.
std::pair<posting::PostingMap, posting::PostingMap> checked_maps(const PurchaseBill& bill, int vno, Money total) {
  auto map = purchase_posting_map(bill, vno);
  posting::require_balance(map, bill.supplier, -total);
  auto returns_map = return_posting_map(bill, vno);
  posting::require_balance(returns_map, bill.supplier, returns_total(bill.returns));
  return {std::move(map), std::move(returns_map)};
}

// A new bill: lots, then VNO taken in the one last statement that writes the
// day-book rows and the open item and gives the lots the number.
SavedPurchase save_new_bill(pqxx::transaction_base& tx, const PurchaseBill& bill, Money total) {
  SavedPurchase saved;
  auto [map, returns_map] = checked_maps(bill, 0, total);
  // The lots are stamped before the bill has its VNO: they are saved
  // under VNO 0 until the numbering statement gives them the new one.
  posting::take_grant(tx, "purchase", trade_of(bill), {0}, posting::How::Save);
  stamp_lots(tx, bill, 0);
  posting::NumberedDocument doc;
  doc.doc = "purchase";
  doc.trade = trade_of(bill);
  doc.rows = map;
  doc.rows.insert(doc.rows.end(), returns_map.begin(), returns_map.end());
  doc.item = purchase_item(bill, 0, total);
  std::vector<std::int64_t> lots(bill.lots.begin(), bill.lots.end());
  doc.stamp = posting::NumberStamp{"inventory", lots, ""};
  const auto n = posting::post_numbered(tx, doc);
  saved.vno = n.vno;
  keep_codes(bill, n.row_codes, map.size(), saved);
  saved.open_item = n.item_code;
  return saved;
}

// A bill saved for another supplier: a payment, a journal or a note of the
// old supplier that settled it stays his, so the save is refused, naming
// them, before anything is written. (The returns netted on the bill are
// its own rows and go with it.)
void refuse_supplier_change(pqxx::transaction_base& tx, const PurchaseBill& bill) {
  const auto others = posting::settled_by_other_parties(tx, bill.vno, "PR", bill.supplier);
  if (!others.empty())
    throw db::DbError(posting::party_kept_text("SUPPLIER", others),
                      "purchase " + std::to_string(bill.vno) + " is settled by another party's documents");
}

// A bill moved into the other book ("No Accounts" ticked or unticked): a
// payment, a journal or a note of its book that settles it cannot settle a
// bill of the other, so the save is refused, naming them, before anything
// is written. Decided under the bill's item lock: a payment going in
// meanwhile waits, and then finds the bill in its new book.
void refuse_book_change(pqxx::transaction_base& tx, const PurchaseBill& bill) {
  if (auto kept = posting::book_kept(tx, bill.vno, "PR", bill.no_accounts ? 1 : 0))
    throw db::DbError(*kept, "purchase " + std::to_string(bill.vno) + " is settled by documents of its book");
}

// A bill saved before keeps its VNO; its rows are rewritten in place. It may
// not fall below what other documents already settle of it.
SavedPurchase save_again(pqxx::transaction_base& tx, const PurchaseBill& bill, Money total) {
  SavedPurchase saved;
  saved.vno = bill.vno;
  // The bill under its VNO, and the lines added to it since it was
  // reopened (the user's unsaved lots, VNO 0), stamped with it.
  posting::take_grant(tx, "purchase", trade_of(bill), {0, bill.vno}, posting::How::Save);
  refuse_supplier_change(tx, bill);
  refuse_book_change(tx, bill);
  auto [map, returns_map] = checked_maps(bill, saved.vno, total);
  auto codes = posting::write_rows(tx, map);
  const std::size_t returns_from = codes.size();
  const auto return_codes = posting::write_rows(tx, returns_map);
  codes.insert(codes.end(), return_codes.begin(), return_codes.end());
  keep_codes(bill, codes, returns_from, saved);
  stamp_lots(tx, bill, saved.vno);
  posting::OpenItem item = purchase_item(bill, saved.vno, total);
  item.code = posting::find_open_item(tx, saved.vno, "PR").value_or(0);
  saved.open_item = posting::open_item(tx, item);
  // Cut below what payments (or notes, or journals) already settle of it,
  // the bill would be left owing the supplier less than nothing.
  if (auto beyond = posting::settled_beyond_billed(tx, saved.open_item))
    throw db::DbError(*beyond, "purchase " + std::to_string(bill.vno) + " is settled beyond its new value");
  return saved;
}

}  // namespace

bool SavedPurchase::without_accounts() const {
  for (std::int64_t code : head_codes)
    if (code != 0) return false;
  return true;
}

std::string saved_purchase_text(PurchaseKind kind, const std::string& bill_no, const SavedPurchase& saved) {
  const std::string vno = "  V. NO " + std::to_string(saved.vno);
  const std::string bill = "PURCHASE BILL " + trimmed(bill_no);
  if (!saved.without_accounts()) return bill + " SAVED." + vno;
  // Agent purchases are not listed among the purchases to be accounted.
  if (kind == PurchaseKind::Agent) return bill + " SAVED WITHOUT ACCOUNTS." + vno;
  return bill + " SAVED WITHOUT ACCOUNTS: SEE PURCHASES TO BE ACCOUNTED." + vno;
}

SavedPurchase save_purchase(pqxx::connection& conn, const PurchaseBill& bill, const QDate& fy_start,
                            const QDate& fy_end) {
  if (auto refusal = refused_bill(bill, fy_start, fy_end))
    throw db::DbError(refusal->text, "refused at " + refusal->control);
  const Money total = purchase_total(bill.heads, bill.kind);
  return db::with_retry(conn, {5, kSaveFailedText, db::Commit::ThenWaitForDisk}, [&](pqxx::work& tx) {
    return bill.vno > 0 ? save_again(tx, bill, total) : save_new_bill(tx, bill, total);
  });
}

}  // namespace pelm::purchase

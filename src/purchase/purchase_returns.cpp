/*
 * Checks the returns typed on a purchase bill, totals them and turns them into "DN" day-book rows.
 * ReturnHead ties it together: its value indexes the amounts and the saved row codes, and its
 * order is the posting order. refused_returns relies on returns_total for its last check, and
 * return_posting_map does no checking of its own, so refusals have to be settled before the rows
 * are built.
 */
#include "purchase/purchase_returns.h"

#include "purchase/purchase_saving.h"

namespace pelm::purchase {

namespace {

// Strips spaces and tabs only; text of nothing else gives an empty string. For "  12 " the first
// kept position is 2 and the last 3, so two characters are taken.
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

const char* return_box(ReturnHead head) {
  switch (head) {
    case ReturnHead::Prtn4: return "txt_prtn_4";
    case ReturnHead::Vrtn4: return "txt_vrtn_4";
    case ReturnHead::Prtn12: return "txt_prtn_12";
    case ReturnHead::Vrtn12: return "txt_vrtn_12";
    case ReturnHead::Rtn0: return "txt_rtn_0";
    case ReturnHead::RtnIs: return "txt_rtn_is";
    case ReturnHead::RtnCst: return "txt_rtn_cst";
    case ReturnHead::RtnNovat: return "txt_rtn_novat";
    case ReturnHead::RtnRound: return "txt_rtn_round";
    case ReturnHead::Additions: return "txt_rtn_debit";
    case ReturnHead::Deductions: return "txt_rtn_credit";
    case ReturnHead::Count: break;
  }
  return "";
}

// The round-off has the fixed account 23; additions and deductions give 0, and return_posting_map
// puts in their accounts. bill_postings compares stored rows with these same numbers.
int return_account(ReturnHead head) {
  switch (head) {
    case ReturnHead::Prtn4: return 16;
    case ReturnHead::Vrtn4: return 20;
    case ReturnHead::Prtn12: return 17;
    case ReturnHead::Vrtn12: return 21;
    case ReturnHead::Rtn0: return 18;
    case ReturnHead::RtnIs: return 19;
    case ReturnHead::RtnCst: return 22;
    case ReturnHead::RtnNovat: return 26;
    case ReturnHead::RtnRound: return 23;
    default: return 0;
  }
}

Money returns_total(const PurchaseReturns& returns) {
  Money total;
  for (int i = 0; i < kReturnHeadCount; ++i) {
    const auto h = static_cast<ReturnHead>(i);
    if (h == ReturnHead::Deductions) total -= returns[h];
    else total += returns[h];
  }
  return round_to_paisa(total);
}

// Stops at the first refusal, so the order of the tests decides which box is named. The loop ends
// before RtnRound because a round-off may be negative. An account is required only for an amount
// above 0. Returns of 100.00 with deductions of 120.00 pass the single tests but fail on the total
// of -20.00.
std::optional<HeadRefusal> refused_returns(const PurchaseReturns& r) {
  for (int i = 0; i < static_cast<int>(ReturnHead::RtnRound); ++i)
    if (r.amount[i].is_negative()) return HeadRefusal{return_box(static_cast<ReturnHead>(i)), "INVALID DATA"};
  if (r[ReturnHead::Deductions].is_negative()) return HeadRefusal{"txt_rtn_credit", "INVALID VALUE"};
  if (r[ReturnHead::Additions].is_negative()) return HeadRefusal{"txt_rtn_debit", "INVALID VALUE"};
  if (r[ReturnHead::Deductions] > Money() && r.deductions_act <= 0)
    return HeadRefusal{"combo_rtn_credit", "SELECT ACCOUNT FOR DEDUCTIONS."};
  if (r[ReturnHead::Additions] > Money() && r.additions_act <= 0)
    return HeadRefusal{"combo_rtn_debit", "SELECT ACCOUNT FOR ADDITIONS."};
  // A negative total would raise the supplier's open item above the bill.
  if (returns_total(r).is_negative()) return HeadRefusal{"txt_prtn_4", "INVALID DATA"};
  return std::nullopt;
}

// Gives a row for every head, those with a zero amount included, so the position in the map
// matches ReturnHead.
posting::PostingMap return_posting_map(const PurchaseBill& bill, int vno) {
  const PurchaseReturns& r = bill.returns;
  const std::string lr_no = trimmed(bill.lr_no);
  posting::PostingMap map;
  for (int i = 0; i < kReturnHeadCount; ++i) {
    const auto head = static_cast<ReturnHead>(i);
    posting::DayRow row;
    row.vno = vno;
    row.v_type = "DN";
    row.vdate = bill.ip_date;
    row.recact = bill.supplier;
    row.payact = return_account(head);
    if (head == ReturnHead::Additions) row.payact = r.additions_act;
    // Deductions swap the sides: the chosen account is debited and the supplier credited.
    // bill_postings tells them from additions by this alone.
    if (head == ReturnHead::Deductions) {
      row.recact = r.deductions_act;
      row.payact = bill.supplier;
    }
    row.amount = r[head];
    // A negative round-off is posted the other way round, without its sign.
    row.signed_amount = head == ReturnHead::RtnRound;
    row.narration = trimmed(bill.narration);
    row.unact = bill.no_accounts ? 1 : 0;
    // The code from the last save, or 0 for a head that has no row yet. It must come from the same
    // index as the amount, or another head's row would be rewritten.
    row.code = r.codes[i];
    row.extra = {{"bill_dt", bill.bill_date},
                 {"due_dt", bill.due_date},
                 {"dn_act", bill.supplier},
                 {"lr_no", lr_no.empty() ? std::string("-") : lr_no},
                 {"pur_bill_no", r.note_no},
                 {"out_state", bill.outside_state ? 1 : 0}};
    // The returns rows carry the L.R. date whether or not a number is given;
    // a date that is not one is left unset.
    if (bill.lr_date.isValid()) row.extra.push_back({"lr_date", bill.lr_date});
    if (bill.kind == PurchaseKind::Agent) row.extra.push_back({"ca_sale", 1});
    if (head == ReturnHead::Prtn4) row.extra.push_back({"mrp_tot_4", r.mrp_tot_4});
    if (head == ReturnHead::Prtn12) row.extra.push_back({"mrp_tot_12", r.mrp_tot_12});
    map.push_back(std::move(row));
  }
  return map;
}

}  // namespace pelm::purchase

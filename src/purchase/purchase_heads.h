// The account heads of a purchase bill as the user types them from the
// supplier's bill, the bill's TOTAL from them, and the bill's figures by VAT
// class from the lines (shown in the summary pop-up for the user to copy;
// heads are never filled from the lines).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/money/money.h"
#include "purchase/purchase_lines.h"

namespace pelm::purchase {

// The heads in the order they are posted; each has its box in the window.
enum class Head : int {
  Pur4Old, Vat4Old, Pur4, Vat4, Pur12, Vat12, Pur0, PurIs, Cst, Round, Debit, Credit, Count
};
inline constexpr int kHeadCount = static_cast<int>(Head::Count);

// The box of each head (`txt_pur_4old` ... `txt_credit`).
const char* head_box(Head head);

struct PurchaseHeads {
  std::array<Money, kHeadCount> amount{};  // by Head
  Money mrp_tot_4old;
  Money mrp_tot_4;
  Money mrp_tot_12;
  int debit_act = 0;   // DEDUCTIONS account (`combo_debit`), 0 for none
  int credit_act = 0;  // ADDITIONS account (`combo_credit`), 0 for none
  Money& operator[](Head h) { return amount[static_cast<int>(h)]; }
  Money operator[](Head h) const { return amount[static_cast<int>(h)]; }
};

// TOTAL: every head added, the round-off with its sign, the deductions
// taken off. The agent window has no old-4 % heads.
Money purchase_total(const PurchaseHeads& heads, PurchaseKind kind);

// The first head that may not be saved: a head below 0 other than the
// round-off ("INVALID VALUE"), an addition or deduction above 0 without an
// account ("SELECT ACCOUNT FOR ADDITIONS." / "SELECT ACCOUNT FOR DEDUCTIONS.",
// naming the list to choose it in).
struct HeadRefusal {
  std::string control;
  std::string text;
};
std::optional<HeadRefusal> refused_head(const PurchaseHeads& heads, PurchaseKind kind);

// One line as the grid holds it, for the figures by VAT class.
struct ClassLine {
  Percent vat;
  int tax_type = 1;
  Money basic, excise, discount, tax, tax_col_on;
};

// The bill's figures by VAT class (low 4 or 5, high 12.5, 13.5 or 14, zero).
struct ClassTotals {
  struct Taxed {
    Money purchases, vat, discount, mrp_total, tax_col_on;
  };
  Taxed low, high;
  Money zero_purchases, zero_discount;
};
ClassTotals total_by_vat_class(const std::vector<ClassLine>& lines);

}  // namespace pelm::purchase

// The VAT registers: purchases, purchase returns (debit notes), sales and
// sales returns (credit notes) of a period, one row per document in the
// session's work table `sal_reg`, each document's amounts split by head
// (VAT class, discount, VAT, inter-state, central sales tax, rounding, other
// debits and credits) as read back from its day-book rows by the fixed
// ledger accounts the postings use. The VAT reports window creates the table,
// runs the builders inside one transaction and prints the table; a builder
// that fails throws, and the caller rolls the whole run back.
#pragma once

#include <QDate>
#include <pqxx/pqxx>
#include <vector>

#include "report_window/report_run.h"

namespace pelm::vat_reports {

// sal_reg.main_grp.
enum class Register { Purchases = 1, PurchaseReturns = 2, Sales = 3, SalesReturns = 4 };

// The own trade, or the agent trade ("For C. Agent": ca_sale 1, its sales
// posted to 28, 29, 30, their discounts to 31, 32, 33, non-VAT returns to 27).
enum class VatTrade { Own, Agent };

struct RegisterPeriod {
  QDate from, to;             // both days included
  bool unaccounted = false;   // the No-accounts book (unact 1) in place of the accounts book
  VatTrade trade = VatTrade::Own;  // the agent trade has the sales and sales-return registers only
};

// Drops this session's `sal_reg` and creates it empty (a temporary table, so
// two users running the registers never see each other's rows).
void create_register_table(pqxx::transaction_base& tx);

// Adds one row per document of the register and the period, numbered from 1
// in `sl_no`; returns the number of rows added.
int build_register(pqxx::transaction_base& tx, Register which, const RegisterPeriod& period);

// The fill of a registers report: `sal_reg` made empty, then each register
// of the list built in turn, the progress told after each.
report_window::Fill registers_fill(std::vector<Register> registers, RegisterPeriod period);

// The registers of a choice of the window's list: 0 "ALL" (the four in
// order), 1 to 4 one register each.
std::vector<Register> registers_of_choice(int index);
// The agent window's list: 0 "ALL" (sales, then returns), 1 "SALES
// REGISTER", 2 "SALES RETURN".
std::vector<Register> agent_registers_of_choice(int index);

}  // namespace pelm::vat_reports

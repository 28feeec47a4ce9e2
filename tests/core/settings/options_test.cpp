// Firm details, month lock, narrations and the options row with its memory copy.
#include <gtest/gtest.h>

#include "core/settings/cust_options.h"
#include "core/settings/firm_details.h"
#include "core/settings/month_lock.h"
#include "core/settings/narrations.h"
#include "settings_fixture.h"

namespace pelm::core::settings {
namespace {

// Saves each group of settings through its own operation, then reads the result back from the
// table, the loader or the memory copy returned by cust_opt(). The operations take the acting
// user's id and answer with an Outcome, whose notice carries the message and, on some refusals,
// the box to focus. Several tests delete the row first, to cover a data file in which it is
// missing. The print, backup and taxation saves must also refresh the memory copy, so those tests
// compare it with what was stored.
class OptionsTest : public SettingsTest {};

TEST_F(OptionsTest, FirmDetailsSaveDashesEmptyBoxesAndLeavesTheLoggedOnFirmName) {
  logon_state().firm_name = "OLD NAME";
  FirmDetails d;
  d.co_name = "  RAVI MEDICALS ";
  d.city = "  ";
  d.web_list = true;
  const Outcome out = save_firm_details(admin(), 1, d);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.notice->text, "MASTER'S INFORMATION SAVED.");
  EXPECT_EQ(out.notice->title, "Pelm");
  EXPECT_EQ(logon_state().firm_name, "OLD NAME");  // the new name from the next log-on
  auto back = load_firm_details(admin());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->co_name, "RAVI MEDICALS");
  // The city held blanks and the other boxes were left untouched; both kinds come back as a dash,
  // so a reader of these fields does not meet an empty text.
  for (const QString& v : {back->kst, back->cst, back->addr1, back->addr2, back->city, back->pin, back->phone,
                           back->fax, back->e_mail, back->lis1, back->lis2, back->jurisdiction, back->wish})
    EXPECT_EQ(v, "-");
  EXPECT_TRUE(back->web_list);

  // A name of blanks only passes and is stored empty; no characters at all is refused.
  d.co_name = "   ";
  EXPECT_TRUE(save_firm_details(admin(), 1, d).ok);
  EXPECT_EQ(load_firm_details(admin())->co_name, "");
  d.co_name = "";
  const Outcome refused = save_firm_details(admin(), 1, d);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.notice->text, "INVALID DATA");
  EXPECT_EQ(refused.notice->focus, "Text1");
}

TEST_F(OptionsTest, FirmDetailsFailedSaveIsReported) {
  FirmDetails d;
  d.co_name = "X";
  d.pin = "123456789";  // longer than the column takes
  logon_state().firm_name = "OLD";
  const Outcome out = save_firm_details(admin(), 1, d);
  EXPECT_FALSE(out.ok);
  // The details carry the cause of the failed write, and the firm name in memory is left alone.
  EXPECT_FALSE(out.notice->details.isEmpty());
  EXPECT_EQ(logon_state().firm_name, "OLD");
  // A file damaged past the rule that keeps the firm's row.
  exec("set session_replication_role = replica; delete from super; reset session_replication_role");
  EXPECT_FALSE(load_firm_details(admin()));
  // The pin now fits its column, so the missing row is what makes the next save fail.
  d.pin = "1";
  const Outcome none = save_firm_details(admin(), 1, d);
  EXPECT_EQ(none.notice->text, "ERROR IN DATABASE. CONTACT BRASK.");
  EXPECT_EQ(none.notice->focus, kCloseWindow);
}

TEST_F(OptionsTest, MonthLockAndUnlock) {
  // The list runs from April to March: the month is the index plus 4, less 12 once that passes 12.
  // Index 8 gives 12, and index 9 gives 13 - 12 = 1.
  EXPECT_EQ(month_of_list_index(0), 4);
  EXPECT_EQ(month_of_list_index(8), 12);
  EXPECT_EQ(month_of_list_index(9), 1);
  EXPECT_EQ(month_of_list_index(11), 3);
  const Outcome locked = lock_month(admin(), 1, 1);
  ASSERT_TRUE(locked.ok);
  EXPECT_EQ(locked.notice->text, "LOCKED");
  const Outcome again = lock_month(admin(), 1, 1);
  EXPECT_EQ(again.notice->text, "ALREADY IN LOCKED STATUS");
  EXPECT_EQ(again.notice->title, "Pelm : INFORMATION");
  // Locking January twice leaves one row, so a single unlock is enough to free it.
  EXPECT_EQ(value<int>("select count(*) from datalock where month = 1"), 1);
  for (int i = 0; i < 2; ++i) {  // unlocking a month that is not locked says the same
    const Outcome u = unlock_month(admin(), 1, 1);
    EXPECT_EQ(u.notice->text, "UNLOCKED");
    EXPECT_EQ(u.notice->title, "Pelm : CONFIRMATION");
  }
  EXPECT_EQ(value<int>("select count(*) from datalock"), 0);
}

TEST_F(OptionsTest, NarrationsSaveTheirOwnSlotsOnly) {
  exec("delete from narrations");
  Narrations n = load_narrations(admin());
  EXPECT_TRUE(n.rv_cash.isEmpty() && n.pv_other.isEmpty());
  // Both receipt slots are written even though the second text is empty, hence two rows.
  ASSERT_TRUE(save_receipt_narrations(admin(), 1, "BY CASH ", "").ok);
  EXPECT_EQ(value<int>("select count(*) from narrations"), 2);
  EXPECT_EQ(value<std::string>("select vtype from narrations where count = 2"), "RV");
  ASSERT_TRUE(save_payment_narrations(admin(), 1, "TO CASH", "TO BANK").ok);
  // Saving receipts again overwrites their two slots: the count stays at 2 + 2 = 4 and the payment
  // texts survive.
  ASSERT_TRUE(save_receipt_narrations(admin(), 1, "BY CASH AGAIN", "BY CHEQUE").ok);
  EXPECT_EQ(value<int>("select count(*) from narrations"), 4);
  n = load_narrations(admin());
  EXPECT_EQ(n.rv_cash, "BY CASH AGAIN");
  EXPECT_EQ(n.rv_other, "BY CHEQUE");
  EXPECT_EQ(n.pv_cash, "TO CASH");
  EXPECT_EQ(n.pv_other, "TO BANK");
}

TEST_F(OptionsTest, PrintOptionsSaveCreatesTheRowAndRefreshesMemoryAtOnce) {
  exec("delete from cust_options");
  // Without a row both loaders return nothing, so the save below has to create it.
  EXPECT_FALSE(load_print_options(admin()));
  EXPECT_FALSE(load_cust_options(admin()));
  // Counts the notifications; one save must tell the listeners exactly once.
  int told = 0;
  const int listener = add_options_listener([&] { ++told; });

  PrintOptions o;
  o.cr_inv_copies = 2;
  o.dc_copies = 3;
  o.cash_printer = " BILLING ";
  o.dc_paper = "eight_by_three";
  o.ask_paper = true;
  o.bill_format = 3;
  o.disp_pre_sale_rate = true;
  o.disp_low_profit_msg = false;
  o.low_profit = *Percent::parse("12.5");  // ignored: the warning is off
  o.tot_ban = true;
  o.p_inv = true;
  const Outcome saved = save_print_options(admin(), 1, o);
  ASSERT_TRUE(saved.ok) << saved.notice->text.toStdString() << saved.notice->details.toStdString();
  // The listener refers to the local told, so it is removed before the test ends.
  remove_options_listener(listener);
  EXPECT_EQ(told, 1);

  // The column holds the opposite of the option: ask_paper set to true is stored as 0, while the
  // memory copy below reads 1.
  EXPECT_EQ(value<int>("select ask_paper_bef_print from cust_options"), 0);
  EXPECT_EQ(value<double>("select low_profit from cust_options"), 0.0);
  EXPECT_EQ(value<std::string>("select cash_paper from cust_options"), "ten_by_twelve");  // no selection: default kept
  const CustOptions& m = cust_opt();
  EXPECT_EQ(m.ask_paper, 1);
  EXPECT_EQ(m.cr_inv_copies, 2);
  EXPECT_EQ(m.dc_copies, 3);
  EXPECT_EQ(m.dc_paper, "eight_by_three");
  // The printer name was given with blanks around it and is kept trimmed.
  EXPECT_EQ(m.cash_printer, "BILLING");
  EXPECT_EQ(m.bill_format, 3);
  EXPECT_EQ(m.disp_pre_sale_rate, 1);
  EXPECT_EQ(m.opt_tot_ban, 1);
  EXPECT_EQ(m.opt_p_inv, 1);
}

TEST_F(OptionsTest, OnlyTheAdministratorChangesViewModeForModify) {
  exec("insert into users (userid, user1) values (5, 'clerk')");
  // An item under a denied menu is out of reach, so the clerk is given the menus as well as the
  // print options item. A permit of -1 means allowed.
  exec("insert into protect (mnu_name, user_id, permit) select name, 5, -1 from (values ('mfile'), ('mnu_cus_opt'), "
       "('mnu_opt'), ('mnu_cust_prt_opt')) v(name)");
  PrintOptions o;
  o.tot_ban = true;
  o.sort_batch = true;
  // The save succeeds for the clerk, but tot_ban is left at 0 while sort_batch is taken over, so
  // the restricted option does not block the others.
  ASSERT_TRUE(save_print_options(admin(), 5, o).ok);
  EXPECT_EQ(value<int>("select tot_ban from cust_options"), 0);
  EXPECT_EQ(value<int>("select sort_batch from cust_options"), 1);
}

TEST_F(OptionsTest, BackupOptions) {
  // A blank folder is stored as a dash, and the interval of 30 is then replaced by 1.
  ASSERT_TRUE(save_backup_options(admin(), 1, "  ", 30).ok);
  EXPECT_EQ(value<std::string>("select auto_back from cust_options"), "-");
  EXPECT_EQ(value<double>("select back_int from cust_options"), 1.0);
  ASSERT_TRUE(save_backup_options(admin(), 1, " d:\\bak ", 30).ok);
  EXPECT_EQ(value<std::string>("select auto_back from cust_options"), "d:\\bak");
  EXPECT_EQ(cust_opt().opt_back_int, 30.0);
  EXPECT_EQ(cust_opt().opt_auto_back, "d:\\bak");
  // With the row gone, the save has to create it instead of updating it.
  exec("delete from cust_options");
  ASSERT_TRUE(save_backup_options(admin(), 1, "/srv/bak", 60).ok);
  EXPECT_EQ(value<double>("select back_int from cust_options"), 60.0);
}

TEST_F(OptionsTest, TaxationTypeNeedsTheAccessCode) {
  // Nothing is set in these secrets, so the built-in code applies at first.
  sys::Secrets secrets;
  // A change of case or a trailing blank is enough to refuse, so the typed text must not be
  // trimmed or folded before it is compared.
  for (const char* wrong : {"100", "GUBREL", "", "gubrel "}) {
    const Outcome out = save_taxation_type(admin(), 1, 5, wrong, secrets);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.notice->text.isEmpty());  // nothing is shown
  }
  EXPECT_EQ(value<int>("select taxation_type from cust_options"), 1);
  ASSERT_TRUE(save_taxation_type(admin(), 1, 5, "gubrel", secrets).ok);
  EXPECT_EQ(value<int>("select taxation_type from cust_options"), 5);
  EXPECT_EQ(cust_opt().opt_taxation_type, 5);
  // The code is a setting.
  secrets.set(kTaxationCodeKey, "other");
  // Once the setting holds a code of its own, the built-in one no longer opens the change.
  EXPECT_FALSE(save_taxation_type(admin(), 1, 2, "gubrel", secrets).ok);
  EXPECT_TRUE(save_taxation_type(admin(), 1, 2, "other", secrets).ok);
  EXPECT_EQ(load_taxation_type(admin()), 2);
  // A code blanked in the settings opens nothing (it used to fall back to the
  // built-in code), like the other access codes.
  secrets.set(kTaxationCodeKey, "");
  for (const char* typed : {"", "gubrel", "other"}) EXPECT_FALSE(save_taxation_type(admin(), 1, 3, typed, secrets).ok);
  // Still 2 from the last accepted save; none of the three attempts to store 3 got through.
  EXPECT_EQ(load_taxation_type(admin()), 2);
}

}  // namespace
}  // namespace pelm::core::settings

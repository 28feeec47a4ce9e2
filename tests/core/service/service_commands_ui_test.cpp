// The service commands in the main window on the offscreen platform: the
// maker's menu behind the background double-click, the guarded tax change
// (refused to a clerk without its right) and
// rate-change access, the reset of users, the screen mode and the two reports
// that still open the "not available" window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "core/startup/logon_state.h"
#include "core/mainwindow/main_menu.h"
#include "core/mainwindow/main_window.h"
#include "core/mainwindow/menu_rights.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/mainwindow/service_commands_ui.h"
#include "platform/report/preview_window.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::core {
namespace {

// Drives the main window as a user would, by menu choices and background double-clicks, and reads
// back the prompts, messages, open windows and database rows that result. The fixture logs on as
// the administrator and replaces the code box and message boxes by scripted answers, so no test
// waits for input. A command passes from choose() to its handler, which may ask the prompter for a
// code and the recorder for consent before it touches the data file. Log-on state, current rights
// and the prompter are shared by the whole process, so TearDown puts them back for the next test.
class ServiceCommandsWindowTest : public test::DataFileTest {
 protected:
  // The log-on state is filled before the window is built, and the commands are registered before
  // it starts, so both are in place when a test makes its first choice.
  void SetUp() override {
    auto& s = logon_state();
    s = LogOnState{};
    s.cur_user_id = 1;
    s.cur_user_name = "admin";
    s.cur_user_role = QString::fromStdString(file.admin_role());
    s.firm_name = "RAVI MEDICALS";
    s.data_file = QString::fromStdString(file.name());
    exec("update cust_options set back_int = 0");
    window = std::make_unique<MainWindow>(&conn());
    // This runner launches nothing and does not call its completion callback, so the window cannot
    // start a real backup tool through it.
    window->set_backup_runner([](sys::ToolRun, std::function<void(sys::ToolResult)>) {});
    register_service_commands(*window);
    window->show();
    window->start();
    // The lambda reads answer when the box would open, so a test can change it between two
    // choices. An empty optional stands for a cancelled box, which differs from an empty text.
    set_code_prompter([this](const CodePrompt& p) {
      prompts.push_back(p);
      return answer;
    });
  }
  void TearDown() override {
    // The prompter captures this fixture, so it is removed before the fixture goes away.
    set_code_prompter({});
    window.reset();
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    logon_state() = LogOnState{};
    set_current_rights({});
  }
  QAction* item(const char* name) { return window->menu_action(name); }
  // Calls the window's handler directly instead of triggering the QAction, so an item's visibility
  // or enabled state has to be checked apart. The name must exist in the menu, as the lookup is
  // dereferenced at once.
  void choose(const char* name) { window->choose(*find_menu_item(name)); }
  // A QMdiArea gets its background mouse events through the viewport, so the click is sent there.
  void double_click_background() { QTest::mouseDClick(window->mdi_area()->viewport(), Qt::LeftButton); }
  QStringList texts() const {
    QStringList t;
    for (const auto& m : messages.seen) t << m.text;
    return t;
  }
  // Names the framed contents, not the QMdiSubWindow around them.
  QStringList open_windows() const {
    QStringList names;
    for (auto* sub : window->mdi_area()->subWindowList()) names << framed_window(sub)->objectName();
    return names;
  }
  // Adds a lot of the 4 % class whose two MRPs agree at that rate: 105 / 1.04 = 100.96. incl is 1
  // when the MRP was entered with tax and 0 when without.
  void lot(int code, int incl) {
    pqxx::work tx(conn());
    tx.exec_params(
        "insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, s_rate1, mrp, mrp_in, incl, "
        "tax_rate, tax_act, sale_act, stk_status) values ($1, 7, 2, 10, 0, 'B', '2027-06-01', 60, 100, 100.96, 105, "
        "$2, 4, 12, 2, 1)",
        code, incl);
    // Without the commit pqxx would roll the row back, and the clerk's second connection could not
    // see it.
    tx.commit();
  }

  // Yes is the starting answer, so a test that sets none consents to the questions asked.
  MessageRecorder messages{Answer::Yes};
  std::unique_ptr<MainWindow> window;
  std::vector<CodePrompt> prompts;
  std::optional<QString> answer;
};

TEST_F(ServiceCommandsWindowTest, MakersMenuShownWithItsCodeAndHiddenByTheNextDoubleClick) {
  // The steps below need a hidden menu at the start, because a double-click on a visible one hides
  // it without a prompt.
  ASSERT_FALSE(item("mnu_logoff")->isVisible());
  answer = "VURAT";
  double_click_background();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].title, "Pelm");
  EXPECT_EQ(prompts[0].prompt, "PASSWORD");
  EXPECT_EQ(prompts[0].default_text, "-");
  EXPECT_FALSE(item("mnu_logoff")->isVisible());
  // A wrong code is passed over silently here, unlike the tax change, which reports it.
  EXPECT_TRUE(messages.seen.empty());

  answer = "vurat";
  double_click_background();
  EXPECT_EQ(prompts.size(), 2u);
  for (const char* name : {"mnu_logoff", "mnu_enq", "mnu_ser"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(item(name)->isVisible());
    EXPECT_TRUE(item(name)->isEnabled());
  }
  // Visible: the next double-click hides it without asking.
  double_click_background();
  // Still two prompts, which shows that hiding did not ask for the code.
  EXPECT_EQ(prompts.size(), 2u);
  EXPECT_FALSE(item("mnu_logoff")->isVisible());
  EXPECT_TRUE(messages.seen.empty());
}

TEST_F(ServiceCommandsWindowTest, TaxChangeAsksForItsCodeThenForConsent) {
  lot(1, 1);
  lot(2, 0);
  // Wrong code, and a cancelled box: refused, nothing changes.
  for (std::optional<QString> typed : {std::optional<QString>("tolam"), std::optional<QString>()}) {
    // Cleared in each round, so the comparison sees this attempt's messages alone: the error, and
    // no question about consent.
    messages.seen.clear();
    answer = typed;
    choose("mnu_four");
    EXPECT_EQ(texts(), QStringList{"ERROR IN PASSWORD"});
    EXPECT_EQ(messages.last()->title, "Brask Pelm");
  }
  ASSERT_EQ(prompts.back().prompt, "PASSWORD REQUIRED");
  EXPECT_EQ(prompts.back().default_text, "");

  // Right code, answered No: only the question, nothing changes.
  answer = "kelp";
  messages.seen.clear();
  messages.answer = Answer::No;
  choose("mnu_four");
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].title, "Pelm WARNING : READ CAREFULLY.");
  EXPECT_EQ(messages.seen[0].buttons, Buttons::YesNo);
  EXPECT_EQ(value("select count(*) from inventory where tax_rate = 4"), 2);

  // Yes: done, the inclusive lot's MRP divided, the exclusive lot's kept.
  messages.seen.clear();
  messages.answer = Answer::Yes;
  choose("mnu_four");
  // The question's wording is not pinned, as its text is compared with itself; the check is that
  // exactly two messages came and that CHANGES DONE was the second.
  EXPECT_EQ(texts(), (QStringList{messages.seen[0].text, "CHANGES DONE"}));
  // Lot 1 is inclusive, so its MRP becomes 105 / 1.05 = 100.00. Lot 2 keeps 100.96 though its tax
  // class moves to 5 as well.
  EXPECT_EQ(value<std::string>("select string_agg(code || ':' || mrp || ':' || tax_rate::numeric(4,1), ' ' order by "
                               "code) from inventory"),
            "1:100.00:5.0 2:100.96:5.0");
}

TEST_F(ServiceCommandsWindowTest, TaxChangeThatFailsSaysSo) {
  lot(1, 1);
  // The constraint makes the server refuse the new rate after the code and the consent have
  // passed, so the failure comes from the update itself.
  exec("alter table inventory add constraint no_five check (tax_rate <> 5)");
  answer = "kelp";
  choose("mnu_four");
  ASSERT_EQ(messages.seen.size(), 2u);
  EXPECT_EQ(messages.seen[1].text, "ERROR. CHANGES NOT DONE");
  EXPECT_TRUE(messages.seen[1].details.contains("no_five"));
  EXPECT_EQ(value("select count(*) from inventory where tax_rate = 4"), 1);
}

// A clerk whose right to the item was withdrawn while his main window stayed
// open is refused by the change itself, with the program's message, and no
// lot changes.
TEST_F(ServiceCommandsWindowTest, TaxChangeRefusedToAClerkWithoutItsRight) {
  lot(1, 1);
  test::SecondUser clerk_user(conn(), file);
  clerk_user.allow({"mfile", "mnu_four"});
  auto clerk = clerk_user.connect();
  // Both the log-on state and the connection must be the clerk's; the fixture set up the
  // administrator for both.
  logon_state().cur_user_id = clerk_user.id();
  // The window holds a raw pointer to the connection, and clerk is declared first so that it
  // outlives the window.
  MainWindow clerk_window(clerk.get());
  clerk_window.set_backup_runner([](sys::ToolRun, std::function<void(sys::ToolResult)>) {});
  register_service_commands(clerk_window);
  clerk_window.show();
  clerk_window.start();
  // The item must be enabled at start, otherwise the refusal below could be put down to the menu
  // instead of the change.
  ASSERT_TRUE(clerk_window.menu_action("mnu_four")->isEnabled());
  clerk_user.forbid_all();
  answer = "kelp";
  messages.seen.clear();
  clerk_window.choose(*find_menu_item("mnu_four"));
  ASSERT_EQ(messages.seen.size(), 2u);  // the question, then the refusal
  EXPECT_EQ(messages.seen[1].title, "Pelm : PERMISSION DENIED.");
  EXPECT_EQ(messages.seen[1].text, "YOU ARE NOT ALLOWED TO DO THIS. ASK THE ADMINISTRATOR.");
  EXPECT_EQ(value("select count(*) from inventory where tax_rate = 4"), 1);
  clerk_window.close();
}

TEST_F(ServiceCommandsWindowTest, RateChangeWindowOpensOnlyWithItsCode) {
  for (const char* wrong : {"kelp", "TOLAM", ""}) {
    answer = QString(wrong);
    choose("mnu_ch_rates");
  }
  EXPECT_FALSE(open_windows().contains("rate_change"));
  // A wrong code shows no message; the window simply does not open.
  EXPECT_TRUE(messages.seen.empty());
  answer = "tolam";
  choose("mnu_ch_rates");
  EXPECT_EQ(open_windows(), QStringList{"rate_change"});
  EXPECT_EQ(framed_window(window->mdi_area()->activeSubWindow())->objectName(), "rate_change");
}

TEST_F(ServiceCommandsWindowTest, ResetOfUsersByTheAdministratorOnly) {
  exec("insert into users (userid, user1, logged) values (2, 'clerk', 1)");
  logon_state().cur_user_id = 2;
  choose("mnu_rest");
  // User 2 gets neither a message nor an effect, and even his own mark stays set.
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(value("select logged from users where userid = 2"), 1);

  logon_state().cur_user_id = 1;
  choose("mnu_rest");
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].title, "Pelm : SUCCUSFUL OPERATION.");
  EXPECT_EQ(messages.seen[0].text, "ALL USERS ARE SET TO OPERATE NOW ONWARDS.");
  EXPECT_EQ(messages.seen[0].icon, Icon::Information);
  EXPECT_EQ(value("select count(*) from users where logged <> 0"), 0);
}

TEST_F(ServiceCommandsWindowTest, ScreenModeLeftToTheDesktopAndTheWindowMaximised) {
  choose("mnu_set_scr");
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_TRUE(window->isMaximized());
  EXPECT_TRUE(prompts.empty());
}

TEST_F(ServiceCommandsWindowTest, ReportsOfTheMainWindowOpenInThePreview) {
  exec("insert into manufactures (man_code, man_name) values (1, 'ACME LABS')");
  choose("mnu_man_list");
  auto* preview = report::ReportPreview::current();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->report_name(), "mas_rpts/man_list.report");
  EXPECT_EQ(preview->zoom(), 114);

  // Yes: the dot-matrix layout; No: the laser one; Cancel: none, and the
  // preview open before is closed.
  messages.answer = Answer::Yes;
  choose("stk_tax");
  ASSERT_TRUE(report::ReportPreview::current());
  EXPECT_EQ(report::ReportPreview::current()->report_name(), "stk_rpts/cstk_man_tax.report");
  messages.answer = Answer::No;
  choose("stk_tax");
  ASSERT_TRUE(report::ReportPreview::current());
  EXPECT_EQ(report::ReportPreview::current()->report_name(), "stk_rpts/cstk_man_tax_s.report");
  const Message* asked = messages.last();
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->title, "Pelm : CONFIRMATION");
  EXPECT_EQ(asked->text, "Print To Printer?");
  EXPECT_EQ(asked->buttons, Buttons::YesNoCancel);
  messages.answer = Answer::Cancel;
  choose("stk_tax");
  // Lets pending window events run first; the check then accepts a preview that is gone or one
  // merely hidden.
  QApplication::processEvents();
  EXPECT_TRUE(!report::ReportPreview::current() || !report::ReportPreview::current()->isVisible());
  // Reports open in the preview, not as child windows of the main window.
  EXPECT_TRUE(open_windows().isEmpty());
  EXPECT_TRUE(prompts.empty());
}

}  // namespace
}  // namespace pelm::core

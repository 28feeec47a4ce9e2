// Rights of the master operations, checked by the operation on the server
// connection of the user, not only by the menu: a clerk without the menu
// item's right is refused and nothing changes; with it he may.
#include <gtest/gtest.h>

#include "masters/manufacturer_rows.h"
#include "masters/master_rows.h"
#include "masters/products/product_rows.h"
#include "masters/products/rate_change.h"
#include "masters/salesforce/salesforce_rows.h"
#include "masters/simple_masters.h"
#include "platform/db/db_error.h"
#include "platform/db/role_password.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::masters {
namespace {

// Runs master operations on a clerk's own connection while the fixture's connection prepares rows
// and reads the results, so what the clerk may not do is still seen from outside. Items granted
// through allow act on the clerk's connection although it is already open, and they add to those
// granted before. A test can therefore begin without rights and widen them step by step. Row
// operations report a missing right as a refusal, and restore_tax throws instead.
class MasterRightsTest : public test::DataFileTest {
 protected:
  // Allows the clerk the items (and nothing else is needed: the parents too).
  void allow(std::initializer_list<std::string_view> items) { clerk_user_.allow(items); }

  pqxx::connection& clerk() { return *clerk_; }

 private:
  // Must stay declared before clerk_, whose initialiser calls it: members are built in the order
  // of declaration.
  pelm::test::SecondUser clerk_user_{conn(), file};
  std::unique_ptr<pqxx::connection> clerk_ = clerk_user_.connect();
};

// Title and text must both match, so a refusal for another reason, such as a duplicate or invalid
// data, does not pass as a missing right. No refusal at all gives false.
bool denied(const std::optional<Refusal>& r) {
  return r && r->title == "Pelm : PERMISSION DENIED." &&
         r->text == "YOU ARE NOT ALLOWED TO DO THIS. ASK THE ADMINISTRATOR.";
}

TEST_F(MasterRightsTest, ClerkWithoutTheRightChangesNothing) {
  exec("insert into rak (code, name) values (5, 'R5')");
  // Counted after the insert, so the check at the end sees only what the clerk may have added.
  const long racks = value("select count(*) from rak");

  EXPECT_TRUE(denied(add_row(clerk(), rack_master(), {"R6", {}, {}}).refusal));
  EXPECT_TRUE(denied(modify_row(clerk(), rack_master(), 5, {"R7", {}, {}}).refusal));
  EXPECT_TRUE(denied(delete_row(clerk(), rack_master(), 5).refusal));
  // The short name is empty, which would be refused as invalid data. Getting the permission
  // message shows that the right is tested first.
  EXPECT_TRUE(denied(add_manufacturer(clerk(), Manufacturer{.name = "ACME"}).refusal));
  const ProductOutcome product = add_product(clerk(), Product{.name = "PARA", .packing = "10", .manufacturer = 0,
                                                              .category = 0, .rack = 0});
  // Stops the test here if there is no refusal, since the next line reads through it.
  ASSERT_TRUE(product.refusal);
  EXPECT_TRUE(denied(product.refusal->refusal));
  // This operation returns a count and has no outcome to carry a refusal, so the missing right
  // arrives as an exception.
  EXPECT_THROW(restore_tax(clerk()), db::DbError);

  EXPECT_EQ(value("select count(*) from rak"), racks);
  EXPECT_EQ(value<std::string>("select name from rak where code = 5"), "R5");
  EXPECT_EQ(value("select count(*) from manufactures where man_name = 'ACME'"), 0);
  EXPECT_EQ(value("select count(*) from medicines where mname = 'PARA'"), 0);
}

TEST_F(MasterRightsTest, EachChangeNeedsItsOwnItemAndEveryMenuAboveIt) {
  exec("insert into rak (code, name) values (5, 'R5')");
  // The item and its own menu are not enough while the menu above them, mnu_mas, is missing.
  allow({"mnu_rak_add", "mnu_rak"});  // the top menu not yet
  EXPECT_TRUE(denied(add_row(clerk(), rack_master(), {"R6", {}, {}}).refusal));

  allow({"mnu_mas"});
  // The same call as the refused one; only the top menu was added in between, so that alone made
  // the difference.
  const Outcome added = add_row(clerk(), rack_master(), {"R6", {}, {}});
  ASSERT_TRUE(added.ok()) << added.refusal->text.toStdString();
  // Adding does not give modifying or deleting.
  EXPECT_TRUE(denied(modify_row(clerk(), rack_master(), 5, {"R7", {}, {}}).refusal));
  EXPECT_TRUE(denied(delete_row(clerk(), rack_master(), 5).refusal));
  EXPECT_EQ(value<std::string>("select name from rak where code = 5"), "R5");

  // The two menus above are held already, so the item alone is enough now.
  allow({"mnu_rak_mod"});
  EXPECT_TRUE(modify_row(clerk(), rack_master(), 5, {"R7", {}, {}}).ok());
  EXPECT_EQ(value<std::string>("select name from rak where code = 5"), "R7");
}

TEST_F(MasterRightsTest, ClerkKeepsRepresentativesWithoutSeeingTheirPasswords) {
  exec("insert into manufactures (man_code, man_name, shortname) values (2, 'ACME', 'ac')");
  allow({"mnu_mas", "mrepm", "repsmm", "mmm"});
  using namespace salesforce;
  const RepSaved added = add_rep(clerk(), {"Kumar", "", 2, "kumar", ""});
  ASSERT_TRUE(added.outcome.ok()) << added.outcome.refusal->text.toStdString();
  // The password was left empty, so one is made up and handed back with the outcome.
  EXPECT_FALSE(added.generated_password.isEmpty());
  const auto row = load_rep(clerk(), added.outcome.code);
  ASSERT_TRUE(row);
  // The clerk learns only that a password is set, not what it is.
  EXPECT_TRUE(row->has_password);
  const RepSaved changed = modify_rep(clerk(), added.outcome.code, {"Kumar", "1", 2, "kumar", "other"});
  ASSERT_TRUE(changed.outcome.ok()) << changed.outcome.refusal->text.toStdString();
  // The column is read on the fixture's connection, not the clerk's. It holds a verifier, so the
  // password is tested against it rather than compared as text.
  EXPECT_TRUE(db::verifier_matches(
      value<std::string>("select pas_wd from reps where code = " + std::to_string(added.outcome.code)), "other"));
  EXPECT_FALSE(generate_reps(clerk()).empty());
}

}  // namespace
}  // namespace pelm::masters

// Manufacturers and their groups on a real data file.
#include <gtest/gtest.h>

#include "masters/manufacturer_rows.h"
#include "support/test_server.h"

namespace pelm::masters {
namespace {

// Adds, modifies, deletes, lists and groups makers through the row operations, then reads the
// stored columns back with SQL, so both the returned outcome and the written row are tested. A
// refusal comes back as a value with text, title and the field to focus, not as an exception. The
// tests count on manufactures being empty at the start: they expect the first add to get code 1
// and name later rows by the codes that follow.
class ManufacturerRowsTest : public test::DataFileTest {
 protected:
  // Sets the two names alone; the other fields keep the defaults of Manufacturer, which the
  // operations treat as boxes left empty.
  static Manufacturer maker(const QString& name, const QString& shortname) {
    Manufacturer m;
    m.name = name;
    m.shortname = shortname;
    return m;
  }
  // The cast to text lets number and text columns be compared alike, so an unset city reads as
  // "0". The column name is pasted into the SQL, so pass only literals.
  std::string column(const std::string& col, int code) {
    return value<std::string>("select " + col + "::text from manufactures where man_code = " + std::to_string(code));
  }
};

TEST_F(ManufacturerRowsTest, AddAndModifyPathsWithTheirMessages) {
  // The blanks around both names test the trimming, and a fax of blanks alone must count as empty
  // and be stored as "-".
  Manufacturer first = maker(" Alpha Labs ", " ALP ");
  first.fax = "  ";
  first.e_mail = "info@alpha.in";
  Outcome a = add_manufacturer(conn(), first);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.code, 1);
  EXPECT_EQ(column("man_name", 1), "Alpha Labs");
  EXPECT_EQ(column("shortname", 1), "ALP");
  EXPECT_EQ(column("fax", 1), "-") << "an empty box leaves the column unset";
  EXPECT_EQ(column("man_city", 1), "0");
  EXPECT_EQ(column("group_id", 1), "0");

  // Each row has one defect only, so the text and the focus show which check refused it.
  struct Case {
    const char* label;
    Manufacturer input;
    QString text;
    Field focus;
  } cases[] = {
      {"short name empty", maker("Beta", ""), "INVALID DATA", Field::Second},
      {"name blank", maker("  ", "BT"), "INVALID DATA", Field::Name},
      {"same name", maker("Alpha Labs", "BT"), "THIS MANUFACTURER NAME ALREADY EXISTS.", Field::Name},
      {"same short name", maker("Beta", "ALP"), "THIS SHORT NAME ALREADY EXISTS", Field::Second},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Outcome o = add_manufacturer(conn(), c.input);
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(o.refusal->text, c.text);
    EXPECT_EQ(o.refusal->focus, c.focus);
  }
  // Only Alpha Labs is there: the four refused adds wrote no row.
  EXPECT_EQ(value("select count(*) from manufactures"), 1);

  // Names differing only in case are different manufacturers.
  Outcome b = add_manufacturer(conn(), maker("alpha labs", "alp"));
  ASSERT_TRUE(b.ok());
  // The refused adds used up no code either, so the next one after 1 is 2.
  EXPECT_EQ(b.code, 2);

  // Modify: keeping its own names is no duplicate; another's name is.
  Manufacturer again = maker("Alpha Labs", "ALP");
  again.city = 0;
  // The duplicate test has to leave out the row being modified, or no maker could be saved under
  // its own names.
  EXPECT_TRUE(modify_manufacturer(conn(), 1, again).ok());
  EXPECT_EQ(column("e_mail", 1), "info@alpha.in") << "an empty box leaves the stored text";
  // The name alone clashes here and the short name alone in the next call, so each check is met by
  // itself.
  Outcome clash = modify_manufacturer(conn(), 2, maker("Alpha Labs", "xx"));
  ASSERT_FALSE(clash.ok());
  EXPECT_EQ(clash.refusal->text, "THIS MANUFACTURER NAME ALREADY EXISTS.");
  Outcome short_clash = modify_manufacturer(conn(), 2, maker("Gamma", "ALP"));
  ASSERT_FALSE(short_clash.ok());
  EXPECT_EQ(short_clash.refusal->text, "THIS SHORT NAME ALREADY EXISTS");

  // The city is always written on modify: none chosen is 0.
  exec("insert into city (name) values ('CHENNAI')");
  Manufacturer with_city = again;
  // The insert leaves the code to the database, so it is read back instead of assumed.
  with_city.city = value<int>("select code from city where name = 'CHENNAI'");
  with_city.state = "Tamil Nadu";
  ASSERT_TRUE(modify_manufacturer(conn(), 1, with_city).ok());
  EXPECT_EQ(load_manufacturer(conn(), 1)->city, with_city.city);
  // The city and the state differ here: saving without them sets the city back to 0, while the
  // empty state keeps the stored "Tamil Nadu".
  ASSERT_TRUE(modify_manufacturer(conn(), 1, again).ok());
  EXPECT_EQ(load_manufacturer(conn(), 1)->city, 0);
  EXPECT_EQ(load_manufacturer(conn(), 1)->state, "Tamil Nadu");
  EXPECT_FALSE(load_manufacturer(conn(), 99).has_value());
}

TEST_F(ManufacturerRowsTest, ProductsRefuseTheDelete) {
  ASSERT_TRUE(add_manufacturer(conn(), maker("Alpha", "A")).ok());
  exec("insert into medicines (mcode, mname, manufacturer) values (1, 'P', 1)");
  Outcome refused = delete_manufacturer(conn(), 1);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.refusal->text, "REFERENCE OF THIS MANUFACTURER EXISTS IN PRODUCTS AND HENCE CANNOT BE DELETED.");
  EXPECT_EQ(refused.refusal->title, "Pelm : REGRET");
  EXPECT_EQ(value("select count(*) from manufactures"), 1);
  exec("delete from medicines");
  // With the product gone the reference is gone too, and the delete refused above now goes
  // through.
  EXPECT_FALSE(manufacturer_reference(conn(), 1).has_value());
  EXPECT_TRUE(delete_manufacturer(conn(), 1).ok());
  EXPECT_EQ(value("select count(*) from manufactures"), 0);
}

TEST_F(ManufacturerRowsTest, LiveListFindsNamesThatBeginWithTheText) {
  // The percent sign must be matched as itself: taken as a wildcard, "cipla 100%" would find
  // "Cipla 1000" as well. "Max Cipla" holds the text but does not begin with it.
  ASSERT_TRUE(add_manufacturer(conn(), maker("Cipla 100%", "C1")).ok());
  ASSERT_TRUE(add_manufacturer(conn(), maker("Cipla 1000", "C2")).ok());
  ASSERT_TRUE(add_manufacturer(conn(), maker("Max Cipla", "M")).ok());
  auto rows = *manufacturer_live_list(conn(), "cipla");
  ASSERT_EQ(rows.size(), 2u);
  // The list gives names in capitals, although the add stores them as typed.
  EXPECT_EQ(rows[0].name, "CIPLA 100%");
  EXPECT_EQ(rows[0].second, "C1");
  EXPECT_EQ(manufacturer_live_list(conn(), "cipla 100%")->size(), 1u);
}

TEST_F(ManufacturerRowsTest, GroupsGetNewNumbersAndMembersMove) {
  // The makers get codes 1 to 4 in this order, and the calls below name them by code.
  for (auto [n, s] : {std::pair{"A", "A"}, {"B", "B"}, {"C", "C"}, {"D", "D"}})
    ASSERT_TRUE(add_manufacturer(conn(), maker(n, s)).ok());
  // The first group gets number 1 and holds the head and the member.
  int g = add_to_group(conn(), group_of(conn(), 1), 1, 2);
  EXPECT_EQ(g, 1);
  EXPECT_EQ(group_members(conn(), 1).size(), 2u);
  // A second head without a group makes group 2; adding B moves it there.
  int g2 = add_to_group(conn(), group_of(conn(), 3), 3, 2);
  EXPECT_EQ(g2, 2);
  EXPECT_EQ(group_of(conn(), 2), 2);
  // Group 1 stays with its head alone once B has left it.
  EXPECT_EQ(group_members(conn(), 1).size(), 1u);
  // Adding to an existing group keeps its number.
  EXPECT_EQ(add_to_group(conn(), 2, 3, 4), 2);
  remove_from_group(conn(), 3);
  EXPECT_EQ(group_of(conn(), 3), 0);
  // Group 2 held makers 2, 3 and 4; without 3, its head, two are left.
  EXPECT_EQ(group_members(conn(), 2).size(), 2u) << "the other members keep the number";
}

}  // namespace
}  // namespace pelm::masters

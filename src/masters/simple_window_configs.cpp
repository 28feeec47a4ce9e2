// The windows of racks, cities, areas, packings and product categories:
// their controls, texts and departures from the common pattern.
#include "masters/simple_master_windows.h"
#include "masters/simple_masters.h"

namespace pelm::masters {

AddWindowConfig rak_config() {
  AddWindowConfig c;
  c.object_name = "rak";
  c.caption = "Rack - Addnew";
  c.master = &rack_master();
  c.name = {"Text1", "Rack ID", "Type Rack ID. Max Len - 50", 50};
  c.notes = {"Text2", "Notes", "Type in anything to be noted.  Max Len - 255", 255};
  c.save_help = "Press 'Enter' / 'Space Bar' to SAVE";
  c.hold_empty_name = true;
  c.list_title = "Similar Rack ID";
  c.list_headings = {"Rack ID"};
  c.list_widths = {5145};
  return c;
}

ModifyWindowConfig rak_mod_config() {
  ModifyWindowConfig c;
  c.object_name = "rak_mod";
  c.caption = "Rack - Modify";
  c.master = &rack_master();
  c.list_help = "Select Rack ID to be modified. Use F4 to Open / Close list.";
  c.list_hold_text = "INVALID DATA";
  c.name = {"Text1", "Rack ID", "Type name of Rak ID. Max Len - 50", 50};
  c.notes = {"Text2", "Notes", "Type anything to be noted about the rack. Max Len - 255", 255};
  c.hold_empty_name_exactly = true;
  c.name_hold_text = "INVALID DATA";
  c.save_help = " Press Enter / Space Bar to Save.";
  c.not_traced_text = "DETAILS OF THIS RACK CANNOT BE TRACED.";
  c.delete_order = DeleteOrder::QuestionFirst;
  c.question = "THIS RACK ID WILL BE PERMANENTLY DELETED. PROCEED  ?";
  return c;
}

AddWindowConfig city_config() {
  AddWindowConfig c;
  c.object_name = "city";
  c.caption = "City - Addnew";
  c.master = &city_master();
  c.name = {"Text1", "City", "Type city name. Max Len - 50", 50};
  c.extra = {"Text3", "STD Code", "", 50};
  c.notes = {"Text2", "Notes", "Type in anything to be noted.  Max Len - 255", 255};
  c.save_help = "Press 'Enter' / 'Space Bar' to SAVE";
  c.hold_empty_name = true;
  c.keep_extra_after_save = true;
  c.list_title = "Similar Cities";
  c.list_headings = {"City"};
  c.list_widths = {5145};
  return c;
}

ModifyWindowConfig city_mod_config() {
  ModifyWindowConfig c;
  c.object_name = "city_mod";
  c.caption = "City - Modify";
  c.master = &city_master();
  c.list_help = "Select city to be modified. Use F4 to Open / Close list.";
  c.list_hold_text = " INVALID SELECTION";
  c.name = {"Text1", "City", "Type name of city. Max Len - 50", 50};
  c.notes = {"Text2", "Notes", "", 255};
  c.extra = {"Text3", "STD Code", "", 50};
  c.save_help = " Press Enter / Space Bar to Save.";
  c.refill_on_activate = false;  // filled once, when opened
  c.not_traced_text = "DETAILS OF THIS CITY CANNOT BE TRACED.";
  c.question = "THIS CITY WILL BE PERMANENTLY DELETED. PROCEED  ?";
  return c;
}

AddWindowConfig area_config() {
  AddWindowConfig c;
  c.object_name = "area";
  c.caption = "Area - Addnew";
  c.master = &area_master();
  c.help_line = "Label2";
  c.name = {"Text1", "Area", "Type area name. Max Len - 50", 50};
  c.notes = {"Text2", "Notes", "Type in anything to be noted.  Max Len - 255", 255};
  c.save_help = "Press 'Enter' / 'Space Bar' to SAVE";
  c.list_title = "Similar Areas";
  c.list_headings = {"Area", "Tag"};
  c.list_widths = {2500, 2000};
  return c;
}

ModifyWindowConfig area_mod_config() {
  ModifyWindowConfig c;
  c.object_name = "area_mod";
  c.caption = "Area - Modify";
  c.master = &area_master();
  c.list_help = "Select area to be modified. Use F4 to Open / Close list.";
  c.name = {"Text1", "Area", "Type name of area. Max Len - 50", 50};
  c.notes = {"Text2", "Notes", "Type anything to be noted about the area. Max Len - 255", 255};
  c.save_help = " Press Enter / Space Bar to Save.";
  c.not_traced_text = "DETAILS OF THIS AREA CANNOT BE TRACED.";
  c.save_without_choice = Refusal{"Pelm : INVALID SELECTION", "INVALID SELECTION", Severity::Information, Field::List};
  c.question = "THIS AREA WILL BE PERMANENTLY DELETED. PROCEED  ?";
  c.clear_extra_after_delete = true;
  return c;
}

AddWindowConfig cre_pack_config() {
  AddWindowConfig c;
  c.object_name = "cre_pack";
  c.caption = "Packing - Add New";
  c.master = &packing_master();
  c.window_filter = KeyFilter::Add;
  c.name = {"Text1", "Packing", "Type name Style of Packing. Max Len - 50.", 50, KeyFilter::Field};
  c.notes = {"Text2", "Notes", "Type Notes. Max Len -255.", 255, KeyFilter::Field};
  c.save_help = "Press 'Enter' or 'Space' to SAVE.";
  c.hold_empty_name = true;
  c.proper_case_notes = true;
  c.list_name = "G1";
  c.list_title = "Similar Packing";
  c.list_headings = {"Packing", "Tag"};
  c.list_widths = {1800, 2900};
  c.list_sorts_on_click = true;
  return c;
}

ModifyWindowConfig mod_pak_config() {
  ModifyWindowConfig c;
  c.object_name = "mod_pak";
  c.caption = "Packing - Modify";
  c.master = &packing_master();
  c.help_line = "Label2";
  c.window_filter = KeyFilter::Modify;
  c.list_label = "Select ( &5 )";
  c.list_help = "Select name of Packing style to be modified. Use F4 to Open / Close list.";
  c.list_hold_text = "INVALID DATA";
  c.list_keeps_help = true;
  c.name = {"Text1(0)", "Name", "Type name of the Packing Style. Max Len - 50.", 50, KeyFilter::Field};
  c.notes = {"Text1(3)", "Notes",
             "Type any other information to be noted along with this Packing Style. Max Len - 255.", 255,
             KeyFilter::Field};
  c.save_help = "Press Enter / Space Bar to SAVE.";
  c.save_keeps_help = true;
  c.delete_name = "Command4";
  c.delete_caption = "  &DELETE";
  c.choose_first_on_fill = true;
  c.nothing_text = "NOTHING TO MODIFY";
  c.nothing_title = "Pelm : DATA NOT FOUND";
  c.not_traced_text = "DATA NOT TRACED. RETRY. IF PROBLEM PERSISTS CONTACT BRASK ON " + support_phone();
  c.question = "DELETE THIS PACKING STYLE ?";
  c.question_title = "Pelm : CONFIRMATION";
  c.refill_after_no = true;
  c.refill_after_delete = true;
  return c;
}

AddWindowConfig cat_config() {
  AddWindowConfig c;
  c.object_name = "cat";
  c.caption = "Product Category - Addnew";
  c.master = &product_category_master();
  c.help_line = "Label2";
  c.initial_help = "One Line Help";
  c.name = {"Text1", "Name", "Type Product Category name. Max Len - 50", 50, KeyFilter::ApostropheToBackquote};
  c.notes = {"Text2", "Notes", "Type in anything to be noted about this Product Category.  Max Len - 255", 255};
  c.save_help = "Press 'Enter' / 'Space Bar' to SAVE";
  c.focus_save_after_save = true;
  c.list_title = "Similar Categories";
  c.list_headings = {"Category"};
  c.list_widths = {5145};
  return c;
}

ModifyWindowConfig cat_mod_config() {
  ModifyWindowConfig c;
  c.object_name = "cat_mod";
  c.caption = "Product Category - Modify";
  c.master = &product_category_master();
  c.initial_help = "One Line Help";
  c.list_help = "Select name of Product Category to be modified. Use F4 to Open / Close list.";
  c.list_hold_text = "INVALID SELECTION";
  c.name = {"Text1", "Name", "Type name of Product Category. Max Len - 50", 50, KeyFilter::ApostropheToBackquote};
  c.notes = {"Text2", "Notes", "Type anything to be noted about the Product Category. Max Len - 255", 255};
  c.hold_empty_name_exactly = true;
  c.name_hold_text = "INVALID NAME";
  c.save_help = " Press Enter / Space Bar to Save.";
  c.delete_help = "Press Enter / Space Bar to DELETE teb selected Medicine.";
  c.not_traced_text = "DETAILS OF THIS CATEGORY COULD NOT BE FOUND";
  c.refill_after_save = false;  // a renamed category keeps its old name in the list until reactivated
  c.question = "THIS PRODUCT CATEGORY WILL BE PERMANENTLY DELETED. PROCEED  ?";
  c.question_icon = false;
  c.refill_after_delete = true;
  return c;
}

}  // namespace pelm::masters

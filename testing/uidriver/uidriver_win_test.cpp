// End to end: ui_sample.exe runs as its own process and uidriver.exe drives
// it the way the programs' tests will: texts read back, clicks that reach
// their handlers, the grid moving the table's current record, modal dialogs
// answered, and the application's error box.
#include <gtest/gtest.h>

#include <string>

#include "testing/uidriver/driver_client.h"

namespace {

const char kForm[] = "Zkušební formulář";

std::string SampleCommand(const std::string& options = "") {
  return testing::QuoteArgument(testing::WinePath(UI_SAMPLE_EXE)) + (options.empty() ? "" : " " + options);
}

// True when the driver's list of window holds a control with exactly text.
bool ListShows(const testing::TUiDriver& ui, const std::string& window, const std::string& text) {
  return ui.List(window).find("\t" + text + "\t") != std::string::npos;
}

TEST(UiDriver, ReadsTextsClicksTypesChecksAndMovesTheGridRecord) {
  testing::TTestProcess app(SampleCommand());
  testing::TUiDriver ui(app.Pid());
  ASSERT_TRUE(ui.Wait(kForm));

  EXPECT_EQ(ui.Text(kForm, "name:Label1"),
            "Zkušební formulář se všemi prvky. Příliš žluťoučký kůň úpěl ďábelské ódy; "
            "tento text se zalamuje po slovech na více řádků.");
  EXPECT_EQ(ui.Text(kForm, "name:ClientTypeGroupBox"), "E-mailový klient pro odesílání");
  EXPECT_EQ(ui.Text(kForm, "name:edtText"), "Zkušební chyba č. 1");
  EXPECT_TRUE(ui.WaitText(kForm, "name:lblCasovac", "časovač: spuštěn"));

  // Buttons by text, and Enter / Escape reaching the default and cancel buttons.
  EXPECT_TRUE(ui.Click(kForm, "OK"));
  EXPECT_TRUE(ui.WaitText(kForm, "name:lblStatus", "OK stisknuto: 1"));
  EXPECT_TRUE(ui.Key(kForm, "escape"));
  EXPECT_TRUE(ui.WaitText(kForm, "name:lblStatus", "Storno stisknuto"));
  EXPECT_TRUE(ui.Key(kForm, "enter"));
  EXPECT_TRUE(ui.WaitText(kForm, "name:lblStatus", "OK stisknuto: 2"));

  // Radio buttons: one checked at a time, the handler runs.
  EXPECT_TRUE(ui.WaitState(kForm, "použít výchozí (MAPI)", "checked"));
  EXPECT_TRUE(ui.Check(kForm, "použít vybraný"));
  EXPECT_TRUE(ui.WaitText(kForm, "name:lblStatus", "volba: vybraný"));
  EXPECT_TRUE(ui.WaitState(kForm, "použít výchozí (MAPI)", "unchecked"));

  EXPECT_TRUE(ui.Type(kForm, "name:edtText", "nový text"));
  EXPECT_TRUE(ui.WaitText(kForm, "name:lblStatus", "text: nový text"));

  // The grid: field names as titles, the current record selected; selecting a
  // row moves the record.
  EXPECT_EQ(ui.Rows(kForm, "name:grKlienti"),
            "Client\tPath\n"
            "*Poštovní klient Šárka\tC:\\Program Files\\Šárka\\mapi.dll\n"
            "Outlook\tC:\\Program Files\\Outlook\\msmapi32.dll\n"
            "Čmelák\tC:\\čmelák\\mapi.dll");
  EXPECT_TRUE(ui.SelectRow(kForm, "name:grKlienti", 2));
  EXPECT_TRUE(ui.WaitText(kForm, "name:lblZaznam", "záznam: 3 Čmelák"));
  EXPECT_TRUE(ui.SelectRow(kForm, "name:grKlienti", 1));
  EXPECT_TRUE(ui.WaitText(kForm, "name:lblZaznam", "záznam: 2 Outlook"));

  // Pages with hidden tabs switch only by program.
  EXPECT_TRUE(ui.WaitState(kForm, "name:lblDruha", "hidden"));
  EXPECT_TRUE(ui.Click(kForm, "Další"));
  EXPECT_TRUE(ui.WaitState(kForm, "name:lblDruha", "visible"));
  EXPECT_TRUE(ui.WaitState(kForm, "name:btnOK", "hidden"));
  EXPECT_TRUE(ui.Click(kForm, "Zpět"));
  EXPECT_TRUE(ui.WaitState(kForm, "name:btnOK", "visible"));

  // A message dialog and the input box, answered through the driver.
  EXPECT_TRUE(ui.Click(kForm, "Dotaz"));
  EXPECT_TRUE(ui.Click("Dotaz", "Ne"));
  EXPECT_TRUE(ui.WaitText(kForm, "name:lblStatus", "odpověď: 7"));
  EXPECT_TRUE(ui.Click(kForm, "Vstup"));
  EXPECT_EQ(ui.Text("Vstup", "class:Edit:1"), "nový text");
  EXPECT_TRUE(ui.Type("Vstup", "class:Edit:1", "zadáno ručně"));
  EXPECT_TRUE(ui.Click("Vstup", "OK"));
  EXPECT_TRUE(ui.WaitText(kForm, "name:lblStatus", "vstup: zadáno ručně"));

  // Closing asks; No keeps the form, Yes ends the program with exit code 0.
  EXPECT_TRUE(ui.Close(kForm));
  EXPECT_TRUE(ui.Click("Dotaz", "&Ne"));
  EXPECT_TRUE(ui.WaitGone("Dotaz"));
  EXPECT_TRUE(ui.Wait(kForm));
  EXPECT_TRUE(app.Running());
  EXPECT_TRUE(ui.Close(kForm));
  EXPECT_TRUE(ui.Click("Dotaz", "Ano"));
  DWORD code = 99;
  EXPECT_TRUE(app.WaitExit(10000, &code));
  EXPECT_EQ(code, 0u);
}

// A click on a grid row out of view lands on that row all the same, the
// list scrolled to it first as a user would; so does one on a row scrolled
// away above.
TEST(UiDriver, MouseClickRowReachesRowsOutOfView) {
  testing::TTestProcess app(SampleCommand("--rows 40"));
  testing::TUiDriver ui(app.Pid());
  ASSERT_TRUE(ui.Wait(kForm));
  const struct {
    int row;
    const char* shown;
  } cases[] = {{30, "záznam: 31 Klient č. 28"}, {0, "záznam: 1 Poštovní klient Šárka"}, {42, "záznam: 43 Klient č. 40"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_TRUE(ui.MouseClickRow(kForm, "name:grKlienti", c.row));
    EXPECT_TRUE(ui.WaitText(kForm, "name:lblZaznam", c.shown)) << ui.Text(kForm, "name:lblZaznam");
  }
  EXPECT_TRUE(ui.Close(kForm));
  EXPECT_TRUE(ui.Click("Dotaz", "Ano"));
  EXPECT_TRUE(app.WaitExit(10000, nullptr));
}

TEST(UiDriver, ErrorBoxCarriesTheTitleAndTheFullStopRuleAndTheLoopGoesOn) {
  testing::TTestProcess app(SampleCommand("--title Instalace"));
  testing::TUiDriver ui(app.Pid());
  ASSERT_TRUE(ui.Wait(kForm));
  struct {
    std::string message;
    std::string shown;
  } cases[] = {
      {"Index is out ot range", "Index is out ot range."},
      {"Hotovo.", "Hotovo."},
      {"Pozor!", "Pozor!"},
      {"Chyba při čtení kůň", "Chyba při čtení kůň."},
  };
  int okCount = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_TRUE(ui.Type(kForm, "name:edtText", c.message));
    ASSERT_TRUE(ui.Click(kForm, "Chyba"));
    ASSERT_TRUE(ui.Wait("Instalace"));
    EXPECT_TRUE(ListShows(ui, "Instalace", c.shown));
    EXPECT_TRUE(ui.Click("Instalace", "OK"));
    EXPECT_TRUE(ui.WaitGone("Instalace"));
    // The event loop goes on.
    EXPECT_TRUE(ui.Click(kForm, "OK"));
    EXPECT_TRUE(ui.WaitText(kForm, "name:lblStatus", "OK stisknuto: " + std::to_string(++okCount)));
  }
  // The silent abort shows nothing: the form stays enabled and answers at once.
  EXPECT_TRUE(ui.Click(kForm, "Ticho"));
  EXPECT_TRUE(ui.Click(kForm, "OK"));
  EXPECT_TRUE(ui.WaitText(kForm, "name:lblStatus", "OK stisknuto: " + std::to_string(++okCount)));
  EXPECT_TRUE(ui.WaitGone("Instalace"));
}

TEST(UiDriver, ErrorBoxWithoutTitleIsCaptionedByTheProgramFileName) {
  testing::TTestProcess app(SampleCommand("--error \"Index is out ot range\""));
  testing::TUiDriver ui(app.Pid());
  ASSERT_TRUE(ui.Wait("ui_sample"));
  EXPECT_TRUE(ListShows(ui, "ui_sample", "Index is out ot range."));
  EXPECT_TRUE(ui.Key("ui_sample", "enter"));
  DWORD code = 99;
  EXPECT_TRUE(app.WaitExit(10000, &code));
  EXPECT_EQ(code, 0u);
}

}  // namespace

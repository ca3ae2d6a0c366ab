// ui_sample.exe: a form with every control of the UI framework, for the UI
// driver's end-to-end tests and for screenshots. Each handler shows what it
// did in the status label, so a test reads the effect back.
//
//   ui_sample [--lang cz|en] [--title TITLE] [--rows N]
//                                               the form (Czech dialogs by default),
//                                               the grid with N more rows
//   ui_sample [--lang ..] --dialog KIND         one message dialog of KIND (warning,
//                                               error, information, confirmation,
//                                               custom); exit code = modal result
//   ui_sample [--title ..] --error TEXT         the application's error box for TEXT
#include <memory>
#include <string>
#include <vector>

#include "framework/core/exceptions.h"
#include "framework/ui/application.h"
#include "framework/ui/button.h"
#include "framework/ui/db_grid.h"
#include "framework/ui/edit.h"
#include "framework/ui/form.h"
#include "framework/ui/group_box.h"
#include "framework/ui/image.h"
#include "framework/ui/label.h"
#include "framework/ui/msg_dlg.h"
#include "framework/ui/page_control.h"
#include "framework/ui/panel.h"
#include "framework/ui/radio_button.h"
#include "framework/ui/timer.h"

namespace {

// A small table: two columns, three rows and any number more, a current row.
class TSampleTable : public fw::TGridSource {
 public:
  // The three fixed rows always come first; --rows 2 adds "Klient č. 1" and "Klient č. 2" with
  // empty paths as rows 3 and 4 (0-based).
  explicit TSampleTable(int moreRows) {
    for (int k = 1; k <= moreRows; ++k) rows_.emplace_back("Klient č. " + std::to_string(k), "");
  }
  int ColumnCount() const override { return 2; }
  // Any column other than 0 is treated as the path column, here and in CellText.
  std::string ColumnTitle(int col) const override { return col == 0 ? "Client" : "Path"; }
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  // Row is not checked; callers must keep it within 0..RowCount()-1.
  std::string CellText(int row, int col) const override { return col == 0 ? rows_[row].first : rows_[row].second; }
  int CurrentRow() const override { return current_; }
  // The row is stored without a bounds check, then onMoved lets the form report the move.
  void SetCurrentRow(int row) override {
    current_ = row;
    if (onMoved) onMoved();
  }
  std::function<void()> onMoved;

 private:
  std::vector<std::pair<std::string, std::string>> rows_ = {
      {"Poštovní klient Šárka", "C:\\Program Files\\Šárka\\mapi.dll"},
      {"Outlook", "C:\\Program Files\\Outlook\\msmapi32.dll"},
      {"Čmelák", "C:\\čmelák\\mapi.dll"},
  };
  // Starts at the first row, which matches lblZaznam's initial caption "záznam: 1".
  int current_ = 0;
};

class TfrmSample : public fw::TForm {
 public:
  // Members are built in declaration order. table_ comes before the controls, so it exists when
  // grKlienti takes its address, and each parent control is declared before its children.
  explicit TfrmSample(int moreRows)
      : fw::TForm(FormArgs()),
        table_(moreRows),
        panInfo({.parent = this, .align = fw::TAlign::alTop, .height = 57, .color = fw::clWhite, .name = "panInfo"}),
        Image1({.parent = &panInfo, .left = 8, .top = 8, .bitmapResource = "SAMPLEBMP", .name = "Image1"}),
        Label1({.parent = &panInfo, .left = 48, .top = 6, .width = 380, .height = 41,
                .caption = "Zkušební formulář se všemi prvky. Příliš žluťoučký kůň úpěl ďábelské ódy; "
                           "tento text se zalamuje po slovech na více řádků.",
                .transparent = true, .name = "Label1"}),
        PageControl1({.parent = this, .left = 0, .top = 57, .width = 440, .height = 303, .name = "PageControl1"}),
        tsHlavni({.pageControl = &PageControl1, .caption = "Hlavní", .name = "tsHlavni"}),
        tsDruha({.pageControl = &PageControl1, .caption = "Druhá", .name = "tsDruha"}),
        ClientTypeGroupBox({.parent = &tsHlavni, .left = 8, .top = 5, .width = 249, .height = 87,
                            .caption = "E-mailový klient pro odesílání", .name = "ClientTypeGroupBox"}),
        rbAutomaticRadioBtn({.parent = &ClientTypeGroupBox, .left = 8, .top = 16, .width = 113, .height = 17,
                             .caption = "vybrat automaticky", .name = "rbAutomaticRadioBtn"}),
        rbMapiRadioBtn({.parent = &ClientTypeGroupBox, .left = 8, .top = 40, .width = 169, .height = 17,
                        .caption = "použít výchozí (MAPI)", .checked = true, .name = "rbMapiRadioBtn"}),
        rbDirectRadioBtn({.parent = &ClientTypeGroupBox, .left = 8, .top = 64, .width = 113, .height = 17,
                          .caption = "použít vybraný", .name = "rbDirectRadioBtn"}),
        grKlienti({.parent = &tsHlavni, .left = 8, .top = 100, .width = 329, .height = 97, .source = &table_,
                   .columnWidths = {162}, .name = "grKlienti"}),
        edtText({.parent = &tsHlavni, .left = 8, .top = 205, .width = 249, .height = 21,
                 .text = "Zkušební chyba č. 1", .name = "edtText"}),
        lblZaznam({.parent = &tsHlavni, .left = 264, .top = 209, .caption = "záznam: 1", .name = "lblZaznam"}),
        lblCasovac({.parent = &tsHlavni, .left = 8, .top = 234, .caption = "časovač: čeká", .name = "lblCasovac"}),
        Bevel1({.parent = &tsHlavni, .left = 8, .top = 254, .width = 329, .height = 33,
                .style = fw::TBevelCut::bvRaised, .name = "Bevel1"}),
        lblStatus({.parent = &tsHlavni, .left = 12, .top = 262, .width = 321, .height = 17, .caption = "připraveno",
                   .transparent = true, .alignment = fw::TAlignment::taCenter, .name = "lblStatus"}),
        btnOK({.parent = &tsHlavni, .left = 352, .top = 8, .caption = "OK", .isDefault = true, .bold = true,
               .name = "btnOK"}),
        btnStorno({.parent = &tsHlavni, .left = 352, .top = 40, .caption = "Storno", .isCancel = true,
                   .name = "btnStorno"}),
        btnChyba({.parent = &tsHlavni, .left = 352, .top = 72, .caption = "&Chyba", .name = "btnChyba"}),
        btnTicho({.parent = &tsHlavni, .left = 352, .top = 104, .caption = "&Ticho", .name = "btnTicho"}),
        btnDotaz({.parent = &tsHlavni, .left = 352, .top = 136, .caption = "&Dotaz", .name = "btnDotaz"}),
        btnVstup({.parent = &tsHlavni, .left = 352, .top = 168, .caption = "&Vstup", .name = "btnVstup"}),
        btnDalsi({.parent = &tsHlavni, .left = 352, .top = 200, .caption = "Da&lší", .name = "btnDalsi"}),
        lblDruha({.parent = &tsDruha, .left = 8, .top = 8, .caption = "Druhá stránka", .name = "lblDruha"}),
        btnZpet({.parent = &tsDruha, .left = 8, .top = 32, .caption = "Zpět", .name = "btnZpet"}),
        Timer1({.enabled = true, .interval = 100}) {
    // Opens on the first page; btnDalsi and btnZpet switch between the two pages.
    PageControl1.SetActivePageIndex(0);
    rbAutomaticRadioBtn.onClicked = [this] { Status("volba: automaticky"); };
    rbMapiRadioBtn.onClicked = [this] { Status("volba: MAPI"); };
    rbDirectRadioBtn.onClicked = [this] { Status("volba: vybraný"); };
    // Shows the current row 1-based with its first cell; moving to row 2 gives "záznam: 3 Čmelák".
    table_.onMoved = [this] {
      lblZaznam.SetCaption("záznam: " + std::to_string(table_.CurrentRow() + 1) + " " +
                           table_.CellText(table_.CurrentRow(), 0));
    };
    edtText.onChange = [this] { Status("text: " + edtText.Text()); };
    // okCount_ counts every click since start, so the third click shows "OK stisknuto: 3".
    btnOK.onClicked = [this] { Status("OK stisknuto: " + std::to_string(++okCount_)); };
    btnStorno.onClicked = [this] { Status("Storno stisknuto"); };
    // Leaves the handler with a framework exception carrying the edit's current text. btnTicho
    // does the same with fw::EAbort and no text, so a test can compare how the two are reported.
    btnChyba.onClicked = [this] { throw fw::Exception(edtText.Text()); };
    btnTicho.onClicked = [] { throw fw::EAbort(); };
    btnDotaz.onClicked = [this] {
      // The answer is shown as the raw modal-result number, so a test can tell which of the three
      // buttons closed the dialog.
      const int answer = fw::MessageDlg("Chcete pokračovat?", fw::TMsgDlgType::mtConfirmation,
                                        {fw::TMsgDlgBtn::mbYes, fw::TMsgDlgBtn::mbNo, fw::TMsgDlgBtn::mbCancel});
      Status("odpověď: " + std::to_string(answer));
    };
    btnVstup.onClicked = [this] {
      std::string value = edtText.Text();
      // The prompt starts with the edit's text. A true result puts the entered value in the status
      // label; a false one reports the cancel.
      if (fw::InputQuery("Vstup", "Zadejte text pro stavový řádek:", value)) {
        Status("vstup: " + value);
      } else {
        Status("vstup zrušen");
      }
    };
    btnDalsi.onClicked = [this] { PageControl1.SetActivePageIndex(1); };
    btnZpet.onClicked = [this] { PageControl1.SetActivePageIndex(0); };
    // Fires once: the timer disables itself on the first tick, so the caption changes a single
    // time, about 100 ms after start.
    Timer1.onTimer = [this] {
      Timer1.SetEnabled(false);
      lblCasovac.SetCaption("časovač: spuštěn");
    };
    // Every close attempt asks first, and only a Yes answer lets the form close.
    onCloseQuery = [](bool& canClose) {
      canClose = fw::MessageDlg("Opravdu zavřít zkušební formulář?", fw::TMsgDlgType::mtConfirmation,
                                {fw::TMsgDlgBtn::mbYes, fw::TMsgDlgBtn::mbNo}) == fw::mrYes;
    };
  }

 private:
  // A static function, because the base class is built before any member exists.
  static fw::TFormCreateArgs FormArgs() {
    fw::TFormCreateArgs args;
    args.caption = "Zkušební formulář";
    args.clientWidth = 440;
    args.clientHeight = 360;
    args.position = fw::TPosition::poScreenCenter;
    args.name = "frmSample";
    return args;
  }
  // Each handler reports through this single label, so a test reads the latest effect from
  // lblStatus.
  void Status(const std::string& text) { lblStatus.SetCaption(text); }

  TSampleTable table_;
  int okCount_ = 0;

 public:
  fw::TPanel panInfo;
  fw::TImage Image1;
  fw::TLabel Label1;
  fw::TPageControl PageControl1;
  fw::TTabSheet tsHlavni;
  fw::TTabSheet tsDruha;
  fw::TGroupBox ClientTypeGroupBox;
  fw::TRadioButton rbAutomaticRadioBtn;
  fw::TRadioButton rbMapiRadioBtn;
  fw::TRadioButton rbDirectRadioBtn;
  fw::TDBGrid grKlienti;
  fw::TEdit edtText;
  fw::TLabel lblZaznam;
  fw::TLabel lblCasovac;
  fw::TBevel Bevel1;
  fw::TLabel lblStatus;
  fw::TButton btnOK;
  fw::TButton btnStorno;
  fw::TButton btnChyba;
  fw::TButton btnTicho;
  fw::TButton btnDotaz;
  fw::TButton btnVstup;
  fw::TButton btnDalsi;
  fw::TLabel lblDruha;
  fw::TButton btnZpet;
  fw::TTimer Timer1;
};

// Returns the closing dialog's modal result, which main passes on as the exit code. The message
// text follows the UI language main has set.
int ShowOneDialog(const std::string& kind) {
  using fw::TMsgDlgBtn;
  using fw::TMsgDlgType;
  const bool czech = fw::UiLanguage() == fw::TUiLanguage::Czech;
  if (kind == "warning") {
    return fw::MessageDlg(czech ? "Chyba: zadaný adresář neexistuje. Zadejte platné umístění programu Money S3."
                                : "The address is not valid.",
                          TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
  }
  if (kind == "error") {
    return fw::MessageDlg(czech ? "Při kopírování z C:\\zdroj na D:\\cíl došlo k chybě." : "Something failed.",
                          TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
  }
  if (kind == "information") {
    return fw::MessageDlg(czech ? "Integrace proběhla úspěšně.\rŽluťoučký kůň úpěl ďábelské ódy." : "Done.",
                          TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel});
  }
  if (kind == "confirmation") {
    return fw::MessageDlg(czech ? "Pokud stornujete tento bod instalace, nebude provedena automatická integrace "
                                  "programu do Money! Opravdu chcete stornovat tuto operaci?"
                                : "Do you really want to cancel?",
                          TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
  }
  if (kind == "custom") {
    return fw::MessageDlg(czech ? "Vlastní zpráva s tlačítky Přerušit, Opakovat a Ignorovat." : "Custom message.",
                          TMsgDlgType::mtCustom, {TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore});
  }
  // An unknown kind shows nothing and gives exit code -1.
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  fw::Application().Initialize();
  // Czech is set before the options are parsed, so --lang en can override it.
  fw::SetUiLanguage(fw::TUiLanguage::Czech);
  std::string dialog;
  std::string error;
  bool errorBox = false;
  int moreRows = 0;
  // Options are read in pairs. A trailing option without a value is ignored, and an unknown option
  // skips its value too. "--rows x" makes std::stoi throw. When an option repeats, the last value
  // wins.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::string value = argv[i + 1];
    // Any value other than "en" selects Czech.
    if (option == "--lang") fw::SetUiLanguage(value == "en" ? fw::TUiLanguage::English : fw::TUiLanguage::Czech);
    else if (option == "--title") fw::Application().SetTitle(value);
    else if (option == "--dialog") dialog = value;
    else if (option == "--rows") moreRows = std::stoi(value);
    else if (option == "--error") {
      error = value;
      errorBox = true;
    }
  }
  // --dialog takes precedence over --error and over the form.
  if (!dialog.empty()) return ShowOneDialog(dialog);
  if (errorBox) {
    // The error box goes through the application's exception handler, as an exception escaping a
    // handler would; the exit code is then 0.
    fw::Application().HandleException(std::make_exception_ptr(fw::Exception(error)));
    return 0;
  }
  // The form lives on the stack until Run returns.
  TfrmSample form(moreRows);
  fw::Application().Run(form);
  return 0;
}

/*
 * Builds the main window and runs the program's two modes. With arguments, it shows the splash
 * page and, on the first timer tick, sends the mail and ends. Without arguments, it shows the
 * settings page, where the client choice is saved to the INI file in the executable's folder.
 * StartUp creates the mail object, fills the client table from it, applies the saved settings, and
 * parses the wide command line into the parameter rows. The form itself is the page for
 * ApplySettings and StoreSettings: CheckedChoice, CheckChoice, LocateClient and CurrentClientName
 * work over its radio buttons and client table.
 */
#include "mailer/frm_main.h"

#include <windows.h>

#include "framework/core/char_tables.h"
#include "framework/core/variant.h"
#include "framework/data/string_field.h"
#include "framework/ui/application.h"
#include "mailbridge/mcl_file_utils.h"
#include "mailer/command_line.h"
#include "mailer/ini_settings_file.h"
#include "mailer/mail_object.h"
#include "mailer/message_dialogs.h"
#include "mailer/parameter_grammar.h"
#include "mailer/parameter_table.h"
#include "mailer/send_step.h"
#include "mailer/vamblo_texts.h"

namespace mailer {
namespace {

constexpr const char* kClientField = "Client";
constexpr const char* kPathField = "Path";
// Width given to both text fields of each table.
constexpr int kTextFieldSize = 255;
constexpr unsigned kTimerInterval = 100;
constexpr int kSplashPage = 0;
constexpr int kSettingsPage = 1;

fw::TFormCreateArgs FormArgs() {
  fw::TFormCreateArgs args;
  args.caption = texts::kFormCaption;
  args.clientWidth = 351;
  args.clientHeight = 221;
  args.color = fw::clWhite;
  args.borderStyle = fw::TFormBorderStyle::bsSingle;
  args.systemMenu = true;
  args.minimizeBox = true;
  args.maximizeBox = false;
  args.name = "frmMain";
  return args;
}

void DeclareTextFields(tables::TorvMemTable& table, const char* first, const char* second) {
  table.AddField<fw::TStringField>(first, kTextFieldSize);
  table.AddField<fw::TStringField>(second, kTextFieldSize);
}

// The folder part of a file name, with its trailing backslash.
std::string FolderOf(const std::string& fileName) {
  // Also splits at a colon, and a folder that ends in a colon gets a backslash added: "C:v.exe"
  // gives "C:\" and "C:\dir\v.exe" gives "C:\dir\". A name with no separator gives an empty
  // folder, so the settings file name stands alone.
  const std::size_t slash = fileName.find_last_of("\\/:");
  std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

// Upper case by the user locale's rules, one character for one.
std::u16string UpperCaseWide(std::u16string_view text) {
  std::u16string upper(text);
  // Upper-cases in place over the whole length, so an embedded NUL does not end the conversion.
  if (!upper.empty()) CharUpperBuffW(reinterpret_cast<LPWSTR>(upper.data()), static_cast<DWORD>(upper.size()));
  return upper;
}

}  // namespace

TfrmMain::TfrmMain()
    : fw::TForm(FormArgs()),
      mtEmailKlient(),
      dsEmailKlient(&mtEmailKlient),
      mtParametry(),
      clientRows_(dsEmailKlient),
      PageControl1({.parent = this, .align = fw::TAlign::alClient, .name = "PageControl1"}),
      tsSplash({.pageControl = &PageControl1, .caption = "tsSplash", .color = fw::clWhite, .name = "tsSplash"}),
      Image1({.parent = &tsSplash, .left = 0, .top = 0, .bitmapResource = "SPLASH", .name = "Image1"}),
      Label2({.parent = &tsSplash,
              .left = 136,
              .top = 104,
              .caption = texts::kSplashLabel,
              .transparent = true,
              .name = "Label2"}),
      tsNastaveni({.pageControl = &PageControl1, .caption = "tsNastaveni", .name = "tsNastaveni"}),
      ClientTypeGroupBox({.parent = &tsNastaveni,
                          .left = 8,
                          .top = 5,
                          .width = 249,
                          .height = 87,
                          .caption = texts::kClientTypeGroup,
                          .name = "ClientTypeGroupBox"}),
      rbAutomaticRadioBtn({.parent = &ClientTypeGroupBox,
                           .left = 8,
                           .top = 16,
                           .width = 113,
                           .height = 17,
                           .caption = texts::kAutomaticChoice,
                           .checked = true,
                           .name = "rbAutomaticRadioBtn"}),
      rbMapiRadioBtn({.parent = &ClientTypeGroupBox,
                      .left = 8,
                      .top = 40,
                      .width = 169,
                      .height = 17,
                      .caption = texts::kMapiChoice,
                      .name = "rbMapiRadioBtn"}),
      rbDirectRadioBtn({.parent = &ClientTypeGroupBox,
                        .left = 8,
                        .top = 64,
                        .width = 113,
                        .height = 17,
                        .caption = texts::kDirectChoice,
                        .name = "rbDirectRadioBtn"}),
      grEmailKlient({.parent = &tsNastaveni,
                     .left = 8,
                     .top = 104,
                     .width = 329,
                     .height = 97,
                     .source = &clientRows_,
                     .columnWidths = {162},
                     .name = "grEmailKlient"}),
      btnUlozit({.parent = &tsNastaveni,
                 .left = 264,
                 .top = 8,
                 .width = 75,
                 .height = 25,
                 .caption = texts::kSaveButton,
                 .name = "btnUlozit"}),
      btnStorno({.parent = &tsNastaveni,
                 .left = 264,
                 .top = 40,
                 .width = 75,
                 .height = 25,
                 .caption = texts::kCancelButton,
                 .name = "btnStorno"}),
      Timer1({.enabled = false, .interval = kTimerInterval}) {
  mtEmailKlient.SetName("mtEmailKlient");
  mtParametry.SetName("mtParametry");
  clientRows_.SetGrid(&grEmailKlient);
  // Fields are declared here, before LoadClientList opens the client table and before any
  // parameter rows are stored.
  DeclareTextFields(mtEmailKlient, kClientField, kPathField);
  DeclareTextFields(mtParametry, kNameField, kValueField);

  // The handlers capture this; the controls are members, so they never outlive the form.
  onShow = [this] { FormShow(); };
  Timer1.onTimer = [this] { Timer1Timer(); };
  rbAutomaticRadioBtn.onClicked = [this] { rbAutomaticRadioBtnClick(); };
  rbMapiRadioBtn.onClicked = [this] { rbMapiRadioBtnClick(); };
  rbDirectRadioBtn.onClicked = [this] { rbDirectRadioBtnClick(); };
  btnUlozit.onClicked = [this] { btnUlozitClick(); };
  btnStorno.onClicked = [this] { btnStornoClick(); };
}

TfrmMain::~TfrmMain() {
  // The mail object lives until the process ends: a client library may still
  // run threads of its own after the compose window closed, and unloading it
  // under them would crash the process on its way out.
  static_cast<void>(FEmail.release());
}

int TfrmMain::StartUp() {
  FVersion = texts::kVersion;
  // The settings file path is built from this folder and relies on its trailing backslash.
  FAppPath = FolderOf(mailbridge::ReadModuleFileName(nullptr));
  FEmail = std::make_unique<mailbridge::TMclEmail>();
  // The client list is loaded before the settings because ApplySettings locates the saved client
  // by name among these rows.
  LoadClientList(mtEmailKlient);
  LoadSettings();

  // The wide line: the ANSI one has each character 1250 lacks as "?", which
  // the grammar would read as the start of a pair.
  const std::vector<std::u16string> args = SplitCommandLine(std::u16string_view(
      reinterpret_cast<const char16_t*>(GetCommandLineW())));
  // The joined text is read with upper-casing by the user locale. The rows are kept both in
  // parameterRows_ and in mtParametry, and SendEmail passes both to the send step.
  parameterRows_ = ParseParameters(JoinArguments(args), UpperCaseWide);
  StoreParameterRows(mtParametry, parameterRows_);

  // Any argument after the program name means a send run, and the timer starts the send once the
  // message loop runs. Otherwise the settings page opens with the version appended to the caption.
  if (args.size() > 1) {
    Timer1.SetEnabled(true);
    PageControl1.SetActivePageIndex(kSplashPage);
  } else {
    Timer1.SetEnabled(false);
    PageControl1.SetActivePageIndex(kSettingsPage);
    SetCaption(Caption() + texts::kVersionCaptionSeparator + FVersion);
  }
  return 0;
}

int TfrmMain::LoadClientList(fw::TDataSet& table) {
  table.Close();
  table.Open();
  try {
    for (int i = 0; i < FEmail->GetClientCount(); ++i) {
      const mailbridge::TMclMapiClient client = FEmail->GetClient(i);
      table.Append();
      table.FieldByName(kClientField).SetAsString(client.DisplayName);
      table.FieldByName(kPathField).SetAsString(client.LibraryPath);
      table.Post();
    }
  } catch (...) {
    // A client that cannot be listed ends the list; the rows posted stay.
    if (table.State() != fw::dsBrowse) table.Cancel();
  }
  // SelectedClient is a 0-based index and record numbers are 1-based, so index 2 becomes RecNo 3.
  // An index outside the table leaves the cursor untouched.
  const int selected = FEmail->SelectedClient();
  if (selected >= 0 && selected < table.RecordCount()) table.SetRecNo(selected + 1);

  // Each route's button is enabled only when it can work: Automatic needs a usable client, MAPI
  // needs the system library, and direct needs at least one listed client. CheckChoice may still
  // check a disabled button.
  rbAutomaticRadioBtn.SetEnabled(FEmail->AnyClientUsable());
  rbMapiRadioBtn.SetEnabled(FEmail->SystemMapiAvailable());
  rbDirectRadioBtn.SetEnabled(FEmail->GetClientCount() > 0);
  return 0;
}

std::string TfrmMain::SettingsFilePath() const { return FAppPath + kSettingsFileName; }

int TfrmMain::LoadSettings() {
  TIniSettingsFile file(SettingsFilePath());
  ApplySettings(file, *this);
  return 0;
}

int TfrmMain::SaveSettings() {
  TIniSettingsFile file(SettingsFilePath());
  StoreSettings(*this, file);
  return 0;
}

void TfrmMain::UpdateClientGrid() {
  // The grid is usable only for the direct choice. Reload copies the table again, and
  // ProcessMessages runs pending messages, such as painting, before returning.
  grEmailKlient.SetEnabled(rbDirectRadioBtn.Checked());
  clientRows_.Reload();
  fw::Application().ProcessMessages();
}

void TfrmMain::SendEmail() {
  TClientSelection selection;
  selection.choice = CheckedChoice();
  // The selection is a snapshot of the checked choice and the current client record at send time.
  selection.currentRecNo = mtEmailKlient.RecNo();
  const TDataSetParameters params(mtParametry, parameterRows_);
  TMclEmailSendMail mail(*FEmail);
  // The guard is made on the first send and then kept, so its dispatch guard stays installed for
  // the rest of the form's life while it wraps dialogs_.
  if (!loopGuard_) loopGuard_.emplace(dialogs_);
  mailer::SendEmail(selection, params, mail, *loopGuard_);
  fw::Application().Terminate();
}

bool TfrmMain::IsValidEmail(const std::string& address) { return mailer::IsValidEmail(address); }

void TfrmMain::FormShow() { UpdateClientGrid(); }

void TfrmMain::Timer1Timer() {
  // Disabled first so the tick runs once: a tick dispatched from a dialog's loop during the send
  // would otherwise start the send again.
  Timer1.SetEnabled(false);
  // Whatever happens in the send step, the program ends afterwards. An error
  // that escapes it is shown by the application's error box first: a box
  // opened after Terminate would close at once.
  try {
    SendEmail();
  } catch (...) {
    fw::Application().HandleException(std::current_exception());
  }
  fw::Application().Terminate();
}

void TfrmMain::rbAutomaticRadioBtnClick() { UpdateClientGrid(); }
void TfrmMain::rbMapiRadioBtnClick() { UpdateClientGrid(); }
void TfrmMain::rbDirectRadioBtnClick() { UpdateClientGrid(); }

void TfrmMain::btnUlozitClick() {
  // If the save throws, the exception leaves this handler before Terminate is reached, so the
  // program keeps running.
  SaveSettings();
  fw::Application().Terminate();
}

void TfrmMain::btnStornoClick() { fw::Application().Terminate(); }

// The buttons are tested in a fixed order and the first checked one wins. None checked gives
// nullopt, which is stored as 1.
std::optional<TClientChoice> TfrmMain::CheckedChoice() const {
  if (rbAutomaticRadioBtn.Checked()) return TClientChoice::Automatic;
  if (rbMapiRadioBtn.Checked()) return TClientChoice::SystemMapi;
  if (rbDirectRadioBtn.Checked()) return TClientChoice::SelectedClient;
  return std::nullopt;
}

// Everything is unchecked first, so nullopt, which comes from an unknown stored number, leaves no
// button checked.
void TfrmMain::CheckChoice(std::optional<TClientChoice> choice) {
  rbAutomaticRadioBtn.SetChecked(false);
  rbMapiRadioBtn.SetChecked(false);
  rbDirectRadioBtn.SetChecked(false);
  if (choice == TClientChoice::Automatic) rbAutomaticRadioBtn.SetChecked(true);
  if (choice == TClientChoice::SystemMapi) rbMapiRadioBtn.SetChecked(true);
  if (choice == TClientChoice::SelectedClient) rbDirectRadioBtn.SetChecked(true);
}

bool TfrmMain::LocateClient(const std::string& name) {
  // Searches the Client field without regard to case and moves to the first matching record.
  return mtEmailKlient.Locate(kClientField, fw::Variant(name), fw::loCaseInsensitive);
}

std::string TfrmMain::CurrentClientName() {
  // An empty table gives empty text instead of reading a field with no record, so StoreSettings
  // then writes an empty ClientDirectName.
  if (mtEmailKlient.RecordCount() == 0) return "";
  return mtEmailKlient.FieldByName(kClientField).AsString();
}

}  // namespace mailer

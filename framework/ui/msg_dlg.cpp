/*
 * Builds the message dialog and the input box as framework forms. PlanMessageDialog turns a button
 * set into display order, default index and Escape result. TMessageForm then measures the text and
 * button captions, sizes and centres itself, and creates a label and one button per planned entry.
 * Captions come from the process-wide language read when the form is built, so SetUiLanguage
 * affects only dialogs created afterwards. InputQuery runs TInputForm modally and reads the edit's
 * text only on mrOk.
 */
#include "framework/ui/msg_dlg.h"

#include <algorithm>
#include <array>
#include <memory>

#include "framework/ui/application.h"
#include "framework/ui/button.h"
#include "framework/ui/edit.h"
#include "framework/ui/gdi_object.h"
#include "framework/ui/label.h"
#include "framework/ui/ui_text.h"

namespace fw {
namespace {

TUiLanguage gLanguage = TUiLanguage::English;

constexpr int kButtonCount = 11;

struct TButtonTexts {
  const char* english;
  const char* czech;
};

// In TMsgDlgBtn order.
constexpr std::array<TButtonTexts, kButtonCount> kButtonTexts = {{
    {"&Yes", "&Ano"},
    {"&No", "&Ne"},
    {"OK", "OK"},
    {"Cancel", "Zrušit"},
    {"&Abort", "&Přerušit"},
    {"&Retry", "&Opakovat"},
    {"&Ignore", "&Ignorovat"},
    {"&All", "&Vše"},
    {"N&o to All", "N&e všem"},
    {"Yes to &All", "An&o všem"},
    {"&Help", "&Nápověda"},
}};

// Indexed by the TMsgDlgBtn value, like kButtonTexts; Help maps to mrNone.
constexpr std::array<int, kButtonCount> kButtonResults = {
    mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};

// Sizes a dialog, measured only once its window exists, to the client area
// its contents need, and centres it on the screen.
void CenterWithClientSize(HWND wnd, int clientWidth, int clientHeight) {
  // AdjustWindowRectEx grows the client rectangle by the frame and caption of the window's current
  // styles, usually into a negative left and top, so width and height are taken as differences.
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, GetWindowLongW(wnd, GWL_STYLE), FALSE, GetWindowLongW(wnd, GWL_EXSTYLE));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  SetWindowPos(wnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Lone CR or LF become CR LF, the line end the static control breaks at.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // A CR directly followed by LF is consumed as one line end; "a\r\rb" gives two line ends,
      // because the char after the first CR is not an LF.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

SIZE MeasureText(const std::string& text, int maxWidth, UINT flags) {
  const std::wstring wide = ToWide(text);
  // With DT_CALCRECT, DrawTextW only measures. For word-wrapped text the width is bounded by
  // maxWidth and the bottom grows to the needed height; for DT_SINGLELINE with width 0, the right
  // edge extends to the text's width.
  RECT rect{0, 0, maxWidth, 0};
  const TWindowDC dc(nullptr);
  const TSelectedObject font(dc.Get(), DefaultFont());
  DrawTextW(dc.Get(), wide.c_str(), static_cast<int>(wide.size()), &rect, DT_CALCRECT | flags);
  return SIZE{rect.right, rect.bottom};
}

const wchar_t* IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return MAKEINTRESOURCEW(32515);  // IDI_EXCLAMATION
    case TMsgDlgType::mtError:
      return MAKEINTRESOURCEW(32513);  // IDI_HAND
    case TMsgDlgType::mtInformation:
      return MAKEINTRESOURCEW(32516);  // IDI_ASTERISK
    case TMsgDlgType::mtConfirmation:
      return MAKEINTRESOURCEW(32514);  // IDI_QUESTION
    case TMsgDlgType::mtCustom:
    default:
      return nullptr;
  }
}

// The message dialog window.
class TMessageForm : public TForm {
 public:
  TMessageForm(const std::string& message, TMsgDlgType type, const TMsgDlgPlan& plan)
      : TForm(FormArgs(type)), escapeResult_(plan.escapeResult) {
    constexpr int kMargin = 12;
    constexpr int kIconSize = 32;
    constexpr int kButtonHeight = 25;
    constexpr int kButtonGap = 6;
    icon_ = IconOf(type) ? LoadIconW(nullptr, IconOf(type)) : nullptr;

    const std::string text = WithCrLf(message);
    // Text wraps at half the screen width and never below 200: on a 1920-pixel screen, lines break
    // at 960.
    const int maxTextWidth = std::max(200, GetSystemMetrics(SM_CXSCREEN) / 2);
    SIZE textSize = MeasureText(text, maxTextWidth, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    textSize.cx += 2;
    const int textLeft = icon_ ? kMargin + kIconSize + kMargin : kMargin;
    // Short text is centred vertically against the icon: with a 13-pixel line, textTop = 12 + (32
    // - 13) / 2 = 21, and textLeft is 12 + 32 + 12 = 56, past the icon.
    const int textTop = kMargin + (icon_ && textSize.cy < kIconSize ? (kIconSize - textSize.cy) / 2 : 0);

    std::vector<int> widths;
    int buttonsWidth = 0;
    for (TMsgDlgBtn b : plan.buttons) {
      // Each button is at least 75 wide, or its caption's width plus 16; gaps are added only
      // between buttons, so two 75-wide buttons need 156.
      const int w = std::max(75, static_cast<int>(MeasureText(ButtonCaption(b), 0, DT_SINGLELINE).cx) + 16);
      widths.push_back(w);
      buttonsWidth += w;
    }
    if (!widths.empty()) buttonsWidth += kButtonGap * static_cast<int>(widths.size() - 1);

    const int contentBottom = std::max(textTop + static_cast<int>(textSize.cy), icon_ ? kMargin + kIconSize : 0);
    const int clientWidth = std::max({textLeft + static_cast<int>(textSize.cx) + kMargin,
                                      buttonsWidth + 2 * kMargin, 160});
    // Worked through with the icon and one 13-pixel line: contentBottom = max(34, 44) = 44,
    // buttonTop = 60 and clientHeight = 97.
    const int buttonTop = contentBottom + kMargin + 4;
    const int clientHeight = buttonTop + kButtonHeight + kMargin;

    CenterWithClientSize(Handle(), clientWidth, clientHeight);

    TLabelCreateArgs label;
    label.parent = this;
    label.left = textLeft;
    label.top = textTop;
    label.width = textSize.cx;
    label.height = textSize.cy;
    label.caption = text;
    // The message is shown as given, with no "&" access keys, matching the DT_NOPREFIX it was
    // measured with.
    label.showAccelChar = false;
    label.name = "Message";
    text_ = std::make_unique<TLabel>(label);

    // Buttons are centred as one row: with clientWidth 180 and buttonsWidth 156, the first starts
    // at 12.
    int left = (clientWidth - buttonsWidth) / 2;
    for (size_t i = 0; i < plan.buttons.size(); ++i) {
      const TMsgDlgBtn b = plan.buttons[i];
      TButtonCreateArgs args;
      args.parent = this;
      args.left = left;
      args.top = buttonTop;
      args.width = widths[i];
      args.height = kButtonHeight;
      args.caption = ButtonCaption(b);
      args.isDefault = static_cast<int>(i) == plan.defaultIndex;
      // Only the button giving the Escape result is the cancel button; with escapeResult mrNone no
      // button is, so Escape does nothing. With OK alone, OK is both default and cancel.
      args.isCancel = plan.escapeResult != mrNone && ButtonModalResult(b) == plan.escapeResult;
      args.modalResult = ButtonModalResult(b);
      buttons_.push_back(std::make_unique<TButton>(args));
      left += widths[i] + kButtonGap;
    }
    // Focus goes to the default button, or to the first button when the plan has no default.
    if (!buttons_.empty()) SetActiveControl(*buttons_[plan.defaultIndex >= 0 ? plan.defaultIndex : 0]);
  }

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      // WM_CLOSE is answered here and not passed to TForm. Closing gives the Escape result, or
      // mrCancel when there is none: Abort and Retry alone give mrCancel.
      SetModalResult(escapeResult_ != mrNone ? escapeResult_ : mrCancel);
      return 0;
    }
    return TForm::WndProc(message, wParam, lParam);
  }
  void OnPaint(HDC dc) override {
    if (icon_) DrawIcon(dc, 12, 12, icon_);
  }

 private:
  static TFormCreateArgs FormArgs(TMsgDlgType type) {
    TFormCreateArgs args;
    args.caption = DialogCaption(type);
    args.borderStyle = TFormBorderStyle::bsDialog;
    args.position = TPosition::poScreenCenter;
    args.minimizeBox = false;
    args.name = "MessageDlg";
    return args;
  }

  int escapeResult_;
  HICON icon_ = nullptr;   // shared system icon; never destroyed
  std::unique_ptr<TLabel> text_;
  std::vector<std::unique_ptr<TButton>> buttons_;
};

// The input box window.
class TInputForm : public TForm {
 public:
  TInputForm(const std::string& caption, const std::string& prompt, const std::string& value)
      : TForm(FormArgs(caption)) {
    constexpr int kMargin = 8;
    const SIZE promptSize = MeasureText(prompt, 0, DT_SINGLELINE);
    // The edit is at least 233 wide, or wide enough for the one-line prompt: a 300-pixel prompt
    // gives a 302-wide edit and a 318-wide client area.
    const int editWidth = std::max(233, static_cast<int>(promptSize.cx) + 2);
    const int clientWidth = editWidth + 2 * kMargin;
    const int clientHeight = 92;
    CenterWithClientSize(Handle(), clientWidth, clientHeight);

    TLabelCreateArgs label;
    label.parent = this;
    label.left = kMargin;
    label.top = kMargin;
    label.caption = prompt;
    label.name = "Prompt";
    prompt_ = std::make_unique<TLabel>(label);

    TEditCreateArgs edit;
    edit.parent = this;
    edit.left = kMargin;
    edit.top = 26;
    edit.width = editWidth;
    edit.text = value;
    edit.name = "Value";
    edit_ = std::make_unique<TEdit>(edit);
    edit_->SelectAll();

    TButtonCreateArgs ok;
    ok.parent = this;
    // For a 75-wide button, OK ends 4 pixels left of the centre and Cancel starts 4 pixels right
    // of it.
    ok.left = clientWidth / 2 - 75 - 4;
    ok.top = 58;
    ok.caption = ButtonCaption(TMsgDlgBtn::mbOK);
    ok.isDefault = true;
    ok.modalResult = mrOk;
    ok.name = "OK";
    ok_ = std::make_unique<TButton>(ok);

    // Copying OK keeps parent, top and size; isDefault must be cleared so that only OK answers
    // Enter.
    TButtonCreateArgs cancel = ok;
    cancel.left = clientWidth / 2 + 4;
    cancel.caption = ButtonCaption(TMsgDlgBtn::mbCancel);
    cancel.isDefault = false;
    cancel.isCancel = true;
    cancel.modalResult = mrCancel;
    cancel.name = "Cancel";
    cancel_ = std::make_unique<TButton>(cancel);
    SetActiveControl(*edit_);
  }

  std::string Value() const { return edit_->Text(); }

 private:
  static TFormCreateArgs FormArgs(const std::string& caption) {
    TFormCreateArgs args;
    args.caption = caption;
    args.borderStyle = TFormBorderStyle::bsDialog;
    args.position = TPosition::poScreenCenter;
    args.minimizeBox = false;
    args.name = "InputBox";
    return args;
  }

  std::unique_ptr<TLabel> prompt_;
  std::unique_ptr<TEdit> edit_;
  std::unique_ptr<TButton> ok_;
  std::unique_ptr<TButton> cancel_;
};

}  // namespace

void SetUiLanguage(TUiLanguage language) { gLanguage = language; }
TUiLanguage UiLanguage() { return gLanguage; }

// Indexes by the enum value, so both tables must keep TMsgDlgBtn order.
int ButtonModalResult(TMsgDlgBtn button) { return kButtonResults[static_cast<size_t>(button)]; }

std::string ButtonCaption(TMsgDlgBtn button) {
  const TButtonTexts& t = kButtonTexts[static_cast<size_t>(button)];
  return gLanguage == TUiLanguage::Czech ? t.czech : t.english;
}

std::string DialogCaption(TMsgDlgType type) {
  const bool czech = gLanguage == TUiLanguage::Czech;
  switch (type) {
    case TMsgDlgType::mtWarning:
      return czech ? "Varování" : "Warning";
    case TMsgDlgType::mtError:
      return czech ? "Chyba" : "Error";
    case TMsgDlgType::mtInformation:
      return czech ? "Informace" : "Information";
    case TMsgDlgType::mtConfirmation:
      return czech ? "Dotaz" : "Confirm";
    case TMsgDlgType::mtCustom:
    default:
      return Application().Title();
  }
}

TMsgDlgPlan PlanMessageDialog(const TMsgDlgButtons& buttons) {
  TMsgDlgPlan plan;
  // Walking the enum values 0 to 10 puts the buttons in the fixed order, whatever order the set
  // was built in: {Cancel, No, Yes} becomes Yes, No, Cancel.
  for (int i = 0; i < kButtonCount; ++i) {
    const auto b = static_cast<TMsgDlgBtn>(i);
    if (buttons.Contains(b)) plan.buttons.push_back(b);
  }
  // An empty set still shows OK, which then becomes both the default and the Escape result.
  if (plan.buttons.empty()) plan.buttons.push_back(TMsgDlgBtn::mbOK);
  auto indexOf = [&](TMsgDlgBtn b) {
    const auto it = std::find(plan.buttons.begin(), plan.buttons.end(), b);
    return it == plan.buttons.end() ? -1 : static_cast<int>(it - plan.buttons.begin());
  };
  // The first match wins. For Yes, No, Cancel the default is Yes at index 0 and the Escape result
  // is mrCancel; for Abort and Ignore neither loop matches, which leaves -1 and mrNone.
  for (TMsgDlgBtn b : {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbRetry}) {
    if (indexOf(b) >= 0) {
      plan.defaultIndex = indexOf(b);
      break;
    }
  }
  for (TMsgDlgBtn b : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK}) {
    if (indexOf(b) >= 0) {
      plan.escapeResult = ButtonModalResult(b);
      break;
    }
  }
  return plan;
}

int MessageDlg(const std::string& message, TMsgDlgType type, const TMsgDlgButtons& buttons,
               int /*helpContext*/) {
  TMessageForm form(message, type, PlanMessageDialog(buttons));
  return form.ShowModal();
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  TInputForm form(caption, prompt, value);
  // The value is read before the form is destroyed, and only on OK; any other result leaves value
  // untouched.
  if (form.ShowModal() != mrOk) return false;
  value = form.Value();
  return true;
}

std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultValue) {
  std::string value = defaultValue;
  InputQuery(caption, prompt, value);
  return value;
}

}  // namespace fw
